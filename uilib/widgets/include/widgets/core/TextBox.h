#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "uiengine/IViewControlled.h"
#include "uiengine/SmartComponent.h"
#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib
{
namespace DeclarativeUI
{
struct BuildContext;
}

/** The input filter of file names: drops the characters a file name may not hold, then cuts to a length. */
class RemoveCharactersFilter : public juce::TextEditor::InputFilter
{
public:
    RemoveCharactersFilter(const juce::String& charactersToRemove, int maxLength);

    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;

    /** The characters a file name may not hold. */
    static constexpr const char* kFileNameForbidden = "\\/:*?\"<>|";

private:
    juce::String mCharactersToRemove;
    int mMaxLength;
};

/**
    The single- or multi-line text field of descriptions. The child editor does the typing; the box
    restricts the characters by data type, decides when typed text is committed, normalises
    decimal and hexadecimal numbers, draws the focus border and emits the text signals.
*/
class TextBox : public DeclarativeUI::SmartComponent, public juce::TextEditor::Listener
{
public:
    /** Data types, as the "data-type" keywords "string" "filename" "limited-string" "dec" "hex". */
    enum DataType
    {
        kString = 0,
        kFilename = 1,
        kLimitedString = 2,
        kDec = 3,
        kHex = 4
    };

    /** The settings of a description node. */
    struct STextBoxAttribute
    {
        int mDataType = kString;
        bool mEditable = false;
        bool mMultiline = false;
        bool mReturnStartsNewLine = false;
        bool mImmediateTextUpdate = true;
        char mPasswordChar = 0;
        int mMaxLength = 0;
        juce::Colour mHighlightColour{0x00ffffffu};
        juce::Colour mHighlightedTextColour{0x00ffffffu};
        juce::Colour mFocusedBorderColour{0x00ffffffu};
        std::string mEmptyText;
    };

    // Description vocabulary.
    static constexpr const char* kDataTypeAttribute = "data-type";
    static constexpr const char* kEditableAttribute = "editable";
    static constexpr const char* kMultilineAttribute = "multiline";
    static constexpr const char* kReturnStartsNewLineAttribute = "return-starts-new-line";
    static constexpr const char* kImmediateTextUpdateAttribute = "immediate-text-update";
    static constexpr const char* kPasswordCharAttribute = "password-char";
    static constexpr const char* kMaxLengthAttribute = "max-length";
    static constexpr const char* kHighlightColourAttribute = "highlight-color";
    static constexpr const char* kHighlightedTextColourAttribute = "highlighted-text-color";
    static constexpr const char* kFocusedBorderColourAttribute = "focused-border-color";
    static constexpr const char* kEmptyTextAttribute = "empty-text";
    static constexpr const char* kParamAttribute = "param";

    // Signals and slots.
    static constexpr const char* kReturnKeyPressedSignal = "ReturnKeyPressed";
    static constexpr const char* kEscapeKeyPressedSignal = "EscapeKeyPressed";
    static constexpr const char* kTextChangedSignal = "TextChanged";
    static constexpr const char* kSetTextBoxTextSlot = "SetTextBoxText";
    static constexpr const char* kSetEditableSlot = "SetEditable";

    TextBox(const std::string& name, const STextBoxAttribute& attributes);
    ~TextBox() override;

    /** Reads the settings of a node, each attribute falling back to the node's predefined style. */
    static STextBoxAttribute GetTextBoxAttribute(const xml_tools::XmlNode* node, const DeclarativeUI::BuildContext& context);

    /** The editor's current text (may differ from the committed text while typing). */
    std::string GetText() const;
    /** The committed text. */
    const std::string& GetCommittedText() const { return mText; }
    /** Same as UpdateText. */
    void SetText(const std::string& text) { UpdateText(text); }
    /** Validates text by data type, commits and shows it, and notifies when the committed text changed. */
    void UpdateText(const std::string& text);
    /** UpdateText with the editor's current text. */
    void CommitText();
    /** Gives the editor the keyboard focus (focused border) or takes it away (normal border). */
    void SetFocus(bool focus);
    void SetEditable(bool editable);
    bool IsEditable() const { return mEditable; }
    int GetDataType() const { return mDataType; }
    /** Replaces the editor's input filter by a length and character restriction. */
    void SetInputRestrictions(int maxLength, const std::string& allowed);
    void SetMultiLine(bool multiline, bool returnStartsNewLine);
    void SetHighlightColour(juce::Colour colour);
    void SetHighlightedTextColour(juce::Colour colour);
    void SetFocusedBorderColour(juce::Colour colour);
    void AddTextEditorListener(juce::TextEditor::Listener* listener) { mEditor.addListener(listener); }
    void RemoveTextEditorListener(juce::TextEditor::Listener* listener) { mEditor.removeListener(listener); }
    juce::TextEditor& GetEditor() { return mEditor; }

    void SetTextColour(juce::Colour colour) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void SetFont(const juce::Font& font) override;
    /** Tells every listener that the committed text changed. */
    virtual void NotifyTextChanged();

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    /** How a number text reads. */
    enum class NumberStatus
    {
        kValid,
        kNoDigits,
        kNegative,
        kTooBig
    };
    struct NumberReading
    {
        NumberStatus status = NumberStatus::kNoDigits;
        uint32_t value = 0;
    };
    /** Reads the leading unsigned number of text in base 10 or 16; values of 2^32 and more give 4294967295. */
    static NumberReading ReadNumber(const std::string& text, int base);
    /** value in decimal, or "0x" and lower-case hexadecimal digits. */
    static std::string FormatNumber(uint32_t value, int base);

protected:
    /** Reads text as this box's number and logs a refusal; false when the text is refused. */
    bool ReadNumberLogged(const std::string& text, uint32_t& value) const;
    /** Shows text in the editor without change notification. */
    void ShowText(const std::string& text);
    /** Calls f on every registered listener, on a copy of the set. */
    template <typename F>
    void ForEachListener(F f)
    {
        const auto listeners = GetListeners();
        for (DeclarativeUI::ISmartComponentListener* listener : listeners)
            f(listener);
    }
    bool IsNumeric() const { return mDataType == kDec || mDataType == kHex; }
    int NumberBase() const { return mDataType == kHex ? 16 : 10; }

    int mDataType;
    juce::TextEditor mEditor;
    bool mEditable;
    std::string mEmptyText;
    bool mHasFocusedBorderColour = false;
    bool mImmediateTextUpdate = true;
    juce::Colour mFocusedBorderColour{0x00ffffffu};
    juce::Colour mNormalBorderColour{0x00ffffffu};
    juce::Colour mEnabledBackgroundColour{0x00ffffffu};

    boost::signals2::signal<void()> mReturnKeyPressed;
    boost::signals2::signal<void()> mEscapeKeyPressed;
    boost::signals2::signal<void(const std::string&)> mTextChanged;

private:
    void ClearSelection();
    void InstallInputRestriction(int maxLength);

    JUCE_DECLARE_NON_COPYABLE(TextBox)
};

/** A text box bound to one parameter: shows the parameter's data as text and writes committed changes back. */
class TextBoxControlled : public TextBox, public DeclarativeUI::IViewControlled
{
public:
    TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId);
    ~TextBoxControlled() override = default;

    void NotifyTextChanged() override;
    void OnParameterChanged(uint32_t paramId) override;

    /** The UI builder's factory for "textbox" and "data_message_textbox": bound with "param", plain otherwise. */
    static TextBox* Create(const xml_tools::XmlNode* node, const std::string& name,
                           const DeclarativeUI::BuildContext& context);
};
} // namespace Brivant::JuceBrivantLib
