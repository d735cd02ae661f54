#pragma once

#include <string>

#include "midimap/MidiConfigManager.h"

namespace Brivant::JuceBrivantLib
{
/** The controller map with the hooks through which a host tells the UI library about its MIDI handling. */
class IMidiAssignmentManager : public MidiConfigManager
{
public:
    ~IMidiAssignmentManager() override = default;

    /** Whether controller number 128 or 129 stands for aftertouch. */
    virtual bool IsAftertouchController(int controller) = 0;
    /** Whether controller number 128 or 129 stands for pitch-bend. */
    virtual bool IsPitchBendController(int controller) = 0;
    /** Whether the host's controller table has these dimensions; the UI builder refuses to build otherwise. */
    virtual bool CheckControllerTableSize(int nbChannels, int nbControllersPerChannel) = 0;
    /** Reserved for hosts; unused. */
    virtual int ReservedQuery() = 0;
    /** The parameter that switches MIDI learn on (non-zero) and off (0). */
    virtual int GetMidiLearnParamId() = 0;
    /** The parameter announcing an assignment change: the changed parameter, or -1 for any. */
    virtual int GetAssignChangedParamId() = 0;
    /** The name under which the learn dialog shows a parameter. */
    virtual std::string GetParamDisplayName(int paramId) = 0;
};
} // namespace Brivant::JuceBrivantLib
