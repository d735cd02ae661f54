/*
 * Turns the trigger on input 0 into an envelope level, advancing a state machine by 32 samples per
 * call. An attack or held trigger runs attack, decay and sustain; a release trigger captures a
 * starting level, and later blocks fade it to zero. Stage, factor and elapsed time carry over
 * between blocks, so DoConfigure must come before DoProcess.
 */
#include "CEnvelope.h"

#include "engine/Common/Kernel/KernelGlobals.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
float Power(float base, float exponent)
{
    return float(std::pow(double(base), double(exponent)));
}
} // namespace

void CEnvelope::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindEnvelope, record, kernelGlobals);
    output.ResetSmall();
    // The marker tells a first configure from a later one, which keeps the stage and levels and
    // puts only factor back to 1.
    if (marker != kInitialisedMarker)
    {
        stage = previousStage = kAttack;
        factor = elapsed = baseLevel = decayLevel = lastOutput = releaseStart = 0.0f;
        marker = kInitialisedMarker;
    }
    factor = 1.0f;
}

void CEnvelope::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                          const std::uint8_t* counts)
{
    if (!counts || counts[0] == 0)
    {
        output.value.f = 0.0f;
        return;
    }
    const auto& p = *static_cast<const EnvelopeParameters*>(parameters);
    const int trigger = ProcessTrig(connections, buffers, counts);
    // Modulations of inputs 1-8 (input 0 carries trigger states, not values).
    float sums[8] = {};
    // The connections of input 0 come first, so skipping counts[0] of them lines input 1 up with
    // sums[0].
    ProcessModulationsSmall(connections + counts[0], buffers + counts[0], counts + 1, 8, sums);
    const float m2 = sums[1], m3 = sums[2], m5 = sums[4];
    // A modulation of 0.5 halves a 200 ms attack to 100 ms; 1 or more lands on the 1 ms floor.
    const float attack = std::fmax(1.0f, (1.0f - m2) * p.attackMs);
    const float decay = std::fmax(1.0f, (1.0f - m3) * p.decayMs);
    const float release = std::fmax(1.0f, (1.0f - m5) * p.releaseMs);

    const int slot = connections[0].DestinationSlot();
    const float slotSpread = slot < 41 ? globals->slotSpread[slot] : 0.0f;
    const float variation =
        std::fabs(globals->detuneGain * 0.5f * (slotSpread + globals->voiceSpread[OwnerIndex() & 31]) + 1.0f);
    const float samplesPerMs = globals->samplesPerMs;
    const float nAttack = attack * variation * samplesPerMs;
    const float nDecay = decay * variation * samplesPerMs;
    const float nRelease = release * variation * samplesPerMs;
    const float sustain = p.sustain;

    float out;
    if (trigger == kTriggerAttack || trigger == kTriggerHeld)
    {
        if (trigger == kTriggerAttack)
        {
            elapsed = 0.0f;
            stage = previousStage = kAttack;
        }
        if (stage != previousStage)
            elapsed = 0.0f;
        float level;
        float duration;
        switch (stage)
        {
            case kAttack:
                // After nAttack samples factor is 0.1, and 1.111111 * 0.9 raises the level by 1.
                // From a baseLevel of 0.5 it passes 1 sooner, which ends the stage early.
                factor = elapsed == 0.0f ? 1.0f : factor * Power(0.1f, 32.0f / nAttack);
                level = baseLevel + 1.111111f * (1.0f - factor);
                duration = nAttack;
                break;
            case kDecay:
            {
                const float previous = elapsed == 0.0f ? 1.0f : factor;
                factor = previous * Power(0.0001f, 32.0f / nDecay);
                level = sustain + (1.0f - sustain) * factor;
                decayLevel = level;
                duration = nDecay;
                break;
            }
            case kSustain:
                factor = sustain;
                elapsed = 0.0f;
                level = sustain;
                duration = 0.0f;
                break;
            default:
                level = 0.0f;
                duration = 0.0f;
                break;
        }
        // Recorded before stage may advance, so that the next block sees the difference and
        // restarts elapsed.
        previousStage = stage;
        out = std::fmin(level, 1.0f);
        if (elapsed > duration || out >= 1.0f)
            stage = std::uint8_t((stage + 1) & 7);
    }
    else if (trigger == kTriggerRelease)
    {
        releaseStart = stage == kDecay ? decayLevel : (stage == kAttack ? baseLevel + (1.0f - factor) : factor);
        factor = Power(0.1f, 32.0f / nRelease);
        elapsed = 0.0f;
        stage = kRelease;
        out = (releaseStart - 0.0001f) * factor;
    }
    else
    {
        stage = kRelease;
        factor *= Power(0.1f, 32.0f / nRelease);
        out = (releaseStart - 0.0001f) * factor;
        // Every nRelease samples cut factor to a tenth, so the fade lasts about four release
        // times: 0.1^4 is 0.0001.
        if (factor <= 0.0001f)
        {
            out = 0.0f;
            factor = 0.0f;
            elapsed = 0.0f;
            stage = kIdle;
        }
    }
    // The next attack starts from this level, so a retrigger during release does not drop to zero
    // first.
    if (stage == kRelease)
        baseLevel = out;
    output.value.f = p.polarity != 0 ? -out : out;
    lastOutput = out;
    elapsed += 32.0f;
}

} // namespace talvexsynth
