#pragma once
// Two-part mixer (kind 46): sums the programs' stereo pairs by their multi gains.

#include "engine/Common/ModuleParamMapFunct/MultiParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CMulti : ModuleBase
{
    LargeAnalogBuffer outputs[2];

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return PortOf(outputs, port); }
};

} // namespace talvexsynth
