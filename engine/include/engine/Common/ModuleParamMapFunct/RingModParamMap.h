#pragma once
// Parameters of the ring modulator (kind 13).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct RingModParameters : ModuleParameters
{
    std::int32_t type = 0;      ///< 3: stored only
    float frequency = 0.01f;    ///< 7: carrier, Hz
    float amount = 1.6f;        ///< 8: carrier offset
    std::int32_t param14 = 0;   ///< stored only
    float dryWet = 0.0f;        ///< 15
    float level = 1.0f;         ///< 16: linear gain of the level curve
    std::int32_t bypass = 0;    ///< 17: 1 = dry signal only
};

/** sTableHfoFreqRingMod at v, Hz. */
float RingModFrequency(float v);
/** sTableHfoAmount at v. */
float RingModAmount(float v);

void RingModPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void RingModGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                           KernelGlobals* globals);

} // namespace talvexsynth
