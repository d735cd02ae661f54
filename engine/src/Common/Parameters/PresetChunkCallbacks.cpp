/*
 * Builds two tables, indexed by module kind, that lead to the function reading a whole preset
 * chunk and to the one handling a single parameter change. Every entry starts as a function that
 * does nothing, and kinds with a reader then replace theirs. A caller can therefore call through
 * any entry without testing for null.
 */
#include "engine/Common/Parameters/PresetChunkCallbacks.h"

#include "engine/Common/Parameters/ParameterRecordTypes.h"

#include "engine/Common/ModuleParamMapFunct/ArpeggioParamMap.h"
#include "engine/Common/ModuleParamMapFunct/EffectParamMap.h"
#include "engine/Common/ModuleParamMapFunct/FXMixerParamMap.h"
#include "engine/Common/ModuleParamMapFunct/MultiParamMap.h"

namespace talvexsynth
{

// Leaves the record exactly as it was.
void NullPresetChunkProc(const std::int16_t*, int, ModuleParameters*, KernelGlobals*) {}

// Also leaves display and unit alone, so a caller sees whatever it put there before the call.
void NullGetMappedValueProc(std::int16_t, int, float&, int&, ModuleParameters*, KernelGlobals*) {}

namespace
{
constexpr std::array<PresetChunkProc, kNumKinds> MakeChunkReaders()
{
    std::array<PresetChunkProc, kNumKinds> table{};
    // The fill must come before the assignments below; run afterwards, it would wipe out every
    // reader.
    for (auto& entry : table)
        entry = &NullPresetChunkProc;
    table[kKindKeyTrigg] = &KeyTriggPresetChunk;
    table[kKindKeyboardFollow] = &KeyboardFollowPresetChunk;
    table[kKindVoiceMixer] = &VoiceMixerPresetChunk;
    // The table holds plain function pointers, so the member functions named here and in the next
    // entry have to be static.
    table[kKindProgramHeader] = &ProgramHeaderParameters::PresetChunk;
    table[kKindConnections] = &ConnectionsParameters::PresetChunk;
    table[kKindModulationFader] = &ModulationFaderPresetChunk;
    table[kKindRingMod] = &RingModPresetChunk;
    table[kKindChorus] = &ChorusPresetChunk;
    table[kKindDelay] = &DelayPresetChunk;
    table[kKindReverb] = &ReverbPresetChunk;
    table[kKindDistortion] = &DistortionPresetChunk;
    table[kKindParamEQ] = &ParamEQPresetChunk;
    table[kKindAnalogPhaser] = &AnalogPhaserPresetChunk;
    table[kKindAnalogDualPhaser] = &AnalogDualPhaserPresetChunk;
    table[kKindOscillator] = &OscillatorPresetChunk;
    table[kKindFilter] = &FilterPresetChunk;
    table[kKindEnvelope] = &EnvelopePresetChunk;
    table[kKindVca] = &VcaPresetChunk;
    table[kKindLfo] = &LfoPresetChunk;
    table[kKindSequencer] = &SequencerPresetChunk;
    table[kKindGalaxy] = &GalaxyPresetChunk;
    table[kKindAmbientNoise] = &AmbientNoisePresetChunk;
    // Multi and FX mixer, like program header and connections, appear only in this table; in the
    // value table they keep the function that does nothing.
    table[kKindMulti] = &MultiPresetChunk;
    table[kKindFXMixer] = &FXMixerPresetChunk;
    table[kKindEffect] = &EffectPresetChunk;
    table[kKindArpeggio] = &ArpeggioPresetChunk;
    // Bypass, fake source and fake destination read nothing: they keep the null reader.
    return table;
}

// Same scheme as the chunk table, with a separate list of kinds: a new kind has to be entered in
// both to answer presets and parameter changes.
constexpr std::array<GetMappedValueProc, kNumKinds> MakeValueReaders()
{
    // The braces give every entry a null value first; before C++20 a constexpr function may not
    // leave a local variable uninitialized.
    std::array<GetMappedValueProc, kNumKinds> table{};
    for (auto& entry : table)
        entry = &NullGetMappedValueProc;
    table[kKindKeyTrigg] = &KeyTriggGetMappedValue;
    table[kKindKeyboardFollow] = &KeyboardFollowGetMappedValue;
    table[kKindVoiceMixer] = &VoiceMixerGetMappedValue;
    table[kKindModulationFader] = &ModulationFaderGetMappedValue;
    table[kKindRingMod] = &RingModGetMappedValue;
    table[kKindChorus] = &ChorusGetMappedValue;
    table[kKindDelay] = &DelayGetMappedValue;
    table[kKindReverb] = &ReverbGetMappedValue;
    table[kKindDistortion] = &DistortionGetMappedValue;
    table[kKindParamEQ] = &ParamEQGetMappedValue;
    table[kKindAnalogPhaser] = &AnalogPhaserGetMappedValue;
    table[kKindAnalogDualPhaser] = &AnalogDualPhaserGetMappedValue;
    table[kKindEffect] = &EffectGetMappedValue;
    table[kKindArpeggio] = &ArpeggioGetMappedValue;
    table[kKindOscillator] = &OscillatorGetMappedValue;
    table[kKindFilter] = &FilterGetMappedValue;
    table[kKindEnvelope] = &EnvelopeGetMappedValue;
    table[kKindVca] = &VcaGetMappedValue;
    table[kKindLfo] = &LfoGetMappedValue;
    table[kKindSequencer] = &SequencerGetMappedValue;
    table[kKindGalaxy] = &GalaxyGetMappedValue;
    table[kKindAmbientNoise] = &AmbientNoiseGetMappedValue;
    return table;
}
} // namespace

// Both builders are constant expressions, so the tables are complete before any dynamic
// initialization and can be used by constructors of other static objects. Indexing with [] is
// unchecked, so a kind must be below kNumKinds.
const std::array<PresetChunkProc, kNumKinds> PresetChunkCallbacks::sPresetChunkProc = MakeChunkReaders();
const std::array<GetMappedValueProc, kNumKinds> PresetChunkCallbacks::sGetMappedValueProc = MakeValueReaders();

} // namespace talvexsynth
