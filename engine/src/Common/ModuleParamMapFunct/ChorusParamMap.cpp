/*
 * Turns chorus preset words and parameter changes into the values kept in the record, with the
 * same curves on both paths. Table lookups give the tap distance and LFO rate, feedback is scaled
 * down, and the output level becomes a gain. A live change also reports a number to show and a
 * unit code, and that number is not always the stored one.
 */
#include "engine/Common/ModuleParamMapFunct/ChorusParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sTableDelayTimeChorusType2[14] = {1.0f,   10.0f,  50.0f,  100.0f,  150.0f,  200.0f,  250.0f,
                                              300.0f, 400.0f, 500.0f, 1000.0f, 1500.0f, 2250.0f, 3500.0f};
const float sTableRateLfoChorus[9] = {0.01f, 0.03f, 0.1f, 0.4f, 0.7f, 1.0f, 1.8f, 2.9f, 5.0f};

// One fraction gives both the free LFO rate and the synced division. Both are kept, so a change of
// sync needs no fresh rate word.
void SetRate(ChorusParameters& p, float f)
{
    p.rate = ChorusLfoRate(f);
    p.syncDivision = float(TempoSyncDivision(f));
}
} // namespace

float ChorusTapDistance(float f)
{
    return TableLookup(sTableDelayTimeChorusType2, f);
}

float ChorusLfoRate(float f)
{
    return TableLookup(sTableRateLfoChorus, f);
}

// Word numbers match the parameter numbers of ChorusGetMappedValue. A scaling changed here has to
// change there too, or a loaded preset and a live edit to the same value would differ.
void ChorusPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ChorusParameters*>(record);
    const ChunkView chunk(block, length);
    auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(7, p.type, integer);
    chunk.Read(8, p.tapDistance, [](std::int16_t w) { return ChorusTapDistance(FixedToFloat(w)); });
    if (chunk.Has(9))
        SetRate(p, chunk.Fixed(9));
    chunk.Read(10, p.depth, FixedToFloat);
    chunk.Read(11, p.param11, integer);
    // A full-scale fraction of 1 is stored as 0.9, and 0.5 as 0.45.
    chunk.Read(12, p.feedback, [](std::int16_t w) { return 0.9f * FixedToFloat(w); });
    chunk.Read(13, p.spread, FixedToFloat);
    chunk.Read(14, p.param14, integer);
    chunk.Read(16, p.sync, integer);
    chunk.Read(17, p.dryWet, FixedToFloat);
    chunk.Read(18, p.outputGain, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(19, p.bypass, integer);
}

void ChorusGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals*)
{
    auto& p = *static_cast<ChorusParameters*>(record);
    const float f = FixedToFloat(value);
    switch (parameter)
    {
        case 7: p.type = value; display = float(value); unit = 7; break;
        case 11: p.param11 = value; display = float(value); unit = 7; break;
        case 8: p.tapDistance = ChorusTapDistance(f); display = p.tapDistance; unit = 5; break;
        case 9:
            SetRate(p, f);
            // Sync selects only what is reported; SetRate has already stored both values.
            display = p.sync != 0 ? p.syncDivision : p.rate;
            unit = p.sync != 0 ? 3 : 1;
            break;
        case 10: p.depth = f; display = f; unit = 4; break;
        case 12: p.feedback = 0.9f * f; display = p.feedback; unit = 4; break;
        case 13: p.spread = f; display = f; unit = 4; break;
        case 17: p.dryWet = f; display = f; unit = 4; break;
        case 14: p.param14 = value; display = float(value); unit = 8; break;
        case 16: p.sync = value; display = float(value); unit = 8; break;
        case 19: p.bypass = value; display = float(value); unit = 8; break;
        // The record gets the gain, while the display gets LevelCurveDb of the same fraction.
        case 18: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        default: break;
    }
}

} // namespace talvexsynth
