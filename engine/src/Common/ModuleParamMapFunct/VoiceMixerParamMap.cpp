/*
 * Stores voice mixer input levels as plain fractions, from a preset chunk or one at a time, and
 * offers a separate table curve that turns such a fraction into a gain.
 */
#include "engine/Common/ModuleParamMapFunct/VoiceMixerParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
// Steps of 0.1 up to 1.0, then whole steps up to 10. With 19 intervals, x = 0.5 lands at 9.5 and
// gives 0.95.
const float sTableNormParamLogMappingTableWithZero[20] = {0.0001f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f,
                                                          0.7f,    0.8f, 0.9f, 1.0f, 2.0f, 3.0f, 4.0f,
                                                          5.0f,    6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
} // namespace

// Neither reader below applies this curve: levels holds x itself.
float VoiceMixerGain(float x)
{
    return TableLookup(sTableNormParamLogMappingTableWithZero, x);
}

void VoiceMixerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<VoiceMixerParameters*>(record);
    const ChunkView chunk(block, length);
    for (int k = 0; k < kVoiceMixerInputs; ++k)
        chunk.Read(7 + k, p.levels[k], FixedToFloat);
}

void VoiceMixerGetMappedValue(std::int16_t value, int parameter, float& display, int& unit, ModuleParameters* record,
                              KernelGlobals*)
{
    auto& p = *static_cast<VoiceMixerParameters*>(record);
    if (parameter == 3)
    {
        p.param3 = value;
        display = float(value);
        unit = 7;
    }
    else if (parameter >= 7 && parameter <= 11)
    {
        // Parameters 7 to 11 map to levels 0 to 4. Decibels go to the display only.
        const float x = FixedToFloat(value);
        p.levels[parameter - 7] = x;
        display = LevelCurveDb(x);
        unit = parameter <= 8 ? 11 : 0;
    }
}

} // namespace talvexsynth
