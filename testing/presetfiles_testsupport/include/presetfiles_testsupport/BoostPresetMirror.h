/*
 * Mirrors the preset records in plain structs that Boost.Serialization can save and load directly,
 * so its archives can be compared with those of the presetfiles code. ToMirror copies a PresetData
 * into a Preset, serialize moves that through an archive in either direction, and operator==
 * checks the result field by field. A new field has to be added to the struct, serialize,
 * operator== and ToMirror alike.
 */
#pragma once

// The preset records as the serialization library itself sees them: a peer that reads and writes
// the same archives through text_iarchive / text_oarchive.

#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "presetfiles/PresetData.h"

namespace BoostMirror
{
struct Id
{
    std::string name;
    std::string bank;
    int instrument = 0;
    std::string soundDesigner;
    std::string type = "Unknown";
    std::vector<std::string> characteristics;
    bool factory = false;
    bool favorite = false;
    std::string comment;
    std::uint64_t timestamp = 0;
    std::string version;
    unsigned char extra0 = 0;
    unsigned char extra1 = 0;
    unsigned char extra2 = 0;
    int mode = 0;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        // The text archive stores values without field names, so this order is the format:
        // swapping two fields would make existing archives load into the wrong members. The same
        // line saves and loads, since & acts as << or >> depending on the archive. The unsigned
        // char fields are written as numbers, not as characters.
        archive & name & bank & instrument & soundDesigner & type & characteristics & factory & favorite & comment &
            timestamp & version & extra0 & extra1 & extra2 & mode;
    }

    bool operator==(const Id& o) const
    {
        return name == o.name && bank == o.bank && instrument == o.instrument && soundDesigner == o.soundDesigner &&
               type == o.type && characteristics == o.characteristics && factory == o.factory &&
               favorite == o.favorite && comment == o.comment && timestamp == o.timestamp && version == o.version &&
               extra0 == o.extra0 && extra1 == o.extra1 && extra2 == o.extra2 && mode == o.mode;
    }
};

struct Preset
{
    Id id;
    std::vector<Id> children;
    std::vector<std::vector<Id>> groups;
    // An ordered map, so the entries are written in key order whatever order they were inserted
    // in.
    std::map<std::string, float> values;
    std::map<std::string, std::string> stringValues;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int /*version*/)
    {
        archive & id & children & groups & values & stringValues;
    }

    // Floats are compared exactly, with no tolerance, so a value that lost precision in the text
    // makes the presets unequal.
    bool operator==(const Preset& o) const
    {
        return id == o.id && children == o.children && groups == o.groups && values == o.values &&
               stringValues == o.stringValues;
    }
};

inline Id ToMirror(const Brivant::JuceBrivantLib::PresetDataId& id)
{
    Id mirror;
    mirror.name = id.name;
    mirror.bank = id.bank;
    // The instrument, like the mode below, is held as a plain int here, so the cast sets the
    // number that is archived.
    mirror.instrument = static_cast<int>(id.instrument);
    mirror.soundDesigner = id.soundDesigner;
    mirror.type = id.type;
    mirror.characteristics = id.characteristics;
    mirror.factory = id.factory;
    mirror.favorite = id.favorite;
    mirror.comment = id.comment;
    mirror.timestamp = id.timestamp;
    mirror.version = id.version;
    mirror.extra0 = id.extra0;
    mirror.extra1 = id.extra1;
    mirror.extra2 = id.extra2;
    mirror.mode = static_cast<int>(id.mode);
    return mirror;
}

inline Preset ToMirror(const Brivant::JuceBrivantLib::PresetData& preset)
{
    Preset mirror;
    mirror.id = ToMirror(preset.id);
    for (const auto& child : preset.children)
        mirror.children.push_back(ToMirror(child));
    for (const auto& group : preset.groups)
    {
        // The group is appended before its ids are copied, so an empty group survives: groups of 2
        // and 0 ids still give two groups.
        mirror.groups.emplace_back();
        for (const auto& id : group)
            mirror.groups.back().push_back(ToMirror(id));
    }
    mirror.values = preset.values;
    mirror.stringValues = preset.stringValues;
    return mirror;
}
} // namespace BoostMirror

// The macros specialize a Boost template and so must stand at global scope, after the types. The
// number is stored in the archive with the class information; without them it would be 0 and the
// archive text would differ.
BOOST_CLASS_VERSION(BoostMirror::Id, 3)
BOOST_CLASS_VERSION(BoostMirror::Preset, 3)
