#pragma once
// Envelope (kind 6): attack, decay, sustain and release, one value per block.

#include "engine/Common/ModuleParamMapFunct/EnvelopeParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CEnvelope : ModuleBase
{
    enum Stage
    {
        kAttack = 0,
        kDecay = 1,
        kSustain = 2,
        kRelease = 3,
        kIdle = 4
    };
    static constexpr std::int32_t kInitialisedMarker = 923824;

    AnalogBuffer output;
    float factor;       ///< c, the exponential factor of the running stage
    float elapsed;      ///< samples spent in the current stage
    float releaseStart; ///< L
    float baseLevel;
    std::int32_t marker;
    float decayLevel;
    float lastOutput;   ///< before polarity
    std::uint8_t stage;
    std::uint8_t previousStage;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    int Stage() const { return stage; }
    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }
};

} // namespace talvexsynth
