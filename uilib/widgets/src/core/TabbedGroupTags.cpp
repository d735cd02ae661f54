// The tabbed groups built from their action tags, and the classes of the resizable and sliding tags.
#include <climits>

#include "uiengine/ElementRegistry.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "widgets/core/Button.h"
#include "core/ResizableTabbedGroup.h"
#include "core/SlidingTabbedGroupControlled.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
namespace xml_tools = Brivant::xml_tools;

namespace
{
using UIBuilderUtils::NodeName;

// The group of a "tabbed_group", "resizable_tabbed_group" or "sliding_tabbed_group" action: the variant of its
// tag, bound when its default names a parameter, with its controllers and its default page.
ISmartComponentListener* BuildTabbedGroupNode(const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder)
{
    BuildContext& context = builder.GetBuildContext();
    // An absent attribute gives the fallback; a present one is parsed with the group and attribute
    // names.
    const auto boolean = [&](const char* attribute, bool fallback) {
        const xml_tools::XmlAttribute* a = node->first_attribute(attribute);
        return a != nullptr ? xml_tools::ParseBoolAttribute(a->value(), name, attribute) : fallback;
    };
    const bool selectOnMouseEntry = boolean("select-on-mouse-entry", false);
    const bool setActiveOnShow = boolean("set-active-on-show", true);
    const std::string tag = NodeName(node);

    const xml_tools::XmlNode* defaultNode = node->first_node("default");
    // Binding depends on the "param" attribute of the default node, not on the group node itself.
    // An unbound group carries kNoParameter.
    const bool bound = defaultNode != nullptr && defaultNode->first_attribute("param") != nullptr;
    uint32_t paramId = kNoParameter;
    if (bound)
        paramId = ReadParametersAttributes(defaultNode, name, context).id;
    // The unique_ptr owns the group while the controllers are read, since several steps below can
    // throw. Destroying it then also takes its listener off the components already connected.
    std::unique_ptr<TabbedGroup> group(TabbedGroup::CreateVariant(tag, bound, name, selectOnMouseEntry, &builder, paramId, node, builder));
    // Set before the default is applied, because SetActiveComponent reads this flag.
    group->SetActiveOnShow(setActiveOnShow);

    for (const NodeAliasMap& copy : UIBuilderUtils::ReplaceNodeGetListOfAliasMap(node, context))
    {
        UIBuilderUtils::ReplaceConstants(copy, context.mMacros);
        // Tab indices follow the order in which controllers are met and run on across the copies:
        // two copies with three controllers each give tabs 0 to 5.
        for (const xml_tools::XmlNode* controller = copy.node->first_node("controller"); controller != nullptr;
             controller = controller->next_sibling("controller"))
        {
            SmartComponent* control = builder.GetComponentFromAttribute(controller->first_attribute("control"), "control", name, !bound);
            Button* button = nullptr;
            // A tab may have no button, but a control that is found must be a Button, since the
            // group reads and sets its toggle state.
            if (control != nullptr)
            {
                button = dynamic_cast<Button*>(control);
                if (button == nullptr)
                    BRIVANT_THROW("Controller (" + control->getName().toStdString() + ") on group " + name +
                                  " should be a toggle button");
            }
            SmartComponent* page = builder.GetComponentFromAttribute(controller->first_attribute("component"), "component", name, false);
            SmartComponent* offPage =
                builder.GetComponentFromAttribute(controller->first_attribute("component_off"), "component_off", name, false);
            // A controller that brings an off page must be the only one; AddConnection throws on
            // the next.
            group->AddConnection(button, page, offPage);
        }
    }

    // The default comes after the loop because activation looks the tab up among the connections.
    if (defaultNode != nullptr)
    {
        // A "component" default takes precedence over "idx".
        if (const xml_tools::XmlAttribute* component = defaultNode->first_attribute("component"))
            group->SetActiveComponent(builder.GetComponentFromAttribute(component, "component", name, true));
        else
        {
            const xml_tools::XmlAttribute* index = defaultNode->first_attribute("idx");
            // Without "idx" the index is -1. TabbedGroup::SetActive then switches a single toggle
            // off and throws when there are several tabs, while TabbedGroupControlled ignores the
            // number and opens the page of its parameter.
            const int activeIndex = index != nullptr ? Brivant::CheckedNumbers::ReadInt(index->value(), INT_MIN, INT_MAX) : -1;
            // The flag is tested here because SetActive does not look at it.
            if (setActiveOnShow)
                group->SetActive(activeIndex);
        }
    }
    return group.release();
}
} // namespace

BRIVANT_UI_REGISTRATION(widgets_tabbed_groups)
{
    // One builder serves the three tags; it reads the tag from the node again to pick the variant.
    for (const char* tag : {"tabbed_group", "resizable_tabbed_group", "sliding_tabbed_group"})
        ElementRegistry::RegisterAction(tag, BuildTabbedGroupNode);
    // The variants below complete the table begun in TabbedGroup.cpp. Together they cover the
    // three tags both bound and unbound, so CreateVariant finds an entry for each combination this
    // builder can ask for.
    TabbedGroup::RegisterVariant("resizable_tabbed_group", false,
                                 [](const std::string& name, bool select, IParameterControllerGenerator*, uint32_t,
                                    const Brivant::xml_tools::XmlNode* node, UIBuilder& builder) -> TabbedGroup* {
                                     // Held by a unique_ptr so that the group is freed if reading
                                     // the resizable attributes throws.
                                     auto group = std::make_unique<ResizableTabbedGroup>(name, select);
                                     group->GetResizableAttribute(node, builder);
                                     return group.release();
                                 });
    // The bound form reads the same attributes and also needs the generator and parameter id.
    TabbedGroup::RegisterVariant("resizable_tabbed_group", true,
                                 [](const std::string& name, bool select, IParameterControllerGenerator* generator,
                                    uint32_t paramId, const Brivant::xml_tools::XmlNode* node,
                                    UIBuilder& builder) -> TabbedGroup* {
                                     auto group = std::make_unique<ResizableTabbedGroupControlled>(name, select, generator,
                                                                                                   paramId);
                                     group->GetResizableAttribute(node, builder);
                                     return group.release();
                                 });
    // The unbound sliding tag needs no entry here, as the table already maps it to a plain
    // TabbedGroup.
    TabbedGroup::RegisterVariant("sliding_tabbed_group", true,
                                 [](const std::string& name, bool select, IParameterControllerGenerator* generator,
                                    uint32_t paramId, const Brivant::xml_tools::XmlNode*, UIBuilder&) -> TabbedGroup* {
                                     return new SlidingTabbedGroupControlled(name, select, generator, paramId);
                                 });
}
