/*
 * Runs each stereo channel through its own chain of six all-pass stages with feedback and mixes
 * the result with the dry input. DoProcess sets one coefficient per chain from its LFO at the
 * start of a block, then runs both chains sample by sample, because the link mix needs both
 * results. Stage state and LFO phases carry over between blocks until ClearState resets them.
 */
#include "CAnalogDualPhaser.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "EffectTools.h"
#include "FiniteState.h"
#include "SemitoneTable.h"

#include <algorithm>

namespace talvexsynth
{

void CAnalogDualPhaser::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindAnalogDualPhaser, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
}

void CAnalogDualPhaser::ClearState()
{
    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < kNumStages; ++k)
            previousInput[c][k] = integrator[c][k] = 0.0;
        previousOutput[c] = 0.0;
        lfoPhase[c] = 0;
    }
}

void CAnalogDualPhaser::KeepFinite()
{
    // The stages feed on their own past values, so a NaN would otherwise persist into later
    // blocks. Each two-chain stage array is checked as 12 consecutive values.
    if (AllFiniteIn(&previousInput[0][0], 2 * kNumStages) && AllFiniteIn(&integrator[0][0], 2 * kNumStages) &&
        AllFiniteIn(previousOutput, 2) && BlocksFinite(outputs))
        return;
    ClearTail();
}

void CAnalogDualPhaser::ClearTail()
{
    ClearState();
    SilenceAll(outputs);
}

void CAnalogDualPhaser::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

void CAnalogDualPhaser::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                                  const std::uint8_t* counts)
{
    float* out[2] = {outputs[0].GetData(), outputs[1].GetData()};
    if (!out[0] && !out[1])
        return;
    const AudioInput inputs[2] = {AudioInputOf(connections, buffers, counts, 0),
                                  AudioInputOf(connections, buffers, counts, 1)};
    // If either input has a count of 0, the LFO phases, the stage state and the output blocks stay
    // as they were.
    if (inputs[0].count == 0 || inputs[1].count == 0)
        return;
    const AnalogDualPhaserParameters& p = Params();
    const float blockSeconds = globals->blockDuration;

    double coefficient[2];
    const float top = PhaserTopCorner(*globals);
    for (int c = 0; c < 2; ++c)
    {
        const DualPhaserChain& chain = p.chains[c];
        const float rate = p.sync != 0 ? TempoSyncFrequency(int(chain.syncDivision), globals->tempo) : chain.rate;
        const float lfo = PhaserLfoValue(chain.shape, lfoPhase[c]);
        lfoPhase[c] += LfoPhaseIncrement(rate, blockSeconds);
        // Chain 2 sweeps against chain 1 for the same LFO value.
        const float semitones = (c == 0 ? lfo : -lfo) * chain.sweepDepth * 50.0f;
        // An LFO value of 1 at depth 0.5 shifts chain 1 by 25 semitones and chain 2 by -25.
        // std::clamp requires top to be at least 10.
        const float corner = std::clamp(chain.sweepStart * SemitonePowerInterpolated(semitones), 10.0f, top);
        coefficient[c] = -(2.0 / 3.0) * 1.35 * double(PhaserStageCoefficient(corner, globals->sampleRate));
    }
    // Bypass only removes the wet part: the chains keep running, so their state is current when it
    // ends, and the output gain still applies.
    const double mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
    const double gain = p.outputGain;
    // Link adds the whole other chain without halving: two chain outputs of 0.5 give a wet signal
    // of 1.0.
    const double link = p.link != 0 ? 1.0 : 0.0;
    const float* in[2] = {inputs[0].samples ? inputs[0].samples : kSilentBlock,
                          inputs[1].samples ? inputs[1].samples : kSilentBlock};

    for (int n = 0; n < kBlockLength; ++n)
    {
        double x[2];
        double chainOut[2];
        for (int c = 0; c < 2; ++c)
        {
            x[c] = double(in[c][n]) * inputs[c].gain;
            // The loop is the feedback, a sample of delay and five all-passes: its gain is
            // |feedback| at every frequency. At 1 it never decays, and the corners the LFO moves
            // block by block make it grow, so the feedback is held at kMaxLoopGain in magnitude.
            const double feedback = std::clamp(double(p.chains[c].feedback), -kMaxLoopGain, kMaxLoopGain);
            double u = x[c];
            for (int k = 0; k < kNumStages; ++k)
            {
                double& s = integrator[c][k];
                // For a constant input s settles at -2u, so the stage outputs -u, while an input
                // alternating in sign every sample ends up unchanged. previousInput must be
                // updated after this line and before u is replaced.
                s = Flush(s + coefficient[c] * (previousInput[c][k] + u + s));
                previousInput[c][k] = u;
                // Feedback enters after the first stage, which leaves that stage outside the loop.
                u = k == 0 ? u + s - feedback * previousOutput[c] : u + s;
            }
            previousOutput[c] = u;
            chainOut[c] = double(float(u));
        }
        if (out[0])
            out[0][n] = float((x[0] * (1.0 - mix) + (link * chainOut[1] + chainOut[0]) * mix) * gain);
        if (out[1])
            out[1][n] = float((x[1] * (1.0 - mix) + (chainOut[0] * link + chainOut[1]) * mix) * gain);
    }
}

} // namespace talvexsynth
