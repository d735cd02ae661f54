// The description tags of the result list, its header and its footer.
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presets/browser/PresetBrowserResultList.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;

// Binds three description tags to the factories of the list, its header and its footer. Each
// lambda receives the XML node, the component name and the builder, and hands on only the
// builder's build context. A tag string is what a description has to spell, so changing one here
// breaks descriptions that use it.
BRIVANT_UI_REGISTRATION(preset_browser_result_list)
{
    // The cast gives the lambda the return type SmartComponent* instead of the concrete class, so
    // the three factories share one signature.
    ElementRegistry::RegisterComponent("presetbrowserresultlistheader", [](const Brivant::xml_tools::XmlNode* node,
                                                                           const std::string& name, UIBuilder& builder) {
        return static_cast<SmartComponent*>(PresetBrowserResultListHeader::Create(node, name, builder.GetBuildContext()));
    });
    ElementRegistry::RegisterComponent("presetbrowserresultlist", [](const Brivant::xml_tools::XmlNode* node,
                                                                     const std::string& name, UIBuilder& builder) {
        return static_cast<SmartComponent*>(PresetBrowserResultList::Create(node, name, builder.GetBuildContext()));
    });
    ElementRegistry::RegisterComponent("presetbrowserresultlistfooter", [](const Brivant::xml_tools::XmlNode* node,
                                                                           const std::string& name, UIBuilder& builder) {
        return static_cast<SmartComponent*>(PresetBrowserResultListFooter::Create(node, name, builder.GetBuildContext()));
    });
}
