#pragma once

#include <string>

#include "midimap/IMidiAssignmentManager.h"

namespace Brivant::Testing
{
/**
    A host's MIDI assignment manager: real assignment-changed and MIDI-learn parameters, a display
    name for one parameter, and controller 128 declared as aftertouch.
*/
class HostMidiManager : public JuceBrivantLib::IMidiAssignmentManager
{
public:
    static constexpr int kChangedParam = 900;
    static constexpr int kLearnParam = 901;
    static constexpr int kNamedParam = 5;

    bool IsAftertouchController(int controller) override { return controller == 128; }
    bool IsPitchBendController(int /*controller*/) override { return false; }
    bool CheckControllerTableSize(int, int) override { return true; }
    int ReservedQuery() override { return 0; }
    int GetMidiLearnParamId() override { return kLearnParam; }
    int GetAssignChangedParamId() override { return kChangedParam; }
    std::string GetParamDisplayName(int paramId) override { return paramId == kNamedParam ? "Cutoff" : "?"; }
};
} // namespace Brivant::Testing
