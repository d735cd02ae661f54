#pragma once
// Parameters of the voice mixer (kind 9).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

constexpr int kVoiceMixerInputs = 5;

struct VoiceMixerParameters : ModuleParameters
{
    float levels[kVoiceMixerInputs] = {}; ///< params 7-11, word / 16384
    std::int32_t param3 = 0;              ///< stored only
};

/** Level law: 20-point table from 0.0001 (x = 0) to 10 (x = 1). */
float VoiceMixerGain(float x);

void VoiceMixerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void VoiceMixerGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals* globals);

} // namespace talvexsynth
