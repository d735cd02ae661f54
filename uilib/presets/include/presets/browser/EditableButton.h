#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>

#include "widgets/core/Button.h"
#include "widgets/core/TextBox.h"

namespace Brivant::JuceBrivantLib
{
/**
    Tells a component when the mouse enters or leaves it together with all its nested children:
    moving between the owner and one of its children reports nothing. The notifications are
    deferred to the message thread and carry the last enter or exit event, relative to the owner.
*/
class MouseEnterGroup
{
public:
    /** Hears the mouse events of the owner and of every nested child. */
    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& group) : mGroup(group) {}
        ~Helper() override { cancelPendingUpdate(); }

        void mouseEnter(const juce::MouseEvent& event) override;
        void mouseExit(const juce::MouseEvent& event) override;
        void handleAsyncUpdate() override;

    private:
        MouseEnterGroup& mGroup;
    };

    explicit MouseEnterGroup(juce::Component& owner);

    virtual void MouseEnteredGroup(const juce::MouseEvent& /*event*/) {}
    virtual void MouseExitedGroup(const juce::MouseEvent& /*event*/) {}

    /** The listener registered on the owner (tests deliver events through it). */
    Helper& GetGroupHelper() { return mHelper; }
    /** Whether the mouse was inside the group at the last delivered notification. */
    bool IsInsideGroup() const { return mReportedInside; }

protected:
    ~MouseEnterGroup();

private:
    void Record(bool inside, const juce::MouseEvent& event);

    juce::Component& mOwner;
    Helper mHelper;
    bool mReportedInside = false;
    bool mInside = false;
    std::optional<juce::MouseEvent> mLastEvent;

    JUCE_DECLARE_NON_COPYABLE(MouseEnterGroup)
};

/**
    The item of the filter grids and of the playlist panel: a toggle button whose text can be
    replaced in place through an inner text editor, with optional edit and delete sub-buttons
    shown while the mouse is over the button, and which can start a drag of a text description.
*/
class EditableButton : public Button, public MouseEnterGroup, public juce::TextEditor::Listener
{
public:
    /** Glyphs of the sub-buttons in the icon font. */
    static constexpr const char* kEditGlyph = "\xee\xa4\x87";   // U+E907
    static constexpr const char* kDeleteGlyph = "\xee\xa4\x85"; // U+E905

    EditableButton(const std::string& name, bool editMode);
    ~EditableButton() override;

    // MouseEnterGroup
    void MouseEnteredGroup(const juce::MouseEvent& event) override;
    void MouseExitedGroup(const juce::MouseEvent& event) override;
    /** The button text font and the editor font. */
    void SetFont(const juce::Font& font) override;
    /** Stores the icon of the sub-buttons; its font height becomes a ratio of the button height. */
    virtual void SetSubButtonIcon(const Button::SIconAttribute& icon);
    // juce::TextEditor::Listener
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;

    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateChildrenBounds() override;

    /** Creates the delete sub-button (name + " delete"). */
    void CreateDeleteButton();
    /** Creates the edit sub-button (name + " edit"). */
    void CreateEditButton();
    /** In edit mode a click opens the editor; switching it off hides a shown editor. */
    void SetEditMode(bool editMode);
    bool GetEditMode() const { return mEditMode; }
    /** Shows the editor over the whole button with the keyboard focus. */
    void ShowEditor();
    /** Hides and empties the editor, then lays the button out again. */
    void HideEditor();
    bool IsEditorShown() const { return mEditor.isVisible(); }
    /** The length and characters the editor accepts. */
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    /** A drag on the button starts a drag-and-drop with this description. */
    void SetDraggable(bool draggable, const std::string& description);
    const Button::SIconAttribute& GetSubButtonIcon() const { return mSubButtonIcon; }
    /** Editor colours and font from the button's colours and font, then a new layout. */
    void UpdateEditorLook();

    TextBox& GetEditor() { return mEditor; }
    Button* GetDeleteButton() const { return mDeleteButton.get(); }
    Button* GetEditButton() const { return mEditButton.get(); }
    bool IsDragging() const { return mDragging; }
    bool IsDraggable() const { return mDraggable; }
    const std::string& GetDragDescription() const { return mDragDescription; }

    // The colours a grid gives its items.
    /** The text colour shown while off; applied at once when the button is off. */
    void SetNormalTextColour(juce::Colour colour);
    void SetActiveTextColour(juce::Colour colour) { Button::SetActiveTextColour(colour); }
    void SetHoverTextColour(juce::Colour colour) { mHoverTextColour = colour; }
    juce::Colour GetNormalTextColour() const { return mInactiveTextColour; }
    juce::Colour GetHoverTextColour() const { return mHoverTextColour; }
    /** Background while off and while on; the current background becomes the one of the state. */
    void SetBackgroundColours(juce::Colour normal, juce::Colour active);
    juce::Colour GetNormalBackgroundColour() const { return mInactiveBackgroundColour; }
    juce::Colour GetActiveBackgroundColour() const { return mActiveBackgroundColour; }
    /** The colour painted while the mouse is over the button; it repaints on mouse activity unless transparent. */
    void SetHoverBackgroundColour(juce::Colour colour);
    juce::Colour GetHoverBackgroundColour() const { return mHoverColourSaved ? mSavedHoverColour : mHoverColour; }

private:
    void SetUpSubButton(Button* subButton, const char* glyph);

    TextBox mEditor;
    std::unique_ptr<Button> mDeleteButton;
    std::unique_ptr<Button> mEditButton;
    Button::SIconAttribute mSubButtonIcon;
    bool mEditMode;
    bool mDragging = false;
    bool mDraggable = false;
    std::string mDragDescription;
};
} // namespace Brivant::JuceBrivantLib
