/*
 * Converts equaliser words into frequencies, bandwidths, decibel gains, switches and an output
 * level. Block loads and edits both pass band values through ParamEQBandValue, so a given word is
 * stored the same way by either route. Edits also choose what to display, which for some
 * parameters differs from what is stored.
 */
#include "engine/Common/ModuleParamMapFunct/ParamEQParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
// The four frequency tables hold the same values.
const float sTableParamEqLfShelvCutOff[11] = {20.0f,   50.0f,   100.0f,   500.0f,   1000.0f, 3500.0f,
                                              7000.0f, 12000.0f, 15000.0f, 18000.0f, 20000.0f};
// These three are references, not copies, so changing a value in sTableParamEqLfShelvCutOff moves
// all four frequency curves.
const float (&sTableParamEqPeak1CutOff)[11] = sTableParamEqLfShelvCutOff;
const float (&sTableParamEqPeak2CutOff)[11] = sTableParamEqLfShelvCutOff;
const float (&sTableParamEqHfShelvCutOff)[11] = sTableParamEqLfShelvCutOff;
// Steps of a tenth up to 1, then whole steps up to 10, which puts 1.0 exactly in the middle.
const float sTableNormParamLogMappingTable[19] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                                  2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
const float sTableParamEqPeakBandWidth[6] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

// The table acts as a linear gain that is then turned into decibels: v = 0 gives -20, 0.5 gives 0
// and 1 gives 20. No entry is zero, so the logarithm stays finite across the table.
float Gain(float v)
{
    return float(20.0 * std::log10(double(TableLookup(sTableNormParamLogMappingTable, v))));
}
} // namespace

// index counts from word 7. Whatever is neither a frequency nor a Q is treated as a gain,
// including an index outside the band range.
float ParamEQBandValue(int index, float v)
{
    switch (index)
    {
        case kEqLowShelfFrequency: return TableLookup(sTableParamEqLfShelvCutOff, v);
        case kEqPeak1Frequency: return TableLookup(sTableParamEqPeak1CutOff, v);
        case kEqPeak2Frequency: return TableLookup(sTableParamEqPeak2CutOff, v);
        case kEqHighShelfFrequency: return TableLookup(sTableParamEqHfShelvCutOff, v);
        case kEqPeak1Q:
        case kEqPeak2Q: return TableLookup(sTableParamEqPeakBandWidth, v);
        default: return Gain(v);
    }
}

void ParamEQPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ParamEQParameters*>(record);
    const ChunkView chunk(block, length);
    // The words after this loop start at 17, so the layout has room for ten band values, 7 to 16.
    // The edit function has the same range written out as numbers, and a change to
    // kEqNumBandValues must be matched there.
    for (int b = 0; b < kEqNumBandValues; ++b)
        if (chunk.Has(7 + b))
            p.bands[b] = ParamEQBandValue(b, chunk.Fixed(7 + b));
    auto integer = [](std::int16_t w) { return std::int32_t(w); };
    // Words 17 to 20 hold four switches; a fifth filter would collide with dryWet at word 21.
    for (int f = 0; f < kEqNumFilters; ++f)
        chunk.Read(17 + f, p.on[f], integer);
    chunk.Read(21, p.dryWet, FixedToFloat);
    chunk.Read(22, p.param22, integer);
    chunk.Read(23, p.level, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(24, p.bypass, integer);
}

void ParamEQGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                           KernelGlobals*)
{
    auto& p = *static_cast<ParamEQParameters*>(record);
    const float v = FixedToFloat(value);
    if (parameter >= 7 && parameter <= 16)
    {
        const int band = parameter - 7;
        p.bands[band] = ParamEQBandValue(band, v);
        // The record gets the Q from the table, while the display gets the incoming fraction.
        if (band == kEqPeak1Q || band == kEqPeak2Q)
        {
            display = v; // the fraction, not the Q
            unit = 4;
        }
        else
        {
            display = p.bands[band];
            const bool frequency = band == kEqLowShelfFrequency || band == kEqPeak1Frequency ||
                                   band == kEqPeak2Frequency || band == kEqHighShelfFrequency;
            // Unit 1 goes with frequencies and 0 with decibels.
            unit = frequency ? 1 : 0;
        }
        return;
    }
    switch (parameter)
    {
        case 17:
        case 18:
        case 19:
        case 20:
            p.on[parameter - 17] = value;
            display = float(value);
            unit = 8;
            break;
        case 24: p.bypass = value; display = float(value); unit = 8; break;
        case 21: p.dryWet = v; display = v; unit = 4; break;
        case 22: p.param22 = value; display = float(value); unit = 7; break;
        // The record keeps the level as a gain factor for use in processing, while the display
        // takes the decibel form from the same fraction.
        case 23: p.level = LevelCurveGain(v); display = LevelCurveDb(v); unit = 0; break;
        default: break;
    }
}

} // namespace talvexsynth
