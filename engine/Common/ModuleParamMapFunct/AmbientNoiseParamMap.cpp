#include "AmbientNoiseParamMap.h"

#include "../../Generated/NoiseTables.h"
#include "../Kernel/KernelGlobals.h"
#include "../Parameters/ChunkView.h"
#include "../Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const NoiseTableSet kTables44100 = {gTableNoiseTalvexWhite44100, gTableNoiseTalvexPink44100,
                                    gTableNoiseTalvexAmbient44100};
const NoiseTableSet kTables96000 = {gTableNoiseTalvexWhite96000, gTableNoiseTalvexPink96000,
                                    gTableNoiseTalvexAmbient96000};
} // namespace

const NoiseTableSet* NoiseTablesForRate(float sampleRate)
{
    if (sampleRate == 44100.0f || sampleRate == 48000.0f)
        return &kTables44100;
    if (sampleRate == 88200.0f || sampleRate == 96000.0f)
        return &kTables96000;
    return nullptr;
}

void AmbientNoisePresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals)
{
    auto& p = *static_cast<AmbientNoiseParameters*>(record);
    const ChunkView chunk(block, length);
    const auto integer = [](std::int16_t w) { return std::int32_t(w); };
    chunk.Read(3, p.tableMode, integer);
    for (int j = 0; j < 5; ++j)
    {
        chunk.Read(7 + j, p.levels[j], FixedToFloat);
        chunk.Read(12 + j, p.sources[j], integer);
    }
    // Tested after word 3 is read, so a new mode counts at once. In other modes, or without
    // globals, the earlier table pointer stays; a later rate change needs another preset load to
    // take effect.
    if (p.tableMode == 8 && globals)
        if (const NoiseTableSet* tables = NoiseTablesForRate(globals->sampleRate))
            p.tables = tables;
}

void AmbientNoiseGetMappedValue(std::int16_t value, int parameter, float&, int&, ModuleParameters* record,
                                KernelGlobals*)
{
    auto& p = *static_cast<AmbientNoiseParameters*>(record);
    // Parameter 9 sets levels[2] and 14 sets sources[2]. Display and unit are left untouched.
    if (parameter >= 7 && parameter <= 11)
        p.levels[parameter - 7] = FixedToFloat(value);
    else if (parameter >= 12 && parameter <= 16)
        p.sources[parameter - 12] = value;
}

} // namespace talvexsynth
