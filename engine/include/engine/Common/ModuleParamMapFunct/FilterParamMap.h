#pragma once
// Parameters of the filter (kind 4).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/** Filter types and algorithms. */
enum FilterType : int
{
    kFilterLowPass12 = 0,
    kFilterLowPass24 = 1,
    kFilterHighPassExp = 4,
    kFilterHighPassTable = 6
};
enum FilterAlgorithm : int
{
    kFilterOnePoleHighPass = 0,
    kFilterLadder = 2
};

struct FilterParameters : ModuleParameters
{
    std::int32_t model = 8;      ///< param 3
    float cutoffValue = 0.0f;    ///< param 7 as word / 16384
    float cutoff = 13.9f;        ///< param 7 in Hz
    float resonanceValue = 0.0f; ///< param 8 as word / 16384
    float resonance = 0.0f;      ///< param 8 mapped (x 4)
    float unused9 = 0.0f, unused10 = 0.0f, unused14 = 0.0f, unused16 = 0.0f;
    std::int32_t unused12 = 0, unused15 = 0;
    std::int32_t type = kFilterLowPass24; ///< param 11
    float inputGain = 1.0f;      ///< param 13
    std::int32_t algorithm = kFilterLadder; ///< param 17
    float taps[5] = {0, 0, 0, 0, 1};

    /** Output taps and, for the low-pass types, the input gain of the type. */
    void ApplyType();
};

/** Cutoff in Hz of x = word / 16384 for a model and type. */
float FilterCutoffHz(int model, int type, float x);
/** Resonance of x for a model and type (already multiplied by 4 where the law says so). */
float FilterResonance(int model, int type, float x);

void FilterPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void FilterGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals* globals);

} // namespace talvexsynth
