/*
 * Implements a button whose text can be edited in place, which can be dragged, and which shows
 * small delete and edit buttons while the mouse is over it. A listener on the button and its
 * children merges raw enter and exit events into one report per real change, and that report shows
 * or hides the sub-buttons. In edit mode a click opens a text editor over the button; Return,
 * Escape or loss of focus closes it and switches the toggle off. Layout runs through
 * UpdateChildrenBounds, which also scales the sub-button icon font.
 */
#include "presets/browser/EditableButton.h"

#include "skin/colours/BColour.h"
#include "foundation/Log.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
// MouseEnterGroup ----------------------------------------------------------------------------

MouseEnterGroup::MouseEnterGroup(juce::Component& owner) : mOwner(owner), mHelper(*this)
{
    // The true flag includes nested children, so moving onto a sub-button still counts as being
    // inside. The owner must already be a constructed component here, which is why the button base
    // has to come before this one.
    mOwner.addMouseListener(&mHelper, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    mOwner.removeMouseListener(&mHelper);
    // An update still queued would call back into a group that is being destroyed.
    mHelper.cancelPendingUpdate();
}

// Stores just the latest state and defers the report. Moving from the button to a child produces
// an exit and then an enter; both land here before the update runs, so the group sees no change
// and the sub-buttons do not flicker.
void MouseEnterGroup::Record(bool inside, const juce::MouseEvent& event)
{
    mInside = inside;
    // A juce::MouseEvent can be copy-constructed but not assigned, so the optional is emptied and
    // filled anew.
    mLastEvent.reset();
    mLastEvent.emplace(event.getEventRelativeTo(&mOwner));
    mHelper.triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& event)
{
    mGroup.Record(true, event);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& event)
{
    mGroup.Record(false, event);
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    if (mGroup.mInside == mGroup.mReportedInside || !mGroup.mLastEvent.has_value())
        return;
    // Set before the callback, so that the reported state is already current if the callback leads
    // to another update.
    mGroup.mReportedInside = mGroup.mInside;
    const juce::MouseEvent event = *mGroup.mLastEvent;
    if (mGroup.mInside)
        mGroup.MouseEnteredGroup(event);
    else
        mGroup.MouseExitedGroup(event);
}

// EditableButton -----------------------------------------------------------------------------

namespace
{
/** A sub-button: an icon button drawn in one text colour on a transparent background. */
class SubButton final : public Button
{
public:
    explicit SubButton(const std::string& name) : Button(name, false) {}

    void SetUp(const SIconAttribute& icon, juce::Colour textColour)
    {
        mIgnoreAlphaHitTest = true;
        bool loaded = false;
        if (!icon.iconFontFile.empty())
        {
            // A failed load is caught here, leaving loaded false so that the fallback below still
            // sets the icon.
            try
            {
                SetIconAttribute(icon);
                loaded = true;
            }
            catch (const std::exception& error)
            {
                // A missing icon font leaves the glyph in the description's font; the item still works.
                BrivantLog("gui", kLogError, "Sub-button icon font not loaded : ", error.what());
            }
        }
        if (!loaded)
        {
            // No font to load: the description's font is used as it is.
            mIcon = icon;
            mIsIconButton = true;
        }
        // The icon's font size is a ratio of the width from now on, so it follows resizing.
        mIconSizeRelative = true;
        UpdateIconLayout();
        mHoverColour = kNoColour;
        mBackgroundColour = kNoColour;
        mInactiveBackgroundColour = kNoColour;
        // The text colour is the same in all states and the backgrounds are transparent, so
        // hovering changes nothing that needs a repaint.
        setRepaintsOnMouseActivity(false);
        mHasActiveTextColour = true;
        mInactiveTextColour = textColour;
        mActiveTextColour = textColour;
        mHoverTextColour = textColour;
        SetTextColour(textColour);
    }
};
} // namespace

EditableButton::EditableButton(const std::string& name, bool editMode)
    : Button(name, true), MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mEditor(name + "_textEditor", TextBox::STextBoxAttribute()), mEditMode(editMode)
{
    // With no font file, SubButton::SetUp takes its fallback path until SetSubButtonIcon supplies
    // one.
    mSubButtonIcon.iconFontFile.clear();
    mEditor.setEnabled(false);
    mEditor.setVisible(false);
    mEditor.AddTextEditorListener(this);
    addChildComponent(mEditor);
}

EditableButton::~EditableButton()
{
    mDeleteButton.reset();
    mEditButton.reset();
    mEditor.RemoveTextEditorListener(this);
}

void EditableButton::SetNormalTextColour(juce::Colour colour)
{
    mHasActiveTextColour = true;
    mInactiveTextColour = colour;
    // When the button is on, the new colour is just stored, so the active look stays as it is.
    if (!mState)
        SetTextColour(colour);
}

void EditableButton::SetBackgroundColours(juce::Colour normal, juce::Colour active)
{
    mHasActiveBackground = true;
    mInactiveBackgroundColour = normal;
    mActiveBackgroundColour = active;
    mBackgroundColour = mState ? active : normal;
}

void EditableButton::SetHoverBackgroundColour(juce::Colour colour)
{
    mHoverColour = colour;
    // The requested colour is kept separately because mHoverColour may be replaced just below: a
    // button that is on hovers in its active background.
    mSavedHoverColour = colour;
    mHoverColourSaved = true;
    if (mState && mHasActiveBackground)
        mHoverColour = mActiveBackgroundColour;
    setRepaintsOnMouseActivity(mHoverColour.getAlpha() != 0);
}

// Sub-buttons --------------------------------------------------------------------------------

void EditableButton::CreateDeleteButton()
{
    // The member is assigned before the set-up call because UpdateChildrenBounds finds the
    // sub-button through it.
    mDeleteButton = std::make_unique<SubButton>(getName().toStdString() + " delete");
    SetUpSubButton(mDeleteButton.get(), kDeleteGlyph);
}

void EditableButton::CreateEditButton()
{
    mEditButton = std::make_unique<SubButton>(getName().toStdString() + " edit");
    SetUpSubButton(mEditButton.get(), kEditGlyph);
}

// The argument must be a SubButton, as the static_cast below does not check it. The icon and the
// hover text colour are read at this moment, so set both before creating a sub-button.
void EditableButton::SetUpSubButton(Button* subButton, const char* glyph)
{
    if (subButton == nullptr)
        return;
    // Gives the sub-button its width and scales the icon font to the button's height, both of
    // which the ratio below needs.
    UpdateChildrenBounds();
    Button::SIconAttribute icon = mSubButtonIcon;
    icon.iconText = glyph;
    const int width = subButton->getWidth();
    // Turns the font height into a ratio of the sub-button's width. In a button 40 high with an
    // icon ratio of 0.5, the font is 20 high and the sub-button 30 wide, giving about 0.67. A zero
    // width gives 0 instead of a division by zero.
    icon.iconFontSize = width > 0 ? mSubButtonIcon.iconFont.getHeight() / static_cast<float>(width) : 0.0f;
    static_cast<SubButton*>(subButton)->SetUp(icon, mHoverTextColour);
    // Added without being made visible; MouseEnteredGroup shows it.
    addChildComponent(subButton);
    subButton->repaint();
}

void EditableButton::SetSubButtonIcon(const Button::SIconAttribute& icon)
{
    mSubButtonIcon = icon;
    // Stores the font height as a share of the button's height, for example 16 / 40 = 0.4, for
    // later resizes. Without a size yet, the ratio passed in stays. Existing sub-buttons are not
    // updated.
    if (getWidth() > 0 && getHeight() > 0)
        mSubButtonIcon.iconFontSize = icon.iconFont.getHeight() / static_cast<float>(getHeight());
}

// Layout and look ----------------------------------------------------------------------------

void EditableButton::UpdateChildrenBounds()
{
    const int w = getWidth();
    const int h = getHeight();
    constexpr int horizontalFlags = juce::Justification::left | juce::Justification::right |
                                    juce::Justification::horizontallyCentred |
                                    juce::Justification::horizontallyJustified;
    // The mask drops the vertical flags, so any left-justified text gets a 10 pixel inset, written
    // as a fraction of the width: 0.05 for a width of 200.
    if ((mJustification & horizontalFlags) == juce::Justification::left && w > 0)
        mTextX = 10.0f / static_cast<float>(w);
    Button::UpdateChildrenBounds();
    mEditor.setBounds(0, 0, w, h);
    // Sub-buttons are squares three quarters of the height. For 200 by 40, b is 30 and c is 5, so
    // delete starts at 165 and edit at 130, leaving a gap of 5 between them. Edit keeps its place
    // even when there is no delete button.
    const int b = (3 * h) / 4;
    const int c = (h - b) / 2;
    if (mDeleteButton != nullptr)
        mDeleteButton->setBounds(w - b - c, c, b, b);
    if (mEditButton != nullptr)
        mEditButton->setBounds(w - 2 * (b + c), c, b, b);
    mSubButtonIcon.iconFont.setHeight(static_cast<float>(h) * mSubButtonIcon.iconFontSize);
    repaint();
}

void EditableButton::SetFont(const juce::Font& font)
{
    Button::SetFont(font);
    mEditor.SetFont(font);
}

// Copies the button's current colours and font into the editor, so it has to be called again after
// they change. Selected text uses the two background colours the other way round.
void EditableButton::UpdateEditorLook()
{
    mEditor.SetHighlightColour(mActiveBackgroundColour);
    mEditor.SetFocusedBorderColour(mActiveBackgroundColour);
    mEditor.SetHighlightedTextColour(mInactiveBackgroundColour);
    mEditor.SetFont(GetFont());
    mEditor.mBackgroundColour = mInactiveBackgroundColour;
    UpdateChildrenBounds();
}

// Editing ------------------------------------------------------------------------------------

void EditableButton::SetEditMode(bool editMode)
{
    // Leaving edit mode closes an open editor, and HideEditor discards what was typed.
    if (!editMode && IsEditorShown())
        HideEditor();
    mEditMode = editMode;
}

void EditableButton::ShowEditor()
{
    mEditor.setEnabled(true);
    mEditor.setVisible(true);
    mEditor.setBounds(0, 0, getWidth(), getHeight());
    mEditor.SetFocus(true);
}

void EditableButton::HideEditor()
{
    // Hidden before the focus is released, so that a focus-lost callback arriving meanwhile finds
    // the editor closed and returns. The text is cleared as well, so callers that want it must
    // read it first.
    mEditor.setEnabled(false);
    mEditor.setVisible(false);
    mEditor.SetText("");
    mEditor.SetFocus(false);
    UpdateChildrenBounds();
}

void EditableButton::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    mEditor.SetInputRestrictions(maxLength, allowed);
}

void EditableButton::SetDraggable(bool draggable, const std::string& description)
{
    mDraggable = draggable;
    mDragDescription = description;
}

void EditableButton::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    mEditor.textEditorReturnKeyPressed(editor);
    // A listener of the editor that ended the edit itself has given the button its text.
    if (!IsEditorShown())
        return;
    mText = mEditor.GetText();
    HideEditor();
    SetToggleState(false);
}

void EditableButton::textEditorEscapeKeyPressed(juce::TextEditor& editor)
{
    if (!IsEditorShown())
        return;
    mEditor.textEditorEscapeKeyPressed(editor);
    // Read after the editor's own Escape handler, so the button takes whatever text that handler
    // leaves.
    mText = mEditor.GetText();
    HideEditor();
    SetToggleState(false);
}

void EditableButton::textEditorFocusLost(juce::TextEditor& editor)
{
    if (!IsEditorShown())
        return;
    mEditor.textEditorFocusLost(editor);
    // Unlike Return and Escape, this path does not copy the editor's text into the button.
    HideEditor();
    SetToggleState(false);
}

// Mouse --------------------------------------------------------------------------------------

void EditableButton::mouseDrag(const juce::MouseEvent& event)
{
    Button::mouseDrag(event);
    if (event.getDistanceFromDragStart() == 0 || !mDraggable || mDragging)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    // Set so that later mouse moves in the same gesture do not start a second drag. With no drag
    // container the flag stays false and the release is handled as a normal click.
    mDragging = true;
    container->startDragging(ToJuceString(mDragDescription), this, juce::ScaledImage(), false);
}

void EditableButton::mouseUp(const juce::MouseEvent& event)
{
    if (mDraggable && mDragging)
    {
        // The release that ends a drag skips Button::mouseUp and the editor, so dragging neither
        // clicks the button nor opens editing.
        mDragging = false;
        return;
    }
    Button::mouseUp(event);
    if (mEditMode)
        ShowEditor();
}

void EditableButton::MouseEnteredGroup(const juce::MouseEvent& /*event*/)
{
    if (mDeleteButton == nullptr && mEditButton == nullptr)
        return;
    // A button that is on keeps its active background; otherwise the hover colour stays while the
    // mouse is anywhere in the group, sub-buttons included.
    mBackgroundColour = mState ? mActiveBackgroundColour : GetHoverBackgroundColour();
    for (Button* subButton : {mDeleteButton.get(), mEditButton.get()})
        if (subButton != nullptr)
            subButton->setVisible(true);
    repaint();
}

void EditableButton::MouseExitedGroup(const juce::MouseEvent& /*event*/)
{
    if (mDeleteButton == nullptr && mEditButton == nullptr)
        return;
    // Undoes the hover look according to the current toggle state, which may have changed since
    // the mouse entered.
    mBackgroundColour = mState ? mActiveBackgroundColour : mInactiveBackgroundColour;
    for (Button* subButton : {mDeleteButton.get(), mEditButton.get()})
        if (subButton != nullptr)
            subButton->setVisible(false);
    repaint();
}
} // namespace Brivant::JuceBrivantLib
