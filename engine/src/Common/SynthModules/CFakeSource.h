#pragma once
// Fake source (kind 58) and fake destination (kind 62): endpoints no module computes.

#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

/** Eight large outputs that the part programs' voice amplifiers accumulate into. */
struct CFakeSource : ModuleBase
{
    static constexpr int kNumOutputs = 8;
    LargeAnalogBuffer outputs[kNumOutputs];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

/** A destination-only slot: every operation does nothing and no module is ever created. */
struct CFakeDestination : ModuleBase
{
    void DoConfigure(ModuleParameters*, KernelGlobals*) {}
    void DoCleanUp() {}
    void DoProcess(const ConnectionDescriptor*, ConnectionBuffer const*, const std::uint8_t*) {}
};

} // namespace talvexsynth
