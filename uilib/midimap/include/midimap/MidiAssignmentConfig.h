#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
/** How a parameter takes over from a controller whose value disagrees with it. */
enum MidiTakeoverMode : int32_t
{
    kTakeoverNone = 0,           ///< "none": no takeover
    kTakeoverHook = 1,           ///< "hook": the parameter waits until the controller reaches it
    kTakeoverScale = 2,          ///< "scale": the parameter moves towards the controller in proportion
    kTakeoverLegacyRelative = 3  ///< "legacy_relative": the controller value is a signed-bit relative step
};

/** One controller slot of a configuration; the other fields mean nothing while mIsAssigned is false. */
struct MidiCCAssignment
{
    bool mIsAssigned;
    int32_t mParamId;
    int32_t mIsRelative; ///< 1 for relative steps; anything else reads as absolute
    int32_t mMin;        ///< lower end of the driven range, 0 to 127
    int32_t mMax;        ///< upper end of the driven range, 0 to 127
    int32_t mTakeover;   ///< a MidiTakeoverMode
};

/**
    One named configuration: 16 channels of 130 controllers, slot index = controller + channel * 130.
    Trivially copyable and always copied as a whole; a value-initialised one is all zero.
*/
struct MidiAssignmentConfig
{
    static constexpr int kNbChannels = 16;
    static constexpr int kNbControllersPerChannel = 130;
    static constexpr int kNbAssignableControllers = kNbChannels * kNbControllersPerChannel;
    static constexpr std::size_t kNameSize = 128;

    char mName[kNameSize];
    MidiCCAssignment mAssignments[kNbAssignableControllers];

    /** The texts of the three range checks of a slot index. */
    struct IndexCheckTexts
    {
        const char* controller;
        const char* channel;
        const char* index;
    };

    /** The slot index after the three range checks; -1 when a check failed and its assertion returned. */
    static int CheckedIndex(int controller, int channel, const IndexCheckTexts& texts, const char* file, int line)
    {
        const bool controllerValid = controller >= 0 && controller < kNbControllersPerChannel;
        CLogAssert(controllerValid, texts.controller, line, file, "internal", "out of range CC");
        CLogAssert(channel < kNbChannels, texts.channel, line, file, "internal", "out of range channel");
        const long long result = static_cast<long long>(controller) + static_cast<long long>(channel) * kNbControllersPerChannel;
        const bool inTable = result >= 0 && result < kNbAssignableControllers;
        CLogAssert(inTable, texts.index, line, file, "internal", "out of range controller index");
        return controllerValid && channel < kNbChannels && inTable ? static_cast<int>(result) : -1;
    }

    /** The slot index after the range checks; -1 when a check failed and its assertion returned. */
    static int GetIndex(int controller, int channel)
    {
        static constexpr IndexCheckTexts kTexts{"inMidiCC < kNbControllersPerChannel", "channel < kNbChannels",
                                                "result>=0 && result<kNbAssignableControllers"};
        return CheckedIndex(controller, channel, kTexts, __FILE__, __LINE__);
    }

    /** The slot's parameter when assigned, else -1 (also for a slot outside the table). */
    int GetParamId(int controller, int channel) const
    {
        const int index = GetIndex(controller, channel);
        if (index < 0 || !mAssignments[index].mIsAssigned)
            return -1;
        return mAssignments[index].mParamId;
    }

    /** Assigns the slot to paramId, absolute, over the whole range; the takeover mode is kept. */
    void AssignParam(int controller, int channel, int paramId)
    {
        const int index = GetIndex(controller, channel);
        if (index < 0)
            return;
        MidiCCAssignment& slot = mAssignments[index];
        slot.mIsAssigned = true;
        slot.mParamId = paramId;
        slot.mIsRelative = 0;
        slot.mMin = 0;
        slot.mMax = 127;
    }

    /** The stored name's length (at most 127). */
    std::size_t GetNameLength() const { return strnlen(mName, kNameSize - 1); }

    /** The stored name. */
    std::string GetName() const { return std::string(mName, GetNameLength()); }

    /** Stores name, cut to 127 characters. */
    void SetName(const std::string& name)
    {
        const std::size_t length = name.size() < kNameSize - 1 ? name.size() : kNameSize - 1;
        std::memset(mName, 0, kNameSize);
        std::memcpy(mName, name.data(), length);
    }

    /** True when the stored name has exactly the bytes of name. */
    bool HasName(const std::string& name) const
    {
        const std::size_t length = GetNameLength();
        return length == name.size() && std::memcmp(mName, name.data(), length) == 0;
    }
};

/** The takeover state of one controller slot; -1.0 means that nothing was received yet. */
struct MidiControllerState
{
    float mLastMidiValue = -1.0f;  ///< the last incoming normalised controller value
    float mLastParamValue = -1.0f; ///< the parameter value after the last takeover step
    int32_t mIsHooked = 0;         ///< 1 while the controller drives the parameter directly
};
} // namespace Brivant::JuceBrivantLib
