/*
 * Converts preset words and edits for two modulation records: LfoParameters with one rate, and
 * GalaxyParameters with three. Each rate word is kept both as a free-running rate and as a tempo
 * division, and sync decides here only which of the two an edit displays. For LfoParameters the
 * model picks the tables, so a block load must read it before the rate, delay and fade-in words.
 * GalaxyParameters has no model and uses one table of its own.
 */
#include "engine/Common/ModuleParamMapFunct/LfoParamMap.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sTableRateLfoTalvex[13] = {0.0419217f, 0.0459179f, 0.0856018f, 0.1579779f, 0.3255208f,
                                       0.6350819f, 1.1210762f, 2.1349275f, 4.8355899f, 8.3056479f,
                                       16.5016499f, 31.8471336f, 32.8947372f};
const float sTableRateLfoGeneric[11] = {0.01f, 0.03f, 0.1f, 0.4f, 0.7f, 1.0f, 1.8f, 2.9f, 5.0f, 10.0f, 20.0f};
const float sTableDelayLfoTalvex[13] = {1.0f,   5.0f,    13.3f, 45.0f,   109.5f,  240.0f,  4195.0f,
                                        904.0f, 15646.0f, 2293.0f, 4901.0f, 10194.0f, 11173.0f};
const float sTableDelayLfoGeneric[11] = {3.5f, 3.5f, 7, 35, 175, 770, 2110, 5950, 15365, 34825, 38500};
// These are the same values as sTableDelayLfoGeneric, and sTableFadeInLfoGeneric repeats the first
// eleven of sTableDelayLfoTalvex. They are separate arrays, so a change to one does not reach its
// twin.
const float sTableFadeInLfoTalvex[11] = {3.5f, 3.5f, 7, 35, 175, 770, 2110, 5950, 15365, 34825, 38500};
const float sTableFadeInLfoGeneric[11] = {1, 5, 13.3f, 45, 109.5f, 240, 4195, 904, 15646, 2293, 4901};
const float sTableLfoPwm[11] = {0.01f, 0.05f, 0.1f, 0.125f, 0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f};
const float sTableLfoRateGalaxy[11] = {0.0f, 0.02f, 0.05f, 0.1f, 0.5f, 1.0f, 3.5f, 9.0f, 15.0f, 30.0f, 50.0f};

// Derives everything that depends on the rate word, using the model in the record at the time of
// the call. The period is a count of samples per cycle: a rate of 5 at 44100 gives 8820.
void StoreRate(LfoParameters& p, std::int16_t word, const KernelGlobals* globals)
{
    p.rateValue = FixedToFloat(word);
    p.freeRate = LfoFreeRate(p.model, p.rateValue);
    p.division = LfoDivision(p.rateValue);
    // Without globals the period is worked out for 44100 samples per second.
    const float rate = globals ? globals->sampleRate : 44100.0f;
    const float period = p.freeRate > 0.0f ? rate / p.freeRate : 1.0f;
    // The fraction is dropped, and anything under one sample becomes 1, so the period is never
    // zero or negative.
    p.period = period >= 1.0f ? std::int32_t(period) : 1;
}

void StoreGalaxyRate(GalaxyParameters& p, int k, std::int16_t word)
{
    const float x = FixedToFloat(word);
    p.freeRates[k] = GalaxyFreeRate(x);
    // A fraction of zero or less stores division 0 directly instead of asking LfoDivision.
    p.divisions[k] = x <= 0.0f ? 0 : LfoDivision(x);
}
} // namespace

int LfoDivision(float x)
{
    return TempoSyncDivision(x);
}

// The tables differ in length, so the same fraction falls on different steps: x = 0.5 is entry 6
// of the model 8 table, about 1.12, and entry 5 of the generic one, 1.0.
float LfoFreeRate(int model, float x)
{
    return model == 8 ? TableLookup(sTableRateLfoTalvex, x) : TableLookup(sTableRateLfoGeneric, x);
}

float LfoDelayMs(int model, float x)
{
    return model == 8 ? TableLookup(sTableDelayLfoTalvex, x) : TableLookup(sTableDelayLfoGeneric, x);
}

// The two models place their entries differently. The generic table spans the whole range of x,
// while the one for model 8 is used up at 10 / 12 and needs x rescaled first.
float LfoFadeInMs(int model, float x)
{
    if (model != 8)
        return TableLookup(sTableFadeInLfoGeneric, x);
    // Eleven entries placed at x = i / 12: beyond 10 / 12 the last entry holds.
    if (x >= 10.0f / 12.0f)
        return sTableFadeInLfoTalvex[10];
    // Stretches 0 to 10 / 12 onto the full lookup range: x = 0.5 becomes 0.6, which lands on entry
    // 6, or 2110.
    return TableLookup(sTableFadeInLfoTalvex, x * 12.0f / 10.0f);
}

float GalaxyFreeRate(float x)
{
    return TableLookup(sTableLfoRateGalaxy, x);
}

void LfoPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals)
{
    auto& p = *static_cast<LfoParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(3, p.model, integer);
    if (chunk.Has(8))
        StoreRate(p, chunk.Word(8), globals);
    chunk.Read(9, p.param9, integer);
    chunk.Read(10, p.shape, [](std::int16_t w) { return TableLookup(sTableLfoPwm, FixedToFloat(w)); });
    chunk.Read(11, p.sync, [](std::int16_t w) { return float(w); });
    chunk.Read(12, p.param12, FixedToFloat);
    // The lambda captures p to reach the model, which word 3 may have changed just above.
    chunk.Read(13, p.delayMs, [&p](std::int16_t w) { return LfoDelayMs(p.model, FixedToFloat(w)); });
    chunk.Read(14, p.fadeInMs, [&p](std::int16_t w) { return LfoFadeInMs(p.model, FixedToFloat(w)); });
    chunk.Read(15, p.freeRunning, FixedToFloat);
    for (int k = 0; k < 3; ++k)
        chunk.Read(16 + k, p.waves[k], integer);
}

void LfoGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                       KernelGlobals* globals)
{
    auto& p = *static_cast<LfoParameters*>(record);
    switch (parameter)
    {
        case 3: p.model = value; display = float(value); unit = 7; break;
        case 8:
            StoreRate(p, value, globals);
            // Both forms were stored by StoreRate; the display shows the one that matches the
            // current sync setting, with unit 3 for a division and 1 for a rate.
            if (p.sync != 0.0f)
            {
                display = float(p.division);
                unit = 3;
            }
            else
            {
                display = p.freeRate;
                unit = 1;
            }
            break;
        case 10: p.shape = FixedToFloat(value); display = p.shape; unit = 4; break;
        case 11: p.sync = float(value); display = p.sync; unit = 11; break;
        // The value is stored, but display and unit keep what the caller passed in.
        case 12: p.param12 = FixedToFloat(value); break;
        case 13: p.delayMs = LfoDelayMs(p.model, FixedToFloat(value)); display = p.delayMs; unit = 5; break;
        case 14: p.fadeInMs = LfoFadeInMs(p.model, FixedToFloat(value)); display = p.fadeInMs; unit = 5; break;
        case 16:
        case 17:
        case 18: p.waves[parameter - 16] = value; display = float(value); unit = 11; break;
        default: break;
    }
}

void GalaxyPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<GalaxyParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    for (int k = 0; k < 3; ++k)
    {
        // Waves and rates lie in separate runs of three words, so k = 2 reads its wave from word
        // 10 and its rate from word 13.
        chunk.Read(8 + k, p.waves[k], integer);
        if (chunk.Has(11 + k))
            StoreGalaxyRate(p, k, chunk.Word(11 + k));
    }
    for (int n = 14; n <= 19; ++n)
        chunk.Read(n, p.unused[n - 14], FixedToFloat);
    // 6.283 is about two pi, so the fraction of a turn is stored in radians.
    chunk.Read(20, p.angle, [](std::int16_t w) { return FixedToFloat(w) * 6.283f; });
    chunk.Read(21, p.sync, integer);
    chunk.Read(22, p.freeRunning, integer);
}

void GalaxyGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                          KernelGlobals*)
{
    auto& p = *static_cast<GalaxyParameters*>(record);
    // These parameters are plain integers and share one assignment. The nested conditional yields
    // the chosen field itself, not a copy, which requires waves, sync and freeRunning to have the
    // same type.
    if ((parameter >= 8 && parameter <= 10) || parameter == 21 || parameter == 22)
    {
        (parameter <= 10 ? p.waves[parameter - 8] : (parameter == 21 ? p.sync : p.freeRunning)) = value;
        display = float(value);
        unit = 11;
    }
    else if (parameter >= 11 && parameter <= 13)
    {
        const int k = parameter - 11;
        StoreGalaxyRate(p, k, value);
        // The choice follows the sync value stored now, so the same word may be shown as a
        // division or as a rate.
        display = p.sync != 0 ? float(p.divisions[k]) : p.freeRates[k];
        unit = p.sync != 0 ? 3 : 1;
    }
    else if (parameter == 20)
    {
        p.angle = FixedToFloat(value) * 6.283f;
        // The record holds radians but the display gets degrees: a fraction of 0.25 is stored as
        // about 1.571 and shown as 90.
        display = FixedToFloat(value) * 360.0f;
        unit = 10;
    }
    else if (parameter >= 14 && parameter <= 19)
    {
        p.unused[parameter - 14] = FixedToFloat(value);
        display = p.unused[parameter - 14];
        // The unit codes match those used above, 10 for an angle in degrees and 5 for
        // milliseconds.
        unit = parameter <= 16 ? 10 : 5;
    }
}

} // namespace talvexsynth
