/*
 * Scales a modulation value by a level that a trigger takes through delay, fade-in, full and
 * fade-out, one step per 32-sample block. DoProcess applies the trigger first, then advances the
 * phase and writes the product, while phase, level and timer carry over between calls.
 */
#include "CModulationFader.h"

#include "engine/Common/Kernel/KernelGlobals.h"

namespace talvexsynth
{

void CModulationFader::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindModulationFader, record, kernelGlobals);
    output.ResetSmall();
    phase = kIdle;
    level = 0.0f;
    timerMs = 0.0f;
}

void CModulationFader::DoProcess(const ConnectionDescriptor*, ConnectionBuffer const* buffers,
                                 const std::uint8_t* counts)
{
    // Without a trigger connection the output is 0 and the phase stands still, to go on later from
    // where it stopped.
    if (!counts || !buffers || counts[1] == 0)
    {
        output.value.f = 0.0f;
        return;
    }
    const auto& p = *static_cast<const ModulationFaderParameters*>(parameters);
    const AnalogBuffer* source = counts[0] > 0 ? buffers[0] : nullptr;
    const AnalogBuffer* trigger = buffers[counts[0]];
    const int trig = trigger ? trigger->value.i : kTriggerIdle;
    if (trig == kTriggerRelease && p.releaseEnable != 0)
        phase = kFadeOut;
    if (trig == kTriggerAttack)
    {
        // An attack restarts from any phase and drops the level to 0 at once.
        phase = kDelay;
        timerMs = 0.0f;
        level = 0.0f;
    }

    const float rate = globals->sampleRate;
    switch (phase)
    {
        case kIdle: level = 0.0f; break;
        case kDelay:
            // Adds one block in milliseconds, 0.667 at 48 kHz: a 1 ms delay ends in the second
            // block and the level rises from the third.
            timerMs += (1.0f / rate) * 32.0f * 1000.0f;
            if (timerMs >= p.delayTimeMs)
                phase = kFadeIn;
            break;
        case kFadeIn:
            if (level >= 1.0f)
            {
                phase = kFull;
                level = 1.0f;
            }
            else
            {
                const float fade = p.fadeTimeMs / 1000.0f;
                const float blockSeconds = 32.0f / rate;
                // A fade time of 0 makes this step infinite, and the clamp below turns it into 1.
                level += blockSeconds / fade + 1.0f / (rate * fade * 32.0f);
            }
            break;
        case kFull: level = 1.0f; break;
        case kFadeOut:
            if (level <= 0.0f)
            {
                phase = kIdle;
                level = 0.0f;
            }
            else
            {
                level += (32.0f / rate) / (p.releaseTimeMs * -0.001f);
            }
            break;
        default: break;
    }
    if (level < 0.0f)
        level = 0.0f;
    if (level > 1.0f)
        level = 1.0f;
    output.value.f = level * (source ? source->value.f : 0.0f);
}

} // namespace talvexsynth
