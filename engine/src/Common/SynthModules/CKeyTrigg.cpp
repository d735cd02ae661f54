/*
 * Turns changes of a gate parameter into attack and release states lasting one step each, with the
 * output value itself serving as the state.
 */
#include "engine/Common/SynthModules/CKeyTrigg.h"

#include <cmath>

namespace talvexsynth
{

void CKeyTrigg::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindKeyTrigg, record, kernelGlobals);
    output.ResetSmall();
    // Starting from the gate's present value keeps a gate already open at configure from causing
    // an attack.
    gateCopy = record ? static_cast<KeyTriggParameters*>(record)->gate : 0.0f;
}

void CKeyTrigg::Step()
{
    int& state = output.value.i;
    if (state == kTriggerRelease)
    {
        state = kTriggerIdle;
        return;
    }
    if (state == kTriggerAttack)
    {
        state = kTriggerHeld;
        return;
    }
    if (!parameters)
        return;
    const float gate = static_cast<KeyTriggParameters*>(parameters)->gate;
    if (gate != gateCopy || std::isnan(gate) || std::isnan(gateCopy))
    {
        gateCopy = gate;
        state = gate > 0.5f ? kTriggerAttack : kTriggerRelease;
    }
}

} // namespace talvexsynth
