// The description tags of the behaviour objects of the actions section.
#include "uiengine/ElementRegistry.h"
#include "uiengine/UIBuilder.h"
#include "actions/DiscreteParamConverter.h"
#include "actions/GroupVoiceManager.h"
#include "actions/LinkedComponentParamDispatcher.h"
#include "actions/MouseDispatcher.h"
#include "actions/ParamCopier.h"
#include "actions/SignalDispatcher.h"

namespace Brivant::JuceBrivantLib
{
using DeclarativeUI::ElementRegistry;
using DeclarativeUI::ISmartComponentListener;
using DeclarativeUI::UIBuilder;

namespace
{
/** Registers T::Create (node, name, context) under T::kTag. */
template <typename T>
void RegisterWithContext()
{
    ElementRegistry::RegisterAction(
        T::kTag, [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder) -> ISmartComponentListener* {
            return T::Create(node, name, builder.GetBuildContext());
        });
}
} // namespace

BRIVANT_UI_REGISTRATION(actions)
{
    RegisterWithContext<SignalDispatcher>();
    RegisterWithContext<MouseDispatcher>();
    RegisterWithContext<LinkedComponentParamDispatcher>();
    RegisterWithContext<ParamCopier>();
    RegisterWithContext<DiscreteParamConverter>();
    ElementRegistry::RegisterAction(
        GroupVoiceManager::kTag,
        [](const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder) -> ISmartComponentListener* {
            return GroupVoiceManager::Create(node, name, builder.GetPresetManager(), builder.GetBuildContext());
        });
}
} // namespace Brivant::JuceBrivantLib
