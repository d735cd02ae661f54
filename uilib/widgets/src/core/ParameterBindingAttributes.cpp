#include "core/ParameterBindingAttributes.h"

#include "description/BuildContext.h"
#include "uiengine/IViewControlled.h"
#include "description/UIBuilderUtils.h"

namespace Brivant::JuceBrivantLib
{
void ApplyParameterBindingAttributes(const xml_tools::XmlNode* node, const std::string& name,
                                     const DeclarativeUI::BuildContext& context,
                                     const DeclarativeUI::ParameterAttributes& attributes,
                                     DeclarativeUI::IViewControlled* bound)
{
    if (attributes.ids.size() > 1)
        bound->SetParamIds(attributes.ids);
    if (const xml_tools::XmlAttribute* macro = node->first_attribute("macro-param-id"))
    {
        bool internal = false;
        bound->CreateParameterController(context.mParameterResolver(name, macro->value(), internal));
    }
    const xml_tools::XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyle(node->first_attribute("predefined-style"), context.mPredefinedStyles);
    if (const xml_tools::XmlAttribute* tooltip = DeclarativeUI::UIBuilderUtils::GetAttribute("param-tooltip-name", node, style))
        bound->mTooltipName = tooltip->value();
}
} // namespace Brivant::JuceBrivantLib
