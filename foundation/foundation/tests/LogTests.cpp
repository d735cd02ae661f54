/*
 * Tests the log engine in two ways. Scenarios that need a process of their own, such as start and
 * stop lines, thread storms and rebuilt engines, run in a child program whose standard output is
 * read back as lines and, where the columns matter, split by a regular expression. The other tests
 * work in this process, mostly on the one shared CLog instance. A test that changes its start time
 * or its output therefore saves the old value and puts it back, and an output on the test's stack
 * is detached before it goes out of scope.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LogEngine.h"
#include "testmain/TimeBounds.h"

namespace
{
// Runs the child program with scenario as its argument and returns what it wrote to standard
// output, one element per line. The command goes through the shell, so scenario has to be a plain
// word.
std::vector<std::string> RunChild(const std::string& scenario)
{
    const std::string command = std::string(LOG_CHILD_PATH) + " " + scenario;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    // fread returns 0 when the child has closed its end. Reading that far before pclose keeps the
    // child from blocking on a full pipe.
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), read);
    // pclose gives the child's wait status, which is 0 only for a normal exit with code 0, so a
    // crash in the child fails the test as well.
    EXPECT_EQ(pclose(pipe), 0);

    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The columns keep their padding, because the format test checks their widths.
struct LogLine
{
    std::string time, thread, category, level, message;
};

// Splits a "[LOG] time | thread | category | level | message" line into its columns.
bool ParseLogLine(const std::string& line, LogLine& out)
{
    // The category is matched lazily and the message greedily, so separators inside a message stay
    // in it: "... | net             | info   | a | b" gives the message "a | b".
    static const std::regex pattern(R"(^\[LOG\] (\d+ *) \| (0x[0-9a-f]+ *) \| (.+?) \| ([a-z]+ *) \| (.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, pattern))
        return false;
    out = {match[1], match[2], match[3], match[4], match[5]};
    return true;
}

// Keeps the order of the lines and drops those without the five columns: start and stop lines, and
// the continuation lines of a message.
std::vector<LogLine> LogLines(const std::vector<std::string>& lines)
{
    std::vector<LogLine> result;
    for (const auto& line : lines)
    {
        LogLine parsed;
        if (ParseLogLine(line, parsed))
            result.push_back(parsed);
    }
    return result;
}
} // namespace

TEST(LogLineFormat, ColumnsStartAndStopLines)
{
    const auto lines = RunChild("format");
    // An ASSERT, because the first two lines and the last three are accessed below without another
    // check.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "#### Log engine initialization.");
    // rfind with position 0 can match only at the start of the line, so a result of 0 means
    // "starts with".
    EXPECT_EQ(lines[1].rfind("LOG - START THREAD /", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("foundation_log_child"), std::string::npos);

    const auto logLines = LogLines(lines);
    std::vector<std::string> messages;
    for (const auto& line : logLines)
        messages.push_back(line.message);
    const std::vector<std::string> expected = {"kept 42 warning", "debug line", "info line", "notice line",
                                               "long category", "\"a &\"b&\" && c\"", "first"};
    EXPECT_EQ(messages, expected);

    for (const auto& line : logLines)
    {
        // The widths are minimums: a longer value widens its column and is not cut.
        EXPECT_GE(line.time.size(), 6u);
        EXPECT_GE(line.thread.size(), 5u);
        if (line.category.size() > 15)
            EXPECT_EQ(line.category.find(' '), std::string::npos) << "a long category is written whole";
        else
            EXPECT_EQ(line.category.size(), 15u);
    }
    // "info" is padded to six characters; "warning" widens its own line by one.
    EXPECT_EQ(logLines[0].level, "warning");
    EXPECT_EQ(logLines[1].level, "debug ");
    EXPECT_EQ(logLines[2].level, "info  ");
    EXPECT_EQ(logLines[3].level, "notice");
    EXPECT_EQ(logLines[4].category, "averyveryverylongcategoryname");
    EXPECT_EQ(logLines[0].category, "newcat         ");

    // The continuation line of a multi-line message is the caller's own text.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[LOG] ## second"), lines.end());

    // Stopping twice writes the stop lines once; destruction adds only its own line.
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    // The tail is compared by position, which also fixes the order: stop asked, flush done,
    // destruction.
    EXPECT_EQ(tail[0].rfind("LOG - STOP THREAD asked /", 0), 0u) << tail[0];
    EXPECT_EQ(tail[1].rfind("LOG FLUSH DONE /", 0), 0u) << tail[1];
    EXPECT_EQ(tail[2], "#### Log engine destruction.");
    // Counts over the whole output, so a second stop line before the tail would be found too.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("LOG - STOP", 0) == 0; }), 1);
}

TEST(LogLineFormat, TimeColumnGrowsWithoutCutting)
{
    std::ostringstream message;
    message << "m";
    CLog* log = CSingleton<CLog>::getInstance();
    const auto savedStart = log->mStartTime;
    // Moving the start back by 12345678 ms gives an elapsed time of eight digits, two more than
    // the column's minimum of six.
    log->mStartTime = std::chrono::system_clock::now() - std::chrono::milliseconds(12345678);
    const std::string line = log->getLogMsg("c", kLogError, message);
    // Restored before the first ASSERT, which would leave the test early and keep the shifted
    // start for later tests.
    log->mStartTime = savedStart;
    LogLine parsed;
    // The message ends with a newline, which the pattern's last group does not match, so it is cut
    // off first.
    ASSERT_TRUE(ParseLogLine(line.substr(0, line.size() - 1), parsed)) << line;
    // Time goes on between the two clock readings, so only the leading digits are compared; they
    // hold for another 321 ms, up to 12345999.
    EXPECT_EQ(parsed.time.substr(0, 5), "12345");
    EXPECT_GE(parsed.time.size(), 8u);
    EXPECT_EQ(line.back(), '\n');
}

TEST(LogThresholds, UnknownCategoryIsEnteredAtWarning)
{
    CLog* log = CSingleton<CLog>::getInstance();
    EXPECT_EQ(log->GetCategoryLevel("threshold-test-new"), kLogWarning);
    log->SetCategoryLevel("threshold-test-debug", kLogDebug);
    EXPECT_EQ(log->GetCategoryLevel("threshold-test-debug"), kLogDebug);
    // The category already has a level, so the call reports false and debug stays.
    EXPECT_FALSE(log->SetCategoryLevelIfAbsent("threshold-test-debug", kLogError));
    EXPECT_EQ(log->GetCategoryLevel("threshold-test-debug"), kLogDebug);
}

TEST(LogConcurrency, EightThreadsFirstUseLoseAndCorruptNothing)
{
    const auto lines = RunChild("threads");
    const auto logLines = LogLines(lines);
    EXPECT_EQ(logLines.size(), 8u * 500u);
    std::set<std::string> seen;
    for (const auto& line : logLines)
    {
        static const std::regex body(R"(^thread [0-7] line \d+$)");
        EXPECT_TRUE(std::regex_match(line.message, body)) << line.message;
        seen.insert(line.message);
    }
    // The count alone would miss a lost line made up for by a doubled one; 4000 different messages
    // rule that out.
    EXPECT_EQ(seen.size(), 8u * 500u);
    for (const auto& line : lines)
    {
        // LogLines silently drops what it cannot parse, so the raw lines are checked here for
        // fragments.
        const bool known = line.rfind("[LOG] ", 0) == 0 || line.rfind("LOG ", 0) == 0 || line.rfind("####", 0) == 0;
        EXPECT_TRUE(known) << "corrupted line: " << line;
    }
}

TEST(LogWorker, StopReturnsPromptly)
{
    const auto lines = RunChild("stoptime");
    // Stays -1 if the child printed no STOP_MS line, which the ASSERT below catches.
    int stopMs = -1;
    for (const auto& line : lines)
        if (line.rfind("STOP_MS ", 0) == 0)
            stopMs = std::stoi(line.substr(8));
    ASSERT_GE(stopMs, 0);
    // Within one worker period, 200 ms.
    EXPECT_LT(stopMs, 200 + Brivant::Testing::kLoadedMachineMargin.count());
}

TEST(LogLifecycle, ReleaseThenUseBuildsAFreshEngine)
{
    const auto lines = RunChild("reinit");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "#### Log engine initialization."), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "#### Log engine destruction."), 2);
}

TEST(LogLifecycle, AFreshEngineForgetsTheThresholdsItsCallSitesSaw)
{
    std::vector<std::string> messages;
    for (const auto& line : LogLines(RunChild("rebuild")))
        messages.push_back(line.message);
    // The info line passes in round 0 and is missing in round 1. A call site still using the level
    // it saw in the first engine would let it through again.
    const std::vector<std::string> expected = {"info in round 0", "warning in round 0", "warning in round 1"};
    EXPECT_EQ(messages, expected);
}

TEST(LogAssert, ThrowsUnlessTheCategoryIsAboveExcept)
{
    const auto lines = RunChild("assert");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "THROWN a == b"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RETURNED"), lines.end());
    bool sawFailure = false;
    // The bound leaves room for the two lines read after a match, and i + 2 cannot wrap on short
    // output as size() - 2 would.
    for (size_t i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].find("| assert fail  => a == b") != std::string::npos)
        {
            sawFailure = true;
            EXPECT_EQ(lines[i + 1], "at file : file.cpp +12");
            EXPECT_EQ(lines[i + 2], "details");
        }
    EXPECT_TRUE(sawFailure);
}

namespace
{
// Stores each text without a lock, so mLines is read only after the output has been detached.
class CapturingOutput : public CLog::Output
{
public:
    void Write(const std::string& text) override { mLines.push_back(text); }
    std::vector<std::string> mLines;
};
} // namespace

TEST(LogOutput, ListenerReceivesWrittenLinesOnly)
{
    CapturingOutput output;
    CLog* log = CSingleton<CLog>::getInstance();
    CLog::Output* previous = log->SetOutput(&output);
    // The category is new here and so stands at warning: info is below it and dropped, error is
    // written.
    log->buildLog("output-test", kLogInfo, "dropped");
    log->buildLog("output-test", kLogError, "kept");
    log->SetOutput(previous);
    ASSERT_EQ(output.mLines.size(), 1u);
    EXPECT_NE(output.mLines[0].find("| kept\n"), std::string::npos);
}

/** An output whose Write holds the caller until released. */
class BlockingOutput : public CLog::Output
{
public:
    void Write(const std::string&) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mEntered = true;
        mChanged.notify_all();
        // The predicate covers a Release that came first. mReleased is never reset, so later
        // writes pass straight through.
        mChanged.wait(lock, [this] { return mReleased; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mEntered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mEntered = false;
    bool mReleased = false;
};

TEST(LogOutput, RemovingTheListenerWaitsForAWriteInProgress)
{
    for (const bool remove : {false, true})
    {
        BlockingOutput output;
        CLog* log = CSingleton<CLog>::getInstance();
        CLog::Output* previous = log->SetOutput(&output);
        std::thread logger([&] { log->buildLog("output-test", kLogError, "held"); });
        // Without this wait the remover could run first, and the logger would then find no output
        // to block in.
        output.WaitEntered();

        std::atomic<bool> removed{false};
        std::thread remover([&] {
            if (remove)
                log->RemoveOutput(&output);
            else
                log->SetOutput(nullptr);
            removed = true;
        });
        // Gives a call that does not wait the time to return and set the flag. An engine that
        // waits passes however slow the machine is.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(removed) << "removed while a Write was in progress (" << remove << ")";
        // Has to come before the joins: the remover waits for the write, and the write waits for
        // this release.
        output.Release();
        remover.join();
        logger.join();
        EXPECT_TRUE(removed);
        EXPECT_EQ(log->GetOutput(), nullptr);
        log->SetOutput(previous);
    }
}

TEST(LogOutput, RemoveOutputLeavesAnotherListenerInPlace)
{
    CapturingOutput mine;
    CapturingOutput other;
    CLog* log = CSingleton<CLog>::getInstance();
    CLog::Output* previous = log->SetOutput(&other);
    EXPECT_FALSE(log->RemoveOutput(&mine));
    // Null never counts as the current listener, so nothing is removed.
    EXPECT_FALSE(log->RemoveOutput(nullptr));
    EXPECT_EQ(log->GetOutput(), &other);
    log->SetOutput(&mine);
    EXPECT_TRUE(log->RemoveOutput(&mine));
    EXPECT_EQ(log->GetOutput(), nullptr);
    log->SetOutput(previous);
}

/** An output that replaces itself from its own Write. */
class SelfRemovingOutput : public CLog::Output
{
public:
    void Write(const std::string&) override
    {
        ++mCalls;
        // Runs on the thread that is inside Write. Waiting here for the write in progress, as a
        // removal from another thread does, would never end.
        CSingleton<CLog>::getInstance()->RemoveOutput(this);
    }
    int mCalls = 0;
};

TEST(LogOutput, AListenerMayRemoveItselfFromItsWrite)
{
    SelfRemovingOutput output;
    CLog* log = CSingleton<CLog>::getInstance();
    CLog::Output* previous = log->SetOutput(&output);
    log->buildLog("output-test", kLogError, "once");
    log->buildLog("output-test", kLogError, "not seen");
    EXPECT_EQ(output.mCalls, 1);
    log->SetOutput(previous);
}

TEST(LogStdout, DiagnosticLinesFromSeveralThreadsStayWhole)
{
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                WriteLineToStdout("Error: line " + std::to_string(t) + "-" + std::to_string(i) + " of a diagnostic");
        });
    // All threads have to finish before the capture is read, or their last lines would be missing.
    for (auto& thread : threads)
        thread.join();
    std::istringstream captured(testing::internal::GetCapturedStdout());
    std::string line;
    int count = 0;
    while (std::getline(captured, line))
    {
        // Skips other output that reached the captured stream.
        if (line.rfind("Error: line ", 0) != 0)
            continue;
        ++count;
        // The ending has 16 characters. Two lines run together could still end correctly, but they
        // count as one, so the total below would be 799.
        EXPECT_EQ(line.substr(line.size() - 16), " of a diagnostic") << line;
    }
    EXPECT_EQ(count, 800);
}
