// The description tags of the modulation matrices and panels.
#include <memory>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "modulations/ModulationsDestPanel.h"
#include "modulations/MultiModulationsCache.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ElementRegistry;
using DeclarativeUI::UIBuilder;

// Two tags meet through the build context: the shared factory stores the multi cache there and the
// panel factory is handed that same context, so the matrices have to be built before a panel that
// shows them.
BRIVANT_UI_REGISTRATION(modulations)
{
    // The name is the fixed kName and not one from the description; it also becomes the prefix of
    // the link names.
    ElementRegistry::RegisterShared(MultiModulationsCache::kTag, [](const xml_tools::XmlNode* node, UIBuilder& builder) {
        // Create returns a bare pointer from new, so a unique_ptr holds it until SetSharedService
        // takes it over.
        std::unique_ptr<MultiModulationsCache> multi(MultiModulationsCache::Create(
            node, MultiModulationsCache::kName, builder.GetPresetManager(), builder.GetBuildContext()));
        // Replaces (and deletes) one built before; the context points at the one kept.
        builder.GetBuildContext().mMultiModulationsCache =
            builder.SetSharedService(MultiModulationsCache::kName, std::move(multi));
    });
    ElementRegistry::RegisterComponent(ModulationsDestPanel::kTag,
                                       [](const xml_tools::XmlNode* node, const std::string& name,
                                          UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
                                           return ModulationsDestPanel::Create(node, name, builder.GetBuildContext());
                                       });
}
} // namespace Brivant::JuceBrivantLib
