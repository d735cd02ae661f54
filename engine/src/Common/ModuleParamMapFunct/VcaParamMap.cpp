/*
 * Reads amplifier settings from a preset chunk or a single parameter change. The level is kept
 * both in decibels and as linear gain, and both routes write it through one helper so that the
 * pair stays in step.
 */
#include "engine/Common/ModuleParamMapFunct/VcaParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
// Gain is derived from the stored decibels: word 8192 gives -12 dB and about 0.25.
void StoreLevel(VcaParameters& p, std::int16_t word)
{
    p.levelDb = LevelCurveDb(FixedToFloat(word));
    p.level = DbToGain(p.levelDb);
}
} // namespace

void VcaPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<VcaParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(3, p.synthType, integer);
    if (chunk.Has(7))
        StoreLevel(p, chunk.Word(7));
    chunk.Read(8, p.param8, integer);
    chunk.Read(9, p.param9, FixedToFloat);
    chunk.Read(10, p.param10, integer);
}

void VcaGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                       KernelGlobals*)
{
    auto& p = *static_cast<VcaParameters*>(record);
    switch (parameter)
    {
        // Reports the stored type and ignores the incoming value; only a chunk sets this field.
        case 3:
            display = float(p.synthType);
            unit = 7;
            break;
        case 7:
            StoreLevel(p, value);
            display = p.levelDb;
            unit = 0;
            break;
        case 8:
            p.param8 = value;
            // Shows whole units of the fraction while the field keeps the raw word: 16384 shows 1,
            // 8192 shows 0.
            display = std::trunc(FixedToFloat(value));
            unit = 8;
            break;
        case 9:
            p.param9 = FixedToFloat(value);
            display = p.param9;
            unit = 9;
            break;
        case 10:
            p.param10 = value;
            display = float(value);
            unit = 8;
            break;
        default: break;
    }
}

} // namespace talvexsynth
