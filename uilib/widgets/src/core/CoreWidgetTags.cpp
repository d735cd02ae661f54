// The description tags of buttons, windows and the message manager.
#include <memory>

#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "basictools/CException.h"
#include "core/BWindow.h"
#include "widgets/core/ButtonControlled.h"
#include "core/CircularButton.h"
#include "core/MessageManager.h"
#include "tooltips/TooltipManager.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ElementRegistry;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace
{
void BuildMessageManager(const xml_tools::XmlNode* node, UIBuilder& builder)
{
    if (builder.GetSharedService<TextTooltipManager>(kTextTooltipService) != nullptr)
        throw CException("Can't have both \"text_tooltip\" and \"messagemanager\".", "DeclarativeUI/UIBuilder", 620);
    std::unique_ptr<SmartComponent> manager(MessageManager::Create(node, "Message Manager", builder, builder.GetBuildContext()));
    SmartComponent* display = manager.get();
    const xml_tools::XmlAttribute* parent = node->first_attribute("parent");
    builder.SetMessageManager(std::move(manager), parent != nullptr ? parent->value() : "");
    builder.GetBuildContext().mParamTooltipManager =
        builder.SetSharedService(kParamTooltipService, std::make_unique<ParamTooltipManager>(display));
    builder.SetSharedService(kTextTooltipService, std::make_unique<TextTooltipManager>(display));
    // Looked up at each call: the manager goes away with the next build's shared section.
    builder.mTextTooltipRegistrar = [&builder](SmartComponent* component) {
        if (auto* tooltips = builder.GetSharedService<TextTooltipManager>(kTextTooltipService))
            tooltips->RegisterComponent(component, component);
    };
}
} // namespace

BRIVANT_UI_REGISTRATION(core_widgets)
{
    using Node = const xml_tools::XmlNode*;
    const auto button = [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return Button::Create(node, name, builder.GetBuildContext());
    };
    ElementRegistry::RegisterComponent("button", button);
    ElementRegistry::RegisterComponent("icon-button", button);
    const auto bound = [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return ButtonControlled::Create(node, name, builder, builder.GetBuildContext());
    };
    ElementRegistry::RegisterComponent("buttoncontrolled", bound);
    ElementRegistry::RegisterComponent("icon-buttoncontrolled", bound);
    ElementRegistry::RegisterComponent("circularbutton", [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return CircularButton::Create(node, name, builder, builder.GetBuildContext());
    });
    ElementRegistry::RegisterComponent("window", [](Node node, const std::string& name, UIBuilder& builder) -> SmartComponent* {
        return BWindow::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterShared("messagemanager", BuildMessageManager);
}
} // namespace Brivant::JuceBrivantLib
