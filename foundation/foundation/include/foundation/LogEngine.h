#pragma once

// The logging engine itself, for the sources that configure, start, stop or read it; call sites log
// with BrivantLog (foundation/Log.h).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <future>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/FileLock.h"
#include "foundation/Log.h"
#include "foundation/Singleton.h"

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
    static void WriteToStdout(const char* text, std::size_t size);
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

    /** Forgets every category's threshold, writes the engine's first line and starts the worker. */
    CLog();
    ~CLog() override;

    /** Logs the parts, streamed one after the other, when level reaches the category's threshold. */
    template <typename... Args>
    void buildLog(const char* category, ELogLevel level, const Args&... args)
    {
        static Brivant::LogDetail::LogSite sSite;
        Brivant::LogDetail::LogAt(sSite, category, level, args...);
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

    /**
        Reads the log configuration file and redirects standard output to the log file, emptied,
        unless another process writes that file: then standard output stays the console.
    */
    void Configure(const std::string& configurationPath, const std::string& outputPath);

    /**
        Reads the category thresholds, output file and flags from a log configuration file; a file
        that is not a regular one, or holds more than kMaxConfigurationBytes, is not read (a warning says why).
    */
    void ParseConfigurationFile(const std::string& configurationPath);
    /** The most bytes of a log configuration file: thousands of lines of the longest kind. */
    static constexpr std::size_t kMaxConfigurationBytes = 1u << 20;

    // Members that the configuration step fills.
    std::string mOutputFilePath;
    bool mExtendedFileName = true;
    std::fstream mOutputFileStream;
    std::chrono::system_clock::time_point mStartTime;

private:
    friend CLog& Brivant::LogDetail::StartLine(Brivant::LogDetail::LineBuffer& line, const Brivant::LogDetail::CategoryEntry& category,
                                               ELogLevel level);
    friend void Brivant::LogDetail::EndLine(CLog& engine, Brivant::LogDetail::LineBuffer& line);

    /** Appends the columns before the message: time, thread, category and level. */
    void StartLine(Brivant::LogDetail::LineBuffer& line, std::string_view category, ELogLevel level) const;

    /** Ends the line and writes it to standard output and to the listener. */
    void Emit(Brivant::LogDetail::LineBuffer& line);

    /** Empties and opens the output file in the log file stream, unless another process writes it. */
    void OpenOutputFile();

    // Held while the log file stream is open, so that no other process empties the file under it.
    std::unique_ptr<Brivant::FileLock> mOutputFileLock;
    std::atomic<Output*> mOutput{nullptr};
    // Held while the listener writes, so that a listener is never removed in the middle of a call.
    // Recursive: a listener may log or change the listener from its own Write.
    std::recursive_mutex mOutputMutex;
    std::streambuf* mSavedStdoutBuffer = nullptr;
};

namespace Brivant::LogDetail
{
/** The entry named category, created (absent from the table) when new. */
CategoryEntry& FindCategory(std::string_view category);

/** Takes every category out of the table: each has no threshold until it is entered again. */
void ClearCategories();
} // namespace Brivant::LogDetail
