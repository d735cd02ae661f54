#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Brivant::JuceBrivantLib
{
/** An instrument index: a row of the instrument table (0 to 19); any other value lies past it. */
using InstrumentIndex = std::uint32_t;

/** Whether a preset plays one instrument or holds other presets on its slots. */
enum PresetMode : std::int32_t
{
    Single = 0,
    Multi = 1
};

/** The identity and metadata of one preset. */
struct PresetDataId
{
    std::string name;
    std::string bank;
    InstrumentIndex instrument = 0;
    std::string soundDesigner;
    std::string type = "Unknown";
    std::vector<std::string> characteristics;
    bool factory = false;
    bool favorite = false;
    std::string comment;
    std::uint64_t timestamp = 0;
    std::string version;
    std::uint8_t extra0 = 0;
    std::uint8_t extra1 = 0;
    std::uint8_t extra2 = 0;
    PresetMode mode = Single;

    /** True when all fields are equal. */
    bool operator==(const PresetDataId& other) const;
    bool operator!=(const PresetDataId& other) const { return !(*this == other); }
};

/** One preset as stored: parameter values by name, identity, slot children and groups. */
struct PresetData
{
    std::map<std::string, float> values;
    std::map<std::string, std::string> stringValues;
    PresetDataId id;
    std::vector<PresetDataId> children;
    std::vector<std::vector<PresetDataId>> groups;

    /** The instrument the preset plays: its own, or its first child's for a host preset. */
    InstrumentIndex GetInstrumentIndex() const;

    /** The instrument on slot n (0: the preset's own); 0 with a log line past the children. */
    InstrumentIndex GetInstrumentOnSlot(unsigned int slot) const;

    /** Makes preset a host preset of the given mode holding the former preset on slot 1 or 2. */
    static bool LoadOnSlot(PresetData& preset, unsigned int slot, unsigned int mode);
    /** Empties one slot of a host preset. */
    static bool RemoveSlot(PresetData& preset, unsigned int slot);
    /** Replaces a host preset by the preset on one of its slots. */
    static bool ExtractSlotToSingle(PresetData& preset, unsigned int slot);
    /** Keeps only the parameters of group `from`, renamed to those of group `to`. */
    static bool MoveGroupParameters(PresetData& preset, std::int32_t fromGroup, std::int32_t toGroup);
    /** Writes every value of source into target, replacing values of the same name. */
    static bool MergeParameters(PresetData& target, const PresetData& source);

    /**
        True when ids, children and groups are equal, the string values equal and the values equal
        within 0.00001; the first differing value is logged.
    */
    bool operator==(const PresetData& other) const;
    bool operator!=(const PresetData& other) const { return !(*this == other); }
};

/** The record of a factory preset's ".info" side file. */
struct PresetDataFactoryModified
{
    bool favorite = false;
};

/** The preset store manager's current preset and whether it has unsaved changes (IPresetManager::SPresetState). */
struct PresetManagerState
{
    PresetData preset;
    bool modified = false;
};

/** A preset read only up to its identity; never written. */
struct PresetDataParseHelper : PresetData
{
};

/** The text naming a preset in log lines. */
std::string PresetDataIdToString(const PresetDataId& id);

/**
    True when a text of the identity holds a NUL byte: SQLite and the file system read such a
    text only up to it, so the catalogue and the files refuse it.
*/
bool HoldsNulByte(const PresetDataId& id);
} // namespace Brivant::JuceBrivantLib
