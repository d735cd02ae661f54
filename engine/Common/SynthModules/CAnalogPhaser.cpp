#include "CAnalogPhaser.h"

#include "../Kernel/KernelGlobals.h"
#include "../Parameters/ParamMath.h"
#include "EffectTools.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvexsynth
{

namespace
{
/** The LFO steps once per block as if at 1378 blocks per second, whatever the sample rate. */
constexpr float kBlockSeconds = 1.0f / 1378.0f;
constexpr double kSemitone = 1.059463094359295;
} // namespace

void CAnalogPhaser::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindAnalogPhaser, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    for (int k = 0; k < kNumStages; ++k)
        previousInput[k] = integrator[k] = 0.0;
    previousTap = 0.0;
    lfoPhase = 0;
    smoothedRate = smoothedStart = corner = 0.0f;
}

void CAnalogPhaser::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

void CAnalogPhaser::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                              const std::uint8_t* counts)
{
    float* out = outputs[0].GetData();
    if (!out)
        return;
    const AudioInput input = AudioInputOf(connections, buffers, counts, 0);
    if (input.count == 0)
        return;
    float m[4]; // rate, sweep start, feedback, sweep depth
    ModulationSums(connections, buffers, counts, 2, 4, m);
    const AnalogPhaserParameters& p = Params();

    const float rateTarget = (p.sync != 0 ? TempoSyncFrequency(int(p.syncDivision), globals->tempo) : p.rate) *
                             (1.0f + m[0]);
    smoothedRate += (rateTarget - smoothedRate) * 0.1f;
    smoothedRate = std::min(smoothedRate, 50.0f);
    if (!(smoothedRate > 0.0f))
        smoothedRate = 0.01f;
    const float lfo = PhaserLfoValue(p.shape, lfoPhase);
    lfoPhase += LfoPhaseIncrement(smoothedRate, kBlockSeconds);

    float depth = std::min(p.sweepDepth + m[3], 10.0f);
    if (!(depth > 0.0f))
        depth = 0.01f;
    smoothedStart += ((1.0f + m[1]) * p.sweepStart - smoothedStart) * 0.1f;
    smoothedStart = std::min(smoothedStart, 2000.0f);
    if (!(smoothedStart > 0.0f))
        smoothedStart = 0.01f;
    const float target = float(double(smoothedStart) * std::pow(kSemitone, double(lfo * depth * 110.0f)));
    if (target < 10.0f)
        corner = 10.0f;
    else if (target > 16000.0f)
        corner = 16000.0f;
    else
        corner += (target - corner) * 0.1f;

    const float z = PhaserStageCoefficient(corner, globals->sampleRate);
    const double firstCoefficient = 1.5 * double(z);
    const double coefficient = 1.35 * double(z);
    const double feedback = double(p.feedback * (1.0f + m[2]));
    const double mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
    const int tapStage = std::clamp(int(p.stageCount), 1, kNumStages) - 1; // chunk data outside 1-6 is held inside
    const float* in = input.samples ? input.samples : kSilentBlock;

    // The states live in locals for the block (the output cannot alias them).
    double s[kNumStages], previous[kNumStages];
    std::copy(std::begin(integrator), std::end(integrator), s);
    std::copy(std::begin(previousInput), std::end(previousInput), previous);
    double lastTap = previousTap;
    const double gain = p.outputGain;
    // Stage k with input u: S += c tanh6(-(2/3)(u' + u + S)), y = u + S. The stages form one
    // chain per sample, so the sums are arranged to keep it short: u = base + c t of the stage
    // before (base = its input plus its state, t its tanh), and the next stage's doubled tanh
    // argument is formed as -(4/3)(u' + S + base) - (4/3) c t. Each tanh is taken as a fraction
    // and its scales (c, -(4/3) c) go onto the numerator, so a division ends each link of the
    // chain; the feedback tanh enters stage 2's argument the same way. y is formed from the
    // unflushed state (they differ only below the flush threshold).
    constexpr double kFourThirds = 4.0 / 3.0;
    const double doubleFeedback = 2.0 * feedback;
    const double firstArgumentScale = -kFourThirds * firstCoefficient;
    const double argumentScale = -kFourThirds * coefficient;
    for (int n = 0; n < kBlockLength; ++n)
    {
        const double x = double(in[n]) * input.gain;
        const TanhFraction f0 = TanhSeries6FractionOfDouble(-kFourThirds * ((previous[0] + s[0]) + x));
        const TanhFraction fb = TanhSeries6FractionOfDouble(doubleFeedback * lastTap);
        const double input0 = x + s[0];
        double ct = (firstCoefficient * f0.numerator) / f0.denominator;
        const double at = (firstArgumentScale * f0.numerator) / f0.denominator;
        const double tf = fb.numerator / fb.denominator;
        const double atf = (kFourThirds * fb.numerator) / fb.denominator;
        double base = input0 - tf;
        s[0] = Flush(s[0] + ct);
        previous[0] = x;
        double tap = base + ct;
        // Stage 2's argument: -(4/3)(u' + S + x + S0) + (4/3) tf - (4/3) c t.
        double argument = (-kFourThirds * ((previous[1] + s[1]) + input0) + at) + atf;
        for (int k = 1; k < kNumStages; ++k)
        {
            const double u = base + ct;
            if (k > 1)
                argument = -kFourThirds * ((previous[k] + s[k]) + base) + argument;
            base = u + s[k];
            const TanhFraction f = TanhSeries6FractionOfDouble(argument);
            ct = (coefficient * f.numerator) / f.denominator;
            argument = (argumentScale * f.numerator) / f.denominator; // carried to the next stage
            s[k] = Flush(s[k] + ct);
            previous[k] = u;
            tap = k == tapStage ? base + ct : tap;
        }
        lastTap = tap;
        out[n] = float((x * (1.0 - mix) + double(float(tap)) * mix) * gain);
    }
    std::copy(s, s + kNumStages, integrator);
    std::copy(previous, previous + kNumStages, previousInput);
    previousTap = lastTap;
}

} // namespace talvexsynth
