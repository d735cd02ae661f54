#pragma once

namespace Brivant::JuceBrivantLib
{
/** The MIDI controller assignment tables of the UI. */
class IMidiAssignmentManager
{
public:
    virtual ~IMidiAssignmentManager() = default;

    /** Whether the assignment tables have the given dimensions. */
    virtual bool CheckDimensions(int nbChannels, int nbControllersPerChannel) = 0;
};
} // namespace Brivant::JuceBrivantLib
