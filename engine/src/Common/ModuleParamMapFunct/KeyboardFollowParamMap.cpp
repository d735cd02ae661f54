/*
 * Loads and edits follow values, a glide time and two response curves, and keeps each curve's
 * lookup table in step with its four control values. A block load reads everything, rebuilds both
 * tables and then puts constants into some follow slots. An edit changes one value and rebuilds
 * the tables only when that value belongs to a curve.
 */
#include "engine/Common/ModuleParamMapFunct/KeyboardFollowParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
const float sStandardTableSlopeTimeMs[13] = {0.0f,   7.5f,   15.0f,  30.0f,   60.0f,   120.0f,  240.0f,
                                             480.0f, 860.0f, 1720.0f, 3440.0f, 6880.0f, 13600.0f};

constexpr int kMaxCurveIterations = 200;

void RebuildCurves(KeyboardFollowParameters& p)
{
    const float* v = p.velocityCurve;
    FillBezierTable(p.velocityTable, kCurveTablePoints, v[0], v[1], v[2], v[3]);
    const float* a = p.aftertouchCurve;
    FillBezierTable(p.aftertouchTable, kCurveTablePoints, a[0], a[1], a[2], a[3]);
}

// Follow slots come in threes, and only the middle one takes the word; the outer two are held at
// 0.25 and 60. Parameter 11 has index 4, and 4 % 3 is 1, so its word is stored, while parameter 9
// has index 2 and always becomes 60.
void StoreFollow(KeyboardFollowParameters& p, int parameter, std::int16_t word)
{
    const int index = parameter - 7;
    switch (index % 3)
    {
        case 0: p.follow[index] = 0.25f; break;
        case 2: p.follow[index] = 60.0f; break;
        default: p.follow[index] = FixedToFloat(word); break;
    }
}

void StoreGlide(KeyboardFollowParameters& p, std::int16_t word)
{
    p.glide = FixedToFloat(word);
    p.glideTimeMs = StandardSlopeTimeMs(p.glide);
}
} // namespace

float StandardSlopeTimeMs(float x)
{
    if (x > 1.0f)
        x = 1.0f;
    // Written as a negated comparison so that NaN, which also passes the test above, ends up as
    // zero.
    if (!(x >= 0.0f))
        x = 0.0f;
    return TableLookup(sStandardTableSlopeTimeMs, x);
}

// Samples a quadratic Bezier curve from (0, y0) to (1, y2) with control point (x1, y1) at n evenly
// spaced x positions. Each inner point first searches for the t whose x matches, then evaluates y
// there. With n below 2 the table is left alone, since the spacing divides by n - 1.
void FillBezierTable(float* table, int n, float y0, float x1, float y1, float y2)
{
    if (n < 2)
        return;
    // The search stops within a tenth of the spacing between points: n = 11 gives 0.01.
    const float tolerance = 0.1f / float(n - 1);
    float guess = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float t;
        if (i == 0)
            t = 0.0f;
        else if (i == n - 1)
            t = 1.0f;
        else
        {
            const float target = float(i) / float(n - 1);
            t = guess;
            // Bounded so that a curve whose x does not reach the target cannot hang the reader.
            for (int k = 0; k < kMaxCurveIterations; ++k)
            {
                const float x = t * t + 2.0f * t * (1.0f - t) * x1;
                const float error = x - target;
                if (std::fabs(error) <= tolerance)
                    break;
                // For x1 between 0 and 1, x rises at most twice as fast as t, so a step of half
                // the error approaches the target without overshooting it.
                t = t - 0.5f * error;
                if (!(t >= 0.0f))
                    t = 0.0f;
                if (t > 1.0f)
                    t = 1.0f;
            }
        }
        float y = (1.0f - t) * (1.0f - t) * y0 + 2.0f * t * (1.0f - t) * y1 + t * t * y2;
        if (y > 1.0f)
            y = 1.0f;
        // Table values stay within -1 to 1, and NaN becomes -1.
        if (!(y >= -1.0f))
            y = -1.0f;
        table[i] = y;
        // The next search starts ahead of this t, which saves iterations: with n = 5, i = 1 and t
        // = 0.25 it begins at 0.25 + 0.75 / 4 = 0.4375.
        if (i > 0)
            guess = t + (1.0f - t) / float(n - i);
    }
}

void KeyboardFollowPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<KeyboardFollowParameters*>(record);
    const ChunkView chunk(block, length);
    for (int n = 7; n <= 18; ++n)
        chunk.Read(n, p.follow[n - 7], FixedToFloat);
    chunk.Read(19, p.tableChoice, [](std::int16_t w) { return std::int32_t(w); });
    if (chunk.Has(20))
        StoreGlide(p, chunk.Word(20));
    for (int n = 31; n <= 34; ++n)
        chunk.Read(n, p.velocityCurve[n - 31], FixedToFloat);
    for (int n = 35; n <= 38; ++n)
        chunk.Read(n, p.aftertouchCurve[n - 35], FixedToFloat);
    RebuildCurves(p);
    // The read loop has just written words into these slots, so the constants must be stored after
    // it.
    for (int k = 0; k < 4; ++k)
    {
        p.follow[3 * k] = 0.25f;
        p.follow[3 * k + 2] = 60.0f;
    }
    p.follow[1] = 2.0f;
}

void KeyboardFollowGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                  ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<KeyboardFollowParameters*>(record);
    if (parameter >= 7 && parameter <= 18)
    {
        StoreFollow(p, parameter, value);
        display = p.follow[parameter - 7];
        unit = 4;
    }
    else if (parameter == 19)
    {
        p.tableChoice = value;
        display = float(value);
        unit = 7;
    }
    else if (parameter == 20)
    {
        StoreGlide(p, value);
        display = p.glide;
        unit = 11;
    }
    else if (parameter >= 31 && parameter <= 38)
    {
        // Parameters 31 to 34 address the velocity curve and 35 to 38 the aftertouch curve,
        // matching the block's word numbers.
        float* curve = parameter <= 34 ? &p.velocityCurve[parameter - 31] : &p.aftertouchCurve[parameter - 35];
        *curve = FixedToFloat(value);
        RebuildCurves(p);
        display = *curve;
        unit = 4;
    }
}

} // namespace talvexsynth
