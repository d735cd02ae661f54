/*
 * Converts envelope preset words and live changes into times, levels and modes, with curves chosen
 * by the envelope model. Loading a chunk fixes the model at 8, and later live changes use that
 * model's tables until parameter 3 selects another. TimeField links parameters 8 to 11 to their
 * fields and EnvelopeTimeMs picks a table by the same numbers, so the two have to agree.
 */
#include "engine/Common/ModuleParamMapFunct/EnvelopeParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sTableAttackTimeEnvTalvex[13] = {0.79f, 2.177f, 14.762f, 51.0f, 119.0f, 262.0f, 453.0f,
                                             810.0f, 1260.0f, 2187.0f, 3940.0f, 6133.0f, 6166.0f};
const float sTableDecayTimeEnvTalvex[13] = {0.79f,     3.968f,     25.833f,    115.03f,    315.507f,
                                            760.837f,  1569.522f,  3966.165f,  7946.412f,  13802.426f,
                                            25297.787f, 36467.531f, 34625.371f};
const float sTableReleaseTimeEnvTalvex[7] = {0.798f, 62.0f, 697.0f, 3810.0f, 9912.0f, 37503.0f, 40194.0f};
// All entries are equal, so with model 8 the maximum sustain time is 0.5 ms wherever the control
// stands.
const float sTableMaxSustainTimeEnvTalvex[13] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                                 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
const float sTableSustainLevelEnvTalvex[7] = {0.0001f, 0.173645f, 0.336883f, 0.571f, 0.571f, 0.75221f, 0.98253f};

// Models 0-6 (Ostrel, Dorvik, Pellam, Brenno, Castrel, Lumeq, LumeqVS) share their tables but for
// model 0's attack.
const float sTableAttackTimeEnvOstrel[11] = {3, 12, 20, 28, 119, 322, 763, 3045, 4550, 5850, 5850};
// Serves as the attack of models 1 to 6 and as the release of models 0 to 6.
const float sTableAttackTimeEnvGeneric[11] = {10, 12, 20, 28, 119, 322, 763, 3045, 4550, 17549, 25900};
const float sTableDecayTimeEnvGeneric[11] = {3.5f, 3.5f, 7, 35, 175, 770, 2110, 5950, 15365, 34825, 38500};
const float sTableMaxSustainTimeEnvGeneric[11] = {1.7f, 3.5f, 7, 28, 119, 322, 763, 3045, 4550, 17549, 25900};

// Null means the parameter is not a time, which EnvelopeGetMappedValue uses as its test for the
// time branch.
float* TimeField(EnvelopeParameters& p, int parameter)
{
    switch (parameter)
    {
        case 8: return &p.attackMs;
        case 9: return &p.maxSustainMs;
        case 10: return &p.decayMs;
        case 11: return &p.releaseMs;
        default: return nullptr;
    }
}
} // namespace

// Model 7 returns the fraction x unmapped, model 8 has four tables of its own, and every other
// model number falls through to the shared set. A parameter other than 8, 9 or 10 is treated as
// release, so callers have to pass only 8 to 11.
float EnvelopeTimeMs(int parameter, int model, float x)
{
    if (model == 7)
        return x;
    if (model == 8)
    {
        switch (parameter)
        {
            case 8: return TableLookup(sTableAttackTimeEnvTalvex, x);
            case 9: return TableLookup(sTableMaxSustainTimeEnvTalvex, x);
            case 10: return TableLookup(sTableDecayTimeEnvTalvex, x);
            default: return TableLookup(sTableReleaseTimeEnvTalvex, x);
        }
    }
    switch (parameter)
    {
        case 8: return TableLookup(model == 0 ? sTableAttackTimeEnvOstrel : sTableAttackTimeEnvGeneric, x);
        case 9: return TableLookup(sTableMaxSustainTimeEnvGeneric, x);
        case 10: return TableLookup(sTableDecayTimeEnvGeneric, x);
        default: return TableLookup(sTableAttackTimeEnvGeneric, x); // release: the attack of models 1-6
    }
}

// Only model 8 bends the sustain fraction; the others store it as it is.
float EnvelopeSustainLevel(int model, float x)
{
    return model == 8 ? TableLookup(sTableSustainLevelEnvTalvex, x) : x;
}

void EnvelopePresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<EnvelopeParameters*>(record);
    const ChunkView chunk(block, length);
    // Live edits read p.model, so it has to match the model 8 curves applied to the words below.
    p.model = 8;
    // TimeField cannot return null for n from 8 to 11, so its result is dereferenced directly.
    for (int n = 8; n <= 11; ++n)
        chunk.Read(n, *TimeField(p, n), [n](std::int16_t w) { return EnvelopeTimeMs(n, 8, FixedToFloat(w)); });
    for (int n = 12; n <= 14; ++n)
        chunk.Read(n, p.levels[n - 12], FixedToFloat);
    chunk.Read(15, p.sustain, [](std::int16_t w) { return EnvelopeSustainLevel(8, FixedToFloat(w)); });
    for (int n = 16; n <= 19; ++n)
        chunk.Read(n, p.modes[n - 16], [](std::int16_t w) { return std::int32_t(w); });
    chunk.Read(20, p.level20, FixedToFloat);
    chunk.Read(21, p.polarity, [](std::int16_t w) { return std::int32_t(w); });
}

void EnvelopeGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                            KernelGlobals*)
{
    auto& p = *static_cast<EnvelopeParameters*>(record);
    const float v = FixedToFloat(value);
    if (parameter == 3)
    {
        // Only the model number changes here. Times and sustain already stored keep the old
        // model's mapping until they are set again.
        p.model = value;
        display = float(value);
        unit = 7;
    }
    else if (float* time = TimeField(p, parameter))
    {
        *time = EnvelopeTimeMs(parameter, p.model, v);
        display = *time;
        unit = 5;
    }
    else if ((parameter >= 12 && parameter <= 14) || parameter == 20)
    {
        (parameter == 20 ? p.level20 : p.levels[parameter - 12]) = v;
        display = v;
        unit = 4;
    }
    else if (parameter == 15)
    {
        p.sustain = EnvelopeSustainLevel(p.model, v);
        display = p.sustain;
        unit = 4;
    }
    else if (parameter >= 16 && parameter <= 19)
    {
        // Parameter 16 is modes[0], so 18 is stored in modes[2], as in the chunk.
        p.modes[parameter - 16] = value;
        display = float(value);
        unit = 7;
    }
    else if (parameter == 21)
    {
        p.polarity = value;
        display = float(value);
        unit = 11;
    }
}

} // namespace talvexsynth
