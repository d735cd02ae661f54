#pragma once

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iomanip>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/Singleton.h"

/** Log levels, in increasing order of severity. */
enum ELogLevel
{
    kLogDebug = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarning = 3,
    kLogError = 4,
    kLogExcept = 5,
    kLogAssert = 6
};

/** Level names indexed by ELogLevel. */
extern const char* const DicoLog[7];

/** The level named name ("debug" ... "assert"), or -1. */
int LogLevelFromName(const std::string& name);

/** Writes line and a line feed to standard output and flushes, serialised with the log's own lines. */
void WriteLineToStdout(const std::string& line);

/** The log worker: started with the engine, stopped (with its acknowledgement lines) on request. */
class CLogBuffers
{
public:
    CLogBuffers();
    virtual ~CLogBuffers() = default;
    CLogBuffers(const CLogBuffers&) = delete;
    CLogBuffers& operator=(const CLogBuffers&) = delete;

    /** Starts the worker unless one runs. */
    void StartWorkingThread();

    /** Asks the worker to end and waits for it; does nothing when no worker runs. */
    void StopWorkingThread();

protected:
    std::string mImagePath;
    std::mutex mWorkerMutex;
    std::atomic<bool> mStopFlag{true};
    std::future<void> mWorker;

    /** Writes text to standard output in one operation. */
    static void WriteToStdout(const std::string& text);
};

/** The process-wide logging engine. */
class CLog : public CLogBuffers, public CSingleton<CLog>
{
public:
    /** Receives every formatted line that is written; never owned by the engine. */
    class Output
    {
    public:
        /** Called on the logging thread with one formatted message (newline included). */
        virtual void Write(const std::string& text) = 0;

    protected:
        ~Output() = default;
    };

    CLog();
    ~CLog() override;

    /** Logs the parts, streamed one after the other, when level reaches the category's threshold. */
    template <typename... Args>
    void buildLog(const char* category, ELogLevel level, const Args&... args)
    {
        if (level < GetCategoryLevel(category))
            return;
        std::ostringstream message;
        (WritePart(message, args), ...);
        Emit(getLogMsg(category, level, message));
    }

    /** The complete formatted line for message, newline included. */
    std::string getLogMsg(const char* category, ELogLevel level, std::ostringstream& message) const;

    /** The category's threshold; an unknown category is entered with warning. */
    ELogLevel GetCategoryLevel(std::string_view category);

    /** Sets a category's threshold. */
    void SetCategoryLevel(const std::string& category, ELogLevel level);

    /** Sets the category's threshold only when it has none yet; true when it was set. */
    bool SetCategoryLevelIfAbsent(const std::string& category, ELogLevel level);

    /** Forgets every category threshold. */
    void ClearCategoryLevels();

    /**
        Sets the line listener (null for none); returns the previous one. Returns only once no
        thread is still inside the previous listener's Write, so that listener may then be destroyed.
    */
    Output* SetOutput(Output* output);

    /**
        Removes output when it is the line listener (true), leaving another listener in place
        (false); in both cases returns only once no thread is inside output's Write.
    */
    bool RemoveOutput(Output* output);

    /** The line listener, or null. */
    Output* GetOutput() const { return mOutput.load(std::memory_order_acquire); }

    /** Reads the log configuration file and redirects standard output to the log file. */
    void Configure(const std::string& configurationPath, const std::string& outputPath);

    /** Reads the category thresholds, output file and flags from a log configuration file. */
    void ParseConfigurationFile(const std::string& configurationPath);

    // Members that the configuration step fills.
    std::string mOutputFilePath;
    bool mExtendedFileName = true;
    std::fstream mOutputFileStream;
    std::chrono::system_clock::time_point mStartTime;

private:
    template <typename T>
    static void WritePart(std::ostream& stream, const T& value)
    {
        stream << value;
    }
    static void WritePart(std::ostream& stream, const std::filesystem::path& value)
    {
        WritePart(stream, boost::filesystem::path(value.native()));
    }

    void Emit(const std::string& line);

    mutable std::shared_mutex mCategoriesMutex;
    std::map<std::string, ELogLevel, std::less<>> mCategories;
    std::atomic<Output*> mOutput{nullptr};
    // Held while the listener writes, so that a listener is never removed in the middle of a call.
    // Recursive: a listener may log or change the listener from its own Write.
    std::recursive_mutex mOutputMutex;
    std::streambuf* mSavedStdoutBuffer = nullptr;
};

/** Shorthand for CSingleton<CLog>::getInstance()->buildLog(...). */
template <typename... Args>
inline void BrivantLog(const char* category, ELogLevel level, const Args&... args)
{
    CSingleton<CLog>::getInstance()->buildLog(category, level, args...);
}

/**
    The logging engine's assertion: when condition is false, logs the failure at error, flushes the
    log, and throws std::logic_error(expression) unless the category's threshold is above except.
*/
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category,
                const std::string& message);
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category);
