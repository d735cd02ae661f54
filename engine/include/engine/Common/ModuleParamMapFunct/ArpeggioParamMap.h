#pragma once
// Parameters of the arpeggiator (kind 61, slot 40).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct ArpeggioParameters : ModuleParameters
{
    std::int32_t word3 = 0;        ///< stored, not used by the arpeggiator
    std::int32_t runProgram0 = 0;  ///< word 7: arpeggiates kernel program 0
    std::int32_t runProgram1 = 0;  ///< word 8: arpeggiates kernel program 1
    std::int32_t order = 0;        ///< word 10: 0 up, 1 down, 2 up and down, 3 random
    std::int32_t octaveRange = 0;  ///< word 11: octaves above the keys, 0-3
    float tempo = 37.5f;           ///< word 13, free rate in steps per minute
    float division = -8.0f;        ///< word 13, tempo-sync division
    std::int32_t sync = 0;         ///< word 14: the rate follows the global tempo
};

/** Free rate of word 13 (r = word / 16384) in steps per minute. */
float ArpeggioFreeTempo(float r);

void ArpeggioPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void ArpeggioGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                            KernelGlobals* globals);

} // namespace talvexsynth
