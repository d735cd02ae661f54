/*
 * Drives a grid item that toggles on release, can open a text editor over itself, shows delete and
 * edit sub-buttons under the mouse and can be dragged. The tests call the mouse and editor
 * handlers directly, so no window is needed. Enter and exit events only schedule a notification,
 * so Deliver must run before its effect can be checked. The toggle state links the parts: a click
 * sets it, the end of an edit clears it, and it decides which background stays after the mouse has
 * left.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "presets/browser/EditableButton.h"
#include "skin/colours/BColour.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::RecordingListener;

namespace
{
// Three different values, so a failed comparison shows which state the item was painted for.
const juce::Colour kNormal{0xff101010u};
const juce::Colour kActive{0xff202020u};
const juce::Colour kHover{0xff303030u};

/** A 100 x 20 item with the colours a grid gives it. */
class EditableButtonTest : public ::testing::Test
{
protected:
    EditableButtonTest()
    {
        mButton.setBounds(0, 0, 100, 20);
        mButton.SetBackgroundColours(kNormal, kActive);
        mButton.SetHoverBackgroundColour(kHover);
        mButton.AddListener(&mListener);
    }
    // mListener is declared after mButton and so is destroyed first; without this call the button
    // would still hold a pointer to it.
    ~EditableButtonTest() override { mButton.RemoveListener(&mListener); }

    // Sends only the release, which is where the item toggles, opens its editor or ends a drag.
    void Click() { mButton.mouseUp(MakeMouseEvent(&mButton, 5.0f, 5.0f)); }
    /** Delivers group events and runs the deferred notification. */
    void Enter(juce::Component* target) { mButton.GetGroupHelper().mouseEnter(MakeMouseEvent(target)); }
    void Exit(juce::Component* target) { mButton.GetGroupHelper().mouseExit(MakeMouseEvent(target)); }
    // The message loop would normally run this update later. It is forced here, and nothing
    // happens if no update is pending.
    void Deliver() { mButton.GetGroupHelper().handleUpdateNowIfNeeded(); }
    void Type(const std::string& text) { mButton.GetEditor().GetEditor().setText(juce::String(text)); }
    // The first GetEditor gives the item's own editor component, the second the JUCE text editor
    // inside it, which the listener callbacks expect.
    juce::TextEditor& Editor() { return mButton.GetEditor().GetEditor(); }

    EditableButton mButton{"item", false};
    RecordingListener mListener{"probe"};
};
} // namespace

TEST_F(EditableButtonTest, SubButtonsAreSquaresAtTheRightEdge)
{
    mButton.CreateDeleteButton();
    mButton.CreateEditButton();
    ASSERT_NE(mButton.GetDeleteButton(), nullptr);
    ASSERT_NE(mButton.GetEditButton(), nullptr);
    // Counted from the right with a gap of 2: 100 - 2 - 15 = 83 for delete, then 83 - 2 - 15 = 66
    // for edit.
    EXPECT_EQ(mButton.GetDeleteButton()->getBounds(), juce::Rectangle<int>(83, 2, 15, 15));
    EXPECT_EQ(mButton.GetEditButton()->getBounds(), juce::Rectangle<int>(66, 2, 15, 15));
    EXPECT_EQ(mButton.GetDeleteButton()->getName(), "item delete");
    EXPECT_EQ(mButton.GetEditButton()->getName(), "item edit");
    EXPECT_EQ(mButton.GetDeleteButton()->GetIcon().iconText, EditableButton::kDeleteGlyph);
    EXPECT_EQ(mButton.GetEditButton()->GetIcon().iconText, EditableButton::kEditGlyph);
    EXPECT_FALSE(mButton.GetDeleteButton()->isVisible());
    EXPECT_EQ(mButton.GetEditor().getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
}

TEST_F(EditableButtonTest, GroupShowsSubButtonsOnlyWhenTheMouseLeavesTheWholeGroup)
{
    mButton.CreateDeleteButton();
    mButton.CreateEditButton();
    Button* remove = mButton.GetDeleteButton();

    Enter(&mButton);
    Deliver();
    EXPECT_TRUE(remove->isVisible());
    EXPECT_TRUE(mButton.GetEditButton()->isVisible());
    EXPECT_EQ(mButton.mBackgroundColour, kHover);

    // From the button onto its own sub-button: nothing is reported.
    remove->setVisible(false);
    // Exit and enter arrive before a single delivery, so together they leave the group's state
    // unchanged. The button was hidden by hand just before, so an unwanted second "show" would be
    // noticed.
    Exit(&mButton);
    Enter(remove);
    Deliver();
    EXPECT_FALSE(remove->isVisible()) << "crossing inside the group re-showed the sub-buttons";
    remove->setVisible(true);

    // The mouse leaves from the sub-button, not from the item, and that still ends the hover for
    // the whole group.
    Exit(remove);
    Deliver();
    EXPECT_FALSE(remove->isVisible());
    EXPECT_EQ(mButton.mBackgroundColour, kNormal);

    mButton.SetToggleState(true);
    Enter(&mButton);
    Deliver();
    EXPECT_EQ(mButton.mBackgroundColour, kActive);
    Exit(&mButton);
    Deliver();
    EXPECT_EQ(mButton.mBackgroundColour, kActive) << "an item that is on keeps its active background";
}

// The fixture has set a hover colour, yet it must not appear: without sub-buttons the group does
// not touch the background.
TEST_F(EditableButtonTest, WithoutSubButtonsTheGroupLeavesTheBackground)
{
    Enter(&mButton);
    Deliver();
    EXPECT_EQ(mButton.mBackgroundColour, kNormal);
    Exit(&mButton);
    Deliver();
    EXPECT_EQ(mButton.mBackgroundColour, kNormal);
}

TEST_F(EditableButtonTest, ClickInEditModeTogglesNotifiesThenOpensTheEmptyEditor)
{
    mButton.mText = "Pads";
    mButton.SetEditMode(true);
    Click();
    EXPECT_TRUE(mButton.GetToggleState());
    EXPECT_EQ(mListener.mJournal.front(), "clicked item");
    EXPECT_TRUE(mButton.IsEditorShown());
    EXPECT_TRUE(mButton.GetEditor().isEnabled());
    // The editor does not take over "Pads", so whatever is typed replaces the old text instead of
    // extending it.
    EXPECT_EQ(mButton.GetEditor().GetText(), "");
    EXPECT_EQ(mButton.GetEditor().getBounds(), mButton.getLocalBounds());
}

// Return stores the typed text, Escape empties mText and a focus loss leaves mText as it was. The
// three endings all hide the editor and switch the item off, which is why the next Click switches
// it on again and opens the editor.
TEST_F(EditableButtonTest, EndingAnEdit)
{
    mButton.SetEditMode(true);
    // Return renames and switches off.
    mButton.mText = "old";
    Click();
    Type("Pads");
    mButton.textEditorReturnKeyPressed(Editor());
    EXPECT_EQ(mButton.mText, "Pads");
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_FALSE(mButton.IsEditorShown());
    EXPECT_FALSE(mButton.GetEditor().isEnabled());
    EXPECT_EQ(mButton.GetEditor().GetText(), "");

    // Escape leaves the text empty (the grid puts its own text back).
    Click();
    Type("Keys");
    mButton.textEditorEscapeKeyPressed(Editor());
    EXPECT_EQ(mButton.mText, "");
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_FALSE(mButton.IsEditorShown());

    // Losing the focus abandons the edit.
    mButton.mText = "kept";
    Click();
    Type("Lost");
    mButton.textEditorFocusLost(Editor());
    EXPECT_EQ(mButton.mText, "kept");
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_FALSE(mButton.IsEditorShown());

    // Escape and focus loss do nothing while the editor is hidden.
    mButton.SetToggleState(true);
    // Hiding an editor that holds the focus can itself cause a focus loss, so these handlers may
    // run when no edit is open. The item is switched on first because an unguarded handler would
    // switch it off.
    mButton.textEditorEscapeKeyPressed(Editor());
    mButton.textEditorFocusLost(Editor());
    EXPECT_EQ(mButton.mText, "kept");
    EXPECT_TRUE(mButton.GetToggleState());
}

TEST_F(EditableButtonTest, SwitchingEditModeOffHidesAndEmptiesTheEditor)
{
    mButton.SetEditMode(true);
    Click();
    Type("half");
    mButton.SetEditMode(false);
    EXPECT_FALSE(mButton.IsEditorShown());
    EXPECT_EQ(mButton.GetEditor().GetText(), "");
    // Set explicitly so that the next click starts from a known state, whatever the end of edit
    // mode did to the toggle.
    mButton.SetToggleState(false);
    Click();
    EXPECT_FALSE(mButton.IsEditorShown());
}

namespace
{
// Parent that lets an item start a drag, since JUCE searches the parents for a container.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};
} // namespace

TEST_F(EditableButtonTest, ReleaseEndingADragNeitherTogglesNorEdits)
{
    DragHost host;
    host.setSize(200, 100);
    host.addAndMakeVisible(mButton);
    mButton.SetEditMode(true);
    mButton.SetDraggable(true, "DRAG_PLAYLIST");

    mButton.mouseDrag(MakeDragEvent(&mButton, 5.0f, 5.0f, 0.0f, 0.0f));
    EXPECT_FALSE(mButton.IsDragging()) << "no movement, no drag";
    // The last two arguments are the distance moved; 4 pixels start the drag, while zero above did
    // not.
    mButton.mouseDrag(MakeDragEvent(&mButton, 5.0f, 5.0f, 4.0f, 0.0f));
    EXPECT_TRUE(mButton.IsDragging());
    // This release only ends the drag. The item forgets it here, so the second Click below behaves
    // normally again.
    Click();
    EXPECT_FALSE(mButton.IsDragging());
    EXPECT_FALSE(mButton.GetToggleState());
    EXPECT_FALSE(mButton.IsEditorShown());
    // Other journal entries are allowed; only the click must be missing.
    EXPECT_TRUE(mListener.mJournal.empty() ||
                std::find(mListener.mJournal.begin(), mListener.mJournal.end(), "clicked item") ==
                    mListener.mJournal.end());

    Click();
    EXPECT_TRUE(mButton.GetToggleState());
    EXPECT_TRUE(mButton.IsEditorShown());
    // The host is local and goes away before the fixture's button, so the button is taken out
    // first.
    host.removeChildComponent(&mButton);
}

TEST_F(EditableButtonTest, DragNeedsAContainerAndTheDraggableFlag)
{
    mButton.SetDraggable(true, "x");
    // Both halves move by 4 pixels, enough to start a drag, so each refusal comes from the one
    // condition that is missing.
    mButton.mouseDrag(MakeDragEvent(&mButton, 5.0f, 5.0f, 4.0f, 0.0f));
    EXPECT_FALSE(mButton.IsDragging()) << "no drag-and-drop container";

    DragHost host;
    host.addAndMakeVisible(mButton);
    mButton.SetDraggable(false, "x");
    mButton.mouseDrag(MakeDragEvent(&mButton, 5.0f, 5.0f, 4.0f, 0.0f));
    EXPECT_FALSE(mButton.IsDragging());
    host.removeChildComponent(&mButton);
}

TEST_F(EditableButtonTest, SubButtonIconFollowsTheButtonHeight)
{
    Button::SIconAttribute icon;
    icon.iconFont.setHeight(10.0f);
    mButton.SetSubButtonIcon(icon);
    // The size is kept as a share of the item height: 10 / 20 = 0.5. At height 40 the same share
    // gives a font of 20.
    EXPECT_FLOAT_EQ(mButton.GetSubButtonIcon().iconFontSize, 0.5f);
    mButton.setSize(100, 40);
    // Applies the stored share to the new height.
    mButton.UpdateChildrenBounds();
    EXPECT_FLOAT_EQ(mButton.GetSubButtonIcon().iconFont.getHeight(), 20.0f);
}
