/*
 * Turns preset words and single edits into a filter's cutoff, resonance, taps and input gain. The
 * model and type held in the record choose the conversion, so a block load first gathers its words
 * and derives the results at the end. An edit converts one word with whatever model and type the
 * record holds at that moment. The incoming fractions are kept in cutoffValue and resonanceValue
 * beside the converted numbers.
 */
#include "engine/Common/ModuleParamMapFunct/FilterParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
// The last entry repeats the one before it, so the curve stays flat at its top end.
const float sTableCutOffTalvex4PLP[13] = {13.9f,  39.02f, 62.2f,     125.0f, 235.0f,      451.0f, 814.0f,
                                          1800.0f, 3259.559f, 6456.0f, 12186.849f, 16050.0f, 16050.0f};
const float sTableCutOffTalvex1PHP[7] = {3.0f, 229.192f, 696.239f, 1263.0f, 1701.0f, 2529.0f, 2914.0f};
const float sTableResFilterTalvex4PLP[13] = {0.0001f, 0.001f, 0.03f,  0.067f, 0.17f,     0.3f,     0.42f,
                                             0.546f,  0.633f, 0.735f, 0.849f, 0.883955f, 0.883955f};
const float sTableResFilterTalvex2PHP[11] = {0.01f, 0.01f, 0.01f, 0.01f, 0.5f, 0.76f,
                                             0.99f, 1.01f, 1.03f, 1.0f,  1.0f};
const float sTableFilterTypeCoeff1[5] = {0, 0, 1, 0, 0};
const float sTableFilterTypeCoeff2[5] = {0, 0, 0, 0, 1};
const float sTableFilterTypeCoeff5[5] = {1, -2, 1, 0, 0};

// 1.059 is close to the twelfth root of two, so scale * x acts as a count of semitones above base.
// With base 10 and scale 120, x = 1 gives about 9716; with base 5 and scale 82 it gives about 550.
float Exponential(float base, float scale, float x)
{
    return base * float(std::pow(1.059, double(scale * x)));
}
} // namespace

// The two low-pass types share one table under model 8, while the other models give
// kFilterLowPass12 an exponential curve. kFilterHighPassTable has a curve only under model 8. A
// type without a curve gets the fraction x back unscaled.
float FilterCutoffHz(int model, int type, float x)
{
    if (model == 8)
    {
        switch (type)
        {
            case kFilterLowPass12:
            case kFilterLowPass24: return TableLookup(sTableCutOffTalvex4PLP, x);
            case kFilterHighPassExp: return Exponential(5.0f, 82.0f, x);
            case kFilterHighPassTable: return TableLookup(sTableCutOffTalvex1PHP, x);
            default: return x;
        }
    }
    switch (type)
    {
        case kFilterLowPass12: return Exponential(10.0f, 120.0f, x);
        case kFilterLowPass24: return TableLookup(sTableCutOffTalvex4PLP, x);
        case kFilterHighPassExp: return Exponential(5.0f, 82.0f, x);
        default: return x;
    }
}

// Outside model 8 the result is linear whatever the type, so x = 0.5 gives 2. Under model 8 the
// table value is scaled by the same factor of 4: the low-pass table tops out at 0.883955, or about
// 3.54, and the high-pass one peaks at 1.03, or 4.12. The default case returns x without that
// factor.
float FilterResonance(int model, int type, float x)
{
    if (model != 8)
        return 4.0f * x;
    switch (type)
    {
        case kFilterLowPass12:
        case kFilterLowPass24: return 4.0f * TableLookup(sTableResFilterTalvex4PLP, x); // 2PLP and 4PLP agree
        case kFilterHighPassExp: return 4.0f * TableLookup(sTableResFilterTalvex2PHP, x);
        default: return x;
    }
}

// Copies the five taps that belong to the current type. An unlisted type leaves coefficients null,
// and then both the taps and inputGain keep their earlier values.
void FilterParameters::ApplyType()
{
    const float* coefficients = type == kFilterLowPass12 ? sTableFilterTypeCoeff1
                                : type == kFilterLowPass24 ? sTableFilterTypeCoeff2
                                : (type == kFilterHighPassExp || type == kFilterHighPassTable) ? sTableFilterTypeCoeff5
                                                                                               : nullptr;
    if (coefficients)
        for (int i = 0; i < 5; ++i)
            taps[i] = coefficients[i];
    // Only the low-pass types set the gain. The high-pass types keep what is already there, which
    // after a block load is the value from word 13.
    if (type == kFilterLowPass12)
        inputGain = 1.1f;
    else if (type == kFilterLowPass24)
        inputGain = 1.0f;
}

void FilterPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    // The cast is unchecked, so the caller must pass a record that really is a FilterParameters.
    auto& p = *static_cast<FilterParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    // The divisor is 2 to the power 28, so even the largest word, 32767, becomes only about
    // 0.00012.
    const auto wide = [](std::int16_t w) { return float(w) / 268435456.0f; };
    chunk.Read(3, p.model, integer);
    chunk.Read(7, p.cutoffValue, FixedToFloat);
    chunk.Read(8, p.resonanceValue, FixedToFloat);
    chunk.Read(9, p.unused9, FixedToFloat);
    chunk.Read(10, p.unused10, FixedToFloat);
    chunk.Read(11, p.type, integer);
    chunk.Read(12, p.unused12, integer);
    chunk.Read(13, p.inputGain, wide);
    chunk.Read(14, p.unused14, wide);
    chunk.Read(15, p.unused15, integer);
    chunk.Read(16, p.unused16, FixedToFloat);
    chunk.Read(17, p.algorithm, integer);
    // These steps must follow all the reads. The type arrives in word 11, after the cutoff and
    // resonance words, so converting those as they are read would use the previous type's curve.
    // ApplyType also has to come after word 13, because it may replace the inputGain stored from
    // there.
    p.cutoff = FilterCutoffHz(p.model, p.type, p.cutoffValue);
    p.resonance = FilterResonance(p.model, p.type, p.resonanceValue);
    p.ApplyType();
}

void FilterGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals*)
{
    auto& p = *static_cast<FilterParameters*>(record);
    switch (parameter)
    {
        case 7:
            p.cutoffValue = FixedToFloat(value);
            p.cutoff = FilterCutoffHz(p.model, p.type, p.cutoffValue);
            display = p.cutoff;
            unit = 1;
            break;
        case 8:
            p.resonanceValue = FixedToFloat(value);
            p.resonance = FilterResonance(p.model, p.type, p.resonanceValue);
            display = p.resonance;
            unit = 4;
            break;
        case 11:
            p.type = value;
            p.ApplyType();
            display = float(p.type);
            unit = 11;
            break;
        // The cases from here to 17 report the stored field and do not use value.
        case 9: display = p.unused9; unit = 9; break;
        case 10: display = p.unused10; unit = 1; break;
        case 16: display = p.unused16; unit = 1; break;
        case 12: display = float(p.unused12); unit = 7; break;
        case 14: display = p.unused14; unit = 7; break;
        // The gain is shown in decibels: the 1.1 that ApplyType sets for kFilterLowPass12 appears
        // as about 0.83.
        case 13: display = 20.0f * std::log10(p.inputGain); unit = 0; break;
        case 15: display = float(p.unused15); unit = 8; break;
        case 17: display = float(p.algorithm); unit = 4; break;
        default: break;
    }
}

} // namespace talvexsynth
