/*
 * Maps each module kind to its parameter record type, so that storage can be laid out at compile
 * time and filled by kind at run time. ProgramParameters adds up the rounded sizes for the kinds
 * of slots 0-31 to get the length of its inline byte array. ConstructRecord takes storage of the
 * size given here, so both functions must agree on a kind's type: a larger type on the
 * constructing side would run into the next record.
 */
#pragma once
// The parameter record type of every kind, so that records can be sized and constructed by kind.
// A kind that gets its own record type is added to RecordSizeOfKind and ConstructRecord.

#include "engine/Common/Connections/ConnectionsParameters.h"
#include "engine/Common/ModuleParamMapFunct/ChorusParamMap.h"
#include "engine/Common/ModuleParamMapFunct/DelayParamMap.h"
#include "engine/Common/ModuleParamMapFunct/DistortionParamMap.h"
#include "engine/Common/ModuleParamMapFunct/AmbientNoiseParamMap.h"
#include "engine/Common/ModuleParamMapFunct/EnvelopeParamMap.h"
#include "engine/Common/ModuleParamMapFunct/FilterParamMap.h"
#include "engine/Common/ModuleParamMapFunct/KeyTriggParamMap.h"
#include "engine/Common/ModuleParamMapFunct/KeyboardFollowParamMap.h"
#include "engine/Common/ModuleParamMapFunct/LfoParamMap.h"
#include "engine/Common/ModuleParamMapFunct/ModulationFaderParamMap.h"
#include "engine/Common/ModuleParamMapFunct/ParamEQParamMap.h"
#include "engine/Common/ModuleParamMapFunct/PhaserParamMap.h"
#include "engine/Common/ModuleParamMapFunct/ReverbParamMap.h"
#include "engine/Common/ModuleParamMapFunct/RingModParamMap.h"
#include "engine/Common/ModuleParamMapFunct/OscillatorParamMap.h"
#include "engine/Common/ModuleParamMapFunct/SequencerParamMap.h"
#include "engine/Common/ModuleParamMapFunct/VcaParamMap.h"
#include "engine/Common/ModuleParamMapFunct/VoiceMixerParamMap.h"
#include "engine/Common/ProgramStuff/ProgramHeaderParameters.h"
#include "engine/Common/Parameters/ModulesConf.h"

#include <cstddef>

namespace talvexsynth
{

/** Room kept for the record of a kind whose fields are not built yet. */
template <std::size_t Bytes>
struct ReservedParameters : ModuleParameters
{
    // Starts right after the eight one-byte header fields, so the 512-byte variant takes 520 bytes
    // in total.
    alignas(8) unsigned char fields[Bytes] = {};
};

using ReservedSmallParameters = ReservedParameters<512>;

// ProgramParameters aligns its storage to this value too, so a record type must not need a
// stricter alignment than 16.
constexpr std::size_t kRecordAlignment = 16;

constexpr std::size_t AlignRecord(std::size_t size)
{
    // The integer division drops the remainder, so adding 15 first makes it round up: 520 gives
    // 535 / 16 = 33, hence 528, while an exact multiple such as 32 stays 32.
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
        // These three kinds share a record that is just the common header.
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
        // Kinds without a case, such as 46, 48, 49 and 61 of the top slots, get the reserved size
        // rather than an error. The kinds of slots 0-31 all have a case above.
        default: return sizeof(ReservedSmallParameters);
    }
}

/** Constructs the record of a kind in storage of RecordSizeOfKind(kind) bytes. */
ModuleParameters* ConstructRecord(int kind, void* storage);

} // namespace talvexsynth
