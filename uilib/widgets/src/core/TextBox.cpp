/*
 * Wraps a juce::TextEditor in a skinned component that keeps a committed value, mText, apart from
 * the text being typed. Return, loss of focus, a switch to not editable and, with immediate
 * updates, each edit go through CommitText to UpdateText, which validates, stores, shows and
 * announces the text; Escape puts mText back. Numeric types pass through ReadNumber and
 * FormatNumber, so they are stored in one form. TextBoxControlled adds a parameter write to the
 * announcement and takes parameter changes back, with a comparison against mText ending the round
 * trip.
 */
#include "widgets/core/TextBox.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "description/ExpressionEvaluator.h"
#include "uiengine/ParametersAttributes.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "skin/colours/BColour.h"
#include "dialogs/OkCancelDialog.h"
#include "foundation/Log.h"
#include "basictools/CheckedNumbers.h"
#include "jucetext/JuceText.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::SmartComponent;

namespace
{
// Alpha 0 makes the editor's own background and outlines invisible, so the box's drawing shows
// through.
const juce::Colour kTransparentBlack(0x00000000u);

juce::String ToJuce(const std::string& text)
{
    return ToJuceString(text);
}

// Returns -1 for a character that is no digit in the base: 'a' gives 10, which counts in base 16
// and is refused in base 10.
int DigitValue(char c, int base)
{
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// RemoveCharactersFilter

RemoveCharactersFilter::RemoveCharactersFilter(const juce::String& charactersToRemove, int maxLength)
    : mCharactersToRemove(charactersToRemove), mMaxLength(maxLength)
{
}

juce::String RemoveCharactersFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    juce::String text = newInput;
    // Forbidden characters go first, so they take up none of the allowed length.
    if (mCharactersToRemove.isNotEmpty())
        text = text.removeCharacters(mCharactersToRemove);
    // Selected characters are about to be replaced and do not count as used. With a limit of 10, 8
    // characters present and 3 of them selected, 10 - (8 - 3) = 5 new ones fit. A limit of 0 means
    // none.
    if (mMaxLength > 0)
        text = text.substring(0, mMaxLength - (editor.getTotalNumChars() - editor.getHighlightedRegion().getLength()));
    return text;
}

// ---------------------------------------------------------------------------------------------
// TextBox

TextBox::TextBox(const std::string& name, const STextBoxAttribute& attributes)
    : SmartComponent(name), mDataType(attributes.mDataType), mEditor(juce::String(name + " TextEditor")),
      mEditable(attributes.mEditable), mEmptyText(attributes.mEmptyText)
{
    mTextDisplay = false;
    mEnabledBackgroundColour = mBackgroundColour;

    addAndMakeVisible(mEditor);
    mEditor.addListener(this);
    // The editor takes no mouse events itself; they arrive at this component, whose handlers check
    // that it is editable before passing them on.
    mEditor.setInterceptsMouseClicks(false, false);
    // The box must be able to take the focus itself, since grabbing it is how the handlers below
    // end an edit in the editor.
    setWantsKeyboardFocus(true);

    RegisterSignal(kReturnKeyPressedSignal, DeclarativeUI::kSignalVoid, &mReturnKeyPressed);
    RegisterSignal(kEscapeKeyPressedSignal, DeclarativeUI::kSignalVoid, &mEscapeKeyPressed);
    RegisterSignal(kTextChangedSignal, DeclarativeUI::kSignalString, &mTextChanged);
    RegisterSlot(kSetTextBoxTextSlot, DeclarativeUI::kSignalString,
                 std::function<void(const std::string&)>([this](const std::string& text) { UpdateText(text); }));
    // The slot carries an int, and any value other than 0 makes the box editable.
    RegisterSlot(kSetEditableSlot, DeclarativeUI::kSignalInt,
                 std::function<void(int)>([this](int value) { SetEditable(value != 0); }));

    InstallInputRestriction(attributes.mMaxLength);
    // The cast through unsigned char keeps characters above 127 positive: byte 0xA9 becomes 169
    // and not a huge code from a negative char.
    if (attributes.mPasswordChar != 0)
        mEditor.setPasswordCharacter(static_cast<juce::juce_wchar>(static_cast<unsigned char>(attributes.mPasswordChar)));

    mEditor.setColour(juce::TextEditor::backgroundColourId, kTransparentBlack);
    mEditor.setColour(juce::TextEditor::focusedOutlineColourId, kTransparentBlack);
    mEditor.setColour(juce::TextEditor::outlineColourId, kTransparentBlack);
    mEditor.setColour(juce::TextEditor::shadowColourId, kTransparentBlack);
    mEditor.setScrollbarsShown(false);

    mBackgroundColour = juce::Colours::black;
    SetTextColour(juce::Colours::white);
    mBorderColour = juce::Colours::white;

    // kNoColour marks a colour that was not given, in which case the setter is not called.
    if (attributes.mHighlightColour != kNoColour)
        SetHighlightColour(attributes.mHighlightColour);
    if (attributes.mHighlightedTextColour != kNoColour)
        SetHighlightedTextColour(attributes.mHighlightedTextColour);
    if (attributes.mFocusedBorderColour != kNoColour)
        SetFocusedBorderColour(attributes.mFocusedBorderColour);

    SetMultiLine(attributes.mMultiline, attributes.mReturnStartsNewLine);

    mBorderColour = mNormalBorderColour;
    ClearSelection();
    grabKeyboardFocus();
    repaint();
    mImmediateTextUpdate = attributes.mImmediateTextUpdate;
}

TextBox::~TextBox()
{
    mEditor.removeListener(this);
}

void TextBox::InstallInputRestriction(int maxLength)
{
    switch (mDataType)
    {
        case kFilename:
            // The editor takes ownership of the filter through the second argument.
            mEditor.setInputFilter(new RemoveCharactersFilter(RemoveCharactersFilter::kFileNameForbidden, maxLength), true);
            break;
        case kLimitedString:
            mEditor.setInputRestrictions(maxLength, valid_chars);
            break;
        case kDec:
            mEditor.setInputRestrictions(maxLength, "0123456789");
            break;
        case kHex:
            // The letter x is allowed for a 0x prefix, but its position is not checked while
            // typing. ReadNumber decides later: "1x2" passes this filter and reads as 1.
            mEditor.setInputRestrictions(maxLength, "0123456789ABCDEFabcdefx");
            break;
        default:
            mEditor.setInputRestrictions(maxLength);
            break;
    }
}

TextBox::STextBoxAttribute TextBox::GetTextBoxAttribute(const xml_tools::XmlNode* node,
                                                       const DeclarativeUI::BuildContext& context)
{
    using DeclarativeUI::UIBuilderUtils::GetAttribute;
    const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(node);
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const auto boolean = [&](const xml_tools::XmlAttribute* a) { return xml_tools::ParseBoolAttribute(a->value(), tag, a->name()); };

    STextBoxAttribute result;
    if (const auto* a = GetAttribute(kDataTypeAttribute, node, style))
    {
        // The position in this list is stored as the data type, so its order must match the codes
        // that InstallInputRestriction switches on.
        static const std::vector<std::string> kKeywords{"string", "filename", "limited-string", "dec", "hex"};
        const std::string value = a->value();
        int code = -1;
        for (size_t i = 0; i < kKeywords.size(); ++i)
            if (kKeywords[i] == value)
                code = static_cast<int>(i);
        if (code < 0)
            BRIVANT_THROW(tag + ": unknown data type '" + value + "'");
        result.mDataType = code;
    }
    if (const auto* a = GetAttribute(kEditableAttribute, node, style))
        result.mEditable = boolean(a);
    // Return starts a new line in a multi-line box unless the node says otherwise; the setting
    // is read only when "multiline" is given.
    if (const auto* multiline = GetAttribute(kMultilineAttribute, node, style))
    {
        result.mMultiline = boolean(multiline);
        // This default must be set before the attribute below can replace it.
        result.mReturnStartsNewLine = result.mMultiline;
        if (const auto* a = GetAttribute(kReturnStartsNewLineAttribute, node, style))
            result.mReturnStartsNewLine = boolean(a);
    }
    if (const auto* a = GetAttribute(kImmediateTextUpdateAttribute, node, style))
        result.mImmediateTextUpdate = boolean(a);
    if (const auto* a = GetAttribute(kPasswordCharAttribute, node, style))
    {
        const std::string value = a->value();
        // The size is counted in bytes, so a character that UTF-8 encodes in two bytes is refused
        // as well.
        if (value.size() != 1)
            BRIVANT_THROW(tag + ": password-char: must be only one character.");
        result.mPasswordChar = value[0];
    }
    if (const auto* a = GetAttribute(kMaxLengthAttribute, node, style))
    {
        // The length may be an expression over the numeric constants. A result of 0 leaves the
        // text unlimited.
        const double length = DeclarativeUI::ExpressionEvaluator(a->value()).evaluate(context.mNumericConstants);
        result.mMaxLength = CheckedNumbers::ToInt(length, 0, std::numeric_limits<int>::max());
    }
    const auto colour = [&](const char* attribute, juce::Colour& target) {
        if (const auto* a = GetAttribute(attribute, node, style))
        {
            target = BColour::GetColourFromAttribute(a, context);
            // Since kNoColour stands for "not given", the constructor would skip it without a
            // word; a node that asks for exactly this colour is therefore refused.
            if (target == kNoColour)
                throw CException("Cannot use transparentwhite colour for attribute " + std::string(attribute) +
                                     " on component " + tag + " as it is the default value",
                                 "GetTextBoxAttribute", __LINE__);
        }
    };
    colour(kHighlightColourAttribute, result.mHighlightColour);
    colour(kHighlightedTextColourAttribute, result.mHighlightedTextColour);
    colour(kFocusedBorderColourAttribute, result.mFocusedBorderColour);
    if (const auto* a = GetAttribute(kEmptyTextAttribute, node, style))
        result.mEmptyText = DeclarativeUI::ReplaceAll(std::string(a->value()), context.mMacros);
    return result;
}

std::string TextBox::GetText() const
{
    // Returns what the editor shows, which can differ from mText until the next commit.
    return mEditor.getText().toStdString();
}

// Skips leading white space, accepts a sign and stops at the first character that is no digit,
// ignoring the rest: "12ab" in base 10 gives 12.
TextBox::NumberReading TextBox::ReadNumber(const std::string& text, int base)
{
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The prefix is skipped only when a hex digit follows. For "0x" alone the 0 is read as the
    // number and the x ends it, giving a valid 0.
    if (base == 16 && i + 2 < size && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        DigitValue(text[i + 2], 16) >= 0)
        i += 2;

    const uint64_t maximum = std::numeric_limits<uint64_t>::max();
    const auto ubase = static_cast<uint64_t>(base);
    uint64_t value = 0;
    bool digits = false;
    bool overflow = false;
    for (; i < size; ++i)
    {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            break;
        digits = true;
        const auto d = static_cast<uint64_t>(digit);
        // Tested before multiplying, because unsigned arithmetic would wrap unnoticed. In base 10,
        // 1844674407370955161 can still take the digit 5, which gives the 64-bit maximum, but not
        // 6.
        if (value > (maximum - d) / ubase)
            overflow = true;
        else
            value = value * ubase + d;
    }

    NumberReading reading;
    // The order of the tests matters: a negative number is reported as negative even when it also
    // overflows, while "-0" passes on as a valid 0.
    if (!digits)
        reading.status = NumberStatus::kNoDigits;
    else if (negative && (overflow || value != 0))
        reading.status = NumberStatus::kNegative;
    else if (overflow)
    {
        reading.status = NumberStatus::kTooBig;
        reading.value = std::numeric_limits<uint32_t>::max();
    }
    else
    {
        reading.status = NumberStatus::kValid;
        // Values that fit 64 bits but not 32 are limited: 5000000000 becomes 4294967295.
        reading.value = value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                       : static_cast<uint32_t>(value);
    }
    return reading;
}

std::string TextBox::FormatNumber(uint32_t value, int base)
{
    // The longest results, "0xffffffff" and "4294967295", need 11 characters with the terminator.
    char text[16];
    if (base == 16)
        std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
    else
        std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(value));
    return text;
}

bool TextBox::ReadNumberLogged(const std::string& text, uint32_t& value) const
{
    const NumberReading reading = ReadNumber(text, NumberBase());
    switch (reading.status)
    {
        // On a refusal value is left untouched, so callers must test the result before using it.
        case NumberStatus::kNoDigits:
        case NumberStatus::kNegative:
            BrivantLog("gui", kLogError, mDataType == kHex ? "the text entered in textbox is non hexadecimal : "
                                                           : "the text entered in textbox is non decimal : ",
                       text);
            return false;
        case NumberStatus::kTooBig:
            // A number that is too big is still accepted, with the largest 32-bit value in its
            // place.
            BrivantLog("gui", kLogWarning, "the integer entered in textbox is too big : ", text, ".");
            break;
        case NumberStatus::kValid:
            break;
    }
    value = reading.value;
    return true;
}

void TextBox::ShowText(const std::string& text)
{
    // The false suppresses the editor's change notification. With immediate updates, a
    // notification would call CommitText and come back here.
    mEditor.setText(ToJuce(text), false);
}

void TextBox::UpdateText(const std::string& text)
{
    // Kept for the comparison at the end, which decides whether anyone is told.
    const std::string previous = mText;
    std::string validated;
    if (IsNumeric())
    {
        uint32_t value = 0;
        if (!ReadNumberLogged(text, value))
        {
            // Refused: the committed value stays and the editor shows it again.
            ShowText(mText);
            return;
        }
        // Formatting brings different spellings to one form: "007" is stored as "7" in decimal,
        // and "1F" as "0x1f" in hex. Typing an equal number therefore counts as no change.
        validated = FormatNumber(value, NumberBase());
    }
    else if (juce::TextEditor::InputFilter* filter = mEditor.getInputFilter())
    {
        // The filter is given an empty editor, because a length limit subtracts the characters
        // already present. With mEditor, the text being replaced would use up the room for its
        // replacement.
        juce::TextEditor empty;
        validated = filter->filterNewText(empty, ToJuce(text)).toStdString();
    }
    else
        validated = text;

    // mText is stored before anyone is notified, so listeners and the parameter write see the new
    // value.
    mText = validated;
    ShowText(mText);
    // The editor is refreshed above in any case, but an unchanged value sends nothing. A second
    // commit of the same text, as on the loss of focus after Return, is silent.
    if (mText != previous)
    {
        NotifyTextChanged();
        mTextChanged(mText);
    }
}

void TextBox::CommitText()
{
    UpdateText(GetText());
}

void TextBox::ClearSelection()
{
    // An empty range at the caret drops the selection and leaves the caret in place.
    mEditor.setHighlightedRegion(juce::Range<int>::emptyRange(mEditor.getCaretPosition()));
}

void TextBox::SetFocus(bool focus)
{
    if (focus)
    {
        mEditor.grabKeyboardFocus();
        mBorderColour = mFocusedBorderColour;
        // Without a focused border colour the caret takes the text colour, since kNoColour is
        // transparent and would hide it.
        mEditor.setColour(juce::CaretComponent::caretColourId,
                          mFocusedBorderColour != kNoColour ? mFocusedBorderColour : mTextColour);
        mBorder = true;
    }
    else
    {
        mBorderColour = mNormalBorderColour;
        ClearSelection();
        // Moving the focus from the editor to the box leads to textEditorFocusLost, which commits
        // the text.
        grabKeyboardFocus();
    }
    repaint();
}

void TextBox::SetEditable(bool editable)
{
    if (!editable)
    {
        // Pending text is committed before the box is locked, so what the user typed is not left
        // in the editor alone.
        CommitText();
        mBorderColour = mNormalBorderColour;
        ClearSelection();
        grabKeyboardFocus();
    }
    mEditable = editable;
    // Called directly because JUCE reports only changes of the enabled state, while the background
    // also depends on mEditable.
    enablementChanged();
}

void TextBox::SetInputRestrictions(int maxLength, const std::string& allowed)
{
    // Replaces the filter chosen for the data type; UpdateText then validates non-numeric text
    // with the new one.
    mEditor.setInputRestrictions(maxLength, ToJuce(allowed));
}

void TextBox::SetMultiLine(bool multiline, bool returnStartsNewLine)
{
    mEditor.setMultiLine(multiline, true);
    mEditor.setReturnKeyStartsNewLine(returnStartsNewLine);
}

void TextBox::SetHighlightColour(juce::Colour colour)
{
    mEditor.setColour(juce::TextEditor::highlightColourId, colour);
}

void TextBox::SetHighlightedTextColour(juce::Colour colour)
{
    mEditor.setColour(juce::TextEditor::highlightedTextColourId, colour);
}

void TextBox::SetFocusedBorderColour(juce::Colour colour)
{
    mFocusedBorderColour = colour;
    // The flag lets focusOfChildComponentChanged recolour the border; without it that method
    // leaves the border alone.
    mHasFocusedBorderColour = true;
}

void TextBox::SetTextColour(juce::Colour colour)
{
    mTextColour = colour;
    mEditor.setColour(juce::TextEditor::textColourId, colour);
    // The hint for an empty box follows the text colour at 70 % opacity, so it has to be set again
    // with each new colour.
    if (!mEmptyText.empty())
        mEditor.setTextToShowWhenEmpty(ToJuce(mEmptyText), colour.withAlpha(0.7f));
    // Existing text keeps the colour it was typed with: set it again.
    const juce::String text = mEditor.getText();
    // Emptied first because the editor skips a setText equal to its content. Neither call
    // notifies, so nothing is committed on the way.
    mEditor.setText("", false);
    mEditor.setText(text, false);
    repaint();
}

void TextBox::SetFont(const juce::Font& font)
{
    BDrawable::SetFont(font);
    // The font is read back through GetFont, so the editor uses the one the base class holds.
    mEditor.applyFontToAllText(GetFont());
}

void TextBox::NotifyTextChanged()
{
    // Virtual so that TextBoxControlled can add its parameter write; UpdateText and the Escape
    // handler both call it.
    ForEachListener([this](ISmartComponentListener* listener) { listener->onSmartComponentTextChanged(this); });
}

void TextBox::textEditorTextChanged(juce::TextEditor& /*editor*/)
{
    if (mImmediateTextUpdate)
        CommitText();
}

void TextBox::textEditorReturnKeyPressed(juce::TextEditor& /*editor*/)
{
    // Return is then part of the text and does not end the edit.
    if (mEditor.getReturnKeyStartsNewLine())
        return;
    // Committed before the signal and the listener calls, so a handler of Return finds mText up to
    // date.
    CommitText();
    mBorderColour = mNormalBorderColour;
    ClearSelection();
    grabKeyboardFocus();
    repaint();
    mReturnKeyPressed();
    ForEachListener([this](ISmartComponentListener* listener) { listener->onSmartComponentTextEditEnded(this); });
    ForEachListener([this](ISmartComponentListener* listener) { listener->onReturnKeyPressed(this); });
}

void TextBox::textEditorEscapeKeyPressed(juce::TextEditor& /*editor*/)
{
    // The committed text is restored before the focus moves, so the commit that follows the loss
    // of focus finds nothing new and the typed text is dropped.
    ShowText(mText);
    mBorderColour = mNormalBorderColour;
    ClearSelection();
    grabKeyboardFocus();
    repaint();
    // Sent although mText kept its value; in a TextBoxControlled this writes the same value to the
    // parameter once more.
    NotifyTextChanged();
    mEscapeKeyPressed();
    ForEachListener([this](ISmartComponentListener* listener) { listener->onSmartComponentTextEditEnded(this); });
}

void TextBox::textEditorFocusLost(juce::TextEditor& /*editor*/)
{
    CommitText();
}

void TextBox::mouseDown(const juce::MouseEvent& event)
{
    if (!mEditable || !isEnabled())
        return;
    // SetFocus is skipped when the editor already has the focus, so a click inside the text just
    // moves the caret.
    if (!mEditor.hasKeyboardFocus(true))
        SetFocus(true);
    // The position is converted to the editor's coordinates, since the event was received relative
    // to this component.
    mEditor.mouseDown(event.getEventRelativeTo(&mEditor));
    repaint();
}

void TextBox::mouseDrag(const juce::MouseEvent& event)
{
    if (mEditable && isEnabled() && mEditor.isCaretVisible() && !mEditor.isReadOnly())
        mEditor.mouseDrag(event.getEventRelativeTo(&mEditor));
}

void TextBox::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (!mEditable || !isEnabled())
        return;
    // The caret goes to the start of the line without selecting and then to the end of the text
    // with selecting, so in a single-line box the whole text is selected.
    mEditor.moveCaretToStartOfLine(false);
    mEditor.moveCaretToEnd(true);
    repaint();
}

void TextBox::enablementChanged()
{
    // The normal background needs both conditions: an enabled box that is not editable is drawn
    // with the disabled colour.
    mBackgroundColour = mEditable && isEnabled() ? mEnabledBackgroundColour : mDisabledColour;
    SmartComponent::enablementChanged();
}

void TextBox::focusOfChildComponentChanged(juce::Component::FocusChangeType cause)
{
    // Follows focus changes that do not come through SetFocus, such as those made by the keyboard.
    if (mHasFocusedBorderColour)
    {
        if (mEditable && isEnabled() && mEditor.hasKeyboardFocus(true))
            mBorderColour = mFocusedBorderColour;
        else
        {
            mBorderColour = mNormalBorderColour;
            ClearSelection();
        }
        repaint();
    }
    SmartComponent::focusOfChildComponentChanged(cause);
}

void TextBox::UpdateAfterChildrenLoading()
{
    mEditor.setBounds(GetTextX(), GetTextY(), GetTextWidth(), GetTextHeight());
    mEditor.setColour(juce::TextEditor::textColourId, mTextColour);
    if (!mEmptyText.empty())
        mEditor.setTextToShowWhenEmpty(ToJuce(mEmptyText), mTextColour.withAlpha(0.7f));
    // The current border colour becomes the one restored after each edit. Running this while the
    // focused colour is showing would make that colour permanent.
    mNormalBorderColour = mBorderColour;
    // Must precede enablementChanged, which overwrites mBackgroundColour; in the other order a
    // disabled box would save the disabled colour as its enabled one.
    mEnabledBackgroundColour = mBackgroundColour;
    enablementChanged();
}

void TextBox::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Both the font and the text area are read anew, so the editor follows whatever the base class
    // has just updated.
    mEditor.applyFontToAllText(GetFont());
    mEditor.setBounds(GetTextX(), GetTextY(), GetTextWidth(), GetTextHeight());
}

// ---------------------------------------------------------------------------------------------
// TextBoxControlled

TextBoxControlled::TextBoxControlled(const std::string& name, const STextBoxAttribute& attributes,
                                     DeclarativeUI::IParameterControllerGenerator* generator, uint32_t parameterId)
    : TextBox(name, attributes), IViewControlled(generator, parameterId, this)
{
}

void TextBoxControlled::NotifyTextChanged()
{
    // Listeners are told first and the parameter is written afterwards, so during their call it
    // still holds its earlier data.
    TextBox::NotifyTextChanged();
    std::string data;
    if (IsNumeric())
    {
        uint32_t value = 0;
        // An mText without digits, such as one still empty when Escape is pressed, ends here.
        if (!ReadNumberLogged(mText, value))
            return; // nothing is written in place of a number
        // A number is sent as exactly four bytes, lowest first: 258 is 0x102 and becomes 02 01 00
        // 00.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
    else
        data = mText;
    // The block points into the local string, so it is valid only until this method returns.
    const DeclarativeUI::ParameterDataBlock block{data.data(), static_cast<uint32_t>(data.size())};
    GetParameterController(0).SetData(block, true);
}

void TextBoxControlled::OnParameterChanged(uint32_t /*paramId*/)
{
    DeclarativeUI::IParameterController& controller = GetParameterController(0);
    std::string text;
    if (IsNumeric())
    {
        const DeclarativeUI::ParameterDataBlock block = controller.GetData();
        const auto* bytes = static_cast<const unsigned char*>(block.data);
        uint32_t value = 0;
        // The reverse of the write in NotifyTextChanged. Shorter blocks count as padded with
        // zeros, so a single byte 05 gives 5, and missing data gives 0. The cast comes before the
        // shift because a byte of 0x80 or more moved by 24 bits would not fit a signed int.
        for (uint32_t i = 0; bytes != nullptr && i < block.size && i < 4; ++i)
            value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        text = FormatNumber(value, NumberBase());
    }
    else
        text = controller.GetDataAsString();
    // Ends the echo of this box's own write: UpdateText has already stored the text that comes
    // back.
    if (text == mText)
        return;
    mText = text;
    ShowText(mText);
    // Only the signal is sent here. Calling NotifyTextChanged would write the value just received
    // back to the parameter.
    mTextChanged(mText);
    repaint();
}

TextBox* TextBoxControlled::Create(const xml_tools::XmlNode* node, const std::string& name,
                                   const DeclarativeUI::BuildContext& context)
{
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    const STextBoxAttribute attributes = GetTextBoxAttribute(node, context);
    // The style is searched too, so a predefined style can bind a text box. Without a parameter
    // the result is a plain TextBox; in both cases the caller receives a new object to own.
    if (DeclarativeUI::UIBuilderUtils::GetAttribute(kParamAttribute, node, style) == nullptr)
        return new TextBox(name, attributes);
    const DeclarativeUI::ParameterAttributes parameters = DeclarativeUI::ReadParametersAttributes(node, name, context);
    return new TextBoxControlled(name, attributes, context.mGenerator, parameters.id);
}
} // namespace Brivant::JuceBrivantLib

BRIVANT_UI_REGISTRATION(widgets_textbox)
{
    using namespace Brivant::JuceBrivantLib;
    // Both element names share this creator, so they differ in name alone and accept the same
    // attributes.
    const auto create = [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
                           DeclarativeUI::UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        return TextBoxControlled::Create(node, name, builder.GetBuildContext());
    };
    DeclarativeUI::ElementRegistry::RegisterComponent("textbox", create);
    DeclarativeUI::ElementRegistry::RegisterComponent("data_message_textbox", create);
}
