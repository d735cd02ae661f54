/*
 * Tests the toggle button on its own, created from small XML fragments or directly, without a
 * parameter behind it. Tables pair attributes with the expected states, events, image names,
 * layout values or error texts, and each row builds its own context. Mouse events and timer
 * callbacks are called directly, so results come at once and in a fixed order. Where layout
 * matters, bounds are set before UpdateAfterChildrenLoading, because sizes and margins are turned
 * into fractions of the width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "ui_testsupport/FontResources.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "skin/lookandfeel/BLookAndFeel.h"
#include "widgets/core/Button.h"

namespace
{
using Brivant::JuceBrivantLib::BLookAndFeel;
using Brivant::JuceBrivantLib::Button;
using Brivant::JuceBrivantLib::ButtonTimerReset;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::JuceBrivantLib::DeclarativeUI::ISmartComponentListener;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

/** Writes clicks and toggles into a journal. */
class Journal : public ISmartComponentListener
{
public:
    Journal() : ISmartComponentListener("journal") {}
    void onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&) override { mEntries.push_back("click"); }
    void onSmartComponentToggleStateChanged(SmartComponent*) override { mEntries.push_back("toggled"); }
    std::vector<std::string> mEntries;
};

// Looks a slot up by name and calls it with a text. The slot is stored type-erased, so the cast
// must name exactly the stored function type, otherwise it throws. The helper returns void because
// the fatal assertion needs that.
void CallSlot(SmartComponent& component, const std::string& name, const std::string& argument)
{
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo info;
    ASSERT_TRUE(component.GetSlot(name, info));
    boost::any_cast<std::function<void(const std::string&)>>(info.value)(argument);
}

std::unique_ptr<Button> Make(const std::string& attributes, BuildContext& context)
{
    XmlFragment xml("<button " + attributes + "/>");
    std::unique_ptr<Button> button(Button::Create(xml.Root(), "b", context));
    // The size comes first, since the update derives fractions from it. The context stays with the
    // caller and must be there for the call.
    button->setBounds(0, 0, 40, 20);
    button->UpdateAfterChildrenLoading();
    return button;
}

TEST(ButtonModes, PressAndReleaseTable)
{
    // A plain button switches on a release inside it. A press-triggered one does so on the press
    // and ignores the release. A monostable one goes on with the press and off with the release,
    // wherever that happens, and reports a single click. If it is told not to trigger on the
    // press, it never goes on and only the click remains. Disabled buttons report nothing.
    const struct
    {
        const char* attributes;
        bool enabled;
        bool releaseInside;
        bool onWhilePressed;
        bool onAfterRelease;
        std::vector<std::string> onPress;
        std::vector<std::string> onRelease;
    } cases[] = {
        {"", true, true, false, true, {}, {"toggled", "click"}},
        {"", true, false, false, false, {}, {}},
        {R"(istrigonmousedown="1")", true, true, true, true, {"toggled", "click"}, {}},
        {R"(monostable="1")", true, true, true, false, {"toggled", "click"}, {"toggled"}},
        {R"(monostable="1")", true, false, true, false, {"toggled", "click"}, {"toggled"}},
        {R"(monostable="1" istrigonmousedown="0")", true, true, false, false, {}, {"click"}},
        {"", false, true, false, false, {}, {}},
        {R"(monostable="1")", false, true, false, false, {}, {}},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        std::unique_ptr<Button> button = Make(c.attributes, context);
        button->setEnabled(c.enabled);
        Journal journal;
        button->AddListener(&journal);
        button->mouseDown(MakeMouseEvent(button.get(), 5.0f, 5.0f));
        EXPECT_EQ(button->GetToggleState(), c.onWhilePressed) << c.attributes << " enabled " << c.enabled;
        EXPECT_EQ(journal.mEntries, c.onPress) << c.attributes;
        // Cleared between press and release so that each event is matched to the half that caused
        // it.
        journal.mEntries.clear();
        // The button is 40 px wide, so x = 80 is a release outside.
        button->mouseUp(c.releaseInside ? MakeMouseEvent(button.get(), 5.0f, 5.0f) : MakeMouseEvent(button.get(), 80.0f, 5.0f));
        EXPECT_EQ(button->GetToggleState(), c.onAfterRelease) << c.attributes << " inside " << c.releaseInside;
        EXPECT_EQ(journal.mEntries, c.onRelease) << c.attributes << " inside " << c.releaseInside;
        // The journal is declared after the button and so destroyed before it. Removing it keeps
        // the button from holding a pointer to a listener that is gone.
        button->RemoveListener(&journal);
    }
}

TEST(ButtonModes, ImagePathNames)
{
    // The path supplies all four names as a prefix. An explicit on or off image replaces its name
    // and also the hover name derived from it, hover names fall back to the normal ones when hover
    // is off, and without a path a name that was not given stays empty.
    const struct
    {
        const char* attributes;
        const char* on;
        const char* off;
        const char* hoverOn;
        const char* hoverOff;
    } cases[] = {
        {R"(img-path="P")", "POn.png", "POff.png", "PHoverOn.png", "PHoverOff.png"},
        {R"(img-path="P" no-hover-img="1")", "POn.png", "POff.png", "POn.png", "POff.png"},
        {R"(img-path="P" img-on="x.png")", "x.png", "POff.png", "x.png", "PHoverOff.png"},
        {R"(img-off="o.png" img-hover-off="h.png")", "", "o.png", "", "h.png"},
        {R"(img-path="IMG_DIR/k")", "skin/kOn.png", "skin/kOff.png", "skin/kHoverOn.png", "skin/kHoverOff.png"},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        // The macro is replaced within the path before the endings are added: "IMG_DIR/k" becomes
        // "skin/k" and then "skin/kOn.png".
        context.mMacros["IMG_DIR"] = "skin";
        XmlFragment xml(std::string("<button ") + c.attributes + "/>");
        const Button::SToggleAttribute toggle = Button::GetToggleAttribute(xml.Root(), context);
        EXPECT_EQ(toggle.imageOn, c.on) << c.attributes;
        EXPECT_EQ(toggle.imageOff, c.off) << c.attributes;
        EXPECT_EQ(toggle.imageHoverOn, c.hoverOn) << c.attributes;
        EXPECT_EQ(toggle.imageHoverOff, c.hoverOff) << c.attributes;
    }
}

TEST(ButtonModes, AttributeFaults)
{
    const struct
    {
        const char* element;
        const char* message;
    } cases[] = {
        {R"(<button text-color-active="00ffffff"/>)",
         "Cannot use transparentwhite colour for attribute text-color-active on component buttonas it is the default value"},
        {R"(<button monostable="2"/>)", "Invalid argument for attribute monostable in node button: required 0 or 1"},
        {R"(<button img-on="missing.png"/>)", "Can't find image for button b"},
        {R"(<icon-button icon-margin="2" icon-margin-after="3"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        XmlFragment xml(c.element);
        // The texts are compared whole, so spacing counts, including the missing blank in
        // "buttonas". If Create did not throw, the delete frees the button and the comparison
        // fails on the message.
        EXPECT_EQ(ThrownMessage([&] { delete Button::Create(xml.Root(), "b", context); }), c.message) << c.element;
    }
}

TEST(ButtonState, SignalsLabelsAndColours)
{
    BuildContext context;
    std::unique_ptr<Button> button = Make(R"(text-active="Stop" text-color-active="ffff0000" bg-active-color="ff00ff00")", context);
    button->mText = "Play";
    std::vector<std::string> signals;
    button->mToggleStateChanged.connect([&](int v) { signals.push_back("changed " + std::to_string(v)); });
    button->mToggleOn.connect([&] { signals.push_back("on"); });
    button->mToggleOff.connect([&] { signals.push_back("off"); });
    button->mToggleStatus.connect([&](int v) { signals.push_back("status " + std::to_string(v)); });

    button->SetToggleState(true);
    // A real change sends three signals in this order: the change, the matching on or off, then
    // the status. Repeating the same state below sends only the status.
    EXPECT_EQ(signals, (std::vector<std::string>{"changed 1", "on", "status 1"}));
    EXPECT_EQ(button->mText, "Stop");
    EXPECT_EQ(button->mTextColour.getARGB(), 0xffff0000u);
    EXPECT_EQ(button->mBackgroundColour.getARGB(), 0xff00ff00u);
    signals.clear();
    button->mTextColour = juce::Colours::blue;
    button->SetToggleState(true);
    EXPECT_EQ(signals, (std::vector<std::string>{"status 1"}));
    // Setting the same state again still applies the active colours, so the blue set by hand in
    // between is overwritten.
    EXPECT_EQ(button->mTextColour.getARGB(), 0xffff0000u);
    button->SetToggleState(false);
    // Switching off brings back the text held before the button went on. The colour returns to
    // black, not to the blue that was set while it was on.
    EXPECT_EQ(button->mText, "Play");
    EXPECT_EQ(button->mTextColour, juce::Colour(0xff000000u));

    std::unique_ptr<Button> plain = Make("", context);
    plain->mText = "Keep";
    plain->SetToggleState(true);
    // Without an active text the label is left alone instead of being emptied.
    EXPECT_EQ(plain->mText, "Keep");
    // The button is on, so the new active colour shows immediately, without another toggle.
    CallSlot(*plain, "SetTextColorActive", "ff0000ff");
    EXPECT_EQ(plain->mTextColour.getARGB(), 0xff0000ffu);
    CallSlot(*plain, "SetTextColorActive", "nonsense");
    // A text that is not a colour ends up as transparent white, the same value that the attribute
    // refuses because it marks "not set".
    EXPECT_EQ(plain->mTextColour.getARGB(), 0x00ffffffu);
}

TEST(ButtonState, HitTestWithoutImage)
{
    BuildContext context;
    std::unique_ptr<Button> button = Make("", context);
    // With neither image nor background there is nothing to hit. Ignoring the alpha or giving the
    // button a background each make the same point count.
    EXPECT_FALSE(button->hitTest(5, 5));
    button->mIgnoreAlphaHitTest = true;
    EXPECT_TRUE(button->hitTest(5, 5));
    button->mIgnoreAlphaHitTest = false;
    button->mBackgroundColour = juce::Colours::red;
    EXPECT_TRUE(button->hitTest(5, 5));
}

TEST(ButtonState, IconLayouts)
{
    // The skin singletons outlive a single test, so they are released before the font resources
    // are set up and again at the end, to carry no fonts from one test into another.
    BLookAndFeel::ReleaseSkinSingletons();
    const Brivant::Testing::FontResources resources(true);
    const struct
    {
        const char* attributes;
        const char* label;
        float textX;
        float textY;
        float textWidth;
        float textHeight;
    } cases[] = {
        {R"(icon-text="A" icon-fontsize="20")", "", 0.0f, 0.0f, 0.0f, 1.0f},
        {R"(icon-text="A" icon-fontsize="20" vertical-icon="1")", "Go", 0.0f, 0.45f, 1.0f, 0.5f},
        {R"(icon-text="A" icon-fontsize="20" vertical-icon="1" text-before-icon="1")", "Go", 0.0f, 0.1f, 1.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        BuildContext context;
        XmlFragment xml(std::string("<icon-button ") + c.attributes + "/>");
        std::unique_ptr<Button> button(Button::Create(xml.Root(), "b", context));
        button->mText = c.label;
        button->setBounds(0, 0, 100, 40);
        button->UpdateAfterChildrenLoading();
        const auto& icon = button->GetIcon();
        // The glyph width is measured with the button's own icon font, so the centring check does
        // not depend on the metrics of a particular font.
        const int glyphs = icon.iconFont.getStringWidth("A");
        // The size is kept as a fraction of the width: 20 / 100 = 0.2. At a width of 200 the same
        // fraction gives the 40 px expected after the resize.
        EXPECT_FLOAT_EQ(icon.iconFontSize, 0.2f) << c.attributes;
        EXPECT_FLOAT_EQ(button->mTextX, c.textX) << c.attributes;
        EXPECT_FLOAT_EQ(button->mTextY, c.textY) << c.attributes;
        EXPECT_FLOAT_EQ(button->mTextWidth, c.textWidth) << c.attributes;
        EXPECT_FLOAT_EQ(button->mTextHeight, c.textHeight) << c.attributes;
        EXPECT_EQ(icon.iconX, (100 - glyphs) / 2) << c.attributes;
        EXPECT_EQ(button->mCornerFlags, 15);
        // The icon follows the width.
        button->setBounds(0, 0, 200, 40);
        EXPECT_FLOAT_EQ(button->GetIcon().iconFont.getHeight(), 40.0f) << c.attributes;
    }

    // A button without width lays nothing out and divides by nothing.
    BuildContext context;
    XmlFragment xml(R"(<icon-button icon-text="A" icon-margin="4"/>)");
    std::unique_ptr<Button> empty(Button::Create(xml.Root(), "b", context));
    empty->UpdateAfterChildrenLoading();
    EXPECT_TRUE(std::isfinite(empty->GetIcon().iconFontSize));
    EXPECT_TRUE(std::isfinite(empty->GetIcon().marginBefore));
    empty->setBounds(0, 0, 50, 20);
    empty->UpdateAfterChildrenLoading();
    // The margin is worked out again from the 4 px in the markup, so the earlier update at zero
    // width has left no trace: 4 / 50 = 0.08.
    EXPECT_FLOAT_EQ(empty->GetIcon().marginBefore, 4.0f / 50.0f);
    BLookAndFeel::ReleaseSkinSingletons();
}

TEST(ButtonReset, FadesOutInTenMillisecondSteps)
{
    Button button("b", true);
    // The reset works on the button through a raw pointer. It is declared later, so it is
    // destroyed first and never outlives its target.
    ButtonTimerReset reset(&button, 100);
    button.SetToggleState(true);
    reset.Start();
    EXPECT_EQ(reset.getTimerInterval(), 10);
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    // 100 ms in steps of 10 ms take 0.1 per tick. At 0.5 the fade is over, and the sixth tick
    // switches off and shows the button fully opaque again. The tolerance covers JUCE's 8-bit
    // alpha.
    const float alphas[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f};
    for (int tick = 0; tick < 5; ++tick)
    {
        reset.timerCallback();
        EXPECT_NEAR(button.getAlpha(), alphas[tick], 0.004f) << tick;
        EXPECT_TRUE(button.GetToggleState()) << tick;
        // The interval drops to 1 ms after the first tick and is back at 10 ms from the second on.
        EXPECT_EQ(reset.getTimerInterval(), tick == 0 ? 1 : 10) << tick;
    }
    reset.timerCallback();
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    // The count limits the loop, so a timer that never stopped would fail the next check instead
    // of hanging the test.
    for (int tick = 0; tick < 10 && reset.isTimerRunning(); ++tick)
        reset.timerCallback();
    EXPECT_FALSE(reset.isTimerRunning());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);

    button.SetToggleState(true);
    ButtonTimerReset immediate(&button, 0);
    // With a delay of 0 there is nothing to fade: Start switches the button off itself and no
    // timer runs.
    immediate.Start();
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_FALSE(immediate.isTimerRunning());
    ButtonTimerReset none(nullptr, 50);
    // Without a button Start must do nothing, as a running timer would have no target to fade.
    none.Start();
    EXPECT_FALSE(none.isTimerRunning());
}
} // namespace
