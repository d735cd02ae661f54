/*
 * Checks how a MidiAssignable attaches a label to a parent component and chooses its MIDI learn
 * highlight. A test passes a controller with chosen capabilities to Init, sets states such as
 * learning or selected, and then paints into an image to see which colour was left behind. Init
 * comes first, because the capabilities it finds decide whether the later setters have an effect.
 * The fixture shares one assignment manager and one 60 by 40 parent, while the mix-ins are locals
 * that die before them.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "uiengine/SmartComponent.h"
#include "midimap/BasicMidiAssignmentManager.h"
#include "uiengine/MidiAssignable.h"

using Brivant::JuceBrivantLib::BasicMidiAssignmentManager;
using Brivant::JuceBrivantLib::MidiAssignable;
using Brivant::JuceBrivantLib::DeclarativeUI::BasicParameterController;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;

namespace
{
/** A controller with chosen MIDI learn capabilities. */
class CapabilityController : public BasicParameterController
{
public:
    // Bound to parameter 1 without a view. The three flags are fixed here and answered unchanged
    // by the overrides below.
    CapabilityController(bool learnable, bool selection, bool state)
        : BasicParameterController(1, nullptr), mLearnable(learnable), mSelection(selection), mState(state)
    {
    }
    bool IsMidiAssignable() override { return mLearnable; }
    bool IsSecondAssignKind() override { return mSelection; }
    bool IsThirdAssignKind() override { return mState; }

private:
    bool mLearnable;
    bool mSelection;
    bool mState;
};

constexpr int kWidth = 60;
constexpr int kHeight = 40;

class MidiLearnMixIn : public Brivant::Testing::ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        mParent.setSize(kWidth, kHeight);
    }

    // The controller lives just for this call, so Init has to take what it needs from it before
    // returning; a pointer kept for later would dangle.
    void Init(MidiAssignable& assignable, bool learnable, bool selection, bool state)
    {
        CapabilityController controller(learnable, selection, state);
        assignable.Init(&mManager, &mParent, &controller);
    }

    /**
        Paints the highlight into a transparent image and then fills the middle with the colour it
        left; answers the result, the middle pixel and a pixel of the frame.
    */
    struct Painted
    {
        bool result;
        juce::Colour fill;
        juce::Colour frame;
    };
    Painted Paint(const MidiAssignable& assignable)
    {
        juce::Image image(juce::Image::ARGB, kWidth, kHeight, true);
        Painted painted{};
        {
            // The inner block ends the graphics context before the pixels are read, so pending
            // drawing has reached the image.
            juce::Graphics g(image);
            // Starts from a transparent colour, so a coloured middle proves that
            // PaintMidiHighlight set the colour itself.
            g.setColour(juce::Colours::transparentBlack);
            painted.result = assignable.PaintMidiHighlight(g);
            if (painted.result)
                g.fillRect(20, 15, 20, 10);
        }
        // (30, 20) lies inside the filled rectangle, which spans x 20 to 39 and y 15 to 24. When
        // the result was false nothing is filled there.
        painted.fill = image.getPixelAt(30, 20);
        // x = 1 is outside that rectangle, so this pixel shows what PaintMidiHighlight drew on its
        // own.
        painted.frame = image.getPixelAt(1, kHeight / 2);
        return painted;
    }

    BasicMidiAssignmentManager mManager;
    SmartComponent mParent{"knob"};
};

/** The half-transparent fill of a named colour, as it reads back from an image. */
void ExpectFill(juce::Colour actual, juce::Colour named, const char* what)
{
    // The channels get a tolerance because the image stores them multiplied by alpha. At alpha 127
    // a green of 43 is stored as about 21 and reads back as about 42.
    EXPECT_EQ(actual.getAlpha(), 127) << what;
    EXPECT_NEAR(actual.getRed(), named.getRed(), 2) << what;
    EXPECT_NEAR(actual.getGreen(), named.getGreen(), 2) << what;
    EXPECT_NEAR(actual.getBlue(), named.getBlue(), 2) << what;
}
} // namespace

TEST_F(MidiLearnMixIn, InitNeedsAParentAndAControllerForAnything)
{
    MidiAssignable assignable;
    // Has every capability, so the failures below come from the missing parent or controller and
    // not from a flag.
    CapabilityController controller(true, true, true);
    EXPECT_EQ(Brivant::Testing::ThrownMessage([&] { assignable.Init(&mManager, nullptr, &controller); }),
              "Cannot have a parent null");

    // Unlike a null parent, a null controller is accepted: Init succeeds but adds no label, and
    // the setters after it cannot produce a highlight.
    assignable.Init(&mManager, &mParent, nullptr);
    assignable.SetLearning(true);
    assignable.SetHighlightRequested(true);
    EXPECT_FALSE(assignable.IsHighlighted());
    EXPECT_EQ(mParent.getNumChildComponents(), 0);
    EXPECT_FALSE(Paint(assignable).result);
}

TEST_F(MidiLearnMixIn, NotLearnableParameterGetsNoLabelAndNoHighlight)
{
    MidiAssignable assignable;
    Init(assignable, false, false, false);
    EXPECT_EQ(assignable.GetLabel(), nullptr);
    EXPECT_EQ(mParent.getNumChildComponents(), 0);
    // All four states are requested to show that none gets past the missing capability; even the
    // selected flag reads back false.
    assignable.SetLearning(true);
    assignable.SetSelected(true);
    assignable.SetHighlightRequested(true);
    assignable.SetStateHighlight(true);
    EXPECT_FALSE(assignable.IsHighlighted());
    EXPECT_FALSE(assignable.IsSelected());
    EXPECT_FALSE(Paint(assignable).result);
}

TEST_F(MidiLearnMixIn, LabelLiesHiddenOverTheBottomOfTheParent)
{
    SmartComponent other("other");
    // Gives the parent an earlier child, so that finding the label at the last index proves it was
    // put in front.
    mParent.addAndMakeVisible(other);
    MidiAssignable assignable;
    Init(assignable, true, false, false);
    SmartComponent* label = assignable.GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "MidiCCLabel");
    EXPECT_EQ(mParent.getChildComponent(mParent.getNumChildComponents() - 1), label) << "added last";
    EXPECT_FALSE(label->isVisible());
    // With a height of 40 the 15 pixel strip starts at y = 25 and spans the full width.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, kHeight - 15, kWidth, 15));
    EXPECT_FLOAT_EQ(label->GetFont().getHeight(), 10.0f);
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::black);
    // Both start as true, so the false values below must have been written by the call.
    bool self = true;
    bool children = true;
    label->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    SmartComponent small("small");
    small.setSize(30, 10);
    MidiAssignable second;
    CapabilityController controller(true, false, false);
    second.Init(&mManager, &small, &controller);
    // The parent is lower than the label: 10 - 15 gives -5, and the label sticks out at the top.
    EXPECT_EQ(second.GetLabel()->getY(), -5) << "not clamped";

    // The label belongs to the mix-in.
    {
        MidiAssignable scoped;
        Init(scoped, true, false, false);
        // Three children are the other component and the labels of the two live mix-ins. Leaving
        // the block removes one again.
        EXPECT_EQ(mParent.getNumChildComponents(), 3);
    }
    EXPECT_EQ(mParent.getNumChildComponents(), 2);
}

TEST_F(MidiLearnMixIn, LearnModeShowsTheLabelAndTheAssignmentColour)
{
    MidiAssignable assignable;
    Init(assignable, true, false, false);
    assignable.SetLearning(true);
    EXPECT_TRUE(assignable.IsHighlighted());
    EXPECT_TRUE(assignable.GetLabel()->isVisible());
    EXPECT_EQ(assignable.GetLabel()->mText, "");
    Painted painted = Paint(assignable);
    EXPECT_TRUE(painted.result);
    // Learning alone is enough for a highlight; until UpdateLabel finds an assignment the colour
    // is blueviolet.
    ExpectFill(painted.fill, juce::Colours::blueviolet, "nothing looked up yet");

    // Assigns controller 7 on channel 2 to parameter 1. The channel is stored from zero but shown
    // from one, hence the text 7[3]. The label does not follow the manager by itself here;
    // UpdateLabel fetches the assignment.
    ASSERT_TRUE(mManager.SetMIDICCAssigned(1, 7, 2));
    assignable.UpdateLabel(1);
    EXPECT_EQ(assignable.GetLabel()->mText, "7[3]");
    EXPECT_EQ(assignable.GetController(), 7);
    EXPECT_EQ(assignable.GetChannel(), 2);
    ExpectFill(Paint(assignable).fill, juce::Colours::red, "assigned");

    // An id without an assignment clears the text and sets the controller to -1, so nothing of the
    // earlier assignment stays.
    assignable.UpdateLabel(99);
    EXPECT_EQ(assignable.GetLabel()->mText, "");
    EXPECT_EQ(assignable.GetController(), -1);

    // A disabled parent suppresses painting although learning is still on. It is enabled again so
    // that the last check fails to paint because of learning alone.
    mParent.setEnabled(false);
    EXPECT_FALSE(Paint(assignable).result);
    mParent.setEnabled(true);

    assignable.SetLearning(false);
    EXPECT_FALSE(assignable.IsHighlighted());
    EXPECT_FALSE(assignable.GetLabel()->isVisible());
    EXPECT_FALSE(Paint(assignable).result);
}

TEST_F(MidiLearnMixIn, SelectionFrameAndHighlightSchemes)
{
    struct Case
    {
        const char* what;
        bool selection, state;                                      // capabilities (always learnable)
        bool selected, learning, requested, stateRequested, active, alternate; // settings
        bool result;
        juce::Colour fill;
    };
    const juce::Colour none = juce::Colours::transparentBlack;
    // The second capability paints green on request and red when selected; the third paints
    // darkcyan when its own highlight is requested and active, and red when alternate. Learning
    // overrides the selection colours with blueviolet, but does not make an inactive state-type
    // parameter paint.
    const Case cases[] = {
        {"selection scheme", true, false, false, false, true, false, false, false, true, juce::Colours::green},
        {"selection scheme, selected", true, false, true, false, true, false, false, false, true, juce::Colours::red},
        {"state scheme", false, true, false, false, false, true, true, false, true, juce::Colours::darkcyan},
        {"state scheme, alternate", false, true, false, false, false, true, true, true, true, juce::Colours::red},
        {"state scheme, inactive, learning", false, true, false, true, true, false, false, false, false, none},
        {"selection scheme overridden by learn mode", true, false, false, true, true, false, false, false, true,
         juce::Colours::blueviolet},
        {"selected and learning", false, false, true, true, false, false, false, false, true, juce::Colours::blueviolet},
    };
    for (const Case& c : cases)
    {
        MidiAssignable assignable;
        Init(assignable, true, c.selection, c.state);
        assignable.SetSelected(c.selected);
        assignable.SetLearning(c.learning);
        assignable.SetHighlightRequested(c.requested);
        // Called just for rows that want it, so the other rows test the state highlight as Init
        // left it.
        if (c.stateRequested)
            assignable.SetStateHighlight(true);
        assignable.SetStateActive(c.active);
        assignable.SetStateAlternate(c.alternate);
        const Painted painted = Paint(assignable);
        EXPECT_EQ(painted.result, c.result) << c.what;
        if (c.result)
            ExpectFill(painted.fill, c.fill, c.what);
        // The frame depends on selection and not on the fill colour: a selected row has an opaque
        // pixel at the edge, the others leave it transparent.
        if (c.selected)
            EXPECT_EQ(painted.frame.getAlpha(), 255) << c.what << ": the black frame is drawn first";
        else
            EXPECT_TRUE(painted.frame.isTransparent()) << c.what;
    }
}
