// Message text (parts written as a default stream writes them, control characters escaped) and the
// thresholds that each call site remembers.
#include <gtest/gtest.h>

#include <boost/filesystem/path.hpp>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/Log.h"
#include "foundation/LogEngine.h"

namespace
{
// The engine is shared by all tests of this program, so thresholds set in one test are still there
// in the next; the tests use category names of their own or clear the table.
CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

/** Collects the message column of the lines written while it is installed, from any thread. */
class MessageCapture : public CLog::Output
{
public:
    MessageCapture() : mPrevious(Log().SetOutput(this)) {}
    // Puts back the output that was installed before, so captures have to end in the reverse order
    // of their creation, as local objects do.
    ~MessageCapture() { Log().SetOutput(mPrevious); }

    void Write(const std::string& text) override
    {
        // Steps over the first four " | " separators; what follows is the message. A " | " inside
        // the message is kept, as the search stops after the fourth. The last character, the line
        // feed, is cut off.
        std::size_t position = 0;
        for (int column = 0; column < 4 && position != std::string::npos; ++column)
        {
            position = text.find(" | ", position);
            if (position != std::string::npos)
                position += 3;
        }
        // Guards just the list: the text is taken apart before, so threads that log at once wait
        // for each other briefly.
        std::lock_guard<std::mutex> lock(mMutex);
        mMessages.push_back(position == std::string::npos ? "no columns: " + text : text.substr(position, text.size() - position - 1));
    }

    std::vector<std::string> Take()
    {
        // The lock is held until the list has been moved into the result. The capture is empty
        // afterwards and goes on collecting.
        std::lock_guard<std::mutex> lock(mMutex);
        return std::move(mMessages);
    }

private:
    CLog::Output* mPrevious;
    std::mutex mMutex;
    std::vector<std::string> mMessages;
};

/** What a fresh default-formatted stream makes of the parts (a std::filesystem::path as the path library's). */
template <typename... Args>
std::string Streamed(const Args&... args)
{
    // One stream takes the parts from left to right, so a manipulator such as std::hex acts on
    // those after it.
    std::ostringstream stream;
    (Brivant::LogDetail::StreamPart(stream, args), ...);
    return stream.str();
}

/** The message column of the line that logging the parts writes. */
template <typename... Args>
std::string Logged(const Args&... args)
{
    MessageCapture capture;
    // Error lies above the warning threshold of a new category, so the line is written without any
    // setting.
    BrivantLog("message-test", kLogError, args...);
    const auto messages = capture.Take();
    // Returns the message when exactly one line was written. Otherwise the count stands in its
    // place, for example "lines: 0", which makes the comparison fail with a readable reason.
    return messages.size() == 1 ? messages[0] : "lines: " + std::to_string(messages.size());
}

// A type known to the log through its stream operator alone, which forces a message through a
// stream.
struct Streamable
{
    int value;
};
std::ostream& operator<<(std::ostream& stream, const Streamable& s)
{
    return stream << "<" << s.value << ">";
}
} // namespace

TEST(LogMessageText, PartsAreWrittenAsADefaultStreamWritesThem)
{
    const std::string text = "text";
    const std::string_view view = "view";
    EXPECT_EQ(Logged("literal ", text, ' ', view), Streamed("literal ", text, ' ', view));
    // The limits of the integer types are where a conversion that negates the value or uses too
    // small a buffer would go wrong. The numbers follow each other without blanks, so a lost or
    // added character shows too.
    EXPECT_EQ(Logged(0, -1, INT_MIN, INT_MAX, LONG_MIN, ULONG_MAX, 42u, static_cast<short>(-7), static_cast<unsigned short>(65535)),
              Streamed(0, -1, INT_MIN, INT_MAX, LONG_MIN, ULONG_MAX, 42u, static_cast<short>(-7), static_cast<unsigned short>(65535)));
    EXPECT_EQ(Logged(LLONG_MIN, " ", ULLONG_MAX), Streamed(LLONG_MIN, " ", ULLONG_MAX));
    EXPECT_EQ(Logged(true, false), "10");
    // The three character types are written as characters, not as their numeric codes.
    EXPECT_EQ(Logged('a', static_cast<unsigned char>('b'), static_cast<signed char>('c')), "abc");

    // The values lie on both sides of the switch between plain and exponent notation: with a
    // stream's six digits 123456 is written in full and 1234567 as 1.23457e+06. Negative zero, the
    // infinities and both signs of NaN have spellings of their own.
    const std::vector<double> doubles = {0.0, -0.0, 0.1, 1.0 / 3.0, 2.5, 100.0, 123456.0, 1234567.0, 1e-5, 1.5e-7, 1e20,
                                         -987654.321, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                         std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : doubles)
    {
        EXPECT_EQ(Logged(value), Streamed(value)) << value;
        EXPECT_EQ(Logged(static_cast<float>(value)), Streamed(static_cast<float>(value))) << value;
    }

    // Paths are quoted, with "&" before every quote and every "&" inside them.
    EXPECT_EQ(Logged(boost::filesystem::path("a \"b\" & c")), "\"a &\"b&\" && c\"");
    // A standard library path must look the same as a Boost path, so the expected text is made
    // from the latter.
    EXPECT_EQ(Logged(std::filesystem::path("/x/\"y\"&z")), Streamed(boost::filesystem::path("/x/\"y\"&z")));
    EXPECT_EQ(Logged(std::filesystem::path("")), "\"\"");

    // Other parts go through a stream; stream state set by one part holds for the next ones.
    EXPECT_EQ(Logged("s ", Streamable{3}, " ", 4), "s <3> 4");
    EXPECT_EQ(Logged(std::hex, 255, " ", 1.5), Streamed(std::hex, 255, " ", 1.5));
    // The address is just printed, never read from.
    const void* pointer = reinterpret_cast<const void*>(0x1234);
    EXPECT_EQ(Logged(pointer), Streamed(pointer));
}

TEST(LogMessageText, AStreamedMessageWritesEachPartAsTheStreamLibraryDoes)
{
    // A manipulator or a part of its own puts the whole message through a stream: each part keeps the
    // stream's own way of writing its type (a short in hexadecimal is four digits, a character stays one).
    const void* pointer = reinterpret_cast<const void*>(0x1234);
    // The messages are logged while this list is being built; the loop below merely compares. In
    // the last row std::ends writes a NUL character, which the log then escapes as \x00.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Logged(std::hex, 255, " ", -1, " ", 255L, " ", 255LL, " ", 255UL, " ", 255ULL, " ", 255u), "ff ffffffff ff ff ff ff ff"},
        {Logged(std::hex, static_cast<short>(-1), " ", static_cast<unsigned short>(65535)), "ffff ffff"},
        {Logged(std::hex, 'a', static_cast<signed char>('b'), static_cast<unsigned char>('c')), "abc"},
        {Logged(std::uppercase, std::hex, 255, " ", 1e-10), "FF 1E-10"},
        {Logged(std::showpos, 1, " ", 2.5f, " ", 2.5, " ", 2.5L), "+1 +2.5 +2.5 +2.5"},
        {Logged(std::fixed, 1.0 / 3, " ", 2.0f), "0.333333 2.000000"},
        {Logged(std::boolalpha, true, " ", false), "true false"},
        {Logged(std::hex, pointer, " ", static_cast<const void*>(nullptr), " ", nullptr), "0x1234 0 nullptr"},
        {Logged(std::hex, "text ", std::string("string "), std::string_view("view "), reinterpret_cast<const unsigned char*>("bytes")),
         "text string view bytes"},
        {Logged(std::hex, std::filesystem::path("a\"b&c"), " ", boost::filesystem::path("d")), "\"a&\"b&&c\" \"d\""},
        {Logged(Streamable{1}, " ", 1.0L / 3, " ", kLogError), "<1> 0.333333 4"},
        {Logged(Streamable{2}, std::ends<char, std::char_traits<char>>, "end"), "<2>\\x00end"},
    };
    for (const auto& [logged, expected] : cases)
        EXPECT_EQ(logged, expected);
}

TEST(LogMessageText, LongMessagesAreWrittenWhole)
{
    // The sizes lie just below, at and just above 512, where a message outgrows a buffer of that
    // size, and then far beyond it.
    for (const std::size_t size : {400u, 511u, 512u, 513u, 5000u, 70000u})
    {
        std::string longText(size, 'x');
        // Places a different letter at every 97th position: a at 0, t at 97, m at 194. A block
        // that is lost, doubled or moved therefore changes the text, which a run of equal letters
        // could hide.
        for (std::size_t i = 0; i < size; i += 97)
            longText[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(Logged("[", longText, "] ", size), "[" + longText + "] " + std::to_string(size)) << size;
    }
}

TEST(LogMessageText, ControlCharactersAreEscapedButLineBreaksAndTabsKept)
{
    struct Case
    {
        std::string in, out;
    };
    // Some literals are split in two because a hexadecimal escape takes in all hex digits that
    // follow: "\x9b" directly before "2J" would swallow the 2. The row with a NUL gives its
    // length, 7, since the text would otherwise end at the NUL. The row starting with 0123456 has
    // its escapes at positions 7 and 15, the last bytes of two eight-byte words.
    const std::vector<Case> cases = {
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"tab\there\tand there", "tab\there\tand there"},
        {"cr\r", "cr\\x0d"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"bell\a del\x7f", "bell\\x07 del\\x7f"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10\x1f", "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x0b\\x0c\\x0e\\x0f\\x10\\x1f"},
        // UTF-8: the C1 controls (U+0080 to U+009F) are escaped byte by byte, other letters kept.
        {"csi\xc2\x9b" "2J \xc2\x80", "csi\\xc2\\x9b2J \\xc2\\x80"},
        {"caf\xc3\xa9 20\xc2\xb0 \xe2\x82\xac", "caf\xc3\xa9 20\xc2\xb0 \xe2\x82\xac"},
        {"ends with a lead byte \xc2", "ends with a lead byte \xc2"},
        {"plain text of more than eight characters", "plain text of more than eight characters"},
        {"", ""},
        // A control character at every position of an eight-byte word, and at the end.
        {"0123456\x1b" "89abcde\x1b", "0123456\\x1b89abcde\\x1b"},
        {"\x1b" "1234567" "\x1b", "\\x1b1234567\\x1b"},
        {"backslash \\x1b stays", "backslash \\x1b stays"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Logged(c.in), c.out) << c.out;
        // As a C string the text ends at its first NUL, so the expected text is cut where the
        // escaped NUL stands: "nul\x00end" leaves "nul". Rows without one are compared whole.
        EXPECT_EQ(Logged(c.in.c_str()), c.out.substr(0, c.out.find("\\x00"))) << c.out;
    }

    // Characters, paths and streamed parts are escaped too.
    EXPECT_EQ(Logged('\x1b', "|", '\t', '\v'), "\\x1b|\t\\x0b");
    EXPECT_EQ(Logged(boost::filesystem::path("/presets/\x1b]0;title\a.pst")), "\"/presets/\\x1b]0;title\\x07.pst\"");
    // The streamable part sends the message through a stream, and the escaping must cover that way
    // as well.
    EXPECT_EQ(Logged(Streamable{1}, "\x1b"), "<1>\\x1b");

    // The line getLogMsg gives escapes its message in the same way.
    std::ostringstream message;
    message << "name \x1b[2J";
    const std::string line = Log().getLogMsg("message-test", kLogError, message);
    // The last 15 characters are the separator and blank (2), "name " (5), the escape spelled out
    // (4), "[2J" (3) and the line feed (1).
    EXPECT_EQ(line.substr(line.size() - 15), "| name \\x1b[2J\n");

    // So does a line written straight to standard output, as the conversion report's lines are.
    std::ostringstream out;
    // Standard output writes into the string for this one call. The old buffer is put back before
    // the comparison, so that a failure is reported on the console and cout does not keep a buffer
    // that is about to be destroyed.
    std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
    WriteLineToStdout("Converted \x1b[2Jname\rtwo");
    std::cout.rdbuf(previous);
    EXPECT_EQ(out.str(), "Converted \\x1b[2Jname\\x0dtwo\n");
}

TEST(LogMessageText, ALineBreakStartsAContinuationLineOfTheSameMessage)
{
    // The name brings a terminal sequence of its own. Its escape character must be spelled out,
    // while the line feed passed as a separate part stays a real one, and both lines arrive as one
    // message.
    const std::string presetName = "Lead\x1b[8m";
    EXPECT_EQ(Logged("Failed to convert", "\n", "[LOG] ## ", "name = ", presetName),
              "Failed to convert\n[LOG] ## name = Lead\\x1b[8m");
}

namespace
{
/** One call site, used with whatever category it is given. */
bool LogsAtOneSite(const char* category, ELogLevel level)
{
    // A capture for each call, so the result tells whether this very message passed the threshold.
    MessageCapture capture;
    BrivantLog(category, level, "site message");
    return !capture.Take().empty();
}

// Being a function of its own makes this a single call site: repeated calls meet whatever the site
// remembered from earlier ones.
bool LogsAtLiteralSite(ELogLevel level)
{
    MessageCapture capture;
    BrivantLog("site-literal", level, "literal message");
    return !capture.Take().empty();
}

// The pointer itself is constant too, so the site gets the same address each time without being
// given a literal.
const char* const kConstantCategory = "site-constant";

bool LogsAtConstantSite(ELogLevel level)
{
    MessageCapture capture;
    BrivantLog(kConstantCategory, level, "constant message");
    return !capture.Take().empty();
}
} // namespace

TEST(LogCallSites, AThresholdChangedAfterASiteRanTakesEffect)
{
    // Each site runs through the same steps, so what it remembered in one step must not survive
    // into the next.
    const std::vector<std::pair<std::string, bool (*)(ELogLevel)>> sites = {{"site-literal", &LogsAtLiteralSite},
                                                                          {"site-constant", &LogsAtConstantSite}};
    for (const auto& [category, logs] : sites)
    {
        EXPECT_FALSE(logs(kLogInfo)) << category << ": a new category starts at warning";
        EXPECT_TRUE(logs(kLogWarning)) << category;
        Log().SetCategoryLevel(category, kLogDebug);
        EXPECT_TRUE(logs(kLogDebug)) << category;
        Log().SetCategoryLevel(category, kLogError);
        EXPECT_FALSE(logs(kLogWarning)) << category;
        EXPECT_TRUE(logs(kLogError)) << category;
        Log().ClearCategoryLevels();
        EXPECT_FALSE(logs(kLogInfo)) << category << ": forgotten, back to warning";
        // The suppressed info message just before has already entered the category with its
        // default threshold, so there is no room for a value "if absent".
        EXPECT_FALSE(Log().SetCategoryLevelIfAbsent(category, kLogAssert)) << category << ": entered again by the message";
        Log().ClearCategoryLevels();
        // After another clearing, with no message in between, the category is absent and takes
        // assert (6), which holds back except (5).
        EXPECT_TRUE(Log().SetCategoryLevelIfAbsent(category, kLogAssert)) << category;
        EXPECT_FALSE(logs(kLogExcept)) << category;
    }

    // A threshold set on another thread is seen by a site that already ran.
    Log().SetCategoryLevel("site-literal", kLogAssert);
    EXPECT_FALSE(LogsAtLiteralSite(kLogError));
    // Joining the thread puts its change before the next message, so the site has no excuse for
    // using the old threshold.
    std::thread([] { Log().SetCategoryLevel("site-literal", kLogInfo); }).join();
    EXPECT_TRUE(LogsAtLiteralSite(kLogInfo));
}

TEST(LogCallSites, ASiteGivenOtherTextAtTheSameAddressUsesThatCategory)
{
    Log().SetCategoryLevel("site-a", kLogDebug);
    Log().SetCategoryLevel("site-b", kLogError);
    Log().SetCategoryLevel("site-abc", kLogInfo);
    // One buffer carries each category in turn, so the address stays equal while the text changes;
    // a site that compared addresses alone would use the wrong threshold.
    char buffer[16];
    // The names are chosen to be mixed up easily: site-ab extends site-a and is the beginning of
    // site-abc, yet has no threshold set and starts at warning. site-a comes twice, to show that
    // its setting is found again after others.
    const std::vector<std::pair<const char*, std::vector<bool>>> expected = {
        // category: written at debug, info, warning, error
        {"site-a", {true, true, true, true}},
        {"site-b", {false, false, false, true}},
        {"site-abc", {false, true, true, true}},
        {"site-a", {true, true, true, true}},
        {"site-new", {false, false, true, true}},
        {"site-ab", {false, false, true, true}},
    };
    for (const auto& [name, written] : expected)
    {
        std::strcpy(buffer, name);
        const ELogLevel levels[] = {kLogDebug, kLogInfo, kLogWarning, kLogError};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LogsAtOneSite(buffer, levels[i]), written[i]) << name << " at " << DicoLog[levels[i]];
    }

    // The same for a character array given to a site as it is.
    const auto logsArray = [](const char(&category)[16], ELogLevel level) {
        // The parameter is a reference to an array, so the macro sees the type char[16] as with a
        // literal, although the content can change.
        MessageCapture capture;
        BrivantLog(category, level, "array message");
        return !capture.Take().empty();
    };
    std::strcpy(buffer, "site-a");
    EXPECT_TRUE(logsArray(buffer, kLogDebug));
    std::strcpy(buffer, "site-b");
    EXPECT_FALSE(logsArray(buffer, kLogWarning));
    // Fills the array up to its terminator: 15 characters, the longest name it can hold.
    std::memset(buffer, 'x', sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    Log().SetCategoryLevel(buffer, kLogDebug);
    EXPECT_TRUE(logsArray(buffer, kLogDebug));
}

TEST(LogCallSites, ManyThreadsLoggingAtOnceLoseNoLine)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    // The categories a and c keep the default threshold, warning, so info lines pass for b alone.
    Log().SetCategoryLevel("site-threads-b", kLogInfo);
    MessageCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The length grows with the thread number, from 0 for thread 0 to 1050 for thread 7,
            // and each thread has its own letter, so mixed lines would be noticed.
            const std::string tail(t * 150, static_cast<char>('a' + t)); // some lines outgrow the stack buffer
            for (int i = 0; i < kLines; ++i)
            {
                BrivantLog("site-threads-a", kLogError, "t", t, " n", i, " ", tail);
                // A single site alternates between two categories: even line numbers go to b and
                // are written, odd ones go to c and are dropped.
                BrivantLog(i % 2 == 0 ? "site-threads-b" : "site-threads-c", kLogInfo, "t", t, " n", i, " ", tail);
            }
        });
    for (auto& thread : threads)
        thread.join();
    // Taken after all threads have been joined, so no line can still be on its way. The count to
    // expect is 16000 lines of a and 8000 of b, 24000 together.
    const auto messages = capture.Take();
    // Every line of "a"; of the others only "b", whose threshold is info: half of them.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kLines * 3 / 2));
    // Counts the lines by thread and line number; the total alone would not show one line lost and
    // another written twice.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kLines, 0));
    for (const auto& message : messages)
    {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(message.c_str(), "t%d n%d", &t, &i), 2) << message;
        // Both numbers are used as indexes below, so a damaged line has to stop the test here.
        ASSERT_TRUE(t >= 0 && t < kThreads && i >= 0 && i < kLines) << message;
        const std::string expected = "t" + std::to_string(t) + " n" + std::to_string(i) + " " + std::string(t * 150, static_cast<char>('a' + t));
        EXPECT_EQ(message, expected);
        ++seen[t][i];
    }
    // An even line number was written under a and b, hence twice; an odd one under a alone.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLines; ++i)
            ASSERT_EQ(seen[t][i], i % 2 == 0 ? 2 : 1) << "thread " << t << " line " << i;
}
