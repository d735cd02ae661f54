/*
 * Exercises a log view that plugs into the logging engine as its output: colouring by level,
 * insertion at the caret, delivery from worker threads, a bounded queue, and destruction while
 * logging goes on. Most tests create an InstalledView, write through BrivantLog or the view's
 * Write, and read the document back. Text written on the test's own thread is expected in the
 * document at once, text from another thread only after the message loop has been pumped. The
 * engine is a singleton shared by the tests, so a changed output has to be put back before the
 * next one starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "core/LoggerOutputView.h"

namespace
{
using Brivant::JuceBrivantLib::LoggerOutputView;
using Brivant::Testing::PumpMessageLoop;
using Brivant::Testing::PumpMessageLoopUntil;

CLog& Log()
{
    return *CSingleton<CLog>::getInstance();
}

/** Installs a view as the engine's output for a test; puts the previous output back. */
class InstalledView
{
public:
    // SetOutput hands back the output it replaces, which is kept for the destructor. mView must
    // stay declared before mPrevious, since members are initialised in declaration order and
    // mView.get() has to yield the finished view.
    InstalledView() : mView(std::make_unique<LoggerOutputView>("log")), mPrevious(Log().SetOutput(mView.get()))
    {
        // The view has no parent to lay it out, so its size and its children's bounds are set by
        // hand.
        mView->setSize(400, 300);
        mView->UpdateChildrenBounds();
    }
    ~InstalledView()
    {
        // The view goes first because a dying view clears the engine's output if it is still the
        // installed one; restoring mPrevious before that would leave the order of the two to
        // chance. After Destroy() the reset does nothing.
        mView.reset();
        Log().SetOutput(mPrevious);
    }
    InstalledView(const InstalledView&) = delete;
    InstalledView& operator=(const InstalledView&) = delete;

    LoggerOutputView& operator*() { return *mView; }
    LoggerOutputView* operator->() { return mView.get(); }
    // Ends the view early, leaving the previous output unrestored until the destructor runs.
    // Neither * nor -> may be used afterwards, as mView is null.
    void Destroy() { mView.reset(); }

private:
    std::unique_ptr<LoggerOutputView> mView;
    CLog::Output* mPrevious;
};

/** The colour of each line of a document, tokenised from its first line as the editor does. */
std::vector<juce::uint32> LineColours(juce::CodeDocument& document)
{
    // A new tokeniser for each call, so no level carries over from a document read earlier.
    LoggerOutputView::CodeTok tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    std::vector<juce::uint32> colours;
    juce::CodeDocument::Iterator source(document);
    for (;;)
    {
        // Each pass adds one colour per token. The result matches the document's lines only
        // because the tokeniser is expected to take a whole line as one token; if it split lines,
        // the vectors compared in the tests would grow.
        const int start = source.getPosition();
        const int type = tokeniser.readNextToken(source);
        if (source.getPosition() <= start)
            break; // the editor stops where a token is empty
        colours.push_back(scheme.types[type].colour.getARGB());
    }
    return colours;
}

constexpr juce::uint32 kBlue = 0xff0000ffu;
constexpr juce::uint32 kBlack = 0xff000000u;
constexpr juce::uint32 kOrange = 0xffffa500u;
constexpr juce::uint32 kRed = 0xffff0000u;
constexpr juce::uint32 kPurple = 0xff800080u;

TEST(LoggerOutputView, ColourSchemeNamesTheLevels)
{
    LoggerOutputView::CodeTok tokeniser;
    const auto scheme = tokeniser.getDefaultColourScheme();
    // The order matters: readNextToken returns an index into this list. info and notice share
    // black, error and assert share red, so tests that compare colours cannot tell those pairs
    // apart.
    const std::vector<std::pair<const char*, juce::uint32>> expected = {
        {"debug", kBlue}, {"info", kBlack}, {"notice", kBlack}, {"warning", kOrange},
        {"error", kRed},  {"except", kPurple}, {"assert", kRed}};
    // Fatal on a mismatch, because the loop runs to the scheme's size and would read past the end
    // of expected if the scheme were longer.
    ASSERT_EQ(scheme.types.size(), static_cast<int>(expected.size()));
    for (int i = 0; i < scheme.types.size(); ++i)
    {
        EXPECT_EQ(scheme.types[i].name, expected[static_cast<size_t>(i)].first);
        EXPECT_EQ(scheme.types[i].colour.getARGB(), expected[static_cast<size_t>(i)].second);
    }
}

TEST(LoggerOutputView, LinesAreColouredByTheirLevel)
{
    // The colour follows the words in the written line, not only the level passed in: an info
    // message containing "error" is expected red, one containing "warning" orange. In the last
    // case the second line names no level and keeps the red of the first.
    const struct
    {
        const char* name;
        ELogLevel level;
        const char* message;
        std::vector<juce::uint32> colours; // one per document line
    } cases[] = {
        {"error line", kLogError, "disk full", {kRed}},
        {"same line at info", kLogInfo, "disk full", {kBlack}},
        {"info naming a warning", kLogInfo, "a warning came", {kOrange}},
        {"info naming an error", kLogInfo, "no error at all", {kRed}},
        {"notice", kLogNotice, "done", {kBlack}},
        {"except", kLogExcept, "thrown", {kPurple}},
        {"debug", kLogDebug, "trace", {kBlue}},
        {"second line of an error", kLogError, "first\n[LOG] ## second", {kRed, kRed}},
    };
    // Lowered to debug so that the kLogDebug case reaches the view as well.
    Log().SetCategoryLevel("logview", kLogDebug);
    for (const auto& c : cases)
    {
        // A fresh view for each case, so the document holds that case's lines alone.
        InstalledView view;
        BrivantLog("logview", c.level, c.message);
        EXPECT_EQ(LineColours(view->GetDocument()), c.colours) << c.name;
        // The closing newline keeps the next message from running on in the same line.
        EXPECT_EQ(view->GetDocument().getAllContent().toStdString().back(), '\n') << c.name;
    }
}

TEST(LoggerOutputView, ALineWithoutLevelKeepsThePreviousLinesColour)
{
    juce::CodeDocument document;
    document.replaceAllContent("no level here\nsome error\nplain\nwarning then info\n");
    // The first line has no level and no line before it, so it gets blue, the scheme's entry 0.
    // "plain" inherits red from "some error", and the last line is orange although it also names
    // info.
    EXPECT_EQ(LineColours(document), (std::vector<juce::uint32>{kBlue, kRed, kRed, kOrange}));
}

TEST(LoggerOutputView, MessagesGoInAtTheCaret)
{
    InstalledView view;
    view->Write("A\n");
    view->Write("B\n");
    // The caret stands after "B\n" until it is moved to the top, so C lands in front of both
    // earlier lines.
    view->GetEditor().moveCaretToTop(false);
    view->Write("C\n");
    EXPECT_EQ(view->GetDocument().getAllContent(), "C\nA\nB\n");
}

TEST(LoggerOutputView, DestroyedViewLeavesTheEngineWithoutOrWithAnotherOutput)
{
    {
        InstalledView view;
        view.Destroy();
        // A view that is still the installed output takes itself out when destroyed; the next line
        // then logs with no output set.
        EXPECT_EQ(Log().GetOutput(), nullptr);
        BrivantLog("logview", kLogError, "to standard output only");
    }
    {
        InstalledView view;
        LoggerOutputView other("other");
        Log().SetOutput(&other);
        // This view is no longer the installed output, so its destruction must leave the pointer
        // to the other view alone.
        view.Destroy();
        EXPECT_EQ(Log().GetOutput(), &other);
        // Cleared while other is still alive. other is destroyed before view, whose destructor
        // then puts the previous output back.
        Log().SetOutput(nullptr);
    }
}

TEST(LoggerOutputView, LinesFromOtherThreadsArriveOnTheMessageThread)
{
    InstalledView view;
    std::thread logger([] { BrivantLog("logview", kLogError, "from a worker"); });
    // After the join the write has certainly returned, so an empty document below means that the
    // line is queued, not that it is late.
    logger.join();
    EXPECT_EQ(view->GetDocument().getNumCharacters(), 0) << "appended before the message loop ran";
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getNumCharacters() > 0; }, 2000));
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("| from a worker\n"));
}

TEST(LoggerOutputView, AViewFarBehindDropsMessagesAndSaysHowMany)
{
    InstalledView view;
    const size_t messageSize = 1024;
    // Each message is 1023 letters plus a newline, 1024 bytes, so this many fill the queue and
    // each further one has to be dropped.
    const size_t fitting = LoggerOutputView::kMaxPendingBytes / messageSize;
    const auto flood = [&](char letter, size_t count) {
        std::thread logger([&] {
            const std::string message(messageSize - 1, letter);
            for (size_t i = 0; i < count; ++i)
                view->Write(message + "\n");
        });
        // Joining here keeps the message loop from running during the flood. Nothing is taken from
        // the queue meanwhile, which makes the number of dropped messages exact.
        logger.join();
    };
    flood('a', fitting + 5);
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getAllContent().contains("dropped"); }, 10000));
    juce::StringArray lines = juce::StringArray::fromLines(view->GetDocument().getAllContent());
    ASSERT_EQ(lines.size(), static_cast<int>(fitting) + 2); // the kept lines, the notice, the last empty line
    // The kept lines have indices 0 to fitting - 1, so the notice for the 5 surplus messages comes
    // right after them.
    EXPECT_EQ(lines[static_cast<int>(fitting)], "[LOG] ## 5 messages dropped from this view");

    // A full queue again: the notice stands where the messages are missing, before the later ones.
    view->GetDocument().replaceAllContent({});
    flood('b', fitting + 2);
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getNumCharacters() > 0; }, 10000));
    std::thread later([&] { view->Write("later\n"); }); // room again after the first append
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getAllContent().contains("later"); }, 10000));
    later.join();
    lines = juce::StringArray::fromLines(view->GetDocument().getAllContent());
    ASSERT_GE(lines.size(), 3);
    // Counted from the end, where the last entry is the empty one after the final newline. The
    // notice must come before "later", since the 2 messages were lost before it was written.
    EXPECT_EQ(lines[lines.size() - 2], "later");
    EXPECT_EQ(lines[lines.size() - 3], "[LOG] ## 2 messages dropped from this view");
}

TEST(LoggerOutputView, TheMessageLoopStaysResponsiveWhileOthersFlood)
{
    InstalledView view;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&stop] {
            // The writers call the output directly and without a pause, so view has to outlive
            // them; they are joined before it goes out of scope.
            while (!stop)
                (*CSingleton<CLog>::getInstance()->GetOutput()).Write("flood line of some length to fill the queue quickly\n");
        });
    for (int round = 0; round < 5; ++round)
    {
        // A callback posted behind the flood must run within 2 seconds, in five rounds, so
        // appending may not hold the message thread until the queue is empty.
        std::atomic<bool> ran{false};
        juce::MessageManager::callAsync([&ran] { ran = true; });
        EXPECT_TRUE(PumpMessageLoopUntil([&] { return ran.load(); }, 2000)) << "round " << round;
    }
    // Shows that the flood really reaches the document; the callback is then timed once more with
    // that much text in place.
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getNumLines() > 1000; }, 5000));
    std::atomic<bool> ran{false};
    juce::MessageManager::callAsync([&ran] { ran = true; });
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return ran.load(); }, 2000)) << "after appending";
    stop = true;
    for (auto& thread : threads)
        thread.join();
}

TEST(LoggerOutputView, FourThreadsLogWhileTheViewIsDestroyed)
{
    constexpr int kThreads = 4;
    InstalledView view;
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &stop, &written] {
            for (int i = 0; !stop; ++i)
            {
                BrivantLog("logview", kLogWarning, "thread ", t, " line ", i);
                ++written;
                // The pause holds the rate down. A notice of dropped messages has no "| thread "
                // part and would fail the format check below.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });

    // Lines arrive while the loop runs; each thread's lines stay whole and in order.
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return view->GetDocument().getNumLines() > 200; }, 10000));
    const juce::StringArray lines = juce::StringArray::fromLines(view->GetDocument().getAllContent());
    // Starts at -1 so that index 0 passes the greater-than check.
    std::vector<int> last(kThreads, -1);
    for (const juce::String& line : lines)
    {
        if (line.isEmpty())
            continue;
        const juce::String body = line.fromFirstOccurrenceOf("| thread ", false, false);
        ASSERT_TRUE(line.startsWith("[LOG] ") && body.isNotEmpty()) << line;
        const int thread = body.upToFirstOccurrenceOf(" ", false, false).getIntValue();
        const int index = body.fromFirstOccurrenceOf(" line ", false, false).getIntValue();
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_GT(index, last[static_cast<size_t>(thread)]) << line;
        last[static_cast<size_t>(thread)] = index;
    }

    // Destroyed while the others keep logging, with lines still queued for it.
    const int beforeDestruction = written;
    view.Destroy();
    EXPECT_EQ(Log().GetOutput(), nullptr);
    // 400 more messages, about 100 per thread, show that the writers neither hang nor stop once
    // their output is gone.
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return written > beforeDestruction + 400; }, 10000));
    stop = true;
    for (auto& thread : threads)
        thread.join();
    PumpMessageLoop(20); // nothing queued for the destroyed view may run
}

class LoggerOutputTag : public Brivant::Testing::BuilderFixture
{
};

TEST_F(LoggerOutputTag, BuilderInstallsTheViewAsTheEngineOutput)
{
    CLog::Output* previous = Log().GetOutput();
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <logger_output title="log" x="0" y="0" w="300" h="100"/></components></rootnode>)"));
    auto* view = dynamic_cast<LoggerOutputView*>(Find("log"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Log().GetOutput(), static_cast<CLog::Output*>(view));
    BrivantLog("logview", kLogError, "shown");
    EXPECT_TRUE(view->GetDocument().getAllContent().contains("| shown\n"));
    EXPECT_EQ(view->GetEditor().getBounds(), juce::Rectangle<int>(0, 0, 300, 100));
    // The view belongs to the built tree, so dropping builder and root destroys it and must clear
    // the output. No InstalledView is involved, hence the restoring by hand below.
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(Log().GetOutput(), nullptr);
    Log().SetOutput(previous);
}
} // namespace
