#pragma once
// Parameters of the voice amplifier (kind 7).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct VcaParameters : ModuleParameters
{
    std::int32_t synthType = 8; ///< param 3, stored only
    float levelDb = 11.625f;    ///< param 7 in decibels
    float level = 3.8129f;      ///< param 7 as a linear gain
    std::int32_t param8 = 0;
    float param9 = 0.0f;
    std::int32_t param10 = 0;
};

void VcaPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void VcaGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                       KernelGlobals* globals);

} // namespace talvexsynth
