/*
 * Fills a reverb record from a preset chunk or from a single parameter change, turning words into
 * damping frequencies, a predelay time, a gain and plain fractions. Both routes share the
 * conversion functions, yet they treat the two size words and the stereo word differently, so
 * those fields depend on which route wrote them last.
 */
#include "engine/Common/ModuleParamMapFunct/ReverbParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
// Breakpoints at thirds of the range: f = 0.5 falls midway between 200 and 300 and gives 250.
const float sTableDampingFreqLow[4] = {60.0f, 200.0f, 300.0f, 400.0f};
// Breakpoints at sevenths, the last step twice as wide as the one before: f = 0.5 gives 87.5.
const float sTablePredelayFxReverb[8] = {1.0f, 25.0f, 50.0f, 75.0f, 100.0f, 125.0f, 150.0f, 200.0f};
} // namespace

// Exponential, so equal steps of f give equal frequency ratios: each 1/80 multiplies by 1.059,
// roughly a semitone. f = 0 gives 40 Hz and f = 1 about 3.9 kHz.
float ReverbHighDampingHz(float f)
{
    return float(40.0 * std::pow(1.059, 80.0 * double(f)));
}

float ReverbLowDampingHz(float f)
{
    return TableLookup(sTableDampingFreqLow, f);
}

float ReverbPredelayMs(float f)
{
    return TableLookup(sTablePredelayFxReverb, f);
}

void ReverbPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ReverbParameters*>(record);
    const ChunkView chunk(block, length);
    auto highDamping = [](std::int16_t w) { return ReverbHighDampingHz(FixedToFloat(w)); };
    chunk.Read(7, p.size, FixedToFloat); // a chunk stores f, a parameter change 0.95 f
    chunk.Read(8, p.size2, FixedToFloat);
    chunk.Read(9, p.highDamping, highDamping);
    chunk.Read(10, p.highDamping2, highDamping);
    chunk.Read(11, p.lowDamping, [](std::int16_t w) { return ReverbLowDampingHz(FixedToFloat(w)); });
    chunk.Read(12, p.predelayMs, [](std::int16_t w) { return ReverbPredelayMs(FixedToFloat(w)); });
    chunk.Read(13, p.dryWet, FixedToFloat);
    chunk.Read(14, p.stereo, [](std::int16_t w) { return std::int32_t(w); });
    // Must stay after the read of word 14, whose result it replaces. It also runs when the chunk
    // is too short to hold that word.
    p.stereo = 1; // only a parameter change can mix the two halves
    chunk.Read(15, p.outputGain, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(16, p.bypass, [](std::int16_t w) { return std::int32_t(w); });
}

void ReverbGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals*)
{
    auto& p = *static_cast<ReverbParameters*>(record);
    const float f = FixedToFloat(value);
    switch (parameter)
    {
        // The scaled value is what gets displayed too: a full-scale word shows 0.95, not 1.
        case 7: p.size = 0.95f * f; display = p.size; unit = 4; break;
        case 8: p.size2 = 0.95f * f; display = p.size2; unit = 4; break;
        case 9: p.highDamping = ReverbHighDampingHz(f); display = p.highDamping; unit = 1; break;
        case 10: p.highDamping2 = ReverbHighDampingHz(f); display = p.highDamping2; unit = 1; break;
        case 11: p.lowDamping = ReverbLowDampingHz(f); display = p.lowDamping; unit = 1; break;
        case 12: p.predelayMs = ReverbPredelayMs(f); display = p.predelayMs; unit = 5; break;
        case 13: p.dryWet = f; display = f; unit = 4; break;
        case 14: p.stereo = value; display = float(value); unit = 8; break;
        case 16: p.bypass = value; display = float(value); unit = 8; break;
        // The field receives linear gain while the display receives decibels, both from the same
        // f.
        case 15: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        default: break;
    }
}

} // namespace talvexsynth
