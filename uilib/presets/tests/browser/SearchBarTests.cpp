/*
 * Tests when a preset search bar reports a change: once after a pause in typing, or at once on
 * return and on a text set or cleared by code. The fixture sends each key along the editor's path
 * and counts the bar's signals. Delayed signals come from a timer, so they arrive only while a
 * test pumps the message loop; a count checked without pumping shows what was reported
 * synchronously. The last test builds bars from XML nodes instead.
 */
#include <gtest/gtest.h>

#include "guitest/GuiTestEnvironment.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "presets/browser/SmartSearchBar.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::PumpMessageLoop;
using Brivant::Testing::PumpMessageLoopUntil;

namespace
{
class SearchBar : public ::testing::Test
{
protected:
    SearchBar() { mBar.mSearchChanged.connect([this] { ++mSignals; }); }

    /** A key as the editor gets it: the key listeners first, then the editor. */
    void Key(const juce::KeyPress& key)
    {
        juce::TextEditor& editor = mBar.GetEditor();
        // A key that the bar consumes must not reach the editor as well, or it would be handled
        // twice.
        if (!mBar.keyPressed(key, &editor))
            editor.keyPressed(key);
    }
    void Type(juce::juce_wchar c) { Key(juce::KeyPress(0, juce::ModifierKeys(), c)); }

    SmartSearchBar mBar{"searchbar", TextBox::STextBoxAttribute()};
    int mSignals = 0;
};
} // namespace

TEST_F(SearchBar, ABurstOfKeysGivesOneSignalAfterThePause)
{
    // Keys 100 ms apart for longer than the delay of a second: each one restarts it. The delay is
    // long beside the gaps, so that a loaded machine never stretches a gap beyond it.
    mBar.SetRefreshDelay(1000);
    const std::string burst = "abcdefghijklmno";
    // 15 keys at 100 ms take about 1500 ms, so a delay that ran on from the first key would signal
    // inside this loop.
    for (const char c : burst)
    {
        Type(static_cast<juce::juce_wchar>(c));
        PumpMessageLoop(100);
    }
    EXPECT_EQ(mSignals, 0);
    EXPECT_EQ(mBar.GetText(), burst);
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return mSignals > 0; }, 1000));
    // Leaves time for a surplus second signal to show up.
    PumpMessageLoop(400);
    EXPECT_EQ(mSignals, 1);
}

TEST_F(SearchBar, RefusedCharactersStillRestartTheDelay)
{
    for (int i = 0; i < 21; ++i)
        Type('a' + (i % 26));
    ASSERT_EQ(mBar.GetText().size(), 21u);
    // With the timer stopped, only the refused 22nd character can have started it again.
    mBar.stopTimer();
    Type('x');
    EXPECT_EQ(mBar.GetText().size(), 21u);
    EXPECT_TRUE(mBar.isTimerRunning());
    mBar.GetEditor().setText("ab");
    mBar.stopTimer();
    for (juce::juce_wchar c : {'!', '/'})
        Type(c);
    EXPECT_EQ(mBar.GetText(), "ab");
    EXPECT_TRUE(mBar.isTimerRunning());
    EXPECT_EQ(mSignals, 0);
}

TEST_F(SearchBar, ReturnReportsAtOnceAndAgainAfterTheDelay)
{
    Type('p');
    Type('a');
    mBar.textEditorReturnKeyPressed(mBar.GetEditor());
    EXPECT_EQ(mSignals, 1);
    // Return leaves the delay begun by the typed keys running, hence the second signal.
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return mSignals == 2; }, 1000));

    mBar.SetText("pads");
    EXPECT_EQ(mSignals, 3);
    mBar.SetText("pads");
    EXPECT_EQ(mSignals, 3) << "the same text reports nothing";
    mBar.ClearText();
    EXPECT_EQ(mSignals, 4);
    EXPECT_EQ(mBar.GetText(), "");
}

TEST(SearchBarDescription, RefreshDelayFromTheNodeItself)
{
    DeclarativeUI::BuildContext context;
    Brivant::Testing::XmlFragment slow(R"(<smartsearchbar refresh-delay="500" editable="0"/>)");
    std::unique_ptr<SmartSearchBar> bar(SmartSearchBar::Create(slow.Root(), "searchbar", context));
    EXPECT_EQ(bar->GetRefreshDelay(), 500);
    EXPECT_TRUE(bar->IsEditable()) << "a search bar is always editable";
    Brivant::Testing::XmlFragment plain("<smartsearchbar/>");
    bar.reset(SmartSearchBar::Create(plain.Root(), "searchbar", context));
    EXPECT_EQ(bar->GetRefreshDelay(), 250);
    EXPECT_NE(DeclarativeUI::ElementRegistry::FindComponent("smartsearchbar"), nullptr);

    int signals = 0;
    bar->mSearchChanged.connect([&] { ++signals; });
    bar->SetRefreshDelay(30);
    // Only the listener is called here, not the editor: the key alone starts the delay.
    bar->keyPressed(juce::KeyPress('a'), &bar->GetEditor());
    EXPECT_TRUE(PumpMessageLoopUntil([&] { return signals == 1; }, 500));
}
