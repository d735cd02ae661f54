/*
 * Converts oscillator words into widths, codes and pitch ratios, and combines the pitch parts into
 * baseFactor. A block load reads the type first, because the width and coarse conversions depend
 * on it, and multiplies the parts together once at the end. An edit changes one part and
 * recomputes baseFactor straight away if that part enters the product.
 */
#include "engine/Common/ModuleParamMapFunct/OscillatorParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"
#include "Common/SynthModules/SemitoneTable.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
const float oscilDriverFreqTable[9] = {0.2973f, 0.2973f, 0.2973f, 0.2973f, 0.2973f,
                                       0.2973f, 0.2973f, 0.2973f, 0.2973f};
const float oscilwidthTableTalvex[7] = {0.504086f, 0.5164f, 0.61195f, 0.7194f, 0.82095f, 0.922459f, 0.97012f};
const float oscilCourseTuneTableOstrel[4] = {-12.0f, 0.0f, 12.0f, 24.0f};
const float sPwmDepthTable[7] = {0.0f, 0.0119f, 0.1107f, 0.2164f, 0.3232f, 0.431f, 0.4671f};

// Types outside 0 to 8 use the last entry, which keeps the index inside the table.
float Driver(int type)
{
    return (type >= 0 && type < 9) ? oscilDriverFreqTable[type] : oscilDriverFreqTable[8];
}

// Only type 8 bends the width through a curve; the others use the fraction as it is.
float WidthOf(const OscillatorParameters& p, float v)
{
    return p.type == 8 ? OscillatorWidthTalvex(v) : v;
}
} // namespace

// Fractions from 0 to 1 span -12 to 24 semitones. Type 0 glides between them, while the others
// drop the decimals towards zero: v = 0.4 gives 2.4 for type 0 and 2 otherwise.
float OscillatorCoarseSemitones(float v, int type)
{
    float c;
    if (v >= 1.0f)
        c = oscilCourseTuneTableOstrel[3];
    else if (!(v >= 0.0f))
        c = oscilCourseTuneTableOstrel[0];
    else
        c = TableLookup(oscilCourseTuneTableOstrel, v);
    return type == 0 ? c : std::trunc(c);
}

float OscillatorWidthTalvex(float v)
{
    if (!(v >= 0.0f))
        return oscilwidthTableTalvex[0];
    return SevenPointCurve(oscilwidthTableTalvex, v);
}

float OscillatorPwmDepth(float a)
{
    if (!(a >= 0.0f))
        return 0.0f;
    return SevenPointCurve(sPwmDepthTable, a);
}

// baseFactor is a stored product, so this must run after a change to driver, fineRatio,
// coarseRatio or octaveSemitones, or the old pitch remains. With every ratio at one it is 2 *
// 0.2973 = 0.5946.
void OscillatorParameters::UpdateBaseFactor()
{
    baseFactor = 2.0f * driver * fineRatio * coarseRatio * SemitonePower(octaveSemitones);
}

void OscillatorPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<OscillatorParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(3, p.type, integer);
    // The word counts whole octaves, so -1 becomes -12 semitones.
    chunk.Read(7, p.octaveSemitones, [](std::int16_t w) { return float(w) * 12.0f; });
    if (chunk.Has(8))
        p.width = WidthOf(p, FixedToFloat(chunk.Word(8)));
    // A fraction of 0.5 is neutral, and 0 to 1 covers ratios from 0.95 to 1.05.
    chunk.Read(9, p.fineRatio, [](std::int16_t w) { return 1.0f + 0.1f * (FixedToFloat(w) - 0.5f); });
    if (chunk.Has(10))
        p.coarseRatio = SemitonePower(OscillatorCoarseSemitones(FixedToFloat(chunk.Word(10)), p.type));
    chunk.Read(11, p.sync, integer);
    for (int k = 0; k < 4; ++k)
        chunk.Read(12 + k, p.waveCodes[k], integer);
    chunk.Read(16, p.syncOutputCode, integer);
    chunk.Read(17, p.lowFrequency, integer);
    chunk.Read(18, p.param18, FixedToFloat);
    p.driver = Driver(p.type);
    p.UpdateBaseFactor();
}

void OscillatorGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals*)
{
    auto& p = *static_cast<OscillatorParameters*>(record);
    // Only the fractional parameters use v; the type, octave and code cases work from the raw
    // word.
    const float v = FixedToFloat(value);
    switch (parameter)
    {
        case 3:
            p.type = value;
            p.driver = Driver(p.type);
            p.UpdateBaseFactor();
            display = float(p.type);
            unit = 7;
            break;
        case 7:
            p.octaveSemitones = float(value) * 12.0f;
            p.UpdateBaseFactor();
            display = p.octaveSemitones;
            unit = 11;
            break;
        case 8:
            p.width = WidthOf(p, v);
            display = p.width;
            unit = 4;
            break;
        case 9:
            p.fineRatio = 1.0f + 0.1f * (v - 0.5f);
            p.UpdateBaseFactor();
            display = p.fineRatio;
            unit = 4;
            break;
        case 10:
            p.coarseRatio = SemitonePower(OscillatorCoarseSemitones(v, p.type));
            p.UpdateBaseFactor();
            // Turns the ratio back into semitones. The exact factor, 12 / ln 2, is about 17.312;
            // the slightly larger one puts a ratio of 2 at about 12.003, so truncation shows 12
            // and rounding error cannot pull it down to 11.
            display = std::trunc(std::log(p.coarseRatio) * 17.316f);
            unit = 6;
            break;
        // Parameter 11 goes to sync, and 12 to 15 go to waveCodes 0 to 3.
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            (parameter == 11 ? p.sync : p.waveCodes[parameter - 12]) = value;
            display = float(value);
            unit = 11;
            break;
        case 16:
            p.syncOutputCode = value;
            display = float(value);
            unit = 8;
            break;
        case 17:
            p.lowFrequency = value;
            display = float(value);
            unit = 11;
            break;
        case 18:
            p.param18 = v;
            display = v;
            unit = 4;
            break;
        default: break;
    }
}

} // namespace talvexsynth
