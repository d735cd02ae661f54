/*
 * Moves presets into, out of and within the slots of a multi-instrument host preset. Slots count
 * from 1, and a slot's data lies in three places that must change together: its id in children,
 * its own children in groups at the same index, and its values under the slot's key prefix. The
 * slot operations check their arguments before they touch the preset, so a false return leaves it
 * as it was. Renaming keys goes through one prefix helper that serves both value maps.
 */
#include "presetfiles/PresetSlots.h"

#include <iterator>

#include "presetfiles/InstrumentTable.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "preset";
// Bounds the slot only when a host is built; removal and extraction go by the number of children
// the preset really has.
constexpr unsigned int kHostSlots = 2;

// Keeps only the entries under prefix: the others are dropped when the maps are swapped. An empty
// prefix matches every key, so it puts replacement in front of them all. With "a/" to "b/", "a/x"
// becomes "b/x" and "c/x" disappears.
template <typename Map>
void ReplacePrefix(Map& values, const std::string& prefix, const std::string& replacement)
{
    Map renamed;
    for (auto& [key, value] : values)
        if (key.compare(0, prefix.size(), prefix) == 0)
            renamed.emplace(replacement + key.substr(prefix.size()), std::move(value));
    values.swap(renamed);
}

template <typename Map>
void RemovePrefixed(Map& values, const std::string& prefix)
{
    // erase returns the next entry, so the loop advances by itself only past entries it keeps.
    for (auto it = values.begin(); it != values.end();)
        it = it->first.compare(0, prefix.size(), prefix) == 0 ? values.erase(it) : std::next(it);
}
} // namespace

void ReplaceParameterPrefix(PresetData& preset, const std::string& prefix, const std::string& replacement)
{
    ReplacePrefix(preset.values, prefix, replacement);
    ReplacePrefix(preset.stringValues, prefix, replacement);
}

bool PresetData::LoadOnSlot(PresetData& preset, unsigned int slot, unsigned int mode)
{
    if (slot == 0)
    {
        BrivantLog(kChannel, kLogInfo, "Cannot load a preset on slot 0 ", PresetDataIdToString(preset.id));
        return false;
    }
    if (slot > kHostSlots)
    {
        BrivantLog(kChannel, kLogError, "Cannot convert on slot bigger than 2 (polydeck slots nb)",
                   PresetDataIdToString(preset.id));
        return false;
    }

    // The id and children are set aside first, as the lines below overwrite both. For slot 2,
    // children becomes {empty id, former id} and groups becomes {empty, former children}.
    const PresetDataId former = preset.id;
    std::vector<PresetDataId> formerChildren = std::move(preset.children);
    preset.children.assign(kHostSlots, PresetDataId());
    preset.groups.assign(kHostSlots, {});
    preset.children[slot - 1] = former;
    preset.groups[slot - 1] = std::move(formerChildren);
    preset.id.instrument = kMultiHostInstrument;
    preset.id.mode = static_cast<PresetMode>(mode);
    // The empty prefix matches every key, so all values move under the slot and none is lost.
    ReplaceParameterPrefix(preset, "", GetSlotParameterPrefix(slot));
    return true;
}

bool PresetData::RemoveSlot(PresetData& preset, unsigned int slot)
{
    if (slot == 0)
    {
        BrivantLog(kChannel, kLogError, "This preset is a Single - cannot remove slot - ", PresetDataIdToString(preset.id));
        return false;
    }
    if (preset.id.instrument != kMultiHostInstrument)
    {
        BrivantLog(kChannel, kLogError, "Can remove slot ONLY on polydeck - ", PresetDataIdToString(preset.id));
        return false;
    }
    if (preset.children.size() < slot)
    {
        BrivantLog(kChannel, kLogError, "Trying to remove slot ", slot, " when preset only has ", preset.children.size(),
                   " children - ", PresetDataIdToString(preset.id));
        return false;
    }

    // The entry is blanked, not erased, so that the slots after it keep their index and still
    // match their key prefixes.
    preset.children[slot - 1] = PresetDataId();
    if (slot <= preset.groups.size())
        preset.groups[slot - 1].clear();
    const std::string prefix = GetSlotParameterPrefix(slot);
    RemovePrefixed(preset.values, prefix);
    RemovePrefixed(preset.stringValues, prefix);
    return true;
}

bool PresetData::ExtractSlotToSingle(PresetData& preset, unsigned int slot)
{
    if (slot == 0)
    {
        BrivantLog(kChannel, kLogInfo, "Cannot convert slot 0 (Not supported) - ", PresetDataIdToString(preset.id));
        return false;
    }
    if (preset.id.instrument != kMultiHostInstrument)
    {
        BrivantLog(kChannel, kLogError, "Can convert ONLY polydeck - ", PresetDataIdToString(preset.id));
        return false;
    }
    // A host in Single mode gives out slot 1 only, even when it has more children.
    if (slot != 1 && preset.id.mode == Single)
    {
        BrivantLog(kChannel, kLogError, "Cannot convert slot ", slot, " as the current slot is a Single - ",
                   PresetDataIdToString(preset.id));
        return false;
    }
    if (preset.children.size() < slot)
    {
        BrivantLog(kChannel, kLogError, "Trying to extract slot ", slot, " to single when preset only has ",
                   preset.children.size(), " children - ", PresetDataIdToString(preset.id));
        return false;
    }

    const PresetDataId slotId = preset.children[slot - 1];
    // A preset holding fewer groups than children has an empty group on the missing slots.
    std::vector<PresetDataId> slotChildren =
        slot <= preset.groups.size() ? preset.groups[slot - 1] : std::vector<PresetDataId>();
    preset.id = slotId;
    preset.children = std::move(slotChildren);
    preset.groups.resize(preset.children.size());
    // Strips the slot's prefix and, by the same call, discards the values of the other slots,
    // which have no place in a single preset.
    ReplaceParameterPrefix(preset, GetSlotParameterPrefix(slot), "");
    return true;
}

bool PresetData::MoveGroupParameters(PresetData& preset, std::int32_t fromGroup, std::int32_t toGroup)
{
    if (fromGroup == toGroup)
    {
        BrivantLog(kChannel, kLogInfo, "Do not convert when src and dest are identical", PresetDataIdToString(preset.id));
        return false;
    }
    const InstrumentIndex instrument = preset.id.instrument;
    // An instrument without part prefixes is refused here: an empty prefix would match every key
    // in the rename below.
    if (GetPartParameterPrefix(0, instrument).empty())
    {
        BrivantLog(kChannel, kLogError, "Cannot convert slot when no instrument specified - ",
                   PresetDataIdToString(preset.id));
        return false;
    }
    // Groups count from 0 and parts from 1: moving group 0 to group 2 renames the keys of part 1
    // to those of part 3.
    ReplaceParameterPrefix(preset, GetPartParameterPrefix(static_cast<unsigned int>(fromGroup) + 1u, instrument),
                           GetPartParameterPrefix(static_cast<unsigned int>(toGroup) + 1u, instrument));
    return true;
}

// Source wins where both hold a key, and keys only target has stay. The id, children and groups of
// target are left alone.
bool PresetData::MergeParameters(PresetData& target, const PresetData& source)
{
    for (const auto& [key, value] : source.values)
        target.values[key] = value;
    for (const auto& [key, value] : source.stringValues)
        target.stringValues[key] = value;
    return true;
}
} // namespace Brivant::JuceBrivantLib
