/*
 * Checks buttons tied to parameters in both directions: a parameter change must show on the
 * button, and a click must write the parameter. The fixture registers six parameters and builds
 * buttons that refer to them by name, so registration has to come before the build. Tests then set
 * values or send mouse events and compare toggle state, parameter value and signals. Tests that
 * need another tree tear the fixture down and set it up again first.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "widgets/core/ButtonControlled.h"
#include "core/CircularButton.h"
#include "tooltips/TooltipManager.h"

namespace
{
using Brivant::JuceBrivantLib::ButtonControlled;
using Brivant::JuceBrivantLib::CircularButton;
using Brivant::JuceBrivantLib::ParamTooltipManager;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

// Items are spread evenly over 0 to 1: three items sit at 0, 0.5 and 1, four at 0, 1/3, 2/3 and 1.
const std::vector<std::string> kThree{"a", "b", "c"};
const std::vector<std::string> kFour{"w", "x", "y", "z"};

// Holds the parameters and the markup shared by the tests. The ids given in SetUp are the ones
// later passed to Set and Value, while the markup uses the names.
class BoundButtons : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Mode", 0.0f, kThree);
        Register(2, "Switch", 0.0f);
        Register(3, "Trigger", 0.0f);
        Register(4, "Gate", 0.0f);
        Register(5, "Wave", 0.0f, kFour);
        // Registered without items and at a value between the ends, this one has no steps for a
        // circular button to move along.
        Register(6, "Free", 0.3f);
    }

    // The argument lands in the shared components, ahead of the buttons, which lets one test add a
    // message manager without repeating the markup.
    bool BuildButtons(const std::string& shared = "")
    {
        return Build(R"(<rootnode><sharedcomponents>)" + shared + R"(</sharedcomponents>
            <components x="0" y="0" w="300" h="200">
            <buttoncontrolled title="mode" x="0" y="0" w="40" h="20" param="Mode" state-on-value="0.5"/>
            <buttoncontrolled title="switch" x="50" y="0" w="40" h="20" param="Switch" invert="1"/>
            <buttoncontrolled title="trigger" x="100" y="0" w="40" h="20" param="Trigger" automatic-reset-ms="100"/>
            <buttoncontrolled title="gate" x="150" y="0" w="40" h="20" param="Gate" monostable="1" param-tooltip="0"/>
            <circularbutton title="back" x="0" y="50" w="40" h="20" param="Wave" step="-1"/>
            <circularbutton title="forth" x="50" y="50" w="40" h="20" param="Wave"/>
            <circularbutton title="free" x="100" y="50" w="40" h="20" param="Free"/>
            </components></rootnode>)");
    }
    // The cast gives null for a component of another type, so tests check the pointer before they
    // use it.
    ButtonControlled* Bound(const std::string& name) { return dynamic_cast<ButtonControlled*>(Find(name)); }
    CircularButton* Circular(const std::string& name) { return dynamic_cast<CircularButton*>(Find(name)); }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    static void Click(SmartComponent* c)
    {
        c->mouseDown(MakeMouseEvent(c, 2.0f, 2.0f));
        c->mouseUp(MakeMouseEvent(c, 2.0f, 2.0f));
    }
};

TEST_F(BoundButtons, OnExactlyAtTheStateOnItem)
{
    ASSERT_TRUE(BuildButtons());
    ButtonControlled* mode = Bound("mode");
    ASSERT_NE(mode, nullptr);
    const struct
    {
        float value;
        // The cases fit a range cut into equal thirds, not rounding to the nearest item: 0.4 lies
        // in the middle third and is on, 0.7 lies in the last and is off, though 0.5 is the item
        // nearest to it.
        bool on;
    } cases[] = {{0.0f, false}, {0.5f, true}, {1.0f, false}, {0.4f, true}, {0.7f, false}};
    for (const auto& c : cases)
    {
        Set(1, c.value);
        EXPECT_EQ(mode->GetToggleState(), c.on) << c.value;
    }
    EXPECT_FLOAT_EQ(Value(1), 0.7f) << "a parameter change never writes back";
    Set(1, 0.0f);
    Click(mode);
    EXPECT_TRUE(mode->GetToggleState());
    // Turning on writes the state-on value of 0.5 rather than 1, and turning off writes 0.
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    Click(mode);
    EXPECT_FALSE(mode->GetToggleState());
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
}

TEST_F(BoundButtons, InvertWritesTheOtherValue)
{
    ASSERT_TRUE(BuildButtons());
    ButtonControlled* button = Bound("switch");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetToggleState()) << "parameter at 0 shows on when inverted";
    std::vector<std::pair<int, float>> sent;
    button->mValueChangedWithParamId.connect([&](int id, float v) { sent.emplace_back(id, v); });
    Set(2, 1.0f);
    EXPECT_FALSE(button->GetToggleState());
    Click(button);
    EXPECT_TRUE(button->GetToggleState());
    EXPECT_FLOAT_EQ(Value(2), 0.0f);
    // Parameter change and click together send a single signal. It carries 1.0 although the
    // parameter ends at 0.0, so the sent value must not be read as the parameter's.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 2);
    EXPECT_FLOAT_EQ(sent[0].second, 1.0f);
}

TEST_F(BoundButtons, AutomaticResetFadesAfterTheParameterReturns)
{
    ASSERT_TRUE(BuildButtons());
    ButtonControlled* trigger = Bound("trigger");
    ASSERT_NE(trigger, nullptr);
    Set(3, 1.0f);
    EXPECT_TRUE(trigger->GetToggleState());
    Set(3, 0.0f);
    EXPECT_TRUE(trigger->GetToggleState()) << "lit while it fades";
    EXPECT_TRUE(trigger->GetReset().isTimerRunning());
    // The ticks are called by hand, so the fade does not depend on real time. With 100 ms, each
    // one takes 0.1 off the alpha: five reach 0.5, the sixth switches off and restores 1.0.
    for (int tick = 0; tick < 5; ++tick)
        trigger->GetReset().timerCallback();
    EXPECT_TRUE(trigger->GetToggleState());
    EXPECT_NEAR(trigger->getAlpha(), 0.5f, 0.004f);
    trigger->GetReset().timerCallback();
    EXPECT_FALSE(trigger->GetToggleState());
    EXPECT_FLOAT_EQ(trigger->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(Value(3), 0.0f);
}

TEST_F(BoundButtons, MonostableReleasedOutsideStillWritesOff)
{
    ASSERT_TRUE(BuildButtons());
    ButtonControlled* gate = Bound("gate");
    ASSERT_NE(gate, nullptr);
    gate->mouseDown(MakeMouseEvent(gate, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(Value(4), 1.0f);
    // The button is 40 px wide, so x = 200 is well outside. A release that counted only inside
    // would leave the parameter stuck at 1.
    gate->mouseUp(MakeMouseEvent(gate, 200.0f, 2.0f));
    EXPECT_FALSE(gate->GetToggleState());
    EXPECT_FLOAT_EQ(Value(4), 0.0f);
}

TEST_F(BoundButtons, MidiLearnHighlightSwallowsPresses)
{
    ASSERT_TRUE(BuildButtons());
    ButtonControlled* mode = Bound("mode");
    CircularButton* back = Circular("back");
    // Each id matches the parameter that the button is bound to; learning is switched on per
    // button and parameter.
    mode->GetMidiAssignable(1).SetLearning(true);
    back->GetMidiAssignable(5).SetLearning(true);
    Click(mode);
    Click(back);
    EXPECT_FALSE(mode->GetToggleState());
    EXPECT_FLOAT_EQ(Value(1), 0.0f);
    EXPECT_FLOAT_EQ(Value(5), 0.0f);
    // The image starts out transparent, so the middle pixel gets a colour only if DrawComponent
    // paints there.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        mode->DrawComponent(g);
    }
    EXPECT_FALSE(image.getPixelAt(20, 10).isTransparent()) << "the highlight fills the button";
}

TEST_F(BoundButtons, CircularButtonsStepAndWrap)
{
    ASSERT_TRUE(BuildButtons());
    CircularButton* back = Circular("back");
    CircularButton* forth = Circular("forth");
    ASSERT_NE(back, nullptr);
    // With four items, one step back from item 0 wraps to item 3, whose value is 1. Both buttons
    // share the parameter, so the next step forward starts there and wraps to 0.
    Click(back);
    EXPECT_FLOAT_EQ(Value(5), 1.0f);
    Click(forth);
    EXPECT_FLOAT_EQ(Value(5), 0.0f);
    Click(forth);
    EXPECT_NEAR(Value(5), 1.0f / 3.0f, 1e-6f);
    EXPECT_FALSE(forth->GetToggleState());

    // The capture has to exist before the click, or the message would be missed. The value stays
    // as it was.
    LogCapture log({"param"});
    Click(Circular("free"));
    EXPECT_TRUE(log.Has("Parameter is not discrete for circular button"));
    EXPECT_FLOAT_EQ(Value(6), 0.3f);
}

TEST_F(BoundButtons, ParameterTooltipRegistration)
{
    ASSERT_TRUE(BuildButtons());
    EXPECT_EQ(mBuilder->GetBuildContext().mParamTooltipManager, nullptr);

    // The first tree had no message manager and so no tooltip manager. The fixture is restarted so
    // that the second build begins with freshly registered parameters.
    TearDown();
    SetUp();
    ASSERT_TRUE(BuildButtons(R"(<messagemanager x="0" y="180" w="300" h="20"/>)"));
    ParamTooltipManager* tooltips = mBuilder->GetBuildContext().mParamTooltipManager;
    ASSERT_NE(tooltips, nullptr);
    const auto& entries = tooltips->GetEntries();
    EXPECT_EQ(entries.count(Find("mode")), 1u);
    EXPECT_EQ(entries.count(Find("back")), 1u);
    EXPECT_EQ(entries.count(Find("gate")), 0u) << "param-tooltip off";
    // The map holds the interface pointer. The cast makes the conversion explicit, as a base
    // subobject may have a different address from the whole button.
    EXPECT_EQ(entries.at(Find("mode")), static_cast<Brivant::JuceBrivantLib::DeclarativeUI::IViewControlled*>(Bound("mode")));
}

TEST_F(BoundButtons, CreateFaults)
{
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<buttoncontrolled title="b" x="0" y="0" w="4" h="4" param="Mode" img-on="none.png"/>)",
         "Can't find image for buttoncontrolled b"},
        {R"(<circularbutton title="b" x="0" y="0" w="4" h="4" param="Wave" img-off="none.png"/>)",
         "Can't find image for circularbutton b"},
        {R"(<buttoncontrolled title="b" x="0" y="0" w="4" h="4" param="Mode" invert="yes"/>)",
         "Invalid argument for attribute invert in node buttoncontrolled: required 0 or 1"},
    };
    for (const auto& c : cases)
    {
        // Every case gets a fresh fixture, and the log capture starts after SetUp so that it
        // covers just the failing build.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(std::string(R"(<rootnode><components x="0" y="0" w="300" h="200">)") + c.element +
                           "</components></rootnode>"));
        // The separators around the message pin its start and end, so a longer text that merely
        // contains it does not pass.
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message + "(")) << c.element;
    }
}
} // namespace
