#pragma once
// Parameters of the keyboard follow (kind 2).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

constexpr int kCurveTablePoints = 7;

struct KeyboardFollowParameters : ModuleParameters
{
    /** Params 7-18: per key-follow output k, amount (7 + 3k), unused (8 + 3k), centre key (9 + 3k). */
    float follow[12] = {0.25f, 2.0f, 60.0f, 0.25f, 0.0f, 60.0f, 0.25f, 0.0f, 60.0f, 0.25f, 0.0f, 60.0f};
    std::int32_t tableChoice = 0;  ///< param 19: entry 0 or 1 of the note and pitch-bend tables
    float glide = 0.0f;            ///< param 20 as word / 16384
    float glideTimeMs = 0.0f;      ///< param 20 mapped to milliseconds
    float velocityCurve[4] = {0.0f, 0.5f, 0.5f, 1.0f};   ///< params 31-34: Y0, X1, Y1, Y2
    float aftertouchCurve[4] = {0.0f, 0.5f, 0.5f, 1.0f}; ///< params 35-38: Y0, X1, Y1, Y2
    float velocityTable[kCurveTablePoints] = {};
    float aftertouchTable[kCurveTablePoints] = {};

    float Amount(int output) const { return follow[3 * output]; }
    float CentreKey(int output) const { return follow[3 * output + 2]; }
};

/** Glide law: x = word / 16384 limited to 0-1, interpolated in the slope-time table (ms). */
float StandardSlopeTimeMs(float x);

/**
    Values at x = 0, 1/(n-1) ... 1 of the quadratic Bezier curve through (0, y0), (x1, y1), (1, y2),
    each limited to [-1, 1]; tolerance 0.1 / (n - 1) on x.
*/
void FillBezierTable(float* table, int n, float y0, float x1, float y1, float y2);

void KeyboardFollowPresetChunk(const std::int16_t* block, int length, ModuleParameters* record,
                               KernelGlobals* globals);
void KeyboardFollowGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                  ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
