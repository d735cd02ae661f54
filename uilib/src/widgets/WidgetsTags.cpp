// The description tags of the widgets in this folder.
#include "DeclarativeUI/ElementRegistry.h"
#include "DeclarativeUI/UIBuilder.h"
#include "widgets/BTopLevelComponent.h"
#include "widgets/ColorSelector.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;

// Registers two tags: one creates a top-level component for the tree, the other sets up a colour
// selector window as a shared service of the builder.
BRIVANT_UI_REGISTRATION(widgets)
{
    ElementRegistry::RegisterComponent("toplevel", [](const Brivant::xml_tools::XmlNode* node, const std::string& name,
                                                      UIBuilder&) -> SmartComponent* {
        return BTopLevelComponent::Create(node, name);
    });
    ElementRegistry::RegisterShared("color_selector", [](const Brivant::xml_tools::XmlNode*, UIBuilder& builder) {
        // The builder takes ownership, and the returned pointer is used to finish the setup.
        ColorSelector* selector = builder.SetSharedService("color_selector", std::make_unique<ColorSelector>());
        // The list and index must be set before ApplyCurrentColour; index 0 names the single
        // entry, an opaque red.
        selector->mColours = {ColorSelector::NamedColour{juce::Colour(0xffff0000u), "MyColor"}};
        selector->mCurrentIndex = 0;
        selector->setVisible(true);
        // The picker is a member of the selector, so the window must not delete it.
        selector->setContentNonOwned(&selector->mPicker, false);
        selector->setResizable(true, true);
        selector->setSize(400, 200);
        // The picker is twice as high as the window: a height of 200 gives 400.
        selector->mPicker.setSize(selector->getWidth(), selector->getHeight() * 2);
        selector->ApplyCurrentColour();
    });
}
