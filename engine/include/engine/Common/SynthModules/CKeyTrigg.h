#pragma once
// Key trigger (kind 1): turns gates and key events into a trigger state.

#include "engine/Common/ModuleParamMapFunct/KeyTriggParamMap.h"
#include "engine/Common/SynthModules/ModuleBase.h"

namespace talvexsynth
{

struct CKeyTrigg : ModuleBase
{
    AnalogBuffer output; ///< small buffer; its integer value is the trigger state
    float gateCopy;      ///< the gate seen last

    void DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals);
    void DoCleanUp() { output.value.i = kTriggerIdle; }

    /** One block: 3 -> 0, 1 -> 2, otherwise a changed gate gives 1 (above 0.5) or 3. */
    void Step();

    int State() const { return output.value.i; }
    /** Set by note events: 1 when a note starts, 3 when it is released. */
    void SetState(int state) { output.value.i = state; }

    AnalogBuffer* OutputBuffer(int port) { return port == 0 ? &output : nullptr; }
};

} // namespace talvexsynth
