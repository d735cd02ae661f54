/*
 * Checks when a status bar bound to parameter 1 shows its progress bar and when it takes it away.
 * The value 0 opens the bar, 1.0 starts a timer that hides it, and values in between only move it.
 * The tests change the parameter through the shared descriptors and run the timer callback by
 * hand, so nothing waits for real time.
 */
#include <gtest/gtest.h>

#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "guitest/GuiTestEnvironment.h"
#include "core/StatusBar.h"

namespace
{
using Brivant::JuceBrivantLib::StatusBar;
using Brivant::Testing::BuilderFixture;

class StatusBars : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Progress", 0.5f);
    }
    static void Set(float value) { Descriptors::getInstance()->SetParameterValue(1, value, true); }
};

TEST_F(StatusBars, SequencesOfValues)
{
    // Each step: the value set, then whether a bar is shown and whether the hide is pending.
    struct Step
    {
        float value;
        bool shown;
        bool hidePending;
    };
    // Only a new 0 cancels a pending hide: after 1.0, the value 0.4 leaves the timer running and
    // the bar goes. 0.9999 does not count as finished, and 0.4 without an earlier 0 opens nothing.
    const struct
    {
        const char* name;
        std::vector<Step> steps;
        bool shownAfterTheSecond;
    } cases[] = {
        {"0, 0.5, 1.0", {{0.0f, true, false}, {0.5f, true, false}, {1.0f, true, true}}, false},
        {"0, 1.0, 0", {{0.0f, true, false}, {1.0f, true, true}, {0.0f, true, false}}, true},
        {"0, 1.0, 0.4", {{0.0f, true, false}, {1.0f, true, true}, {0.4f, true, true}}, false},
        {"0, 0.9999", {{0.0f, true, false}, {0.9999f, true, false}}, true},
        {"0.4 while idle", {{0.4f, false, false}}, false},
    };
    for (const auto& c : cases)
    {
        // Each case needs its own bar to start idle, since the parameter keeps the last value of
        // the case before.
        StatusBar bar("status", &mGenerator, 1);
        bar.setSize(200, 20);
        for (const Step& step : c.steps)
        {
            Set(step.value);
            EXPECT_EQ(bar.IsShowingProgressBar(), step.shown) << c.name << " at " << step.value;
            EXPECT_EQ(bar.isTimerRunning(), step.hidePending) << c.name << " at " << step.value;
        }
        if (bar.isTimerRunning())
            bar.timerCallback(); // the second has passed
        EXPECT_EQ(bar.IsShowingProgressBar(), c.shownAfterTheSecond) << c.name;
        EXPECT_FALSE(bar.isTimerRunning()) << c.name;
    }
}

TEST_F(StatusBars, BarFollowsTheValueAndShowsTheDataText)
{
    StatusBar bar("status", &mGenerator, 1);
    bar.setSize(200, 20);
    Set(0.0f);
    juce::ProgressBar* first = bar.GetProgressBar();
    ASSERT_NE(first, nullptr);
    // For a box of 200 x 20 the bar loses one pixel at the top, the bottom and the right: 200 - 1
    // = 199 and 20 - 2 = 18.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 1, 199, 18));
    EXPECT_EQ(first->getParentComponent(), &bar);
    Set(0.5f);
    EXPECT_DOUBLE_EQ(bar.GetProgress(), 0.5);

    const std::string word = "Scanning";
    Descriptors::getInstance()->SetParameterData(1, {word.data(), static_cast<uint32_t>(word.size())}, false);
    // The text is checked after a further value change, since the data itself was set with false
    // as its last argument.
    Set(0.3f);
    EXPECT_EQ(bar.GetDisplayedText(), "Scanning");

    Descriptors::getInstance()->SetParameterData(1, {nullptr, 0}, false);
    Set(0.0f);
    // The bar is fetched again because the 0 has opened a fresh one, so the earlier pointer must
    // not be used here.
    ASSERT_NE(bar.GetProgressBar(), nullptr);
    EXPECT_TRUE(bar.GetDisplayedText().empty()) << "a fresh bar shows its percentage";
}

TEST_F(StatusBars, BuiltFromItsTag)
{
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <statusbar title="status" x="0" y="180" w="300" h="20" param="Progress"/></components></rootnode>)"));
    auto* bar = dynamic_cast<StatusBar*>(Find("status"));
    ASSERT_NE(bar, nullptr);
    Set(0.0f);
    EXPECT_TRUE(bar->IsShowingProgressBar());
}
} // namespace
