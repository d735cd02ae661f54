#pragma once
// Bypass (kind 22): passes two audio inputs to two outputs unchanged.

#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CBypass : ModuleBase
{
    LargeAnalogBuffer outputs[2];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

} // namespace talvexsynth
