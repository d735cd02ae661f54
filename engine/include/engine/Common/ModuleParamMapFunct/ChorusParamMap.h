#pragma once
// Parameters of the chorus and flanger (kind 24).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct ChorusParameters : ModuleParameters
{
    std::int32_t type = 0;       ///< 7: mono voices heard minus one (0-3)
    float tapDistance = 1.0f;    ///< 8: feedback-tap distance in samples
    float rate = 0.01f;          ///< 9: LFO rate in Hz
    float syncDivision = -8.0f;  ///< 9: tempo-sync division
    float depth = 0.0f;          ///< 10
    std::int32_t param11 = 0;    ///< stored only
    float feedback = 0.0f;       ///< 12: 0.9 f
    float spread = 0.0f;         ///< 13
    std::int32_t param14 = 0;    ///< stored only
    std::int32_t sync = 0;       ///< 16: tempo sync of the LFO rate
    float dryWet = 0.0f;         ///< 17
    float outputGain = 1.0f;     ///< 18: linear gain of the level curve
    std::int32_t bypass = 0;     ///< 19
};

/** sTableDelayTimeChorusType2 at f: the feedback-tap distance in samples. */
float ChorusTapDistance(float f);
/** sTableRateLfoChorus at f, in Hz. */
float ChorusLfoRate(float f);

void ChorusPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void ChorusGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals);

} // namespace talvexsynth
