/*
 * Converts attack and release words to milliseconds for a modulation fader. The attack time is not
 * stored whole: StoreAttack splits it into a delay and a fade, and both the block load and the
 * edit go through it so that the two parts stay in proportion.
 */
#include "engine/Common/ModuleParamMapFunct/ModulationFaderParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const float sModFaderTableAttackTimeEnv[7] = {0.1f, 10.0f, 106.0f, 747.0f, 1440.0f, 6455.0f, 11842.0f};
const float sModFaderTableReleaseTimeEnv[2] = {0.01f, 1000.0f};

void StoreAttack(ModulationFaderParameters& p, std::int16_t word)
{
    const float t = ModFaderAttackTimeMs(FixedToFloat(word));
    // One third of the attack is delay and two thirds are fade: 747 ms becomes 249 and 498.
    p.delayTimeMs = t * 0.33333334f;
    p.fadeTimeMs = 2.0f * p.delayTimeMs;
}
} // namespace

float ModFaderAttackTimeMs(float a)
{
    // Negative input and NaN take the first entry, so SevenPointCurve receives only values of zero
    // or more.
    if (!(a >= 0.0f))
        return sModFaderTableAttackTimeEnv[0];
    return SevenPointCurve(sModFaderTableAttackTimeEnv, a);
}

// Runs in a straight line between the two table entries and holds the end values outside 0 to 1; r
// = 0.5 gives about 500 ms. NaN fails the first test and is caught by the second, giving 0.01.
float ModFaderReleaseTimeMs(float r)
{
    if (r >= 1.0f)
        return sModFaderTableReleaseTimeEnv[1];
    if (!(r >= 0.0f))
        return sModFaderTableReleaseTimeEnv[0];
    return (1.0f - r) * sModFaderTableReleaseTimeEnv[0] + r * sModFaderTableReleaseTimeEnv[1];
}

void ModulationFaderPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ModulationFaderParameters*>(record);
    const ChunkView chunk(block, length);
    if (chunk.Has(7))
        StoreAttack(p, chunk.Word(7));
    chunk.Read(8, p.releaseTimeMs, [](std::int16_t w) { return ModFaderReleaseTimeMs(FixedToFloat(w)); });
    chunk.Read(9, p.word9, FixedToFloat);
    chunk.Read(10, p.releaseEnable, [](std::int16_t w) { return std::int32_t(w); });
    chunk.Read(11, p.word11, [](std::int16_t w) { return std::int32_t(w); });
}

void ModulationFaderGetMappedValue(std::int16_t value, int parameter, float& display, int& unit,
                                   ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<ModulationFaderParameters*>(record);
    switch (parameter)
    {
        case 7:
            StoreAttack(p, value);
            // Shows the fade part alone, so an attack of 1440 ms is displayed as 960.
            display = p.fadeTimeMs;
            unit = 5;
            break;
        case 8:
            p.releaseTimeMs = ModFaderReleaseTimeMs(FixedToFloat(value));
            display = p.releaseTimeMs;
            unit = 5;
            break;
        case 11:
            p.word11 = value;
            display = float(value);
            unit = 8;
            break;
        // Parameters 9 and 10 are read from a block but have no case here, so editing them changes
        // neither the record nor the display.
        default: break;
    }
}

} // namespace talvexsynth
