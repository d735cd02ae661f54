/*
 * Builds the dialog entirely in its constructor: the base window first, then the label, then the
 * button.
 */
#include "browser/ErrorMessageDialog.h"

namespace Brivant::JuceBrivantLib
{
ErrorMessageDialog::ErrorMessageDialog(const std::string& message) : BrivantDialog("Error", 360, 150, nullptr)
{
    SetLabelText(juce::String(message), 100);
    AddButton("Ok", [](BrivantDialog*) { return true; });
}
} // namespace Brivant::JuceBrivantLib
