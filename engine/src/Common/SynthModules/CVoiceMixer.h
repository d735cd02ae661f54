#pragma once
// Voice mixer (kind 9): five audio inputs, each scaled by its level, into one block.

#include "engine/Common/ModuleParamMapFunct/VoiceMixerParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CVoiceMixer : ModuleBase
{
    LargeAnalogBuffer output;

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp();
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }
};

} // namespace talvexsynth
