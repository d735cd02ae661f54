/*
 * Holds three tables that map element tags to the functions creating components, actions and
 * shared objects. Every access goes through GetTables, which registers the engine's own tags on
 * first use, so lookups find them without a start-up call. Registering a tag again replaces its
 * entry, and since the engine's tags come first, a later registration can override them.
 */
#include "uiengine/ElementRegistry.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
void RegisterEngineTags(); // the engine's own tags, defined with the factories

ElementRegistry::Tables& ElementRegistry::GetTables()
{
    // Function-local, so the tables exist even when a static initialiser in another source file
    // registers a tag.
    static Tables tables;
    static bool engineTagsRegistered = false;
    if (!engineTagsRegistered)
    {
        engineTagsRegistered = true; // set first: the registration below comes back here
        RegisterEngineTags();
    }
    return tables;
}

void ElementRegistry::RegisterComponent(const std::string& tag, ComponentCreator create, bool buildChildren)
{
    GetTables().components[tag] = ComponentEntry{std::move(create), buildChildren};
}

void ElementRegistry::RegisterAction(const std::string& tag, ActionCreator create)
{
    GetTables().actions[tag] = std::move(create);
}

void ElementRegistry::RegisterShared(const std::string& tag, SharedCreator create)
{
    GetTables().shared[tag] = std::move(create);
}

// Returns null for an unknown tag, otherwise a pointer into the table, so a new registration of
// the tag changes what it points to.
const ElementRegistry::ComponentEntry* ElementRegistry::FindComponent(const std::string& tag)
{
    const auto& table = GetTables().components;
    const auto it = table.find(tag);
    return it != table.end() ? &it->second : nullptr;
}

const ElementRegistry::ActionCreator* ElementRegistry::FindAction(const std::string& tag)
{
    const auto& table = GetTables().actions;
    const auto it = table.find(tag);
    return it != table.end() ? &it->second : nullptr;
}

const ElementRegistry::SharedCreator* ElementRegistry::FindShared(const std::string& tag)
{
    const auto& table = GetTables().shared;
    const auto it = table.find(tag);
    return it != table.end() ? &it->second : nullptr;
}

// A tag present in two tables is listed twice.
std::vector<std::string> ElementRegistry::GetTags()
{
    std::vector<std::string> tags;
    const Tables& tables = GetTables();
    for (const auto& entry : tables.components)
        tags.push_back(entry.first);
    for (const auto& entry : tables.actions)
        tags.push_back(entry.first);
    for (const auto& entry : tables.shared)
        tags.push_back(entry.first);
    return tags;
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
