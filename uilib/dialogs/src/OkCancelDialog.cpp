#include "dialogs/OkCancelDialog.h"
#include "jucetext/JuceText.h"

#include <cstring>

namespace Brivant::JuceBrivantLib
{
OkCancelDialog::OkCancelDialog(const std::string& name, const juce::String& message, Callback confirm,
                               const std::string& confirmText, const std::string& cancelText)
    : BrivantDialog(name, 400, 200, nullptr)
{
    SetLabelText(message);
    AddButton(cancelText.empty() ? juce::String("Cancel") : juce::String(cancelText),
              [](BrivantDialog*) { return true; });
    AddButton(confirmText.empty() ? juce::String("Ok") : juce::String(confirmText), std::move(confirm));
    // Closing the window or Escape answers as the cancelling button does, never as the confirming one.
    SetCloseResult(0);
}

void OkCancelDialog::SetErrorMessage(const juce::String& text, bool enableConfirm)
{
    SetSecondButtonEnabled(enableConfirm);
    BrivantDialog::SetErrorMessage(text, enableConfirm);
}

bool OkCancelDialog::ValidateName(const std::string& text)
{
    std::string message;
    if (text.size() > static_cast<size_t>(mMaxTextLength < 0 ? 0 : mMaxTextLength))
        message = "The name's length cannot exceed " + std::to_string(mMaxTextLength) + " characters";
    else if (text.empty())
        message = "Please enter a name for this config";
    else if (text.find_first_not_of(valid_chars) == std::string::npos)
        return true;
    else
        message = "Please use alphanumeric characters or any of ' _-.&(){}[]'";
    SetErrorMessage(ToJuceString(message), false);
    return false;
}

bool OkCancelDialog::ValidateTextEditors()
{
    for (size_t i = 0; i < mTextEditors.size(); ++i)
        if (!mNoValidation[i] && !ValidateName(mTextEditors[i].editor->getText().toStdString()))
            return false;
    return true;
}

void OkCancelDialog::buttonClicked(juce::Button* button)
{
    if (button != Confirm())
    {
        BrivantDialog::buttonClicked(button);
        return;
    }
    CollectResults();
    if (ValidateTextEditors())
    {
        bool valid = true;
        for (juce::ComboBox* box : mComboBoxes)
            if (!ValidateName(box->getText().toStdString()))
            {
                valid = false;
                break;
            }
        if (valid)
            BrivantDialog::buttonClicked(button);
    }
    if (mContent != nullptr)
        mContentCallback();
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& editor)
{
    if (editor.getText().isNotEmpty())
        SetSecondButtonEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    if (editor.getText().isEmpty())
        return;
    SetSecondButtonEnabled(true);
    Confirm()->triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor& /*editor*/)
{
    Cancel()->triggerClick();
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* box)
{
    if (ValidateName(box->getText().toStdString()))
        SetSecondButtonEnabled(true);
}

OkCancelDialog* OkCancelDialog::Create(const xml_tools::XmlNode* node, const std::string& name)
{
    const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(node, kWindowTitleAttribute);
    const xml_tools::XmlAttribute* label = node->first_attribute(kLabelAttribute);
    auto* dialog = new OkCancelDialog(name, label != nullptr ? ToJuceString(label->value()) : juce::String(),
                                      [](BrivantDialog*) { return true; }, "", "");
    dialog->SetTitle(title->value());
    return dialog;
}
} // namespace Brivant::JuceBrivantLib
