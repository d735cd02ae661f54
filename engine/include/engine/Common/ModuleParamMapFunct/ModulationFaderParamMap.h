#pragma once
// Parameters of the modulation fader (kind 59).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct ModulationFaderParameters : ModuleParameters
{
    float delayTimeMs = 0.0f;
    float fadeTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;
    float word9 = 0.0f;              ///< kept from word 9, not read by the fader
    std::int32_t releaseEnable = 0;  ///< word 10
    std::int32_t word11 = 0;         ///< kept from word 11
};

/** Attack law of word 7: the attack time T in ms (delay = T / 3, fade = 2T / 3). */
float ModFaderAttackTimeMs(float a);

/** Release law of word 8, in ms. */
float ModFaderReleaseTimeMs(float r);

void ModulationFaderPresetChunk(const std::int16_t* block, int length, ModuleParameters* record,
                                KernelGlobals* globals);
void ModulationFaderGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                   ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
