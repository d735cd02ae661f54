#include "engine/Common/ModuleParamMapFunct/DelayParamMap.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
const float sTableDelayTimeInSamples[11] = {200.0f,   400.0f,   800.0f,   1600.0f,  3200.0f, 6400.0f,
                                            12800.0f, 17000.0f, 22050.0f, 44100.0f, 88200.0f};
// Not monotonic: the values rise to 1.03 and end at 1.0, and the first four are equal, so a stored
// resonance cannot be traced back to its fraction.
const float sTableResFilterDelay[11] = {0.01f, 0.01f, 0.01f, 0.01f, 0.5f, 0.76f, 0.99f, 1.01f, 1.03f, 1.0f, 1.0f};

// Samples and division come from the same fraction and are stored together, so either is ready
// when sync changes.
void SetTime(DelayParameters& p, int line, float f)
{
    p.time[line] = DelayTimeSamples(f);
    p.syncDivision[line] = float(TempoSyncDivision(f));
}

void ReportTime(const DelayParameters& p, int line, float& display, int& unit)
{
    if (p.sync != 0.0f)
    {
        display = p.syncDivision[line];
        unit = 3;
    }
    else
    {
        // The time counts samples at the reference rate, and the line plays it as the same time
        // at every rate.
        display = p.time[line] * 1000.0f / float(kReferenceSampleRate);
        unit = 5;
    }
}
} // namespace

// The lookup result is doubled: a table value of 22050 becomes 44100 samples.
float DelayTimeSamples(float f)
{
    return 2.0f * TableLookup(sTableDelayTimeInSamples, f);
}

// An exponential sweep of 120 steps, each a factor of 1.059, which is close to a semitone: f = 0
// gives 10 Hz, 0.5 about 312 Hz and 1 about 9717 Hz.
float DelayDampingHz(float f)
{
    return float(10.0 * std::pow(1.059, 120.0 * double(f)));
}

void DelayPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<DelayParameters*>(record);
    const ChunkView chunk(block, length);
    for (int line = 0; line < 2; ++line)
    {
        if (chunk.Has(7 + line))
            SetTime(p, line, chunk.Fixed(7 + line));
        chunk.Read(9 + line, p.feedback[line], FixedToFloat);
        chunk.Read(11 + line, p.cross[line], FixedToFloat); // a chunk stores f, a parameter change 0.5 f
    }
    chunk.Read(13, p.param13, [](std::int16_t w) { return std::int32_t(w); });
    chunk.Read(14, p.dampingHz, [](std::int16_t w) { return DelayDampingHz(FixedToFloat(w)); });
    chunk.Read(15, p.resonance, [](std::int16_t w) { return TableLookup(sTableResFilterDelay, FixedToFloat(w)); });
    chunk.Read(17, p.dryWet, FixedToFloat);
    chunk.Read(18, p.sync, [](std::int16_t w) { return float(w); });
    chunk.Read(19, p.outputGain, [](std::int16_t w) { return LevelCurveGain(FixedToFloat(w)); });
    chunk.Read(20, p.bypass, [](std::int16_t w) { return std::int32_t(w); });
    // Word 16 is not read from the chunk; a live change of parameter 16 is what sets link again.
    p.link = 0;
}

void DelayGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                         KernelGlobals* globals)
{
    auto& p = *static_cast<DelayParameters*>(record);
    const float f = FixedToFloat(value);
    switch (parameter)
    {
        case 7:
            SetTime(p, 0, f);
            if (p.link != 0)
            {
                p.time[1] = p.time[0];
                p.syncDivision[1] = p.syncDivision[0];
            }
            ReportTime(p, 0, display, unit);
            break;
        case 8:
            if (p.link != 0)
            {
                p.time[1] = p.time[0];
                p.syncDivision[1] = p.syncDivision[0];
            }
            else
                SetTime(p, 1, f);
            ReportTime(p, 1, display, unit);
            break;
        case 9:
            p.feedback[0] = f;
            if (p.link != 0)
                p.feedback[1] = f;
            display = f;
            unit = 4;
            break;
        case 10: p.feedback[1] = f; display = f; unit = 4; break;
        case 11:
            p.cross[0] = 0.5f * f;
            if (p.link != 0)
                p.cross[1] = p.cross[0];
            display = p.cross[0];
            unit = 4;
            break;
        case 12: p.cross[1] = 0.5f * f; display = p.cross[1]; unit = 4; break;
        case 13: p.param13 = value; display = float(value); unit = 7; break;
        case 14: p.dampingHz = DelayDampingHz(f); display = p.dampingHz; unit = 1; break;
        case 15: p.resonance = TableLookup(sTableResFilterDelay, f); display = p.resonance; unit = 4; break;
        case 16: p.link = value; display = float(value); unit = 8; break;
        case 17: p.dryWet = f; display = f; unit = 8; break;
        case 18: p.sync = float(value); display = p.sync; unit = 8; break;
        case 19: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        case 20: p.bypass = value; display = float(value); unit = 8; break;
        default: break;
    }
}

} // namespace talvexsynth
