/*
 * Converts ring modulator words into record fields, either all at once from a preset chunk or one
 * by one with a display number and unit code. Frequency and amount go through interpolated tables
 * shared by both routes, so a preset and a parameter change with the same word store the same
 * value.
 */
#include "engine/Common/ModuleParamMapFunct/RingModParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
// Uneven steps give the low frequencies a large part of the range: v = 0.25 falls midway between 3
// and 30 and gives 16.5.
const float sTableHfoFreqRingMod[11] = {0.01f,  0.5f,   3.0f,    30.0f,   90.0f,  300.0f,
                                        600.0f, 1200.0f, 2000.0f, 2700.0f, 3000.0f};
// Falls as the word rises: v = 0 gives 1.6, 0.5 gives 0.7 and 1 gives 0.01.
const float sTableHfoAmount[11] = {1.6f, 1.5f, 1.3f, 1.0f, 0.9f, 0.7f, 0.5f, 0.3f, 0.2f, 0.1f, 0.01f};
} // namespace

float RingModFrequency(float v)
{
    return TableLookup(sTableHfoFreqRingMod, v);
}

float RingModAmount(float v)
{
    return TableLookup(sTableHfoAmount, v);
}

void RingModPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<RingModParameters*>(record);
    const ChunkView chunk(block, length);
    auto integer = [](std::int16_t w) { return std::int32_t(w); };
    // Words 9 to 13 are not read, and the value reader has no cases for them either.
    chunk.Read(3, p.type, integer);
    chunk.Read(7, p.frequency, [](std::int16_t w) { return RingModFrequency(FixedToFloat(w)); });
    chunk.Read(8, p.amount, [](std::int16_t w) { return RingModAmount(FixedToFloat(w)); });
    chunk.Read(14, p.param14, integer);
    chunk.Read(15, p.dryWet, FixedToFloat);
    chunk.Read(16, p.level, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(17, p.bypass, integer);
}

void RingModGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                           KernelGlobals*)
{
    auto& p = *static_cast<RingModParameters*>(record);
    const float v = FixedToFloat(value);
    switch (parameter)
    {
        case 3: p.type = value; display = float(value); unit = 7; break;
        case 7: p.frequency = RingModFrequency(v); display = p.frequency; unit = 1; break;
        // Displays the table result, so the number shown goes down as the word goes up.
        case 8: p.amount = RingModAmount(v); display = p.amount; unit = 4; break;
        case 14: p.param14 = value; display = float(value); unit = 8; break;
        case 15: p.dryWet = v; display = v; unit = 4; break;
        case 16: p.level = LevelCurveGain(v); display = LevelCurveDb(v); unit = 0; break;
        case 17: p.bypass = value; display = float(value); unit = 8; break;
        default: break;
    }
}

} // namespace talvexsynth
