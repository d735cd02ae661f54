/*
 * Steps through a pattern in time with the tempo and writes four outputs per track: value,
 * quantised value, envelope and trigger. Each block, DoProcess reads the key trigger on input 0,
 * advances stepPhase, moves step when a full step has passed and then renders the outputs.
 * StepChanged latches what a new step needs into the track state, so it has to run after step and
 * previousStep are set and before the outputs are written. Glides and envelopes share the falling
 * curve of InverseExp, driven by time counters that advance at the end of the block.
 */
#include "CSequencer.h"

#include "engine/Common/Kernel/KernelGlobals.h"

#include <cmath>

namespace talvexsynth
{

namespace
{
// Exponential fall scaled to run from exactly 1 at index 0 to 0 at index 31; index 10 holds about
// 0.338.
struct InverseExpTable
{
    float entries[34];
    InverseExpTable()
    {
        const double floor = std::exp(-3.1);
        for (int x = 0; x < 32; ++x)
            entries[x] = float((std::exp(-double(x) / 10.0) - floor) / (1.0 - floor));
        entries[31] = 0.0f;
        // InverseExp also reads entry i + 1 when x is 31, so index 32 must exist. Its value has no
        // effect there, since t is 0.
        entries[32] = 0.1f;
        entries[33] = 0.2f;
    }
};
const InverseExpTable sTableInvExp;
} // namespace

float CSequencer::InverseExp(float x)
{
    // Written as a negated test so that NaN also becomes 0; converting NaN to int would be
    // undefined.
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 31.0f)
        x = 31.0f;
    const int i = int(x);
    const float t = x - float(i);
    return sTableInvExp.entries[i] + t * (sTableInvExp.entries[i + 1] - sTableInvExp.entries[i]);
}

int CSequencer::Random(int modulo)
{
    // Linear congruential generator whose unsigned arithmetic wraps by design. The result uses the
    // upper 16 bits, as the low bits of such a generator repeat with short periods. The state
    // advances even when modulo is not positive and 0 is returned.
    randomState = randomState * 1103515245u + 12345u;
    return modulo > 0 ? int((randomState >> 16) % std::uint32_t(modulo)) : 0;
}

void CSequencer::ClearOutputs(bool keepTriggers)
{
    for (int j = 0; j < kNumOutputs; ++j)
        if (!keepTriggers || (j & 3) != 3)
            outputs[j].value.i = 0;
}

void CSequencer::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindSequencer, record, kernelGlobals);
    for (auto& output : outputs)
        output.ResetSmall();
    const auto& p = *static_cast<const SequencerParameters*>(record);
    timeSinceStep = 0.0f;
    // Starting with a full phase makes the first running block advance at once. Together with step
    // at the last step, an upward pattern then begins at its loop start.
    stepPhase = kStepUnits;
    step = p.LastStep();
    previousStep = 0;
    goingUp = 1;
    swingHalf = 1;
    running = 0;
    for (int t = 0; t < kSequencerTracks; ++t)
        if (p.tracks[t].active)
        {
            tracks[t].quantised = tracks[t].previousQuantised = 0.0f;
            tracks[t].envelopePhase = kEnvelopeIdle;
            tracks[t].envelopeTime = 0.0f;
            // Scales milliseconds to the table's range: the glide time maps to 32, just past the
            // last index, so the curve has reached 0 by then.
            tracks[t].glideRate = 32.0f / p.tracks[t].glideMs;
        }
}

void CSequencer::StepChanged(const SequencerParameters& p, float blockMs)
{
    if (p.Reports())
    {
        const std::int32_t payload = step;
        ReportToControl(*this, &payload, sizeof(payload));
    }
    for (int t = 0; t < kSequencerTracks; ++t)
    {
        const SequencerTrack& track = p.tracks[t];
        if (!track.active)
            continue;
        TrackState& state = tracks[t];
        // The glide flag belongs to the step being left: a flag on step 2 makes the move from step
        // 2 to its successor slide.
        state.previousValue = track.values[previousStep];
        // Must be saved before quantised is overwritten below, as the glide starts from it.
        state.previousQuantised = state.quantised;
        state.glide = (track.glideFlags >> previousStep) & 1u;
        const float product = track.values[step] * track.range;
        // Rounds to the nearest whole number, halves away from zero, then divides by 48. A value
        // of 0.3 with range 12 gives 3.6, rounds to 4 and yields about 0.083; -3.6 gives -4 in the
        // same way.
        state.quantised = std::trunc(product + (product >= 0.0f ? 0.5f : -0.5f)) / 48.0f;
        // A step without the flag leaves an envelope that is still running alone.
        if ((track.envelopeFlags >> step) & 1u)
        {
            state.envelopeTime = 0.0f;
            // An attack no longer than one block could not be rendered, so the envelope starts at
            // its peak and decays.
            if (track.attackMs <= blockMs)
            {
                state.envelopePhase = kEnvelopeDecay;
                state.envelopeRate = 32.0f / track.decayMs;
            }
            else
            {
                state.envelopePhase = kEnvelopeAttack;
                state.envelopeRate = 32.0f / track.attackMs;
            }
        }
        outputs[4 * t + 3].value.i = ((track.triggerFlags >> step) & 1u) ? kTriggerAttack : kTriggerIdle;
    }
}

void CSequencer::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                           const std::uint8_t* counts)
{
    if (!counts || counts[0] == 0 || !buffers[0])
        return;
    const auto& p = *static_cast<const SequencerParameters*>(parameters);
    // Duration of a 32-sample block, about 0.726 ms at 44.1 kHz.
    const float blockMs = 32000.0f / globals->sampleRate;

    // Attack and release last one block each. This comes before the returns below so that triggers
    // age even when the sequencer stops in this block.
    for (int t = 0; t < kSequencerTracks; ++t)
    {
        std::int32_t& trigger = outputs[4 * t + 3].value.i;
        if (trigger == kTriggerAttack)
            trigger = kTriggerHeld;
        else if (trigger == kTriggerRelease)
            trigger = kTriggerIdle;
    }

    bool restart = false;
    switch (buffers[0]->value.i)
    {
        case kTriggerIdle:
            if (p.KeysOnly() && !running)
            {
                ClearOutputs(false);
                return;
            }
            break;
        case kTriggerRelease:
            if (p.KeysOnly())
            {
                running = 0;
                // Triggers survive this block; if the key input is idle in the next one, the idle
                // case clears them too.
                ClearOutputs(true);
                return;
            }
            break;
        case kTriggerAttack:
            // Only a key attack starts the sequencer. Without KeysOnly it then runs on through
            // releases.
            running = 1;
            if (p.RestartOnKey())
            {
                step = 0;
                goingUp = 1;
                for (auto& track : tracks)
                {
                    track.glide = 0;
                    track.envelopePhase = kEnvelopeIdle;
                    track.envelopeTime = 0.0f;
                }
                restart = true;
            }
            break;
        default: break;
    }
    if (!running)
        return;

    float sums[2] = {};
    ProcessModulationsSmall(connections, buffers, counts, 2, sums);
    const float tempo = p.HostTempo() ? float(globals->tempo) : p.tempo;
    for (int t = 0; t < kSequencerTracks; ++t)
        if (p.tracks[t].active)
            tracks[t].glideRate = 32.0f / p.tracks[t].glideMs;
    // The two halves of a swing pair balance: a swing of 0.2 makes one step 1.2 times as long and
    // the next 0.8 times, so the pair keeps its length.
    const float swingFactor = swingHalf ? 1.0f + p.swing : 1.0f - p.swing;
    // At tempo 120 and rate 1, without swing or modulation, a phase unit lasts 117.1875 / 120 =
    // 0.977 ms, so a 0.726 ms block adds about 0.743. A modulation sum of 1 doubles the step
    // length.
    stepPhase += blockMs / ((sums[1] + 1.0f) * (117.1875f / (tempo * p.rate)) * swingFactor);

    const int last = p.LastStep();
    bool changed = false;
    if (restart)
    {
        stepPhase = 0.0f;
        timeSinceStep = 0.0f;
        swingHalf = 1;
        switch (p.Direction())
        {
            case kSequencerUp:
            case kSequencerUpDown:
                step = 0;
                // Acts as if the pattern had just wrapped, so the last step's glide flag and value
                // apply to the first step.
                previousStep = last;
                goingUp = 1;
                break;
            case kSequencerDown:
                step = last;
                previousStep = 0;
                break;
            case kSequencerRandom: step = previousStep = Random(last + 1); break;
            default: step = 0; break;
        }
        changed = true;
    }
    else if (stepPhase >= kStepUnits)
    {
        timeSinceStep = 0.0f;
        // Keeps the remainder instead of zeroing the phase, so steps do not drift against the
        // tempo. At most one step is taken per block.
        stepPhase -= kStepUnits;
        swingHalf = !swingHalf;
        previousStep = step;
        switch (p.Direction())
        {
            case kSequencerUp: step = step < last ? step + 1 : p.LoopStart(); break;
            case kSequencerDown: step = step > 0 ? step - 1 : last; break;
            // The end steps are not repeated: with last = 3 the order is 0, 1, 2, 3, 2, 1, 0, 1.
            case kSequencerUpDown:
                if (goingUp)
                {
                    if (step >= last)
                    {
                        step = last > 0 ? step - 1 : 0;
                        goingUp = 0;
                    }
                    else
                        ++step;
                }
                else if (step <= 0)
                {
                    step = last > 0 ? 1 : 0;
                    goingUp = 1;
                }
                else
                    --step;
                break;
            case kSequencerRandom:
                // Redraws until the step differs from the previous one. With a single step that
                // could never happen, hence the test on last.
                if (last > 0)
                    do
                        step = Random(last + 1);
                    while (step == previousStep);
                else
                    step = 0;
                break;
            default: break;
        }
        changed = true;
    }
    // step indexes the tracks' value arrays below and in StepChanged, and is a shift count for the
    // flags.
    if (step < 0 || step >= kSequencerSteps)
        step = 0;
    if (changed)
        StepChanged(p, blockMs);

    for (int t = 0; t < kSequencerTracks; ++t)
    {
        const SequencerTrack& track = p.tracks[t];
        if (!track.active)
            continue;
        TrackState& state = tracks[t];
        const float value = track.values[step];
        if (!state.glide)
        {
            outputs[4 * t].value.f = value;
            outputs[4 * t + 1].value.f = state.quantised;
        }
        else
        {
            // e falls from 1 to 0, so the first block of a step still gives the old value. Going
            // from 0.2 to 0.8, an e of 0.338 gives about 0.597.
            const float e = InverseExp(timeSinceStep * state.glideRate);
            outputs[4 * t].value.f = value + (state.previousValue - value) * e;
            outputs[4 * t + 1].value.f = state.quantised + (state.previousQuantised - state.quantised) * e;
        }
        if (state.envelopePhase != kEnvelopeIdle)
        {
            float e = InverseExp(state.envelopeRate * state.envelopeTime);
            // The attack uses the mirrored curve, rising quickly at first and ending at 1, where
            // the decay takes over.
            if (state.envelopePhase == kEnvelopeAttack)
                e = 1.0f - e;
            outputs[4 * t + 2].value.f = track.amount * e;
            if (state.envelopePhase == kEnvelopeAttack)
            {
                if (state.envelopeTime >= track.attackMs)
                {
                    state.envelopePhase = kEnvelopeDecay;
                    state.envelopeRate = 32.0f / track.decayMs;
                    state.envelopeTime = 0.0f;
                }
                else
                    state.envelopeTime += blockMs;
            }
            else if (state.envelopeTime >= track.decayMs)
            {
                // An idle envelope no longer writes its output, so the value from this last decay
                // block stays. With an unchanged decay time the curve has reached 0 by now.
                state.envelopePhase = kEnvelopeIdle;
                state.envelopeTime = 0.0f;
            }
            else
                state.envelopeTime += blockMs;
        }
    }
    // Advanced after rendering, so the block in which a step begins sees a time of 0.
    timeSinceStep += blockMs;
}

} // namespace talvexsynth
