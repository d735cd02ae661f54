#include "CustomUIBuilder.h"

#include "PMComponent.h"
#include "patchmigrator_gui/TreeView.h"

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
    return nullptr;
}
} // namespace Brivant
