#pragma once
// Parameters of the reverb (kind 29).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct ReverbParameters : ModuleParameters
{
    float size = 0.0f;          ///< 7: gain of each line's feedback tap
    float size2 = 0.0f;         ///< 8: stored only
    float highDamping = 40.0f;  ///< 9: Hz
    float highDamping2 = 40.0f; ///< 10: Hz, stored only
    float lowDamping = 60.0f;   ///< 11: low-cut Hz
    float predelayMs = 1.0f;    ///< 12
    float dryWet = 0.0f;        ///< 13
    std::int32_t stereo = 1;    ///< 14: 0 sends the sum of all lines to both outputs
    float outputGain = 1.0f;    ///< 15
    std::int32_t bypass = 0;    ///< 16: 1 on
};

/** High-damping cut-off 40 x 1.059^(80 f) Hz. */
float ReverbHighDampingHz(float f);
/** sTableDampingFreqLow at f, Hz. */
float ReverbLowDampingHz(float f);
/** sTablePredelayFxReverb at f, milliseconds. */
float ReverbPredelayMs(float f);

void ReverbPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void ReverbGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals);

} // namespace talvexsynth
