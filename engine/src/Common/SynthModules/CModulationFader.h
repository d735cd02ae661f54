#pragma once
// Modulation fader (kind 59): fades a modulation in after a delay once triggered.

#include "engine/Common/ModuleParamMapFunct/ModulationFaderParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CModulationFader : ModuleBase
{
    enum Phase
    {
        kIdle = 0,
        kDelay = 1,
        kFadeIn = 2,
        kFull = 3,
        kFadeOut = 4
    };

    AnalogBuffer output;
    std::int32_t phase;
    float level;   ///< 0 ... 1
    float timerMs; ///< time spent in the delay phase

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() {}
    /** Input 0: the faded value; input 1: the trigger. */
    void DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers, const std::uint8_t* counts);

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }
};

} // namespace talvexsynth
