#pragma once
// Parameters of an effect slot (kind 49, slots 35-37): the hosted kind and the hosted module's record.

#include "engine/Common/Parameters/ModuleParameters.h"
#include "engine/Common/Parameters/ParameterRecordTypes.h"

#include <algorithm>
#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/** Kinds an effect slot can host: bypass, chorus, delay, reverb and stereo phaser. */
constexpr bool IsEffectBodyKind(int kind)
{
    return kind == kKindBypass || kind == kKindChorus || kind == kKindDelay || kind == kKindReverb
           || kind == kKindAnalogDualPhaser;
}

/** Chunk word of the slot where the hosted module's chunk begins (hosted word n = slot word n + 10). */
constexpr int kEffectNestedChunkWord = 10;

struct EffectParameters : ModuleParameters
{
    static constexpr std::size_t kHostedBytes =
        std::max({RecordSizeOfKind(kKindBypass), RecordSizeOfKind(kKindChorus), RecordSizeOfKind(kKindDelay),
                  RecordSizeOfKind(kKindReverb), RecordSizeOfKind(kKindAnalogDualPhaser)});

    /** Byte 0 hosted kind, byte 1 low byte of chunk word 8, byte 2 the slot's instance. */
    std::uint32_t packed = 0;
    alignas(kRecordAlignment) unsigned char hostedStorage[kHostedBytes] = {};

    EffectParameters();

    ModuleParameters* Hosted() { return reinterpret_cast<ModuleParameters*>(hostedStorage); }
    const ModuleParameters* Hosted() const { return reinterpret_cast<const ModuleParameters*>(hostedStorage); }
    /** Kind of the hosted record. */
    int HostedKind() const { return Hosted()->kind; }

    /**
        Makes the hosted record a fresh record of kind (an effect body kind), with its header:
        kind, the slot's instance, level 3 and the slot. Other kinds leave no hosted record.
    */
    void SetHostedKind(int kind);
};

/**
    Reads the slot's chunk: the hosted kind comes from the high byte of word 11; the hosted
    module's reader gets the nested chunk that starts at word 10.
*/
void EffectPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);

/** Forwards one parameter (number unchanged) to the hosted kind's reader. */
void EffectGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals);

} // namespace talvexsynth
