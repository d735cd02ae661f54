/*
 * Keeps one threshold per log category in a process-wide table and turns message parts into the
 * text of a log line. A lookup creates a missing entry, and clearing resets levels but frees
 * nothing, so a pointer cached in a call site stays usable. EnterCategory gives the default to an
 * entry without a level. Numbers and quoted paths are written straight into a LineBuffer, while
 * streamed parts pass through a std::ostream first and are then escaped as a whole.
 */
#include "foundation/Log.h"

#include <algorithm>
#include <boost/filesystem/path.hpp>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "foundation/LogEngine.h"

// The index is the level's number: it is cast to ELogLevel when a name is read and indexes this
// array when a line is written, so the order must match that enum.
const char* const DicoLog[7] = {"debug", "info", "notice", "warning", "error", "except", "assert"};

int LogLevelFromName(const std::string& name)
{
    for (int i = 0; i < 7; ++i)
        if (name == DicoLog[i])
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Category thresholds

namespace Brivant::LogDetail
{
namespace
{
/** A category entry with the text of its name. */
struct NamedEntry
{
    explicit NamedEntry(std::string_view name) : mText(name), mEntry(mText) {}

    // Must stay declared before mEntry: members are initialised in declaration order, and mEntry
    // is built from this string.
    const std::string mText;
    CategoryEntry mEntry;
};

/** Every category met so far, by name; the entries outlive every engine. */
class CategoryTable
{
public:
    CategoryEntry& Find(std::string_view name)
    {
        {
            std::shared_lock<std::shared_mutex> lock(mMutex);
            const auto found = mEntries.find(name);
            if (found != mEntries.end())
                return found->second->mEntry;
        }
        std::unique_lock<std::shared_mutex> lock(mMutex);
        // Searched again because another thread may have added the same name between the two
        // locks.
        const auto found = mEntries.find(name);
        if (found != mEntries.end())
            return found->second->mEntry;
        auto entry = std::make_unique<NamedEntry>(name);
        CategoryEntry& created = entry->mEntry;
        // The key views characters owned by the NamedEntry on the heap, which stays in place when
        // the pointer moves or the map rehashes. std::move is only a cast here, so entry can still
        // be read for the key.
        mEntries.emplace(std::string_view(entry->mText), std::move(entry));
        return created;
    }

    /** Takes every category out of the table. */
    void Clear()
    {
        // A shared lock is enough: the map itself is not changed, and the levels are atomic. The
        // entries stay, since call sites point at them; only their levels become kAbsent.
        std::shared_lock<std::shared_mutex> lock(mMutex);
        for (auto& entry : mEntries)
            entry.second->mEntry.mLevel.store(CategoryEntry::kAbsent, std::memory_order_relaxed);
    }

private:
    std::shared_mutex mMutex;
    std::unordered_map<std::string_view, std::unique_ptr<NamedEntry>> mEntries; // keys view the entries' names
};

CategoryTable& Categories()
{
    // Never destroyed: call sites keep pointers to its entries, and logging may go on at exit.
    static CategoryTable* const table = new CategoryTable();
    return *table;
}
} // namespace

CategoryEntry& FindCategory(LogSite& site, const char* category)
{
    CategoryEntry& entry = Categories().Find(category);
    // The release store publishes the finished entry along with its address to a thread that loads
    // the pointer with acquire.
    site.mEntry.store(&entry, std::memory_order_release);
    return entry;
}

CategoryEntry& FindCategory(std::string_view category)
{
    return Categories().Find(category);
}

void ClearCategories()
{
    Categories().Clear();
}

int EnterCategory(CategoryEntry& entry)
{
    // Must come first: building the engine clears all levels, which would wipe a default stored
    // before it. If the exchange below fails, level receives the threshold already set, and that
    // is returned.
    CSingleton<CLog>::getInstance();
    int level = CategoryEntry::kAbsent;
    if (entry.mLevel.compare_exchange_strong(level, kLogWarning, std::memory_order_relaxed))
        return kLogWarning;
    return level;
}

// ---------------------------------------------------------------------------------------------
// Line text

namespace
{
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

constexpr bool HasZeroByte(std::uint64_t word)
{
    // Subtracting 1 sets the top bit of a zero byte (0x00 becomes 0xff), and ~word drops bytes
    // whose top bit was set already. 0x01 becomes 0x00 and does not count. A borrow can mark a
    // byte above a real zero, but not without one, so the yes or no is exact.
    return ((word - kEveryByte) & ~word & kHighBits) != 0;
}

/** False when none of the eight bytes can start a control character (line break and tab included). */
constexpr bool MayHoldControl(std::uint64_t word)
{
    const bool below = ((word - kEveryByte * 0x20) & ~word & kHighBits) != 0;
    // The xor turns a byte equal to the pattern into zero. 0xc2 only may begin a C1 control, so
    // true means "look byte by byte": a line break or a no-break space (0xc2 0xa0) also gives
    // true.
    return below || HasZeroByte(word ^ (kEveryByte * 0x7f)) || HasZeroByte(word ^ (kEveryByte * 0xc2));
}

/**
    The length of the control character at text that the line escapes (1, or 2 for a UTF-8 C1
    control), or 0. Line breaks and tabs are the messages' own layout and stay.
*/
std::size_t ControlLength(const char* text, const char* end)
{
    const auto c = static_cast<unsigned char>(*text);
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
        return 1;
    // A final 0xc2 has no next byte to read and counts as no control.
    if (c == 0xc2 && end - text > 1)
    {
        const auto next = static_cast<unsigned char>(text[1]);
        if (next >= 0x80 && next <= 0x9f)
            return 2;
    }
    return 0;
}
} // namespace

// Copies plain runs whole and writes each byte of a control as four characters: 'a', 0x1b, 'b'
// becomes a\x1bb, and the pair 0xc2 0x85 becomes \xc2\x85. The last run is appended after the
// loop.
void LineBuffer::AppendEscaped(const char* text, std::size_t size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char* const end = text + size;
    const char* copied = text; // text before this point is in the line
    const char* p = text;
    while (p < end)
    {
        if (end - p >= 8)
        {
            std::uint64_t word;
            // memcpy because p may be unaligned; byte order does not matter, as each byte gets the
            // same tests.
            std::memcpy(&word, p, sizeof word);
            if (!MayHoldControl(word))
            {
                p += 8;
                continue;
            }
        }
        const char* const wordEnd = end - p >= 8 ? p + 8 : end;
        while (p < wordEnd)
        {
            const std::size_t length = ControlLength(p, end);
            if (length == 0)
            {
                ++p;
                continue;
            }
            Append(copied, static_cast<std::size_t>(p - copied));
            for (std::size_t i = 0; i < length; ++i, ++p)
            {
                const auto c = static_cast<unsigned char>(*p);
                const char escaped[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xf]};
                Append(escaped, sizeof escaped);
            }
            copied = p;
        }
    }
    Append(copied, static_cast<std::size_t>(end - copied));
}

// Makes room for size more bytes, at least doubling: with 500 of 512 bytes used, asking for 2000
// gives max(1024, 2500) = 2500. Pointers from an earlier Reserve are invalid afterwards. The
// inline array is not heap memory and must not be deleted.
void LineBuffer::Grow(std::size_t size)
{
    const std::size_t used = Size();
    const std::size_t capacity = std::max(2 * static_cast<std::size_t>(mEnd - mBegin), used + size);
    char* grown = new char[capacity];
    std::memcpy(grown, mBegin, used);
    if (mBegin != mInline)
        delete[] mBegin;
    mBegin = grown;
    mPos = mBegin + used;
    mEnd = mBegin + capacity;
}

namespace
{
template <typename Integer>
void AppendDigits(LineBuffer& line, Integer value)
{
    // A 64-bit integer needs at most 20 characters, sign included, so to_chars cannot run out of
    // room.
    constexpr std::size_t kDigits = 24;
    char* first = line.Reserve(kDigits);
    const std::to_chars_result written = std::to_chars(first, first + kDigits, value);
    assert(written.ec == std::errc());
    line.Commit(written.ptr);
}
} // namespace

void AppendDecimal(LineBuffer& line, long long value)
{
    AppendDigits(line, value);
}

void AppendDecimal(LineBuffer& line, unsigned long long value)
{
    AppendDigits(line, value);
}

void AppendFloating(LineBuffer& line, double value)
{
    constexpr std::size_t kRoom = 32; // "-1.23457e+308" and the like
    char* first = line.Reserve(kRoom);
    // Six significant digits, as a stream prints a double by default: 1234567.0 gives 1.23457e+06.
    const std::to_chars_result written = std::to_chars(first, first + kRoom, value, std::chars_format::general, 6);
    assert(written.ec == std::errc());
    line.Commit(written.ptr);
}

// Gives the form in which Boost streams a path, without a stream: a"b&c becomes "a&"b&&c".
void AppendQuoted(LineBuffer& line, std::string_view path)
{
    line.Append('"');
    std::size_t copied = 0;
    for (std::size_t i = path.find_first_of("\"&"); i != std::string_view::npos; i = path.find_first_of("\"&", i + 1))
    {
        line.AppendEscaped(path.substr(copied, i - copied));
        line.Append('&');
        line.Append(path[i]);
        copied = i + 1;
    }
    line.AppendEscaped(path.substr(copied));
    line.Append('"');
}

// ---------------------------------------------------------------------------------------------
// Streamed parts

void StreamValue(std::ostream& stream, bool value) { stream << value; }
void StreamValue(std::ostream& stream, char value) { stream << value; }
// The three char types stream as characters, not numbers: 65 gives A.
void StreamValue(std::ostream& stream, signed char value) { stream << value; }
void StreamValue(std::ostream& stream, unsigned char value) { stream << value; }
void StreamValue(std::ostream& stream, short value) { stream << value; }
void StreamValue(std::ostream& stream, unsigned short value) { stream << value; }
void StreamValue(std::ostream& stream, int value) { stream << value; }
void StreamValue(std::ostream& stream, unsigned int value) { stream << value; }
void StreamValue(std::ostream& stream, long value) { stream << value; }
void StreamValue(std::ostream& stream, unsigned long value) { stream << value; }
void StreamValue(std::ostream& stream, long long value) { stream << value; }
void StreamValue(std::ostream& stream, unsigned long long value) { stream << value; }
void StreamValue(std::ostream& stream, float value) { stream << value; }
void StreamValue(std::ostream& stream, double value) { stream << value; }
void StreamValue(std::ostream& stream, long double value) { stream << value; }
void StreamValue(std::ostream& stream, std::nullptr_t value) { stream << value; }
void StreamValue(std::ostream& stream, const void* value) { stream << value; }
void StreamValue(std::ostream& stream, const char* value) { stream << value; }
void StreamValue(std::ostream& stream, const signed char* value) { stream << value; }
void StreamValue(std::ostream& stream, const unsigned char* value) { stream << value; }
void StreamValue(std::ostream& stream, std::streambuf* value) { stream << value; }
// A manipulator such as std::hex changes the stream for the parts that follow it in the same
// message.
void StreamValue(std::ostream& stream, std::ios_base& (*manipulator)(std::ios_base&)) { stream << manipulator; }
void StreamValue(std::ostream& stream, std::ios& (*manipulator)(std::ios&)) { stream << manipulator; }
void StreamValue(std::ostream& stream, std::ostream& (*manipulator)(std::ostream&)) { stream << manipulator; }

void StreamText(std::ostream& stream, std::string_view text)
{
    stream << text;
}

void StreamPath(std::ostream& stream, const std::string& path)
{
    stream << boost::filesystem::path(path);
}

void AppendFromStream(LineBuffer& line, void (*write)(std::ostream& stream, const void* parts), const void* parts)
{
    // A new stream for each call keeps one message's manipulators out of the next. Escaping the
    // finished text also catches a two-byte control whose bytes came from separate parts.
    std::ostringstream message;
    write(message, parts);
    line.AppendEscaped(message.str());
}
} // namespace Brivant::LogDetail
