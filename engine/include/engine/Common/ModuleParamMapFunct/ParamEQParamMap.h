#pragma once
// Parameters of the parametric equaliser (kind 34).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

/** Band values in the order of chunk words 7-16. */
enum ParamEQBandValue : int
{
    kEqLowShelfFrequency = 0,
    kEqLowShelfGain,
    kEqPeak1Frequency,
    kEqPeak1Gain,
    kEqPeak1Q,
    kEqPeak2Frequency,
    kEqPeak2Gain,
    kEqPeak2Q,
    kEqHighShelfFrequency,
    kEqHighShelfGain,
    kEqNumBandValues
};

/** The four filters in chain order. */
enum ParamEQFilter : int
{
    kEqLowShelf = 0,
    kEqPeak1,
    kEqPeak2,
    kEqHighShelf,
    kEqNumFilters
};

struct ParamEQParameters : ModuleParameters
{
    float bands[kEqNumBandValues] = {20.0f, -20.0f, 20.0f, -20.0f, 1.0f, 20.0f, -20.0f, 1.0f, 20.0f, -20.0f};
    std::int32_t on[kEqNumFilters] = {}; ///< 17-20: non-zero = in the chain
    float dryWet = 0.0f;                 ///< 21
    std::int32_t param22 = 0;            ///< stored only
    float level = 1.0f;                  ///< 23
    std::int32_t bypass = 0;             ///< 24: 1 = dry signal only
};

/** Band value of word 7 + index at v (frequencies in Hz, gains in dB, Q). */
float ParamEQBandValue(int index, float v);

void ParamEQPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);
void ParamEQGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                           KernelGlobals* globals);

} // namespace talvexsynth
