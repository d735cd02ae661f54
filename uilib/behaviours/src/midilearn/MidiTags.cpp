// The description tags of the MIDI assignment elements.
#include "uiengine/ElementRegistry.h"
#include "uiengine/SmartComponent.h"
#include "uiengine/UIBuilder.h"
#include "midilearn/BrivantToolbarMidiConfig.h"
#include "midilearn/ParamMidiAssignDialog.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ElementRegistry;
using DeclarativeUI::UIBuilder;

BRIVANT_UI_REGISTRATION(midi)
{
    ElementRegistry::RegisterComponent(
        BrivantToolbarMidiConfig::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder) -> DeclarativeUI::SmartComponent* {
            return BrivantToolbarMidiConfig::Create(node, name, builder.GetPresetManager(), builder.GetMidiAssignmentManager(),
                                                    builder.GetBuildContext());
        });
    // The learn dialog is kept by the builder (replacing an earlier one) and lies hidden on the root.
    ElementRegistry::RegisterShared(ParamMidiAssignDialog::kTag, [](const xml_tools::XmlNode* node, UIBuilder& builder) {
        std::unique_ptr<ParamMidiAssignDialog> dialog(ParamMidiAssignDialog::Create(
            node, "ParamMidiAssignDialog", builder.GetMidiAssignmentManager(), builder.GetBuildContext()));
        ParamMidiAssignDialog* kept = builder.SetSharedService(ParamMidiAssignDialog::kTag, std::move(dialog));
        kept->setVisible(false);
        if (builder.GetRoot() != nullptr)
            builder.GetRoot()->addChildComponent(kept);
    });
}
} // namespace Brivant::JuceBrivantLib
