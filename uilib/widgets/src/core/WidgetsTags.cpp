// The description tag of the colour selector.
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "core/ColorSelector.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;

BRIVANT_UI_REGISTRATION(widgets)
{
    ElementRegistry::RegisterShared("color_selector", [](const Brivant::xml_tools::XmlNode*, UIBuilder& builder) {
        ColorSelector* selector = builder.SetSharedService("color_selector", std::make_unique<ColorSelector>());
        // ApplyCurrentColour comes last, after the list and the index are set. Index 0 is the
        // list's only entry.
        selector->mColours = {ColorSelector::NamedColour{juce::Colour(0xffff0000u), "MyColor"}};
        selector->mCurrentIndex = 0;
        selector->setVisible(true);
        // The picker is a member of the selector, so the window must not own it and delete it.
        selector->setContentNonOwned(&selector->mPicker, false);
        selector->setResizable(true, true);
        selector->setSize(400, 200);
        // Reads back the size just set, so 400 by 200 gives a picker of 400 by 400.
        selector->mPicker.setSize(selector->getWidth(), selector->getHeight() * 2);
        selector->ApplyCurrentColour();
    });
}
