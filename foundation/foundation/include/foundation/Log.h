#pragma once

// What a call site needs to log: the levels, the threshold check BrivantLog makes and the writing of
// one line. The engine behind it (its worker, its file, its configuration and its listener) is
// foundation/LogEngine.h, for the few sources that set it up, stop it or read it.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string_view>
#include <type_traits>
#include <utility>

/** The logging engine (foundation/LogEngine.h). */
class CLog;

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

    /** An entry for name, whose text (null-terminated) outlives the entry. */
    explicit CategoryEntry(std::string_view name) : mName(name.data()), mSize(name.size()) {}
    CategoryEntry(const CategoryEntry&) = delete;
    CategoryEntry& operator=(const CategoryEntry&) = delete;

    /** The category's name, null-terminated, and its length. */
    const char* const mName;
    const std::size_t mSize;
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

/**
    Starts the engine unless one runs, then enters an absent category with the default threshold,
    warning; returns its threshold. A category has a threshold only while an engine runs (an engine
    forgets them all as it starts and as it ends), so a site that finds one needs no engine check.
*/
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
        if (entry != nullptr && entry->mSize + 1 == kSize && std::memcmp(entry->mName, category, kSize) == 0)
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
            if (entry->mSize == size && std::memcmp(entry->mName, name, size) == 0)
                return *entry;
            return FindCategory(site, name);
        }
#endif
        if (std::strcmp(entry->mName, name) == 0)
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
    ~LineBuffer()
    {
        if (mBegin != mInline)
            delete[] mBegin;
    }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    /** Appends text as it is, nothing escaped. */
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
    /** Ends the text at end, within the room the last Reserve gave. */
    void Commit(char* end) { mPos = end; }

    /** The text so far, not null-terminated; Size characters long. */
    const char* Data() const { return mBegin; }
    std::size_t Size() const { return static_cast<std::size_t>(mPos - mBegin); }

private:
    void Grow(std::size_t size);

    static constexpr std::size_t kInlineSize = 512;
    char mInline[kInlineSize];
    // The text: mInline, or once the line outgrows it an array of the heap that the buffer owns.
    char* mBegin = mInline;
    char* mPos = mInline;
    char* mEnd = mInline + kInlineSize;
};

// Message parts written straight into the line, as a default-formatted stream writes them.

/** Whether T is a text type of the UI framework (below). */
template <typename T, typename = void>
struct HasUtf8Text : std::false_type
{
};
/** Text types of the UI framework, which stream their UTF-8 form. */
template <typename T>
struct HasUtf8Text<T, std::void_t<decltype(static_cast<const char*>(std::declval<const T&>().toRawUTF8()))>> : std::true_type
{
};

/** Whether T is a path type (below). */
template <typename T, typename = void>
struct IsPath : std::false_type
{
};
/**
    The paths of either path library, Boost's and the standard one, known by what they share so that
    this header needs neither.
*/
template <typename T>
struct IsPath<T, std::void_t<typename T::string_type, decltype(T::preferred_separator), decltype(std::declval<const T&>().native())>>
    : std::true_type
{
};

template <typename T>
constexpr bool kIsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

template <typename T>
constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;

/** Integer types written as decimal numbers: neither characters, bool nor wide characters. */
template <typename T>
constexpr bool kIsDecimal = std::is_integral_v<T> && !kIsCharacter<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, wchar_t> &&
                            !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

/** Parts that the line writes itself; a message with any other part is streamed whole. */
template <typename T>
constexpr bool kIsDirectPart = std::is_same_v<T, const char*> || std::is_same_v<T, char*> || kIsText<T> || kIsCharacter<T> ||
                               kIsDecimal<T> || std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                               IsPath<T>::value || HasUtf8Text<T>::value;

/** Appends value in decimal. */
void AppendDecimal(LineBuffer& line, long long value);
void AppendDecimal(LineBuffer& line, unsigned long long value);

/** Appends value as a stream prints a double by default (six significant digits). */
void AppendFloating(LineBuffer& line, double value);

/** Appends path as the path library streams it: quoted, with "&" before every quote or "&". */
void AppendQuoted(LineBuffer& line, std::string_view path);

/**
    Appends one part as a default-formatted stream writes it, texts escaped: a null text as
    nothing, a character as itself, bool as 0 or 1.
*/
inline void AppendPart(LineBuffer& line, const char* text)
{
    if (text != nullptr)
        line.AppendEscaped(text, std::strlen(text));
}
inline void AppendPart(LineBuffer& line, char c) { line.AppendEscaped(&c, 1); }
inline void AppendPart(LineBuffer& line, signed char c) { AppendPart(line, static_cast<char>(c)); }
inline void AppendPart(LineBuffer& line, unsigned char c) { AppendPart(line, static_cast<char>(c)); }
inline void AppendPart(LineBuffer& line, bool value) { line.Append(value ? '1' : '0'); }
inline void AppendPart(LineBuffer& line, double value) { AppendFloating(line, value); }
inline void AppendPart(LineBuffer& line, float value) { AppendFloating(line, value); }

template <typename T, std::enable_if_t<kIsDecimal<T>, int> = 0>
inline void AppendPart(LineBuffer& line, T value)
{
    if constexpr (std::is_signed_v<T>)
        AppendDecimal(line, static_cast<long long>(value));
    else
        AppendDecimal(line, static_cast<unsigned long long>(value));
}

template <typename T, std::enable_if_t<kIsText<T>, int> = 0>
inline void AppendPart(LineBuffer& line, const T& text)
{
    line.AppendEscaped(text.data(), text.size());
}

template <typename T, std::enable_if_t<IsPath<T>::value, int> = 0>
inline void AppendPart(LineBuffer& line, const T& path)
{
    AppendQuoted(line, path.native());
}

template <typename T, std::enable_if_t<HasUtf8Text<T>::value, int> = 0>
inline void AppendPart(LineBuffer& line, const T& text)
{
    AppendPart(line, static_cast<const char*>(text.toRawUTF8()));
}

// Message parts written by a stream, as the stream library writes them: the overloads of its own
// operator<<, kept out of line so that this header needs no stream.

void StreamValue(std::ostream& stream, bool value);
void StreamValue(std::ostream& stream, char value);
void StreamValue(std::ostream& stream, signed char value);
void StreamValue(std::ostream& stream, unsigned char value);
void StreamValue(std::ostream& stream, short value);
void StreamValue(std::ostream& stream, unsigned short value);
void StreamValue(std::ostream& stream, int value);
void StreamValue(std::ostream& stream, unsigned int value);
void StreamValue(std::ostream& stream, long value);
void StreamValue(std::ostream& stream, unsigned long value);
void StreamValue(std::ostream& stream, long long value);
void StreamValue(std::ostream& stream, unsigned long long value);
void StreamValue(std::ostream& stream, float value);
void StreamValue(std::ostream& stream, double value);
void StreamValue(std::ostream& stream, long double value);
void StreamValue(std::ostream& stream, std::nullptr_t value);
void StreamValue(std::ostream& stream, const void* value);
void StreamValue(std::ostream& stream, const char* value);
void StreamValue(std::ostream& stream, const signed char* value);
void StreamValue(std::ostream& stream, const unsigned char* value);
void StreamValue(std::ostream& stream, std::streambuf* value);
void StreamValue(std::ostream& stream, std::ios_base& (*manipulator)(std::ios_base&));
void StreamValue(std::ostream& stream, std::ios& (*manipulator)(std::ios&));
void StreamValue(std::ostream& stream, std::ostream& (*manipulator)(std::ostream&));

/** Streams text as the stream library streams a string. */
void StreamText(std::ostream& stream, std::string_view text);

/** Streams the path, whichever library's, as Boost's path library streams it. */
void StreamPath(std::ostream& stream, const std::string& path);

/** Writes value to stream as a default-formatted stream writes it; a std::filesystem::path as Boost's. */
template <typename T>
void StreamPart(std::ostream& stream, const T& value)
{
    if constexpr (IsPath<T>::value)
        StreamPath(stream, value.native());
    else if constexpr (kIsText<T>)
        StreamText(stream, value);
    else if constexpr (HasUtf8Text<T>::value)
        StreamValue(stream, static_cast<const char*>(value.toRawUTF8()));
    else if constexpr (std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_member_pointer_v<T> || std::is_array_v<T> ||
                       std::is_function_v<T> || std::is_null_pointer_v<T>)
        StreamValue(stream, value);
    else
        stream << value; // the part's own operator<<
}

/** Has write stream the parts into a fresh default-formatted string stream, and appends its text escaped. */
void AppendFromStream(LineBuffer& line, void (*write)(std::ostream& stream, const void* parts), const void* parts);

/** Appends the parts joined by a default-formatted string stream, for parts the line cannot write. */
template <typename... Args>
void AppendStreamed(LineBuffer& line, const Args&... args)
{
    const auto parts = [&args...](std::ostream& stream) { (StreamPart(stream, args), ...); };
    AppendFromStream(
        line, [](std::ostream& stream, const void* writer) { (*static_cast<decltype(parts)*>(writer))(stream); }, &parts);
}

/** Starts line with the columns before the message (time, thread, category and level); returns the engine. */
CLog& StartLine(LineBuffer& line, const CategoryEntry& category, ELogLevel level);

/** Ends line and has engine write it to standard output and to its listener. */
void EndLine(CLog& engine, LineBuffer& line);

/** Writes one line; kept out of line so that a call site holds only the threshold check. */
template <typename... Args>
[[gnu::noinline]] void WriteLine(const CategoryEntry& category, ELogLevel level, const Args&... args)
{
    LineBuffer line;
    CLog& engine = StartLine(line, category, level);
    if constexpr ((kIsDirectPart<std::decay_t<Args>> && ...))
        (AppendPart(line, args), ...);
    else
        AppendStreamed(line, args...);
    EndLine(engine, line);
}

/** Logs the parts at the call site that site belongs to when level reaches the category's threshold. */
template <typename Category, typename... Args>
inline void LogAt(LogSite& site, const Category& category, ELogLevel level, const Args&... args)
{
    CategoryEntry& entry = CategoryOf(site, category);
    if (level < ThresholdOf(entry))
        return;
    WriteLine(entry, level, args...);
}
} // namespace Brivant::LogDetail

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
#define BrivantLog(...) (::Brivant::LogDetail::LogAt(BRIVANT_LOG_SITE(), __VA_ARGS__))

/**
    The logging engine's assertion: when condition is false, logs the failure at error, flushes the
    log, and throws std::logic_error(expression) unless the category's threshold is above except.
*/
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category,
                const std::string& message);
void CLogAssert(bool condition, const char* expression, int line, const char* sourceFile, const char* category);
