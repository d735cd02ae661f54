#include "preferences/PreferencesManager.h"

#include <algorithm>
#include <memory>

#include "uiengine/Animation.h"
#include "description/BuildContext.h"
#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
PreferencesManager::PreferencesManager(DeclarativeUI::IParameterControllerGenerator* generator,
                                       const std::vector<uint32_t>& parameterIds, std::map<int, uint32_t> bindings,
                                       DeclarativeUI::BuildContext* context)
    : IViewControlled(generator, parameterIds, nullptr), mBindings(std::move(bindings)), mContext(context)
{
}

void PreferencesManager::OnParameterChanged(uint32_t paramId)
{
    const auto binding = std::find_if(mBindings.begin(), mBindings.end(),
                                      [paramId](const auto& entry) { return entry.second == paramId; });
    if (binding == mBindings.end())
        return;
    const float value = GetParameterController(paramId).GetValue();
    if (binding->first == kShowTooltip)
        return;
    BrivantLog("description", kLogError, "Update preferences show-animation ", value);
    if (mContext == nullptr)
        return;
    for (const auto& entry : mContext->mListeners)
        if (auto* animation = dynamic_cast<DeclarativeUI::Animation*>(entry.second))
            animation->SetEnabled(value > 0.0f);
}

PreferencesManager* PreferencesManager::Create(const xml_tools::XmlNode* node, const std::string& name,
                                               DeclarativeUI::BuildContext& context)
{
    std::map<int, uint32_t> bindings;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = DeclarativeUI::UIBuilderUtils::NodeName(child);
        if (tag == kShowAnimationTag)
            bindings[kShowAnimation] = DeclarativeUI::ReadParametersAttributes(child, name, context).id;
        else if (tag == kShowTooltipTag)
            bindings[kShowTooltip] = DeclarativeUI::ReadParametersAttributes(child, name, context).id;
        else
            BRIVANT_THROW("preferences - Node not existing " + tag);
    }
    std::vector<uint32_t> ids;
    for (const auto& entry : bindings)
        ids.push_back(entry.second);
    // A binding needs a parameter: without children the manager holds none that can change.
    if (ids.empty())
        ids.push_back(DeclarativeUI::kNoParameter);
    return new PreferencesManager(context.mGenerator, ids, std::move(bindings), &context);
}

BRIVANT_UI_REGISTRATION(preferences)
{
    DeclarativeUI::ElementRegistry::RegisterShared(
        PreferencesManager::kPreferencesTag, [](const xml_tools::XmlNode* node, DeclarativeUI::UIBuilder& builder) {
            builder.SetSharedService("PreferencesManager",
                                     std::unique_ptr<PreferencesManager>(PreferencesManager::Create(
                                         node, "PreferencesManager", builder.GetBuildContext())));
        });
}
} // namespace Brivant::JuceBrivantLib
