/*
 * Fills each output block from a looping recording or a random generator, scaled by that output's
 * level. Read positions and random states belong to the module, not to an output, so two outputs
 * with the same source play successive stretches rather than the same samples. They persist
 * between blocks and return to 0 in DoConfigure.
 */
#include "CAmbientNoise.h"

#include "Generated/NoiseTables.h"
#include "engine/Common/Kernel/KernelGlobals.h"

namespace talvexsynth
{

void CAmbientNoise::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindAmbientNoise, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    whitePosition = pinkPosition = ambientPosition = 0;
    randomState = ditherState = 0;
}

void CAmbientNoise::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const*, const std::uint8_t*)
{
    auto& p = *static_cast<AmbientNoiseParameters*>(parameters);
    // Looks the tables up again on each block; when none exist for the rate, those already in the
    // record stay in use.
    if (p.tableMode == 8)
        if (const NoiseTableSet* tables = NoiseTablesForRate(globals->sampleRate))
            p.tables = tables;
    for (int j = 0; j < kNumOutputs; ++j)
    {
        float* out = outputs[j].GetData();
        const int source = p.sources[j];
        // A skipped output advances no position or random state, and its block is not written.
        if (!out || source < kNoiseWhite || source > kNoiseAmbient)
            continue;
        const float level = p.levels[j];
        if (source == kNoiseRandom)
        {
            for (int k = 0; k < kBlockLength; ++k)
                out[k] = NextRandom(randomState) * level;
            continue;
        }
        if (!p.tables)
        {
            // No recording for this sample rate: the table sources stay silent.
            for (int k = 0; k < kBlockLength; ++k)
                out[k] = 0.0f;
            continue;
        }
        const float scale = level * kNoiseSampleScale;
        if (source == kNoiseAmbient)
        {
            for (int k = 0; k < kBlockLength; ++k)
            {
                // The random term is not scaled by level, so it stays near 0.00001 even at level
                // 0.
                out[k] = float(p.tables->ambient[ambientPosition]) * scale + NextRandom(ditherState) * 0.00001f;
                if (++ambientPosition >= kAmbientTableLength)
                    ambientPosition = 0;
            }
            continue;
        }
        const std::int16_t* table = source == kNoiseWhite ? p.tables->white : p.tables->pink;
        int& position = source == kNoiseWhite ? whitePosition : pinkPosition;
        for (int k = 0; k < kBlockLength; ++k)
        {
            out[k] = float(table[position]) * scale;
            if (++position >= kNoiseTableLength)
                position = 0;
        }
    }
}

} // namespace talvexsynth
