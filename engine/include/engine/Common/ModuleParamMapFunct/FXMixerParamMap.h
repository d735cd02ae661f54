#pragma once
// Parameters of the effects mixer (kind 48, slot 34).

#include "engine/Common/Parameters/ModuleParameters.h"

#include <cstdint>

namespace talvexsynth
{

struct KernelGlobals;

constexpr int kFXMixerPairs = 4;

struct FXMixerParameters : ModuleParameters
{
    float level[kFXMixerPairs] = {}; ///< words 7 + 4k: level of input pair k
    float send1[kFXMixerPairs] = {}; ///< words 8 + 4k: send of pair k to bus 1
    float send2[kFXMixerPairs] = {}; ///< words 9 + 4k
    float send3[kFXMixerPairs] = {}; ///< words 10 + 4k
    float return1 = 0.0f;            ///< word 23: effect 1 into bus 2
    float return2 = 0.0f;            ///< word 24: effect 2 into bus 3
    float fx1Level = 0.0f;           ///< word 25: effect 1 in the final mix
    float fx2Level = 0.0f;           ///< word 26
    float fx3Level = 0.0f;           ///< word 27
    float master = 0.0f;             ///< word 28

    /** Levels 1.0, sends and returns 0: the mixer's values before its first chunk. */
    void SetStartValues();
};

void FXMixerPresetChunk(const std::int16_t* block, int length, ModuleParameters* record, KernelGlobals* globals);

} // namespace talvexsynth
