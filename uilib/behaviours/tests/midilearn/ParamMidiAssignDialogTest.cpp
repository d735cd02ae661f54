/*
 * Runs ParamMidiAssignDialog against a host manager and registered parameters, and checks its
 * layout, texts, edits and placement. Assignments are set in the manager, and the dialog reads
 * them when it is refreshed, either directly through Show or by an announced change of a
 * parameter. Edits go the other way: sliders and buttons of the dialog write into the manager's
 * current configuration. A parameter has to be chosen with SetParamId before a refresh has
 * anything to show. The final test creates the dialog from a description, as a service shared on
 * the root.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "HostMidiManager.h"
#include "midilearn/ParamMidiAssignDialog.h"
#include "widgets/core/Button.h"

using Brivant::JuceBrivantLib::MidiAssignmentConfig;
using Brivant::JuceBrivantLib::ParamMidiAssignDialog;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::LogCapture;

namespace
{
// The parameter table takes unsigned ids while the manager takes int, hence the casts back to int
// in the tests.
constexpr uint32_t kChanged = Brivant::Testing::HostMidiManager::kChangedParam;
constexpr uint32_t kLearn = Brivant::Testing::HostMidiManager::kLearnParam;
constexpr uint32_t kCutoff = Brivant::Testing::HostMidiManager::kNamedParam;
using HostManager = Brivant::Testing::HostMidiManager;

class LearnDialog : public Brivant::Testing::ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(kChanged, "changed", 0.0f);
        // Starts at 1, with learn mode on, so that going to 0 later is a real change.
        Register(kLearn, "learn", 1.0f);
        Register(kCutoff, "cutoff");
        // The listed ids are the two parameters whose announcements the dialog reacts to; both are
        // registered above, before the dialog is created.
        mDialog = std::make_unique<ParamMidiAssignDialog>(&mManager, &mGenerator, std::vector<uint32_t>{kChanged, kLearn});
        mRoot.setSize(1000, 600);
        // Adds the dialog without showing it, so it stays hidden until OpenComponent.
        mRoot.addChildComponent(mDialog.get());
    }
    void TearDown() override
    {
        // The dialog was given mGenerator, which belongs to the base fixture, so it has to go
        // before the base is torn down.
        mDialog.reset();
        ParameterFixture::TearDown();
    }

    // Sets the value with notification, so that listeners hear of it. For kChanged the value is a
    // parameter id or -1 and may lie outside 0 to 1.
    void Announce(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    // Refreshes by hand, because the tests often change the manager directly without announcing
    // it.
    void Show(uint32_t paramId)
    {
        mDialog->SetParamId(paramId);
        mDialog->UpdateAssignmentText();
    }

    HostManager mManager;
    SmartComponent mRoot{"root"};
    std::unique_ptr<ParamMidiAssignDialog> mDialog;
};

juce::String Text(juce::Label& label)
{
    return label.getText();
}
} // namespace

TEST_F(LearnDialog, ChildrenAndLayout)
{
    EXPECT_EQ(mDialog->getName(), "Midi_Assignment_Dialog");
    EXPECT_EQ(mDialog->GetListenerName(), "Midi_Assignment_Dialog_Listener");
    EXPECT_EQ(mDialog->getBounds().getWidth(), 310);
    EXPECT_EQ(mDialog->getBounds().getHeight(), 120);
    EXPECT_TRUE(mDialog->isAlwaysOnTop());
    // Both flags start as the opposite of what is expected, so the call below has to set them.
    bool self = true;
    bool children = false;
    mDialog->getInterceptsMouseClicks(self, children);
    // Clicks on the bare dialog fall through to what lies behind it, while its buttons and sliders
    // still receive theirs.
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);

    struct Child
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    // The rows follow the child order, which is also the order from back to front. The title spans
    // x 12 to 298 and overlaps the quit button at 279, so the button has to be the later child to
    // stay on top and receive clicks. The title and "Learning..." are reached by their index, 0
    // and 3.
    const Child layout[] = {
        {mDialog->getChildComponent(0), {12, 10, 286, 16}},         // title
        {&mDialog->GetQuitButton(), {279, 11, 18, 18}},
        {&mDialog->GetParamNameLabel(), {110, 32, 94, 20}},
        {mDialog->getChildComponent(3), {12, 32, 94, 20}},          // "Learning..."
        {&mDialog->GetStatusLabel(), {12, 55, 114, 20}},
        {&mDialog->GetAssignmentLabel(), {110, 55, 114, 20}},
        {&mDialog->GetMinLabel(), {230, 32, 45, 20}},
        {&mDialog->GetMaxLabel(), {262, 32, 45, 20}},
        {&mDialog->GetUnassignButton(), {110, 75, 80, 20}},
        {&mDialog->GetMinSlider(), {223, 58, 45, 50}},
        {&mDialog->GetMaxSlider(), {256, 58, 45, 50}},
        {&mDialog->GetRelativeToggle(), {12, 80, 100, 20}},
    };
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(mDialog->getChildComponent(i), layout[i].component) << "child order " << i;
        EXPECT_EQ(layout[i].component->getBounds(), layout[i].bounds) << i;
        EXPECT_TRUE(layout[i].component->isVisible()) << i;
    }
    // The bubble is the last child, in front of the others, and stays hidden until a slider is
    // moved.
    EXPECT_EQ(mDialog->getChildComponent(12), &mDialog->GetBubble());
    EXPECT_FALSE(mDialog->GetBubble().isVisible());
    EXPECT_EQ(Text(*dynamic_cast<juce::Label*>(mDialog->getChildComponent(0))), "MIDI Control Setup");
    EXPECT_EQ(Text(*dynamic_cast<juce::Label*>(mDialog->getChildComponent(3))), "Learning...");
    EXPECT_EQ(mDialog->GetUnassignButton().getButtonText(), "UNASSIGN");
    EXPECT_EQ(mDialog->GetRelativeToggle().getButtonText(), "Is Relative");
    EXPECT_FALSE(mDialog->GetRelativeToggle().isEnabled());
    EXPECT_TRUE(mDialog->GetRelativeToggle().getClickingTogglesState());
    EXPECT_EQ(mDialog->GetMinSlider().getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ(mDialog->GetMaxSlider().getMaximum(), 1.0);
    EXPECT_EQ(mDialog->GetQuitButton().getName(), "MidiAssignDialog_Quit");
}

TEST_F(LearnDialog, UnassignedAndAssignedParameters)
{
    Show(kCutoff);
    EXPECT_EQ(Text(mDialog->GetParamNameLabel()), "Cutoff");
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED");
    EXPECT_EQ(Text(mDialog->GetAssignmentLabel()), "");
    for (juce::Label* label : {&mDialog->GetStatusLabel(), &mDialog->GetMinLabel(), &mDialog->GetMaxLabel()})
        EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colours::grey);
    EXPECT_FALSE(mDialog->GetUnassignButton().isEnabled());
    EXPECT_EQ(mDialog->GetMinSlider().getValue(), 0.0);
    EXPECT_EQ(mDialog->GetMaxSlider().getValue(), 1.0);
    EXPECT_FALSE(mDialog->GetMinSlider().isEnabled());
    EXPECT_FALSE(mDialog->GetMaxSlider().isEnabled());
    // Without an assignment the toggle shows as on but cannot be changed. Once a controller is
    // assigned it follows the stored flag, which is off below.
    EXPECT_TRUE(mDialog->GetRelativeToggle().getToggleState());
    EXPECT_FALSE(mDialog->GetRelativeToggle().isEnabled());

    // Channels count from 0 in the manager and from 1 on screen, so channel 0 is shown as "Ch 1".
    ASSERT_TRUE(mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), 74, 0));
    // This is a copy: the new range takes effect only when SetConfig stores it back. On channel 0
    // the index of an assignment equals the controller number, here 74.
    MidiAssignmentConfig config = mManager.GetCurrentConfig();
    config.mAssignments[74].mMin = 64;
    config.mAssignments[74].mMax = 100;
    mManager.SetConfig(config.GetName(), config);
    Show(kCutoff);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "ASSIGNED TO:");
    EXPECT_EQ(Text(mDialog->GetAssignmentLabel()), "CC# 74, Ch 1");
    EXPECT_EQ(mDialog->GetStatusLabel().findColour(juce::Label::textColourId),
              mDialog->getLookAndFeel().findColour(juce::Label::textColourId));
    EXPECT_TRUE(mDialog->GetUnassignButton().isEnabled());
    // The sliders run from 0 to 1 while the range is stored as 0 to 127, so 64 is shown as about
    // 0.504.
    EXPECT_FLOAT_EQ(static_cast<float>(mDialog->GetMinSlider().getValue()), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(mDialog->GetMaxSlider().getValue()), 100.0f / 127.0f);
    EXPECT_TRUE(mDialog->GetMinSlider().isEnabled());
    EXPECT_FALSE(mDialog->GetRelativeToggle().getToggleState());
    EXPECT_TRUE(mDialog->GetRelativeToggle().isEnabled());

    // Controllers above 127: the host names 128 aftertouch and 129 nothing.
    mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), -1, -1);
    mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), 128, 15);
    Show(kCutoff);
    EXPECT_EQ(Text(mDialog->GetAssignmentLabel()), "Aftertouch");
    mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), -1, -1);
    mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), 129, 15);
    LogCapture log({"gui"});
    // The host calls 129 neither aftertouch nor pitch bend. The dialog then has no text for it,
    // logs an assertion and leaves the label as it was.
    Show(kCutoff);
    EXPECT_EQ(Text(mDialog->GetAssignmentLabel()), "Aftertouch") << "kept";
    EXPECT_TRUE(log.HasPrefix("assert fail  => false\nat file : ParamMidiAssignDialog +"));
}

// The value of the changed parameter tells which parameter was reassigned. The dialog refreshes
// when it is the id on show or -1, and ignores other ids.
TEST_F(LearnDialog, AnnouncementsRefreshAndLearnModeEndCloses)
{
    Announce(kChanged, -1.0f);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "") << "no parameter shown yet";

    mDialog->SetParamId(kCutoff);
    Announce(kChanged, -1.0f);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED");
    mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), 10, 1);
    // The manager already holds the new assignment, but 6 is not the id on show, so the old text
    // stays until 5 is announced.
    Announce(kChanged, 6.0f);
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED") << "another parameter's change";
    Announce(kChanged, 5.0f);
    EXPECT_EQ(Text(mDialog->GetAssignmentLabel()), "CC# 10, Ch 2");

    mDialog->OpenComponent("");
    // Any value above 0 tried here keeps the dialog open; reaching 0 ends learn mode and closes
    // it.
    Announce(kLearn, 0.5f);
    EXPECT_TRUE(mDialog->isVisible());
    Announce(kLearn, 0.0f);
    EXPECT_FALSE(mDialog->isVisible());

    mDialog->OpenComponent("");
    // Hands the click straight to the handler, so no real mouse or window is needed.
    mDialog->onSmartComponentClicked(&mDialog->GetQuitButton(), Brivant::Testing::MakeMouseEvent(&mDialog->GetQuitButton()));
    EXPECT_FALSE(mDialog->isVisible());
}

TEST_F(LearnDialog, EditingTheRangeRelativeFlagAndUnassigning)
{
    MidiAssignmentConfig live{};
    live.SetName("Live");
    // The configuration is stored under its name first, and then that name is made current, so the
    // edits below land in "Live".
    mManager.SetConfig("Live", live);
    mManager.SetCurrentConfigName("Live");
    ASSERT_TRUE(mManager.SetMIDICCAssigned(static_cast<int>(kCutoff), 20, 3));
    Show(kCutoff);

    // The synchronous notification runs the dialog's handler before setValue returns, so the
    // manager can be checked on the next lines.
    mDialog->GetMinSlider().setValue(0.5, juce::sendNotificationSync);
    const int index = MidiAssignmentConfig::GetIndex(20, 3);
    EXPECT_EQ(mManager.GetConfig("Live").mAssignments[index].mMin, 64) << "0.5 x 127 rounds away from zero";
    EXPECT_EQ(mManager.GetConfig("Live").mAssignments[index].mMax, 127);
    EXPECT_TRUE(mDialog->GetBubble().isVisible());

    // The state is set silently and the handler called once by hand; a notification here could run
    // it a second time.
    mDialog->GetRelativeToggle().setToggleState(true, juce::dontSendNotification);
    mDialog->buttonClicked(&mDialog->GetRelativeToggle());
    EXPECT_EQ(mManager.GetConfig("Live").mAssignments[index].mIsRelative, 1);

    mDialog->buttonClicked(&mDialog->GetUnassignButton());
    EXPECT_EQ(mManager.GetConfig("Live").GetParamId(20, 3), -1);
    // Unassigning tells other listeners too, by writing the id of the parameter into the changed
    // parameter.
    EXPECT_FLOAT_EQ(Value(kChanged), 5.0f) << "the shown parameter is announced";
    EXPECT_EQ(Text(mDialog->GetStatusLabel()), "UNASSIGNED");
    EXPECT_EQ(mDialog->GetController(), -1);
    // The edits changed "Live" in place and added no second configuration.
    EXPECT_EQ(mManager.GetMidiConfigNb(), 1);
}

// The dialog measures 310 by 120 and keeps a gap of 20 to the target. To the left of x 400 that
// gives 400 - 310 - 20 = 70, and above y 300 it gives 300 - 120 - 20 = 160. At x 330 the left
// position would be exactly 0, which does not count as room, so the dialog goes right to 330 + 40
// + 20 = 390. Near the top, 100 - 120 - 20 is negative, so it goes below to 100 + 20 + 20 = 140.
TEST_F(LearnDialog, PlacementBesideTheTargetAndItsPointer)
{
    struct Case
    {
        const char* what;
        juce::Rectangle<int> target;
        juce::Point<int> position;
        bool left, above;
        // The pointer sits at the corner facing the target: a dialog to the left and above has it
        // at its lower right.
        juce::Point<int> pointer; // a point of the dialog inside its pointer
    };
    const Case cases[] = {
        {"room on both sides: left and above first", {400, 300, 40, 20}, {70, 160}, true, true, {305, 114}},
        {"at 330 from the left: right", {330, 300, 40, 20}, {390, 160}, false, true, {5, 114}},
        {"near the top: below", {400, 100, 40, 20}, {70, 140}, true, false, {305, 5}},
        {"top-left corner: right and below", {10, 10, 40, 20}, {70, 50}, false, false, {5, 5}},
    };
    for (const Case& c : cases)
    {
        // Lives for one pass only; its destructor takes it out of mRoot again, so targets do not
        // pile up.
        SmartComponent target("target");
        target.setBounds(c.target);
        mRoot.addAndMakeVisible(target);
        mDialog->PlaceNextToComponent(target);
        EXPECT_EQ(mDialog->getPosition(), c.position) << c.what;
        EXPECT_EQ(mDialog->IsPlacedLeft(), c.left) << c.what;
        EXPECT_EQ(mDialog->IsPlacedAbove(), c.above) << c.what;

        // Cleared to transparent, so a pixel with colour shows where the dialog has drawn. The
        // three corners without the pointer must stay empty.
        juce::Image image(juce::Image::ARGB, 310, 120, true);
        {
            juce::Graphics g(image);
            mDialog->DrawComponent(g);
        }
        EXPECT_FALSE(image.getPixelAt(c.pointer.x, c.pointer.y).isTransparent()) << c.what;
        for (const juce::Point<int> corner : {juce::Point<int>{305, 5}, {305, 114}, {5, 114}, {5, 5}})
        {
            if (corner == c.pointer)
                continue;
            EXPECT_TRUE(image.getPixelAt(corner.x, corner.y).isTransparent()) << c.what;
        }
    }

    // A window too small on both sides: position 0 on that axis, the pointer side kept.
    SmartComponent small("small");
    small.setSize(500, 250);
    SmartComponent target("target");
    // No side has room in 500 by 250. Left needs 200 - 330 and above 100 - 140, both negative;
    // right would end at 260 + 310 = 570 and below at 140 + 120 = 260.
    target.setBounds(200, 100, 40, 20);
    small.addAndMakeVisible(target);
    // Adding the dialog here moves it out of mRoot, since a component has one parent, and
    // placement now works within the small window.
    small.addChildComponent(mDialog.get());
    LogCapture log({"gui"});
    mDialog->PlaceNextToComponent(target);
    EXPECT_EQ(mDialog->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(mDialog->IsPlacedLeft());
    EXPECT_FALSE(mDialog->IsPlacedAbove());
    // One message for each axis that has no room.
    EXPECT_EQ(log.Count(" [ PlaceNextToComponent ] "), 2);
    EXPECT_TRUE(log.HasPrefix("ParamMidiAssignDialog:"));
}

namespace
{
class LearnDialogDescription : public Brivant::Testing::BuilderFixture
{
};
} // namespace

// The dialog is found as a service under the name of its node and keeps its fixed component name
// whatever title the description gives.
TEST_F(LearnDialogDescription, SharedNodeKeepsOneHiddenDialogOnTheRoot)
{
    const std::string description =
        R"(<rootnode><sharedcomponents><dialog_midi_assign title="ignored"/></sharedcomponents>
           <components x="0" y="0" w="400" h="300"/></rootnode>)";
    ASSERT_TRUE(Build(description));
    auto* dialog = mBuilder->GetSharedService<ParamMidiAssignDialog>("dialog_midi_assign");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParentComponent(), mRoot.get());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getName(), "Midi_Assignment_Dialog");
    // Counted with the first dialog in place. An equal count after the second build means the new
    // dialog replaced the old one and was not added beside it.
    const int children = mRoot->getNumChildComponents();

    // Builds again on the same root. The pointer from the first build must not be used after this.
    ASSERT_TRUE(Build(description));
    auto* second = mBuilder->GetSharedService<ParamMidiAssignDialog>("dialog_midi_assign");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mRoot->getNumChildComponents(), children) << "the earlier dialog is gone";
}
