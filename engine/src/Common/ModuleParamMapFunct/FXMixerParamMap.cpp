/*
 * Fills the mixer record either with fixed start values or from a preset block, whose words from 7
 * to 28 replace the same fields.
 */
#include "engine/Common/ModuleParamMapFunct/FXMixerParamMap.h"

#include "Common/Parameters/ChunkView.h"
#include "Common/Parameters/ParamMath.h"

namespace talvexsynth
{

void FXMixerParameters::SetStartValues()
{
    for (int k = 0; k < kFXMixerPairs; ++k)
    {
        level[k] = 1.0f;
        send1[k] = send2[k] = send3[k] = 0.0f;
    }
    return1 = return2 = 0.0f;
    fx1Level = fx2Level = fx3Level = master = 1.0f;
}

void FXMixerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals*)
{
    auto& p = *static_cast<FXMixerParameters*>(record);
    const ChunkView chunk(block, length);
    for (int k = 0; k < kFXMixerPairs; ++k)
    {
        // Pair k owns the four words from 7 + 4 * k, so pair 1 takes words 11 to 14. Words 7 to 22
        // have room for four pairs; a larger kFXMixerPairs would run into return1 at word 23.
        chunk.Read(7 + 4 * k, p.level[k], FixedToFloat);
        chunk.Read(8 + 4 * k, p.send1[k], FixedToFloat);
        chunk.Read(9 + 4 * k, p.send2[k], FixedToFloat);
        chunk.Read(10 + 4 * k, p.send3[k], FixedToFloat);
    }
    chunk.Read(23, p.return1, FixedToFloat);
    chunk.Read(24, p.return2, FixedToFloat);
    chunk.Read(25, p.fx1Level, FixedToFloat);
    chunk.Read(26, p.fx2Level, FixedToFloat);
    chunk.Read(27, p.fx3Level, FixedToFloat);
    chunk.Read(28, p.master, FixedToFloat);
}

} // namespace talvexsynth
