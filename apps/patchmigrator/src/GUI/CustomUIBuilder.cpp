#include "CustomUIBuilder.h"

#include "DeclarativeUI/ElementRegistry.h"
#include "PMComponent.h"
#include "TreeView.h"
#include "widgets/Button.h"

namespace Brivant
{
using JuceBrivantLib::DeclarativeUI::SmartComponent;

CustomUIBuilder::CustomUIBuilder(SmartComponent* root) : BasicUIBuilder(root) {}

SmartComponent* CustomUIBuilder::CreateCustomComponent(const xml_tools::XmlNode* node, const std::string& name)
{
    const std::string tag = node != nullptr && node->name() != nullptr ? std::string(node->name(), node->name_size())
                                                                       : std::string();
    if (tag == TreeView::kTag)
        return TreeView::Create(node, name, GetBuildContext());
    if (tag == PMComponent::kTag)
        return PMComponent::Create(node, name);
    // Until the core widgets register their "button" element, the panel's buttons are the library's plain Button.
    if (tag == "button" && JuceBrivantLib::DeclarativeUI::ElementRegistry::FindComponent(tag) == nullptr)
        return new JuceBrivantLib::Button(name);
    return nullptr;
}
} // namespace Brivant
