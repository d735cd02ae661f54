// The description tags of the preset loader components.
#include <stdexcept>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "PresetLoaderComponent.h"
#include "PresetMultiLoaderComponent.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Turns the builder's optional manager into the reference that both loader components need.
// Without a manager, building the component fails here with its name in the error.
IPresetManager& BuilderPresetManager(DeclarativeUI::UIBuilder& builder, const std::string& name)
{
    IPresetManager* manager = builder.GetPresetManager();
    if (manager == nullptr)
        throw std::runtime_error("No preset manager for " + name);
    return *manager;
}
} // namespace

BRIVANT_UI_REGISTRATION(preset_loaders)
{
    using DeclarativeUI::ElementRegistry;
    using DeclarativeUI::UIBuilder;
    // The lambda runs when a component is created, so the manager is looked up for each component
    // and not at registration.
    ElementRegistry::RegisterComponent("presetloader", [](const xml_tools::XmlNode* node, const std::string& name,
                                                          UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        return PresetLoaderComponent::Create(node, name, BuilderPresetManager(builder, name));
    });
    // The build context supplies the constants for the child count expression and the index of the
    // slot whose preset the component shows.
    ElementRegistry::RegisterComponent("presetmultiloader", [](const xml_tools::XmlNode* node, const std::string& name,
                                                               UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
        return PresetMultiLoaderComponent::Create(node, name, BuilderPresetManager(builder, name),
                                                  builder.GetBuildContext());
    });
}
} // namespace Brivant::JuceBrivantLib
