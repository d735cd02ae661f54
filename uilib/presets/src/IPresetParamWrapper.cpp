/*
 * Moves parameter values between presets and the live parameters, for a whole slot or for one of
 * its groups. Both directions walk the matching parameter ids, storing into a preset or applying
 * from it. Group operations renumber the values to the target group, place them on the slot and
 * then apply them to that group's ids alone.
 */
#include "presets/IPresetParamWrapper.h"

#include "presets/IPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetSlots.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
// Mode of the temporary presets that group operations place on a slot; read as not Single.
constexpr unsigned int kGroupOperationMode = 2;
} // namespace

std::vector<std::uint32_t> GetGroupParameterIds(IPresetParamWrapper& wrapper, std::int32_t group, unsigned int slot)
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : wrapper.GetParameterIds(slot))
        if (wrapper.GetParameterGroup(id) == group)
            ids.push_back(id);
    return ids;
}

void IPresetParamWrapper::ApplyPreset(const PresetData& preset, unsigned int slot)
{
    // A Single of the host instrument is applied through the ids of slot 0, whatever slot was
    // passed.
    if (preset.id.instrument == kMultiHostInstrument && preset.id.mode == Single)
        slot = 0;
    for (std::uint32_t id : GetParameterIds(slot))
        ApplyParameter(preset, id);
}

PresetData IPresetParamWrapper::CaptureCurrentPreset(unsigned int slot)
{
    // Starting from a copy of the manager's preset keeps its identity, children and the values
    // that the loop does not visit.
    PresetData preset = mPresetManager->mState.preset;
    for (std::uint32_t id : GetParameterIds(slot))
        StoreParameter(preset, id);
    return preset;
}

// The result has no identity, only parameters; callers set the id themselves before renumbering
// groups.
PresetData IPresetParamWrapper::CaptureGroup(std::int32_t group, unsigned int slot)
{
    PresetData preset;
    for (std::uint32_t id : GetGroupParameterIds(*this, group, slot))
        StoreParameter(preset, id);
    return preset;
}

bool IPresetParamWrapper::CopyGroupParameters(std::int32_t fromGroup, std::int32_t toGroup, unsigned int slot)
{
    PresetData copy = CaptureGroup(fromGroup, slot);
    // The slot's prefix is taken off before the groups are renumbered; LoadOnSlot then places the
    // copy on the slot again.
    if (slot != 0)
        ReplaceParameterPrefix(copy, GetSlotParameterPrefix(slot), "");
    copy.id = mPresetManager->GetCurrentSlotPresetDataId();
    PresetData::MoveGroupParameters(copy, fromGroup, toGroup);
    PresetData::LoadOnSlot(copy, slot, kGroupOperationMode);
    for (std::uint32_t id : GetGroupParameterIds(*this, toGroup, slot))
        ApplyParameter(copy, id);
    return true;
}

bool IPresetParamWrapper::LoadPresetIntoGroup(const PresetDataId& preset, std::int32_t group, unsigned int slot)
{
    PresetData stored;
    mPresetManager->ReadPreset(preset, stored);
    // The stored voice is read from group 0, so loading it into group 3 first renumbers 0 to 3.
    PresetData::MoveGroupParameters(stored, 0, group);
    PresetData::LoadOnSlot(stored, slot, kGroupOperationMode);
    for (std::uint32_t id : GetGroupParameterIds(*this, group, slot))
        ApplyParameter(stored, id);
    return true;
}
} // namespace Brivant::JuceBrivantLib
