#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "description/xml/xml_tools.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
class SmartComponent;
class ISmartComponentListener;
class UIBuilder;

/**
    The tag tables of the UI builder. Every element type registers its description tag where its
    class is defined, so adding an element never touches the builder:

        BRIVANT_UI_REGISTRATION(widgets)
        {
            ElementRegistry::RegisterComponent("button", [](const xml_tools::XmlNode* node, const std::string& name,
                                                            UIBuilder& builder) { return Button::Create(node, name, builder.GetBuildContext()); });
        }

    The libraries holding such blocks are linked whole (uilib/CMakeLists.txt), so that every block
    runs before main. The tables are filled during static initialisation and only read afterwards,
    by the builder on the message thread. docs/description-tags.md documents every tag.
*/
class ElementRegistry
{
public:
    /** Creates the component of one element; null means that nothing is attached. */
    using ComponentCreator = std::function<SmartComponent*(const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder)>;
    /** Creates the action object of one element; null registers the name without an object. */
    using ActionCreator =
        std::function<ISmartComponentListener*(const xml_tools::XmlNode* node, const std::string& name, UIBuilder& builder)>;
    /** Builds one child of the "sharedcomponents" section. */
    using SharedCreator = std::function<void(const xml_tools::XmlNode* node, UIBuilder& builder)>;

    /** A component tag's creator and whether the builder builds the element's children below it. */
    struct ComponentEntry
    {
        ComponentCreator create;
        bool buildChildren = true;
    };

    /** Registers (or replaces) a component tag; buildChildren false leaves the element's children to the element. */
    static void RegisterComponent(const std::string& tag, ComponentCreator create, bool buildChildren = true);
    /** Registers (or replaces) an action tag. */
    static void RegisterAction(const std::string& tag, ActionCreator create);
    /** Registers (or replaces) a tag of the "sharedcomponents" section. */
    static void RegisterShared(const std::string& tag, SharedCreator create);

    /** The entry of a component tag, or null; what the builder asks for each element of "components". */
    static const ComponentEntry* FindComponent(const std::string& tag);
    /** The creator of an action tag, or null; what the builder asks for each element of "actions". */
    static const ActionCreator* FindAction(const std::string& tag);
    /** The creator of a shared tag, or null; what the builder asks for each element of "sharedcomponents". */
    static const SharedCreator* FindShared(const std::string& tag);
    /** Every registered tag of components, actions and shared elements, in that order. */
    static std::vector<std::string> GetTags();

private:
    struct Tables
    {
        std::map<std::string, ComponentEntry> components;
        std::map<std::string, ActionCreator> actions;
        std::map<std::string, SharedCreator> shared;
    };
    static Tables& GetTables();
};
} // namespace Brivant::JuceBrivantLib::DeclarativeUI

/** Defines a registration block run at start-up; id names it uniquely within the library. */
#define BRIVANT_UI_REGISTRATION(id)                                                                          \
    static void brivant_ui_register_##id();                                                                  \
    [[maybe_unused]] static const bool brivant_ui_registered_##id = (brivant_ui_register_##id(), true);      \
    static void brivant_ui_register_##id()
