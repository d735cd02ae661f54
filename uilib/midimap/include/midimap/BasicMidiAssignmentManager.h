#pragma once

#include <string>

#include "midimap/IMidiAssignmentManager.h"
#include "foundation/Singleton.h"

namespace Brivant::JuceBrivantLib
{
/** The process-wide MIDI assignment manager, without a host: the host hooks give fixed answers. */
class BasicMidiAssignmentManager : public IMidiAssignmentManager, public CSingleton<BasicMidiAssignmentManager>
{
public:
    BasicMidiAssignmentManager() = default;
    ~BasicMidiAssignmentManager() override = default;
    BasicMidiAssignmentManager(const BasicMidiAssignmentManager&) = delete;
    BasicMidiAssignmentManager& operator=(const BasicMidiAssignmentManager&) = delete;

    bool IsAftertouchController(int /*controller*/) override { return false; }
    bool IsPitchBendController(int /*controller*/) override { return false; }
    bool CheckControllerTableSize(int /*nbChannels*/, int /*nbControllersPerChannel*/) override { return true; }
    int ReservedQuery() override { return 0; }
    int GetMidiLearnParamId() override { return -1; }
    int GetAssignChangedParamId() override { return -1; }
    std::string GetParamDisplayName(int /*paramId*/) override { return {}; }
};
} // namespace Brivant::JuceBrivantLib
