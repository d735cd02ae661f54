#pragma once

#include "dialogs/BrivantDialog.h"

namespace Brivant::JuceBrivantLib
{
/** The characters allowed in names. */
inline constexpr const char* valid_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

/**
    The confirming dialog: a message, a cancelling button (index 0) and a confirming button
    (index 1). Names typed into its text editors are checked before the confirmation is taken.
    A run gives 1 when the confirming button closed it and 0 otherwise.
*/
class OkCancelDialog : public BrivantDialog
{
public:
    OkCancelDialog(const std::string& name, const juce::String& message, Callback confirm,
                   const std::string& confirmText, const std::string& cancelText);
    ~OkCancelDialog() override = default;

    /** Enables or disables the confirming button, then shows text as an error. */
    void SetErrorMessage(const juce::String& text, bool enableConfirm) override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    /** Whether text is a valid name; when not, shows why and disables the confirming button. */
    bool ValidateName(const std::string& text);
    /** Whether every text editor that is checked holds a valid name, stopping at the first that does not. */
    bool ValidateTextEditors();

    /** The UI builder's factory for the tag "okcanceldialog". */
    static OkCancelDialog* Create(const xml_tools::XmlNode* node, const std::string& name);

    static constexpr const char* kLabelAttribute = "label";

private:
    juce::TextButton* Confirm() const { return GetButton(1); }
    juce::TextButton* Cancel() const { return GetButton(0); }
};
} // namespace Brivant::JuceBrivantLib
