// The multi-preset operations of IPresetManager: slots of the host, groups of instruments with parts.
#include "presets/IPresetManager.h"
#include "presets/IPresetParamWrapper.h"
#include "presetfiles/InstrumentTable.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
const char* const kChannel = "preset";
} // namespace

// Slots count from 1 and 0 stands for the whole preset, so slot n maps to children[n - 1]. With
// three children, slots 1 to 3 qualify and slot 4 does not.
bool IPresetManager::CurrentSlotIsHostSlot() const
{
    return mState.preset.id.instrument == kMultiHostInstrument && mCurrentSlot >= 1 &&
           mCurrentSlot <= mState.preset.children.size();
}

// The reference points into mState.preset, so resizing the children list can leave it dangling.
PresetDataId& IPresetManager::GetCurrentSlotPresetDataId()
{
    if (CurrentSlotIsHostSlot())
        return mState.preset.children[mCurrentSlot - 1];
    return mState.preset.id;
}

// Hands out a live reference: writes through it change the preset directly, and replacing or
// resizing the groups can make it invalid.
IPresetManager::ChildrenList& IPresetManager::GetCurrentSlotChildren()
{
    if (!CurrentSlotIsHostSlot())
        return mState.preset.children;
    // A host preset keeps one group per child; a missing one is an empty group.
    if (mState.preset.groups.size() < mState.preset.children.size())
        mState.preset.groups.resize(mState.preset.children.size());
    return mState.preset.groups[mCurrentSlot - 1];
}

void IPresetManager::SetCurrentSlotChildren(const ChildrenList& children)
{
    // The top-level children of a host preset are its slots. A nonzero slot therefore writes into
    // that slot's group and must not reach the branch that replaces the children themselves.
    if (mState.preset.id.instrument == kMultiHostInstrument && mCurrentSlot != 0)
    {
        if (CurrentSlotIsHostSlot())
            GetCurrentSlotChildren() = children;
    }
    else
    {
        mState.preset.children = children;
    }
    mState.modified = true;
    NotifyPresetChanged(mState.preset.id, false);
}

// childIndex counts from 0, unlike slots. A negative or out-of-range index, or a preset that is
// not Multi, reports the preset as a whole.
void IPresetManager::MarkPresetModified(std::int32_t childIndex)
{
    mState.modified = true;
    const PresetData& current = mState.preset;
    if (childIndex >= 0 && current.id.mode == Multi && static_cast<std::size_t>(childIndex) < current.children.size())
        NotifyPresetChanged(current.children[static_cast<std::size_t>(childIndex)], true);
    else
        NotifyPresetChanged(current.id, false);
}

void IPresetManager::SetSlotPresetName(const std::string& name, unsigned int slot)
{
    if (slot == 0 || slot > mState.preset.children.size())
        return;
    PresetDataId& child = mState.preset.children[slot - 1];
    // An empty name changes nothing but still sends the notification, whereas a name equal to the
    // present one returns without sending any.
    if (!name.empty())
    {
        if (name == child.name)
            return;
        child.name = name;
        mState.modified = true;
    }
    NotifyPresetChanged(child, true);
}

void IPresetManager::LoadPresetOnCurrentMultiSlot(const PresetData& preset, unsigned int slot)
{
    PresetData& current = mState.preset;
    if (current.children.empty())
        PresetData::LoadOnSlot(current, slot, static_cast<unsigned int>(preset.id.mode));
    if (slot > current.children.size())
    {
        // The current preset has no such slot to take the incoming one.
        BrivantLog(kChannel, kLogError, "Cannot load a preset on slot ", slot, " - only ", current.children.size(),
                   " slots - ", PresetDataIdToString(current.id));
        return;
    }
    // The groups are sized like the children so that groups[index] can be written. The slot is
    // cleared before the incoming identity, group and parameters arrive, because a later
    // RemoveSlot would act on the new content.
    current.groups.resize(current.children.size());
    PresetData::RemoveSlot(current, slot);

    // The incoming preset is read at the slot's own position: for slot 2, entry 1 of its children
    // and of its groups. An entry it lacks is skipped.
    const std::size_t index = slot - 1;
    if (index < preset.children.size())
        current.children[index] = preset.children[index];
    if (index < preset.groups.size())
        current.groups[index] = preset.groups[index];
    PresetData::MergeParameters(current, preset);
    PostManagerMessage(kNotifyCurrentPresetChanged);
}

// Changes the identity's mode and name only; children, groups and parameters stay as they are.
void IPresetManager::ConvertSingleOnSlot1ToMulti()
{
    BrivantLog(kChannel, kLogNotice, "Convert Single On Slot 1 To Multi ", PresetDataIdToString(mState.preset.id));
    mState.preset.id.mode = Multi;
    mState.preset.id.name = "New Multi";
    mState.modified = true;
    PostManagerMessage(kNotifyCurrentPresetChanged);
}

void IPresetManager::ConvertSingleToMulti()
{
    PresetDataId& identity = GetCurrentSlotPresetDataId();
    ChildrenList& children = GetCurrentSlotChildren();
    BrivantLog(kChannel, kLogError, "Convert Single To Multi ", PresetDataIdToString(identity));

    // Each part starts as a copy of the single, taken before the identity is renamed below: a
    // single "Bass" gives parts named "Bass" under a multi named "M_Bass".
    children.assign(GetNbSlotsForInstrument(identity.instrument), identity);
    // Taken now: on a host slot the list is one of the groups that the next step may replace.
    const std::size_t count = children.size();
    if (mState.preset.groups.size() != mState.preset.children.size())
        mState.preset.groups.assign(mState.preset.children.size(), {});

    identity.mode = Multi;
    identity.type = "_Multis_";
    identity.name = "M_" + identity.name;

    // Group 0 is the source and needs no copy, so the loop starts at 1. A count of 4 copies group
    // 0 to groups 1, 2 and 3.
    for (std::size_t group = 1; group < count; ++group)
    {
        const unsigned int slot = mCurrentSlot;
        OnSlotOperation(true, slot);
        CheckParamWrapper();
        mPresetParamWrapper->CopyGroupParameters(0, static_cast<std::int32_t>(group), slot);
        OnSlotOperation(false, slot);
    }
    OnSlotConvertedToMulti(mCurrentSlot);
    PostManagerMessage(kNotifyCurrentPresetChanged);
}

// Copies parameters only. The list of children is the caller's task; the multi loader writes it
// back just before calling this.
bool IPresetManager::AssignVoiceToGroup(std::int32_t fromGroup, std::int32_t toGroup)
{
    const unsigned int slot = mCurrentSlot;
    OnSlotOperation(true, slot);
    CheckParamWrapper();
    mPresetParamWrapper->CopyGroupParameters(fromGroup, toGroup, slot);
    OnSlotOperation(false, slot);
    return true;
}

bool IPresetManager::ApplyPresetToSlot(const PresetDataId& preset, unsigned int group)
{
    const unsigned int slot = mCurrentSlot;
    OnSlotOperation(true, slot);
    CheckParamWrapper();
    // The parameters are loaded before the list is touched, so an exception here leaves the
    // children unchanged. The group counts from 0, and one beyond the list does not extend it.
    mPresetParamWrapper->LoadPresetIntoGroup(preset, static_cast<std::int32_t>(group), slot);
    ChildrenList& children = GetCurrentSlotChildren();
    if (group < children.size())
        children[group] = preset;
    OnSlotOperation(false, slot);
    return true;
}

// Builds a Single from a stored preset and the live parameters of one group. The result keeps the
// stored preset's identity apart from the mode, so a caller that saves under another name sets the
// id itself.
PresetData IPresetManager::CreateGroupPreset(const PresetDataId& preset, std::int32_t group)
{
    const unsigned int slot = mCurrentSlot;
    CheckParamWrapper();
    PresetData result;
    ReadPreset(preset, result);
    PresetData capture = mPresetParamWrapper->CaptureGroup(group, slot);
    // CaptureGroup returns parameters without an identity, so the id is filled in before the move.
    // Group 2, for example, is then renumbered to 0, the group LoadPresetIntoGroup reads a stored
    // voice from.
    capture.id = result.id;
    PresetData::MoveGroupParameters(capture, group, 0);
    PresetData::MergeParameters(result, capture);
    result.id.mode = Single;
    result.children.clear();
    result.groups.clear();
    return result;
}
} // namespace Brivant::JuceBrivantLib
