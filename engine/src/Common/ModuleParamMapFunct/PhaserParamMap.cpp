/*
 * Turns the 16-bit words of two phaser kinds into the floats and integers their records hold. Each
 * kind has a chunk reader, which fills a record from a preset block, and a value reader, which
 * stores one changed parameter and hands back a number and unit code for display. Both routes use
 * the same conversions, so a word they both handle gives the same stored value either way. Rates
 * are kept in two forms, free-running and tempo-synced, and the record's sync field decides which
 * one is displayed.
 */
#include "engine/Common/ModuleParamMapFunct/PhaserParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
// Breakpoints sit at f = 0, 0.1 ... 1 with straight lines between them. f = 0.55 lies halfway
// between 1.0 and 3.5 and gives 2.25.
const float sTableLfoRateAnalogPhaser[11] = {0.001f, 0.02f, 0.05f, 0.1f, 0.5f, 1.0f, 3.5f, 9.0f, 15.0f, 30.0f, 50.0f};
// Equal to the table above up to f = 0.6; beyond that it climbs more slowly and ends at 12 instead
// of 50.
const float sTableLfoRateAnalogDualPhaser[11] = {0.001f, 0.02f, 0.05f, 0.1f, 0.5f, 1.0f,
                                                 3.5f,   5.0f,  8.0f,  10.0f, 12.0f};

// Widens the word with its sign and without the division by 16384, for fields stored as whole
// numbers.
std::int32_t Integer(std::int16_t w)
{
    return std::int32_t(w);
}

// Linear and not clamped here: word 0 gives 20, 8192 gives 520 and 16384 gives 1020.
float SweepStart(float f)
{
    return 1000.0f * f + 20.0f;
}

// The record holds linear gain, not decibels: word 12288 is f = 0.75, which the curve puts at 0
// dB, so 1.0 is stored.
float Level(std::int16_t w)
{
    return LevelCurveGain(FixedToFloat(w));
}

/** Rate of one LFO: the table value and the sync division of f. */
template <typename Target>
void SetRate(Target& target, float (*table)(float), float f)
{
    // Both forms are stored whatever the sync setting, so switching sync later needs no new rate
    // word. With the single phaser's table, f = 0.5 gives rate 1.0 and division 2.
    target.rate = table(f);
    target.syncDivision = float(TempoSyncDivision(f));
}

template <typename Target>
void ReportRate(const Target& target, bool sync, float& display, int& unit)
{
    // The unit code must follow the same choice as the number: 3 goes with a division, 1 with a
    // table rate.
    display = sync ? target.syncDivision : target.rate;
    unit = sync ? 3 : 1;
}

void Raw(std::int32_t& field, std::int16_t value, float& display, int& unit, int displayUnit)
{
    field = value;
    display = float(value);
    unit = displayUnit;
}

// The display is the fraction itself, not a percentage: word 8192 shows 0.5.
void Fraction(float& field, float f, float& display, int& unit)
{
    field = f;
    display = f;
    unit = 4;
}
} // namespace

// Gives the array look-up a plain float signature, so that SetRate can take it as a function
// pointer. f outside 0 to 1 is held to the end entries, 0.001 and 50.
float AnalogPhaserRate(float f)
{
    return TableLookup(sTableLfoRateAnalogPhaser, f);
}

float AnalogDualPhaserRate(float f)
{
    return TableLookup(sTableLfoRateAnalogDualPhaser, f);
}

// The cast to the record type is unchecked, so the caller must pass a record built for this kind.
// Each word fills its own fields, so the order of the reads does not matter, and a word past the
// end of the chunk leaves its field as it was.
void AnalogPhaserPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<AnalogPhaserParameters*>(record);
    const ChunkView chunk(block, length);
    chunk.Read(7, p.stageCount, Integer);
    chunk.Read(8, p.feedback, FixedToFloat);
    chunk.Read(9, p.sweepStart, [](std::int16_t w) { return SweepStart(FixedToFloat(w)); });
    chunk.Read(10, p.sweepDepth, FixedToFloat);
    // One word feeds two fields, so Read cannot be used and the test is made by hand. Without it a
    // short chunk would yield 0 for the missing word and overwrite the rate with 0.001 and the
    // division with -8.
    if (chunk.Has(11))
        SetRate(p, &AnalogPhaserRate, chunk.Fixed(11));
    chunk.Read(12, p.param12, Integer);
    chunk.Read(13, p.dryWet, FixedToFloat);
    chunk.Read(14, p.shape, Integer);
    chunk.Read(15, p.param15, Integer);
    chunk.Read(16, p.param16, Integer);
    chunk.Read(17, p.sync, Integer);
    chunk.Read(18, p.outputGain, Level);
    chunk.Read(19, p.bypass, Integer);
}

// Parameter numbers are the same as the chunk word numbers. A number without a case changes
// neither the record nor display and unit, so the caller's values stay in place.
void AnalogPhaserGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<AnalogPhaserParameters*>(record);
    const float f = FixedToFloat(value);
    switch (parameter)
    {
        case 7: Raw(p.stageCount, value, display, unit, 7); break;
        case 8: Fraction(p.feedback, f, display, unit); break;
        case 10: Fraction(p.sweepDepth, f, display, unit); break;
        case 13: Fraction(p.dryWet, f, display, unit); break;
        case 9: p.sweepStart = SweepStart(f); display = p.sweepStart; unit = 1; break;
        case 11:
            SetRate(p, &AnalogPhaserRate, f);
            // Uses the sync value held at this moment; a later change of parameter 17 reports only
            // its own word, not the rate in its new form.
            ReportRate(p, p.sync != 0, display, unit);
            break;
        case 12: Raw(p.param12, value, display, unit, 8); break;
        case 14: Raw(p.shape, value, display, unit, 7); break;
        case 15: Raw(p.param15, value, display, unit, 7); break;
        case 16: Raw(p.param16, value, display, unit, 7); break;
        case 17: Raw(p.sync, value, display, unit, 8); break;
        // Stores gain but displays decibels: f = 0.5 shows -12 and stores about 0.25.
        case 18: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        case 19: Raw(p.bypass, value, display, unit, 8); break;
        default: break;
    }
}

void AnalogDualPhaserPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<AnalogDualPhaserParameters*>(record);
    const ChunkView chunk(block, length);
    chunk.Read(7, p.param7, FixedToFloat);
    for (int c = 0; c < 2; ++c)
    {
        DualPhaserChain& chain = p.chains[c];
        // Each chain takes five consecutive words: 8 to 12 for the first, 13 to 17 for the second.
        // The case numbers in the value reader follow the same layout, so both must change
        // together.
        const int base = 8 + 5 * c;
        chunk.Read(base, chain.feedback, FixedToFloat);
        chunk.Read(base + 1, chain.sweepStart, [](std::int16_t w) { return SweepStart(FixedToFloat(w)); });
        chunk.Read(base + 2, chain.sweepDepth, FixedToFloat);
        chunk.Read(base + 3, chain.shape, Integer);
        if (chunk.Has(base + 4))
            SetRate(chain, &AnalogDualPhaserRate, chunk.Fixed(base + 4));
    }
    chunk.Read(18, p.param18, FixedToFloat);
    chunk.Read(19, p.param19, Integer);
    chunk.Read(20, p.sync, Integer);
    chunk.Read(22, p.link, Integer); // word 21 is not read
    chunk.Read(23, p.param23, FixedToFloat);
    chunk.Read(24, p.param24, FixedToFloat);
    chunk.Read(25, p.dryWet, FixedToFloat);
    chunk.Read(26, p.param26, Integer);
    chunk.Read(27, p.param27, Integer);
    chunk.Read(28, p.outputGain, Level);
    chunk.Read(29, p.bypass, Integer);
}

void AnalogDualPhaserGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                    ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<AnalogDualPhaserParameters*>(record);
    const float f = FixedToFloat(value);
    DualPhaserChain& first = p.chains[0];
    DualPhaserChain& second = p.chains[1];
    switch (parameter)
    {
        case 7: Fraction(p.param7, f, display, unit); break;
        case 8: Fraction(first.feedback, f, display, unit); break;
        case 10: Fraction(first.sweepDepth, f, display, unit); break;
        case 13: Fraction(second.feedback, f, display, unit); break;
        case 15: Fraction(second.sweepDepth, f, display, unit); break;
        case 18: Fraction(p.param18, f, display, unit); break;
        case 23: Fraction(p.param23, f, display, unit); break;
        case 24: Fraction(p.param24, f, display, unit); break;
        case 25: Fraction(p.dryWet, f, display, unit); break;
        case 9: first.sweepStart = SweepStart(f); display = first.sweepStart; unit = 1; break;
        case 14: second.sweepStart = SweepStart(f); display = second.sweepStart; unit = 4; break;
        case 11: Raw(first.shape, value, display, unit, 7); break;
        case 16: Raw(second.shape, value, display, unit, 4); break;
        case 12:
            SetRate(first, &AnalogDualPhaserRate, f);
            ReportRate(first, p.sync != 0, display, unit);
            break;
        case 17:
            // Each chain has its own rate and division, but the one sync field of the record
            // selects the displayed form for both.
            SetRate(second, &AnalogDualPhaserRate, f);
            ReportRate(second, p.sync != 0, display, unit);
            break;
        case 19: Raw(p.param19, value, display, unit, 8); break;
        case 20: Raw(p.sync, value, display, unit, 8); break;
        // Both numbers write the same field, so the later change wins.
        case 21:
        case 22: Raw(p.link, value, display, unit, 8); break;
        case 26: Raw(p.param26, value, display, unit, 8); break;
        case 27: Raw(p.param27, value, display, unit, 8); break;
        case 28: p.outputGain = LevelCurveGain(f); display = LevelCurveDb(f); unit = 0; break;
        case 29: Raw(p.bypass, value, display, unit, 8); break;
        default: break;
    }
}

} // namespace talvexsynth
