#pragma once
// Stereo phaser (kind 40), a multi-effect: two linear six-stage all-pass chains, one per channel,
// each swept by its own LFO, with an optional cross-mix of the two chains.

#include "engine/Common/ModuleParamMapFunct/PhaserParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CAnalogDualPhaser : ModuleBase
{
    static constexpr int kNumStages = 6;

    LargeAnalogBuffer outputs[2];
    double previousInput[2][kNumStages];
    double integrator[2][kNumStages];
    double previousOutput[2];
    std::uint32_t lfoPhase[2];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }

    /** After a block that left the state or the output NaN or infinite: the state of a fresh module, a silent block. */
    void KeepFinite();

    /** Drops what the module holds (lines, filters, stages), as a fresh module starts, and silences its block. */
    void ClearTail();

private:
    void ClearState();
    const AnalogDualPhaserParameters& Params() const
    {
        return *static_cast<const AnalogDualPhaserParameters*>(parameters);
    }
};

} // namespace talvexsynth
