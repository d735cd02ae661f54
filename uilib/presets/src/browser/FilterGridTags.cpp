// The description tags of the filter grids.
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "presets/browser/SmartFilledComponent.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;

// Ties three markup tag names to the Create functions of their components, so that a layout can
// ask for each by its tag. The lambdas capture nothing, so the registry entries depend on no
// object's lifetime.
BRIVANT_UI_REGISTRATION(preset_browser_filter_grids)
{
    ElementRegistry::RegisterComponent("smartfilledcomponent", [](const Brivant::xml_tools::XmlNode* node,
                                                                  const std::string& name, UIBuilder& builder) {
        // The cast is what gives the lambda its return type: without it the deduced type would be
        // whatever pointer Create returns, not the SmartComponent pointer shared by the three
        // entries.
        return static_cast<SmartComponent*>(SmartFilledComponent::Create(node, name, builder));
    });
    ElementRegistry::RegisterComponent("filtercharacteristicsholder", [](const Brivant::xml_tools::XmlNode* node,
                                                                         const std::string& name, UIBuilder& builder) {
        return static_cast<SmartComponent*>(FilterCharacteristicsHolder::Create(node, name, builder));
    });
    ElementRegistry::RegisterComponent("editablesmartfilledcomponent", [](const Brivant::xml_tools::XmlNode* node,
                                                                          const std::string& name, UIBuilder& builder) {
        return static_cast<SmartComponent*>(EditableSmartFilledComponent::Create(node, name, builder));
    });
}
