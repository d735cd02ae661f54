#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class BrivantDialog;

/** The window a BrivantDialog runs in for the length of one modal run. */
class TempDialog : public juce::DialogWindow
{
public:
    /** closeResult is what the run gives when the window is closed or Escape is pressed. */
    TempDialog(const juce::String& title, juce::Colour background, int closeResult);
    ~TempDialog() override = default;

    void paint(juce::Graphics& g) override;
    void closeButtonPressed() override;
    /** Escape closes the window as its close button does. */
    bool escapeKeyPressed() override;

private:
    int mCloseResult;
};

/**
    The library's modal dialog: a message at the top, rows of labelled text editors and toggle
    buttons, an optional embedded component and a right-aligned row of buttons. A button's index
    is the result of the run when its callback answers true; the texts and toggle states are kept
    as named results afterwards.
*/
class BrivantDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener
{
public:
    using Callback = std::function<bool(BrivantDialog*)>;

    /** The result of a run ended by closing the window or Escape while no button is the cancelling one. */
    static constexpr int kDismissed = -1;

    // Description vocabulary of the tag "dialog".
    static constexpr const char* kWindowTitleAttribute = "window-title";
    static constexpr const char* kPaddingAttribute = "padding-w";
    static constexpr const char* kComponentHeightAttribute = "comp-h";
    static constexpr const char* kEditLengthAttribute = "edit-length";

    BrivantDialog(const std::string& name, int width, int height, juce::Component* centreOn);
    ~BrivantDialog() override;

    /** Shows text in the message label; height -1 gives the label the whole space above the buttons. */
    virtual void SetLabelText(const juce::String& text, int height = -1);
    /** Shows text in the message label, bold and red, 30 pixels high. */
    virtual void SetErrorMessage(const juce::String& text, bool enableConfirm);

    // juce listeners.
    void buttonClicked(juce::Button* button) override;
    /** Calls the callbacks of the text-editor entries holding editor. */
    virtual void OnTextEditorEvent(juce::TextEditor& editor);
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    void visibilityChanged() override;
    void childBoundsChanged(juce::Component* child) override;
    void UpdateChildrenBounds() override;
    /** Runs the dialog modally; the result is dropped. */
    void OpenComponent(const std::string& text) override;

    void AddButton(const juce::String& text, Callback callback);
    void AddToggleButton(const std::string& name, const std::string& text, bool initialState, int height,
                         Callback callback);
    void AddTextEditor(const std::string& name, const std::string& labelText, const std::string& initialText,
                       int height, int maxLength, Callback callback, bool noValidation = false);
    /** Embeds component (not owned) under the rows; callback is called by the confirming button of derived dialogs. */
    void SetContentComponent(juce::Component* component, std::function<void()> callback);

    /** The collected result of the component of that name; "" with an error line when there is none. */
    std::string GetAttribute(const std::string& name) const;
    /** Runs the dialog in its own window until a button's callback answers true (its index) or it is closed. */
    int RunModal();
    void SetSecondButtonEnabled(bool enabled);
    void SetFirstButtonVisible(bool visible);
    /** The result of closing the window or pressing Escape (kDismissed until a cancelling button is named). */
    void SetCloseResult(int result) { mCloseResult = result; }
    int GetCloseResult() const { return mCloseResult; }

    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    int GetNumButtons() const { return static_cast<int>(mButtons.size()); }
    /** The button at index, or null. */
    juce::TextButton* GetButton(int index) const;
    juce::TextEditor* GetTextEditor(int index) const;
    juce::ToggleButton* GetToggleButton(int index) const;
    const juce::Label& GetMessageLabel() const { return mLabel; }

    /** The UI builder's factory for the tag "dialog". */
    static BrivantDialog* Create(const xml_tools::XmlNode* node, const std::string& name,
                                 const DeclarativeUI::BuildContext& context);

    // Layout constants, public so that callers may change them before the layout.
    int mLabelMargin = 10;
    int mButtonGap = 20;
    int mRowInset = 100;
    int mSpacing = 5;
    int mButtonStripHeight = 32;
    float mComponentHeight = -1.0f;

protected:
    /** Reads the toggles, combo boxes and text editors into the named results. */
    void CollectResults();

    struct ButtonEntry
    {
        juce::TextButton* button;
        Callback callback;
    };
    struct ToggleEntry
    {
        juce::ToggleButton* button;
        Callback callback;
    };
    struct EditorEntry
    {
        juce::TextEditor* editor;
        Callback callback;
    };

    std::string mTitle;
    int mBaseWidth;
    int mBaseHeight;
    std::vector<ButtonEntry> mButtons;
    juce::Label mLabel;
    int mMaxTextLength = 128;
    std::vector<ToggleEntry> mToggles;
    std::vector<juce::ComboBox*> mComboBoxes;
    std::vector<EditorEntry> mTextEditors;
    std::vector<bool> mNoValidation;
    std::vector<juce::Label*> mEditorLabels;
    juce::Component* mContent = nullptr;
    std::function<void()> mContentCallback;
    juce::Component* mCentreOn;
    std::vector<juce::Component*> mRows;
    std::unordered_map<std::string, std::string> mResults;
    int mCloseResult = kDismissed;

    JUCE_DECLARE_NON_COPYABLE(BrivantDialog)
};
} // namespace Brivant::JuceBrivantLib
