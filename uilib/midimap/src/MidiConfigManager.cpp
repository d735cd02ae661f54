/*
 * Keeps two lists of configurations, working and reference, and decides how an incoming controller
 * value takes hold of a parameter. Lookups go through a search by stored name that falls back to a
 * shared empty configuration, so readers always get a valid reference. Edits made by MIDI learn
 * copy the current configuration, change the copy and store it back through SetConfig. The
 * takeover state is held apart from the configurations, one entry per controller slot, and is
 * shared by whichever configuration is selected; it is therefore cleared when the selection
 * changes to another name or a slot is reassigned. ApplyTakeover depends on being called for
 * successive controller values, since it compares each one with the state left by the previous
 * call.
 */
#include "midimap/MidiConfigManager.h"

#include <cmath>

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr float kHookDistance = 1.0f / 128.0f;
// Lower limit for a step in the branch where the parameter has more room than the controller, so
// that tiny controller movements still bring it closer.
constexpr float kScaleMinimumStep = 1.0f / 64.0f;
constexpr float kScaleSlowdown = 0.8f;

// The clamp of a takeover value to [0, 1]; NaN becomes 0.
float ClampUnit(float value)
{
    // The negated comparison is deliberate in effect: NaN fails every comparison, so it lands
    // here, whereas a test for value < 0 would let it through.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
} // namespace

// The state table gets its 16 * 130 = 2080 entries here and is never resized, so any index that
// passed the range checks is valid for it.
MidiConfigManager::MidiConfigManager() : mControllerStates(MidiAssignmentConfig::kNbAssignableControllers) {}

void MidiConfigManager::RemoveConfig(const std::string& name)
{
    const int index = FindConfigIndex(name, mConfigs);
    if (index == -1)
        return;
    mConfigs.erase(mConfigs.begin() + index);
    // After the erase, the same index denotes the follower: removing the current B from A, B, C
    // leaves C at index 1. The size test prevents a read past the end when the last entry was
    // removed.
    if (mCurrentConfigName == name && index < static_cast<int>(mConfigs.size()))
        mCurrentConfigName = mConfigs[static_cast<std::size_t>(index)].GetName();
}

void MidiConfigManager::SetConfig(const std::string& name, const MidiAssignmentConfig& config)
{
    SetConfigInList(name, config, mConfigs);
}

bool MidiConfigManager::ConfigExists(const std::string& name) const
{
    return ConfigExistsInList(name, mConfigs);
}

const MidiAssignmentConfig& MidiConfigManager::GetConfig(const std::string& name) const
{
    return GetConfigInList(name, mConfigs);
}

std::vector<std::string> MidiConfigManager::GetConfigNames() const
{
    std::vector<std::string> names;
    names.reserve(mConfigs.size());
    for (const MidiAssignmentConfig& config : mConfigs)
        names.push_back(config.GetName());
    return names;
}

int MidiConfigManager::GetMidiConfigNb() const
{
    return static_cast<int>(mConfigs.size());
}

const MidiAssignmentConfig& MidiConfigManager::GetCurrentConfig() const
{
    return GetConfigInList(mCurrentConfigName, mConfigs);
}

const std::string MidiConfigManager::GetCurrentConfigName() const
{
    return mCurrentConfigName;
}

void MidiConfigManager::SetCurrentConfigName(const std::string& name)
{
    SelectConfig(name, mCurrentConfigName, mConfigs);
}

const std::string MidiConfigManager::GetReferenceConfigName() const
{
    return mReferenceConfigName;
}

void MidiConfigManager::SetReferenceConfigName(const std::string& name)
{
    SelectConfig(name, mReferenceConfigName, mReferenceConfigs);
}

void MidiConfigManager::SelectConfig(const std::string& name, std::string& selected, const ConfigList& list)
{
    // Selecting the name that is already selected keeps the hooks, so controllers need not pick up
    // their parameters again.
    if (name != selected)
        ResetControllerStates();
    selected = ConfigExistsInList(name, list) ? name : std::string();
}

const MidiAssignmentConfig& MidiConfigManager::GetReferenceConfig() const
{
    return GetConfigInList(mReferenceConfigName, mReferenceConfigs);
}

bool MidiConfigManager::ReferenceConfigExists(const std::string& name) const
{
    return ConfigExistsInList(name, mReferenceConfigs);
}

// With duplicate names, the first entry hides the later ones from all lookups.
int MidiConfigManager::FindConfigIndex(const std::string& name, const ConfigList& list) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].HasName(name))
            return static_cast<int>(i);
    return -1;
}

bool MidiConfigManager::ConfigExistsInList(const std::string& name, const ConfigList& list) const
{
    return FindConfigIndex(name, list) != -1;
}

// The name is used only to find the entry and is not written into config, so config must already
// carry it; otherwise a later lookup by that name misses the entry.
void MidiConfigManager::SetConfigInList(const std::string& name, const MidiAssignmentConfig& config, ConfigList& list)
{
    const int index = FindConfigIndex(name, list);
    if (index >= 0)
        list[static_cast<std::size_t>(index)] = config;
    else
        list.push_back(config);
}

// The reference points into the list, so adding or removing configurations can invalidate it.
// ModifyCurrentConfig takes a copy before storing for this reason.
const MidiAssignmentConfig& MidiConfigManager::GetConfigInList(const std::string& name, const ConfigList& list) const
{
    const int index = FindConfigIndex(name, list);
    if (index < 0 || index >= static_cast<int>(list.size()))
        return mEmptyConfig;
    return list[static_cast<std::size_t>(index)];
}

// Assigning does not release other slots that drive the same parameter, and unassigning clears
// only the first slot found, so a parameter with two controllers needs two calls.
bool MidiConfigManager::SetMIDICCAssigned(int paramId, int controller, int channel)
{
    BrivantLog("midi", kLogInfo, "MidiConfigManager::SetMIDICCAssigned [CC ", controller, ",Ch", channel, "]");
    if (controller == -1)
    {
        int foundController = -1;
        int foundChannel = -1;
        FindAssignmentOfParam(paramId, foundController, foundChannel);
        if (foundController == -1)
            return false;
        const int index = foundController + foundChannel * MidiAssignmentConfig::kNbControllersPerChannel;
        ModifyCurrentConfig([index](MidiAssignmentConfig& config) { config.mAssignments[index].mIsAssigned = false; });
        // Without the reset, the slot's next assignment would start from the old parameter's hook
        // and last values.
        ResetControllerState(foundController, foundChannel);
        return true;
    }
    if (controller >= 0 && controller < MidiAssignmentConfig::kNbControllersPerChannel)
    {
        // A slot outside the table (its assertion returned) changes nothing.
        if (MidiAssignmentConfig::GetIndex(controller, channel) < 0)
            return false;
        ModifyCurrentConfig([&](MidiAssignmentConfig& config) { config.AssignParam(controller, channel, paramId); });
        ResetControllerState(controller, channel);
        return true;
    }
    // Reached for controller numbers below -1 or above 129.
    CLogAssert(false, "false", __LINE__, __FILE__, "internal");
    return false;
}

void MidiConfigManager::FindAssignmentOfParam(int paramId, int& controller, int& channel) const
{
    const MidiAssignmentConfig& config = GetCurrentConfig();
    for (int ch = 0; ch < MidiAssignmentConfig::kNbChannels; ++ch)
        for (int cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const MidiCCAssignment& slot = config.mAssignments[cc + ch * MidiAssignmentConfig::kNbControllersPerChannel];
            // An unassigned slot counts as -1 whatever parameter it still stores, so a search for
            // -1 finds the first free slot.
            if ((slot.mIsAssigned ? slot.mParamId : -1) == paramId)
            {
                controller = cc;
                channel = ch;
                return;
            }
        }
    controller = -1;
    channel = -1;
}

// Call this after assigning the slot, because AssignParam sets the flag back to absolute.
void MidiConfigManager::SetMIDICCRelative(bool relative, int controller, int channel)
{
    const int index = MidiAssignmentConfig::GetIndex(controller, channel);
    if (index < 0)
        return;
    ModifyCurrentConfig([&](MidiAssignmentConfig& config) { config.mAssignments[index].mIsRelative = relative ? 1 : 0; });
}

void MidiConfigManager::GetMIDICCAssignment(int controller, int channel, int& paramId, float& min, float& max,
                                            bool& relative, int& takeover, bool useReference) const
{
    const int index = MidiAssignmentConfig::GetIndex(controller, channel);
    const MidiAssignmentConfig& current = GetCurrentConfig();
    // The index test avoids running GetParamId's range checks, and their assertions, a second time
    // for a slot already found invalid.
    paramId = index < 0 ? -1 : current.GetParamId(controller, channel);
    const MidiAssignmentConfig* source = nullptr;
    if (paramId != -1)
    {
        source = &current;
    }
    else if (useReference && index >= 0)
    {
        // The reference configuration is consulted slot by slot, only where the current one has no
        // parameter. If it has none either, paramId stays -1 and the other outputs carry no
        // meaning.
        source = &GetReferenceConfig();
        paramId = source->GetParamId(controller, channel);
    }
    if (source == nullptr)
    {
        min = 0.0f;
        max = 1.0f;
        relative = false;
        takeover = kTakeoverNone;
        return;
    }
    const MidiCCAssignment& slot = source->mAssignments[index];
    // Converts the 7-bit ends to normalised values: 0 and 64 become 0.0 and about 0.504.
    min = static_cast<float>(slot.mMin) / 127.0f;
    max = static_cast<float>(slot.mMax) / 127.0f;
    relative = slot.mIsRelative == 1;
    takeover = slot.mTakeover;
}

// Computes the same index as MidiAssignmentConfig::GetIndex, for example controller 7 on channel 2
// gives 7 + 2 * 130 = 267; only the texts and the location reported by a failed check differ.
int MidiConfigManager::GetControllerIndex(int controller, int channel)
{
    static constexpr MidiAssignmentConfig::IndexCheckTexts kTexts{
        "inMidiCC < MidiAssignmentConfig::kNbControllersPerChannel", "channel < MidiAssignmentConfig::kNbChannels",
        "result >= 0 && result<MidiAssignmentConfig::kNbAssignableControllers"};
    return MidiAssignmentConfig::CheckedIndex(controller, channel, kTexts, __FILE__, __LINE__);
}

bool MidiConfigManager::ApplyTakeover(int controller, int channel, int mode, float& value, float incoming)
{
    if (mode == kTakeoverNone)
        return true;
    // This mode uses no slot state, so it returns before the index check.
    if (mode == kTakeoverLegacyRelative)
    {
        // Multiplying by 128 and truncating recovers the 7-bit number from n / 127: 3 / 127 * 128
        // is 3.02 and gives 3. The cap covers 1.0, which would give 128. Negative and NaN input
        // gives 0.
        int b = incoming >= 0.0f ? static_cast<int>(std::fmin(incoming * 128.0f, 127.0f)) : 0;
        // Values 0 to 63 are upward steps and 65 to 127 downward ones, so 3 means +3 and 67 means
        // -3. The result is placed around the centre 64, giving 67 / 127 and 61 / 127.
        const int step = b <= 63 ? b : (b == 64 ? 0 : -(b - 64));
        value = static_cast<float>(64 + step) / 127.0f;
        return true;
    }

    const int index = GetControllerIndex(controller, channel);
    if (index < 0)
        return false;
    MidiControllerState& state = mControllerStates[static_cast<std::size_t>(index)];
    const float entry = value;
    // Every exit below goes through here, so the next call sees this controller value even when
    // the parameter did not move. On false, the entry value is recorded and value is left
    // untouched.
    const auto finish = [&](bool result) {
        state.mLastMidiValue = incoming;
        state.mLastParamValue = result ? value : entry;
        return result;
    };
    const auto hook = [&] {
        state.mIsHooked = 1;
        value = incoming;
        return finish(true);
    };

    if (state.mIsHooked == 1)
    {
        // Exact equality means nothing else has moved the parameter since the last step. If it
        // differs, the hook is released and the pick-up tests below decide again.
        if (entry == state.mLastParamValue)
        {
            value = incoming;
            return finish(true);
        }
        state.mIsHooked = 0;
    }
    // Close enough to take over without an audible jump in position: for a parameter at 0.5, a
    // controller at 64 / 127 is 0.004 away and hooks at once, in either mode.
    if (std::fabs(incoming - entry) <= kHookDistance)
        return hook();
    const float last = state.mLastMidiValue;
    // A repeated value is no movement, so it has no direction to act on.
    if (incoming == last)
        return finish(false);

    if (mode == kTakeoverHook)
    {
        // Opposite signs mean the controller passed the parameter between two messages: with the
        // parameter at 0.5, going from 0.2 to 0.6 gives 0.1 * -0.3, so it hooks although neither
        // value was near. The test on last excludes the first message after a reset.
        if (last >= 0.0f && (incoming - entry) * (last - entry) <= 0.0f)
            return hook();
        return finish(false);
    }
    if (mode == kTakeoverScale)
    {
        // The first value only serves as the starting point from which the next movement is
        // measured.
        if (last < 0.0f)
            return finish(false);
        const float moved = incoming - last;
        // Both distances are measured to the end of the range that the controller is moving
        // towards.
        const float room = moved > 0.0f ? 1.0f - entry : entry;
        const float controllerRoom = moved > 0.0f ? 1.0f - incoming : incoming;
        // A controller at the end of its travel takes the parameter with it.
        if (controllerRoom == 0.0f)
            return hook();
        float step = 0.0f;
        // Parameter at 0.2, controller from 0.5 to 0.6: the rooms are 0.8 and 0.4, so the step is
        // 2 * 0.1 and the parameter goes to 0.4. With the parameter at 0.8 the rooms are 0.2 and
        // 0.4, and the other branch adds only 0.5 * 0.08, giving 0.84. The division relies on the
        // zero check above.
        if (room > controllerRoom)
            step = std::fmax(room / controllerRoom * std::fabs(moved), kScaleMinimumStep) * (moved < 0.0f ? -1.0f : 1.0f);
        else
            step = room / controllerRoom * (moved * kScaleSlowdown);
        value = ClampUnit(entry + step);
        // Hooks when the step reached or crossed the controller: from 0.58, with the controller
        // going from 0.5 to 0.6, the step ends at 0.685, so the parameter is set to 0.6 instead of
        // overshooting.
        if ((incoming - entry) * (incoming - value) <= 0.0f)
            return hook();
        return finish(true);
    }
    return finish(false);
}

void MidiConfigManager::ResetControllerState(int controller, int channel)
{
    const int index = GetControllerIndex(controller, channel);
    if (index >= 0)
        mControllerStates[static_cast<std::size_t>(index)] = MidiControllerState();
}

// Resets the entries in place; the table keeps its size, which the index checks rely on.
void MidiConfigManager::ResetControllerStates()
{
    for (MidiControllerState& state : mControllerStates)
        state = MidiControllerState();
}
} // namespace Brivant::JuceBrivantLib
