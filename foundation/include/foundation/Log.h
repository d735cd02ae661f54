#pragma once

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iomanip>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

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

/**
    Writes line, its control characters escaped as in log lines, and a line feed to standard output
    and flushes, serialised with the log's own lines.
*/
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
    static void WriteToStdout(const char* text, std::size_t size);
};

namespace Brivant::LogDetail
{
/**
    One category of the threshold table. Entries are never freed (a program has a handful of
    categories), so that a call site may keep the one it last used and reach its threshold directly.
*/
struct CategoryEntry
{
    /** The threshold of a category that is not in the table. */
    static constexpr int kAbsent = -1;

    explicit CategoryEntry(std::string_view name) : mName(name) {}
    CategoryEntry(const CategoryEntry&) = delete;
    CategoryEntry& operator=(const CategoryEntry&) = delete;

    const std::string mName;
    /** The category's threshold (an ELogLevel), or kAbsent. */
    std::atomic<int> mLevel{kAbsent};
};

/** The category a call site logged on last; a constant initialised static of each call site. */
struct LogSite
{
    std::atomic<CategoryEntry*> mEntry{nullptr};
};

/** The entry named category, created (absent from the table) when new; remembered by site. */
CategoryEntry& FindCategory(LogSite& site, const char* category);

/** Enters an absent category with the default threshold, warning; returns its threshold. */
int EnterCategory(CategoryEntry& entry);

/** The entry of category, from site when it still names the same category. */
template <typename Category>
inline CategoryEntry& CategoryOf(LogSite& site, const Category& category)
{
    CategoryEntry* entry = site.mEntry.load(std::memory_order_acquire);
    if constexpr (std::is_array_v<Category>)
    {
        // A literal (or an array): its size is known here, so comparing the name costs a few words.
        constexpr std::size_t kSize = std::extent_v<Category>;
        if (entry != nullptr && entry->mName.size() + 1 == kSize && std::memcmp(entry->mName.c_str(), category, kSize) == 0)
            return *entry;
        return FindCategory(site, category);
    }
    else
    {
        // A pointer may point at other text than last time, so its text is compared; when the
        // compiler knows the text (a constant pointer to a literal), as cheaply as a literal's.
        const char* name = category;
        if (entry == nullptr)
            return FindCategory(site, name);
#if defined(__GNUC__)
        if (__builtin_constant_p(__builtin_strlen(name)))
        {
            const std::size_t size = __builtin_strlen(name);
            if (entry->mName.size() == size && std::memcmp(entry->mName.c_str(), name, size) == 0)
                return *entry;
            return FindCategory(site, name);
        }
#endif
        if (std::strcmp(entry->mName.c_str(), name) == 0)
            return *entry;
        return FindCategory(site, name);
    }
}

/** The threshold of entry, entering it with the default when it is absent. */
inline int ThresholdOf(CategoryEntry& entry)
{
    const int level = entry.mLevel.load(std::memory_order_relaxed);
    return level != CategoryEntry::kAbsent ? level : EnterCategory(entry);
}

/** The text of one log line: on the stack, moved to the heap only when the line is long. */
class LineBuffer
{
public:
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    void Append(const char* text, std::size_t size)
    {
        std::memcpy(Reserve(size), text, size);
        mPos += size;
    }
    void Append(std::string_view text) { Append(text.data(), text.size()); }
    void Append(char c)
    {
        *Reserve(1) = c;
        ++mPos;
    }

    /** Appends text with every control character but line break and tab written as "\xhh" per byte. */
    void AppendEscaped(const char* text, std::size_t size);
    void AppendEscaped(std::string_view text) { AppendEscaped(text.data(), text.size()); }

    /** Room for size more characters, at the end; Commit tells where the written ones end. */
    char* Reserve(std::size_t size)
    {
        if (size > static_cast<std::size_t>(mEnd - mPos))
            Grow(size);
        return mPos;
    }
    void Commit(char* end) { mPos = end; }

    const char* Data() const { return mBegin; }
    std::size_t Size() const { return static_cast<std::size_t>(mPos - mBegin); }

private:
    void Grow(std::size_t size);

    static constexpr std::size_t kInlineSize = 512;
    char mInline[kInlineSize];
    char* mBegin = mInline;
    char* mPos = mInline;
    char* mEnd = mInline + kInlineSize;
    std::unique_ptr<char[]> mHeap;
};

// Message parts written straight into the line, as a default-formatted stream writes them.

template <typename T, typename = void>
struct HasUtf8Text : std::false_type
{
};
/** Text types of the UI framework, which stream their UTF-8 form. */
template <typename T>
struct HasUtf8Text<T, std::void_t<decltype(static_cast<const char*>(std::declval<const T&>().toRawUTF8()))>> : std::true_type
{
};

template <typename T>
constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;

template <typename T>
constexpr bool kIsDecimal = std::is_integral_v<T> && !kIsCharacter<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, wchar_t> &&
                            !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

/** Parts that the line writes itself; a message with any other part is streamed whole. */
template <typename T>
constexpr bool kIsDirectPart = std::is_same_v<T, const char*> || std::is_same_v<T, char*> || std::is_same_v<T, std::string> ||
                               std::is_same_v<T, std::string_view> || kIsCharacter<T> || kIsDecimal<T> || std::is_same_v<T, bool> ||
                               std::is_same_v<T, float> || std::is_same_v<T, double> ||
                               std::is_same_v<T, boost::filesystem::path> || std::is_same_v<T, std::filesystem::path> ||
                               HasUtf8Text<T>::value;

/** Appends value as a stream prints a double by default (six significant digits). */
void AppendFloating(LineBuffer& line, double value);

/** Appends path as the path library streams it: quoted, with "&" before every quote or "&". */
void AppendQuoted(LineBuffer& line, std::string_view path);

inline void AppendPart(LineBuffer& line, const char* text)
{
    if (text != nullptr)
        line.AppendEscaped(text, std::strlen(text));
}
inline void AppendPart(LineBuffer& line, const std::string& text) { line.AppendEscaped(text); }
inline void AppendPart(LineBuffer& line, std::string_view text) { line.AppendEscaped(text); }
inline void AppendPart(LineBuffer& line, char c) { line.AppendEscaped(&c, 1); }
inline void AppendPart(LineBuffer& line, signed char c) { AppendPart(line, static_cast<char>(c)); }
inline void AppendPart(LineBuffer& line, unsigned char c) { AppendPart(line, static_cast<char>(c)); }
inline void AppendPart(LineBuffer& line, bool value) { line.Append(value ? '1' : '0'); }
inline void AppendPart(LineBuffer& line, double value) { AppendFloating(line, value); }
inline void AppendPart(LineBuffer& line, float value) { AppendFloating(line, value); }
inline void AppendPart(LineBuffer& line, const boost::filesystem::path& path) { AppendQuoted(line, path.string()); }
inline void AppendPart(LineBuffer& line, const std::filesystem::path& path) { AppendQuoted(line, path.native()); }

template <typename T, std::enable_if_t<kIsDecimal<T>, int> = 0>
inline void AppendPart(LineBuffer& line, T value)
{
    constexpr std::size_t kDigits = 24;
    char* first = line.Reserve(kDigits);
    line.Commit(std::to_chars(first, first + kDigits, value).ptr);
}

template <typename T, std::enable_if_t<HasUtf8Text<T>::value, int> = 0>
inline void AppendPart(LineBuffer& line, const T& text)
{
    AppendPart(line, static_cast<const char*>(text.toRawUTF8()));
}

template <typename T>
inline void StreamPart(std::ostream& stream, const T& value)
{
    stream << value;
}
inline void StreamPart(std::ostream& stream, const std::filesystem::path& value)
{
    stream << boost::filesystem::path(value.native());
}

/** Appends the parts joined by a default-formatted string stream, for parts the line cannot write. */
template <typename... Args>
void AppendStreamed(LineBuffer& line, const Args&... args)
{
    std::ostringstream message;
    (StreamPart(message, args), ...);
    line.AppendEscaped(message.str());
}
} // namespace Brivant::LogDetail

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
        static Brivant::LogDetail::LogSite sSite;
        LogAt(sSite, category, level, args...);
    }

    /** buildLog for the call site that site belongs to (see BrivantLog). */
    template <typename Category, typename... Args>
    void LogAt(Brivant::LogDetail::LogSite& site, const Category& category, ELogLevel level, const Args&... args)
    {
        Brivant::LogDetail::CategoryEntry& entry = Brivant::LogDetail::CategoryOf(site, category);
        if (level < Brivant::LogDetail::ThresholdOf(entry))
            return;
        WriteLine(entry.mName, level, args...);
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
    // Kept out of line so that a call site holds only the threshold check.
    template <typename... Args>
    [[gnu::noinline]] void WriteLine(const std::string& category, ELogLevel level, const Args&... args)
    {
        Brivant::LogDetail::LineBuffer line;
        StartLine(line, category, level);
        if constexpr ((Brivant::LogDetail::kIsDirectPart<std::decay_t<Args>> && ...))
            (Brivant::LogDetail::AppendPart(line, args), ...);
        else
            Brivant::LogDetail::AppendStreamed(line, args...);
        Emit(line);
    }

    /** Appends the columns before the message: time, thread, category and level. */
    void StartLine(Brivant::LogDetail::LineBuffer& line, std::string_view category, ELogLevel level) const;

    /** Ends the line and writes it to standard output and to the listener. */
    void Emit(Brivant::LogDetail::LineBuffer& line);

    std::atomic<Output*> mOutput{nullptr};
    // Held while the listener writes, so that a listener is never removed in the middle of a call.
    // Recursive: a listener may log or change the listener from its own Write.
    std::recursive_mutex mOutputMutex;
    std::streambuf* mSavedStdoutBuffer = nullptr;
};

/** A static of the call site it is written at, holding the category that site used last. */
#define BRIVANT_LOG_SITE()                                                                                                  \
    ([]() noexcept -> ::Brivant::LogDetail::LogSite& {                                                                      \
        static ::Brivant::LogDetail::LogSite sSite;                                                                        \
        return sSite;                                                                                                      \
    }())

/**
    BrivantLog(category, level, parts...): logs the parts, streamed one after the other, when level
    reaches the category's threshold. Each call site remembers its category, so a dropped message
    costs a name check and a level compare.
*/
#define BrivantLog(...) (::CSingleton<::CLog>::getInstance()->LogAt(BRIVANT_LOG_SITE(), __VA_ARGS__))

/**
    The logging engine's assertion: when condition is false, logs the failure at error, flushes the
    log, and throws std::logic_error(expression) unless the category's threshold is above except.
*/
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category,
                const std::string& message);
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category);
