/*
 * Holds, in one process-wide object, a table of assignments and a table of ranges, both indexed by
 * channel first and controller second, and hands out their entries as const references.
 */
#pragma once

#include <array>
#include <cstdint>

#include "Midi/IMidiAssignmentManager.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/** The process-wide MIDI assignment manager: 16 channels of 130 controllers. */
class BasicMidiAssignmentManager : public IMidiAssignmentManager, public CSingleton<BasicMidiAssignmentManager>
{
public:
    static constexpr int kNbChannels = 16;
    static constexpr int kNbControllers = 130;

    /** One assignment of a controller. */
    struct Assignment
    {
        uint32_t paramId = 0;
        int32_t kind = 0;
    };
    /** The range of one controller. */
    struct Range
    {
        float min = -1.0f;
        float max = -1.0f;
        int32_t flags = 0;
    };

    BasicMidiAssignmentManager() = default;
    ~BasicMidiAssignmentManager() override = default;

    bool CheckDimensions(int /*nbChannels*/, int /*nbControllersPerChannel*/) override { return true; }

    // The caller keeps channel in 0 to 15 and controller in 0 to 129, as both indices reach the
    // arrays as given. The reference points into the table and lives as long as the manager.
    const Assignment& GetAssignment(int channel, int controller) const { return mAssignments[channel][controller]; }
    const Range& GetRange(int channel, int controller) const { return mRanges[channel][controller]; }

private:
    // Each table has 16 times 130, so 2080, entries stored inside the object.
    std::array<std::array<Assignment, kNbControllers>, kNbChannels> mAssignments{};
    std::array<std::array<Range, kNbControllers>, kNbChannels> mRanges{};
};
} // namespace Brivant::JuceBrivantLib
