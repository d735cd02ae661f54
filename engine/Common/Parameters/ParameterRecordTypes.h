#pragma once
// The parameter record type of every kind, so that records can be sized and constructed by kind.
// A kind that gets its own record type is added to RecordSizeOfKind and ConstructRecord.

#include "../Connections/ConnectionsParameters.h"
#include "../ModuleParamMapFunct/ChorusParamMap.h"
#include "../ModuleParamMapFunct/DelayParamMap.h"
#include "../ModuleParamMapFunct/DistortionParamMap.h"
#include "../ModuleParamMapFunct/AmbientNoiseParamMap.h"
#include "../ModuleParamMapFunct/EnvelopeParamMap.h"
#include "../ModuleParamMapFunct/FilterParamMap.h"
#include "../ModuleParamMapFunct/KeyTriggParamMap.h"
#include "../ModuleParamMapFunct/KeyboardFollowParamMap.h"
#include "../ModuleParamMapFunct/LfoParamMap.h"
#include "../ModuleParamMapFunct/ModulationFaderParamMap.h"
#include "../ModuleParamMapFunct/ParamEQParamMap.h"
#include "../ModuleParamMapFunct/PhaserParamMap.h"
#include "../ModuleParamMapFunct/ReverbParamMap.h"
#include "../ModuleParamMapFunct/RingModParamMap.h"
#include "../ModuleParamMapFunct/OscillatorParamMap.h"
#include "../ModuleParamMapFunct/SequencerParamMap.h"
#include "../ModuleParamMapFunct/VcaParamMap.h"
#include "../ModuleParamMapFunct/VoiceMixerParamMap.h"
#include "../ProgramStuff/ProgramHeaderParameters.h"
#include "ModulesConf.h"

#include <cstddef>

namespace talvexsynth
{

/** Room kept for the record of a kind whose fields are not built yet. */
template <std::size_t Bytes>
struct ReservedParameters : ModuleParameters
{
    alignas(8) unsigned char fields[Bytes] = {};
};

using ReservedSmallParameters = ReservedParameters<512>;

constexpr std::size_t kRecordAlignment = 16;

constexpr std::size_t AlignRecord(std::size_t size)
{
    return (size + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment;
}

/** Size of the record of a kind. */
constexpr std::size_t RecordSizeOfKind(int kind)
{
    switch (kind)
    {
        case kKindKeyTrigg: return sizeof(KeyTriggParameters);
        case kKindKeyboardFollow: return sizeof(KeyboardFollowParameters);
        case kKindVoiceMixer: return sizeof(VoiceMixerParameters);
        case kKindProgramHeader: return sizeof(ProgramHeaderParameters);
        case kKindConnections: return sizeof(ConnectionsParameters);
        case kKindModulationFader: return sizeof(ModulationFaderParameters);
        case kKindFakeDestination:
        case kKindFakeSource:
        case kKindBypass: return sizeof(EmptyParameters);
        case kKindRingMod: return sizeof(RingModParameters);
        case kKindChorus: return sizeof(ChorusParameters);
        case kKindDelay: return sizeof(DelayParameters);
        case kKindReverb: return sizeof(ReverbParameters);
        case kKindDistortion: return sizeof(DistortionParameters);
        case kKindParamEQ: return sizeof(ParamEQParameters);
        case kKindAnalogPhaser: return sizeof(AnalogPhaserParameters);
        case kKindAnalogDualPhaser: return sizeof(AnalogDualPhaserParameters);
        case kKindOscillator: return sizeof(OscillatorParameters);
        case kKindFilter: return sizeof(FilterParameters);
        case kKindEnvelope: return sizeof(EnvelopeParameters);
        case kKindVca: return sizeof(VcaParameters);
        case kKindLfo: return sizeof(LfoParameters);
        case kKindSequencer: return sizeof(SequencerParameters);
        case kKindGalaxy: return sizeof(GalaxyParameters);
        case kKindAmbientNoise: return sizeof(AmbientNoiseParameters);
        default: return sizeof(ReservedSmallParameters);
    }
}

/** Constructs the record of a kind in storage of RecordSizeOfKind(kind) bytes. */
ModuleParameters* ConstructRecord(int kind, void* storage);

} // namespace talvexsynth
