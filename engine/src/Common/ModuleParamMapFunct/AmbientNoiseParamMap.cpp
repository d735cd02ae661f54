/*
 * Fills an ambient noise record from a preset chunk or from single parameter changes. Numbers 7 to
 * 11 are five levels and 12 to 16 five sources, the same on both paths. The noise tables are
 * chosen only on the chunk path, from the sample rate in the globals.
 */
#include "engine/Common/ModuleParamMapFunct/AmbientNoiseParamMap.h"

#include "Generated/NoiseTables.h"
#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

namespace
{
const NoiseTableSet kTables44100 = {gTableNoiseTalvexWhite44100, gTableNoiseTalvexPink44100,
                                    gTableNoiseTalvexAmbient44100};
const NoiseTableSet kTables96000 = {gTableNoiseTalvexWhite96000, gTableNoiseTalvexPink96000,
                                    gTableNoiseTalvexAmbient96000};
} // namespace

// The threshold 66150 is the midpoint of 44100 and 88200, and a rate exactly on it gets the 96 kHz
// set. The result points to a static set, so it is never null and is not the caller's to free.
const NoiseTableSet* NoiseTablesForRate(float sampleRate)
{
    // 44.1 and 48 kHz play the 44.1 kHz recordings, 88.2 and 96 kHz the 96 kHz ones; any other
    // rate plays the set made for the nearer of the two (from 8 kHz the noise kept silent).
    return sampleRate < 66150.0f ? &kTables44100 : &kTables96000;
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
    // Without globals, or in another table mode, the record keeps the tables it had.
    if (p.tableMode == 8 && globals)
        if (const NoiseTableSet* tables = NoiseTablesForRate(globals->sampleRate))
            p.tables = tables;
}

// Parameter 9 goes to levels[2] and 14 to sources[2]. Other numbers change nothing, and the
// display value and unit are not written.
void AmbientNoiseGetMappedValue(std::int16_t value, int parameter, float&, int&, ModuleParameters* record,
                                KernelGlobals*)
{
    auto& p = *static_cast<AmbientNoiseParameters*>(record);
    if (parameter >= 7 && parameter <= 11)
        p.levels[parameter - 7] = FixedToFloat(value);
    else if (parameter >= 12 && parameter <= 16)
        p.sources[parameter - 12] = value;
}

} // namespace talvexsynth
