#pragma once
// Parameters of the stereo delay (kind 28).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

struct DelayParameters : ModuleParameters
{
    float time[2] = {400.0f, 400.0f};          ///< 7, 8: unsynced times in samples
    float syncDivision[2] = {-8.0f, -8.0f};    ///< 7, 8: tempo-sync divisions
    float feedback[2] = {};                    ///< 9, 10
    float cross[2] = {};                       ///< 11: line 0 into line 1; 12: line 1 into line 0
    std::int32_t param13 = 0;                  ///< stored only
    float dampingHz = 10.0f;                   ///< 14: cut-off of the damping filter
    float resonance = 0.01f;                   ///< 15: stored only
    std::int32_t link = 0;                     ///< 16: line 1 uses line 0's time and feedback
    float dryWet = 0.0f;                       ///< 17
    float sync = 0.0f;                         ///< 18: the raw word, 0 off
    float outputGain = 1.0f;                   ///< 19
    std::int32_t bypass = 0;                   ///< 20: 1 on
};

/** 2 x sTableDelayTimeInSamples at f. */
float DelayTimeSamples(float f);
/** Damping cut-off 10 x 1.059^(120 f) Hz. */
float DelayDampingHz(float f);

void DelayPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void DelayGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                         KernelGlobals* globals);

} // namespace talvexsynth
