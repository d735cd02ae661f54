// The action factory of UIBuilder: actions, action arrays, tabbed groups and declared connections.
#include <climits>
#include <cstdlib>

#include "AnimatedLayout.h"
#include "uiengine/Animation.h"
#include "uiengine/ElementRegistry.h"
#include "FunctionGenerator.h"
#include "Layout.h"
#include "uiengine/MultipleStepComponentAnimator.h"
#include "uiengine/ViewLinked.h"
#include "uiengine/ISmartComponentListener.h"
#include "uiengine/ParametersAttributes.h"
#include "uiengine/Signals.h"
#include "uiengine/SmartComponent.h"
#include "description/TextTools.h"
#include "uiengine/UIBuilder.h"
#include "description/UIBuilderUtils.h"
#include "basictools/CException.h"
#include "basictools/CheckedNumbers.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
using UIBuilderUtils::NodeName;

// Fills the registry in which CreateAction looks up its tags, so it must run before a description
// with these actions is built. A creator returns a new object that CreateAction takes over, or
// null when the tag leaves no object behind.
void RegisterEngineActionTags()
{
    ElementRegistry::RegisterAction("view_linked", [](const xml_tools::XmlNode* node, const std::string& name,
                                                      UIBuilder& builder) -> ISmartComponentListener* {
        return ViewLinked::Create(node, name, builder.GetPresetManager(), builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("layout", [](const xml_tools::XmlNode* node, const std::string& name,
                                                 UIBuilder& builder) -> ISmartComponentListener* {
        return Layout::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("animated-layout", [](const xml_tools::XmlNode* node, const std::string& name,
                                                          UIBuilder& builder) -> ISmartComponentListener* {
        return AnimatedLayout::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("component-animator", [](const xml_tools::XmlNode* node, const std::string& name,
                                                             UIBuilder& builder) -> ISmartComponentListener* {
        return ComponentAnimator::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("ms-component-animator", [](const xml_tools::XmlNode* node, const std::string& name,
                                                                UIBuilder& builder) -> ISmartComponentListener* {
        return MultipleStepComponentAnimator::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("function-generator", [](const xml_tools::XmlNode* node, const std::string& name,
                                                             UIBuilder& builder) -> ISmartComponentListener* {
        return FunctionGenerator::Create(node, name, builder.GetBuildContext());
    });
    ElementRegistry::RegisterAction("animation", [](const xml_tools::XmlNode* node, const std::string& name,
                                                    UIBuilder& builder) -> ISmartComponentListener* {
        // The target must already be registered, which holds because BuildUI builds the components
        // before the actions. A missing component throws before an animation is made.
        SmartComponent* target = builder.GetComponentFromAttribute(node->first_attribute("component"), "component", "animation", true);
        return Animation::Create(node, name, target, builder.GetBuildContext());
    });
    // The two connection tags do their work inside the call. They return null, since the link is
    // held by the connected objects and not by an action object.
    ElementRegistry::RegisterAction(
        "connect", [](const xml_tools::XmlNode* node, const std::string&, UIBuilder& builder) -> ISmartComponentListener* {
            builder.BuildConnectNode(node);
            return nullptr;
        });
    ElementRegistry::RegisterAction(
        "multi_connect", [](const xml_tools::XmlNode* node, const std::string&, UIBuilder& builder) -> ISmartComponentListener* {
            builder.BuildMultiConnectNode(node);
            return nullptr;
        });
}

bool UIBuilder::CreateAction(const xml_tools::XmlNode* node)
{
    mLayouts.clear();
    bool result = true;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = NodeName(child);
        if (tag == "array")
        {
            BuildActionsArrayNode(child);
            continue;
        }
        // The title is needed for each action outside an array, connections included, because it
        // becomes the key in mListeners.
        const xml_tools::XmlAttribute* title = xml_tools::RequiredAttribute(child, "title");
        const std::string name = ReplaceAll(std::string(title->value()), mContext.mMacros);
        BrivantLog("gui", kLogNotice, "[XML] Add actions ", tag, " (", name, ")");

        // The object is held here until it is registered, so the duplicate checks below can throw
        // without leaking it.
        std::unique_ptr<ISmartComponentListener> object;
        if (const ElementRegistry::ActionCreator* create = ElementRegistry::FindAction(tag))
            object.reset((*create)(child, name, *this));
        else
        {
            BrivantLog("gui", kLogError, "[XML] Actions - Node not existing ", tag);
            // An unknown tag is logged and the loop goes on, so one run can report several. The
            // name is still registered, with a null object.
            result = false;
        }
        // Components and action objects share one set of names: FindEndpoint looks among the
        // components first, so a listener of the same name could not be reached. The check comes
        // after creation, when a connection has already been made.
        if (mComponents.count(name) != 0)
            BRIVANT_THROW("Name already used for component " + name + ".");
        if (mContext.mListeners.count(name) != 0)
            BRIVANT_THROW("ComponentListener " + name + " already found.");
        // mLayouts keeps a second, non-owning pointer to the layout objects.
        if (tag == "layout" || tag == "animated-layout")
            mLayouts.push_back(object.get());
        // Ownership passes to the map, and DeleteListeners deletes the object later. Connections
        // store null here, which is why loops over the map test for it.
        mContext.mListeners[name] = object.release();
    }
    return result;
}

bool UIBuilder::BuildActionsArrayNode(const xml_tools::XmlNode* node)
{
    for (const NodeAliasMap& copy : UIBuilderUtils::ReplaceNodeGetListOfAliasMap(node, mContext))
    {
        // The aliases are written into the copy before its titles are read. That is what can give
        // each copy its own names, such as fade1 and fade2; equal names would throw in
        // CreateAction.
        UIBuilderUtils::ReplaceConstants(copy, mContext.mMacros);
        const xml_tools::XmlNode* actions = copy.node->first_node("actions");
        if (actions == nullptr)
            BRIVANT_THROW("Node (actions) required not defined ");
        CreateAction(actions);
    }
    return true;
}


// Declared connections -----------------------------------------------------------------------

namespace
{
template <typename T>
T* FindEndpoint(const UIBuilder& builder, const std::string& name)
{
    // A component converts to the wanted base class directly. A listener may lack that base, so it
    // is tested with dynamic_cast, and the result is null both for an unknown name and for the
    // wrong kind of object.
    if (SmartComponent* component = builder.FindComponent(name))
        return component;
    return dynamic_cast<T*>(builder.FindComponentListener(name));
}

std::string RequiredValue(const xml_tools::XmlNode* node, const char* attribute, const std::map<std::string, std::string>& macros)
{
    const xml_tools::XmlAttribute* a = xml_tools::RequiredAttribute(node, attribute);
    // Macros are replaced in the value, so names and signals in a connection can be built from
    // string constants.
    return ReplaceAll(std::string(a->value()), macros);
}
} // namespace

bool UIBuilder::BuildConnectNode(const xml_tools::XmlNode* node, Signals* source)
{
    std::string src;
    // When the caller passes a source, the "src" attribute is not read, and the name in error
    // texts stays empty.
    if (source == nullptr)
    {
        src = RequiredValue(node, "src", mContext.mMacros);
        source = FindEndpoint<Signals>(*this, src);
        if (source == nullptr)
            BRIVANT_THROW("Connector src (" + src + ") not found on component or listener");
    }
    const std::string signal = RequiredValue(node, "signal", mContext.mMacros);
    const std::string slot = RequiredValue(node, "slot", mContext.mMacros);
    const xml_tools::XmlAttribute* destAttribute = xml_tools::RequiredAttribute(node, "dest");
    const xml_tools::XmlAttribute* subname = node->first_attribute("subname");
    // Without the attribute the value is 0, which means an exact destination name. Just the sign
    // matters below: 1 and 5 act alike.
    const int subnameValue = subname != nullptr ? CheckedNumbers::ReadInt(subname->value(), INT_MIN, INT_MAX) : 0;
    const std::string dest = ReplaceAll(std::string(destAttribute->value()), mContext.mMacros);
    const auto failure = [&](const std::string& destination) {
        return "Cannot connect signal " + signal + " from component  (" + src + ") to slot " + slot + " for component (" +
               destination + ")";
    };

    // This branch connects to many destinations. With a positive subname, dest is a part of a
    // name: "knob" matches "knob1" and "bigknob". A "*" matches every name whatever the subname,
    // and so does an empty dest with a positive subname.
    if (subnameValue > 0 || dest == "*")
    {
        const auto matches = [&](const std::string& name) {
            return dest == "*" || dest.empty() || name.find(dest) != std::string::npos;
        };
        for (const auto& entry : mComponents)
        {
            if (entry.second == nullptr || !matches(entry.first))
                continue;
            // A matching component that refuses the connection ends the build, so a pattern must
            // not take in components without the slot.
            if (!SignalConnector(source, entry.second).Connect(signal, slot))
                BRIVANT_THROW(failure(entry.first));
        }
        for (const auto& entry : mContext.mListeners)
        {
            auto* slots = dynamic_cast<Slots*>(entry.second);
            // Listeners are treated more loosely: one without the slot is passed over. Null
            // entries give a null cast and are skipped too.
            if (slots == nullptr || !slots->HasSlot(slot) || !matches(entry.first))
                continue;
            SignalConnector(source, slots).Connect(signal, slot);
        }
        return true;
    }

    // Here dest must be the full name of one component or listener, and a failed connection
    // throws.
    Slots* destination = FindEndpoint<Slots>(*this, dest);
    if (destination == nullptr)
        BRIVANT_THROW("Component dest (" + dest + ") not found on component or listener");
    if (!SignalConnector(source, destination).Connect(signal, slot))
        BRIVANT_THROW(failure(dest));
    return true;
}

bool UIBuilder::BuildMultiConnectNode(const xml_tools::XmlNode* node)
{
    // One signal and one slot serve all the pairs of this node.
    const std::string signal = RequiredValue(node, "signal", mContext.mMacros);
    const std::string slot = RequiredValue(node, "slot", mContext.mMacros);
    std::vector<std::string> sources;
    std::vector<std::string> destinations;
    for (const xml_tools::XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag = NodeName(child);
        // A child without a name falls through to the error below, as an unknown tag does.
        const xml_tools::XmlAttribute* name = child->first_attribute("name");
        if (tag == "src" && name != nullptr)
            sources.push_back(ReplaceAll(std::string(name->value()), mContext.mMacros));
        else if (tag == "dest" && name != nullptr)
            destinations.push_back(ReplaceAll(std::string(name->value()), mContext.mMacros));
        else
            BRIVANT_THROW("[multi_connect] Unknown node " + tag + ", or missing name attribute");
    }
    if (sources.empty() || destinations.empty())
        BRIVANT_THROW("[multi_connect] Missing sources or destinations");
    // Each source is connected to each destination: 2 sources and 3 destinations make 6
    // connections. Names are exact here; "*" and partial names have no special meaning.
    for (const std::string& src : sources)
    {
        for (const std::string& dest : destinations)
        {
            // Names are looked up pair by pair, so an unknown name can throw after earlier pairs
            // were connected. During a build the exception reaches BuildUI, which discards the
            // objects involved.
            Signals* source = FindEndpoint<Signals>(*this, src);
            if (source == nullptr)
                BRIVANT_THROW("[multi_connect] Connector src (" + src + ") not found on component or listener");
            Slots* destination = FindEndpoint<Slots>(*this, dest);
            if (destination == nullptr)
                BRIVANT_THROW("[multi_connect] Component dest (" + dest + ") not found on component or listener");
            if (!SignalConnector(source, destination).Connect(signal, slot))
                BRIVANT_THROW("[multi_connect] Cannot connect signal " + signal + " from component  (" + src +
                              ") to slot " + slot + " for component (" + dest + ")");
        }
    }
    return true;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
