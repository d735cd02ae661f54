// The dialog tags of the UI builder.
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "dialogs/OkCancelDialog.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ElementRegistry;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

BRIVANT_UI_REGISTRATION(dialogs)
{
    ElementRegistry::RegisterComponent(
        "dialog", [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
            return BrivantDialog::Create(node, name, builder.GetBuildContext());
        });
    ElementRegistry::RegisterComponent(
        "okcanceldialog", [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder&) -> SmartComponent* {
            return OkCancelDialog::Create(node, name);
        });
}
} // namespace Brivant::JuceBrivantLib
