#pragma once
// Ambient noise (kind 44): five outputs playing recorded white, pink or ambient noise, or a random signal.

#include "engine/Common/ModuleParamMapFunct/AmbientNoiseParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CAmbientNoise : ModuleBase
{
    static constexpr int kNumOutputs = 5;

    LargeAnalogBuffer outputs[kNumOutputs];
    int whitePosition, pinkPosition, ambientPosition;
    std::uint32_t randomState, ditherState;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() { CleanUpAll(outputs); }
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** Next value in [0.5, 1.5) of a random state. */
    static float NextRandom(std::uint32_t& state)
    {
        state = state * 296314169u + 970633518u;
        return (float(state) * 4.656612873e-10f + 1.0f) * 0.5f;
    }
};

} // namespace talvexsynth
