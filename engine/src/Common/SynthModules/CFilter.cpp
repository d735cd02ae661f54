#include "CFilter.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "FilterLoops.h"
#include "FiniteState.h"
#include "ModulationCurves.h"
#include "SemitoneTable.h"

#include <algorithm>
#include <cmath>

namespace talvexsynth
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

/**
    Highest cutoff of the ladder and of the one-pole high-pass as a fraction of the sample rate.
    Above about 0.42 of the rate the ladder at full resonance starts to oscillate, and near 0.7
    the short series of both coefficients leave their stable range (the ladder's passes 2, the
    high-pass's turns negative). The fixed limits, 18500 and 17000 Hz, lie below these from
    44.1 kHz up.
*/
constexpr float kLadderTopOfRate = 0.42f;
constexpr float kHighPassTopOfRate = 0.45f;

/**
    Loop gain k h at which the ladder starts to oscillate, less a margin, at x = f / sample rate:
    about 4 at the lowest cutoffs, 4.9 near a quarter of the rate, 4.3 at 0.42. The compensation
    h follows the cutoff in hertz as made for 44.1 kHz; at other rates its peak (1.23 near 11 kHz)
    can meet an x where the ladder takes less, so the resonance is held below this bound. At 44.1,
    48 and 96 kHz the compensated resonance stays below it.
*/
double LadderLoopGainLimit(double x)
{
    return std::min(3.95 + 3.5 * x, 4.95 - 1.8 * x);
}

double Flushed(double x)
{
    return (x > -1e-30 && x < 1e-30) ? 0.0 : x;
}
} // namespace

void CFilter::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindFilter, record, kernelGlobals);
    const auto* p = static_cast<const FilterParameters*>(record);
    cutoff1 = cutoff2 = p ? p->cutoff : 0.0f;
    smoothedResonance = p ? p->resonance : 0.0f;
    output.PostConstruct(kernelGlobals ? kernelGlobals->blockPool : nullptr);
    if (marker != kInitialisedMarker)
    {
        ClearState();
        marker = kInitialisedMarker;
    }
}

void CFilter::ClearState()
{
    s1 = s2 = s3 = s4a = s4b = feedback = 0.0;
    highPassPrevious = highPassLowpass = 0.0;
    previousG = previousH = previousAlpha = 0.0f;
    cutoff2 = 0.0f;
    smoothedResonance = 0.0f;
}

void CFilter::KeepFinite()
{
    // The coefficients of the previous block are not tested: they come from a cutoff held to its range.
    if (AllFinite(s1, s2, s3, s4a, s4b, feedback, highPassPrevious, highPassLowpass, cutoff1, cutoff2,
                  smoothedResonance))
        return;
    cutoff1 = static_cast<const FilterParameters*>(parameters)->cutoff;
    ClearState();
    Silence(output);
}

void CFilter::DoCleanUp()
{
    header = 0;
    output.CleanUp();
}

void CFilter::FlushDenormals()
{
    s1 = Flushed(s1);
    s2 = Flushed(s2);
    s3 = Flushed(s3);
    s4a = Flushed(s4a);
    s4b = Flushed(s4b);
    feedback = Flushed(feedback);
    highPassPrevious = Flushed(highPassPrevious);
    highPassLowpass = Flushed(highPassLowpass);
}

void CFilter::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                        const std::uint8_t* counts)
{
    float* out = output.GetData();
    if (!out)
        return;
    const auto& p = *static_cast<const FilterParameters*>(parameters);
    float sums[3] = {};
    ProcessModulationsSmall(connections, buffers, counts, 3, sums);
    const float m1 = sums[1], m2 = sums[2];

    float audioModulation[kBlockLength] = {};
    if (counts && counts[3] > 0)
    {
        const int first = FirstConnectionOfPort(counts, 3);
        if (const float* samples = AudioOf(buffers[first]))
        {
            const float amount = ConnectionAmount(connections[first]) * 6.0f;
            for (int i = 0; i < kBlockLength; ++i)
                audioModulation[i] = samples[i] * amount;
        }
    }

    cutoff1 = cutoff1 + 0.02f * (p.cutoff - cutoff1);
    cutoff2 = cutoff2 + 0.86965f * (cutoff1 - cutoff2);

    FilterParameters typed = p;
    typed.ApplyType();

    const float pitch = SemitonePowerInterpolated(m1 + audioModulation[0]);
    const float* in = (counts && counts[0] > 0) ? AudioOf(buffers[0]) : nullptr;
    const int slot = (counts && counts[0] > 0) ? connections[0].DestinationSlot() : parameters->slot;
    const float slotSpread = slot < 41 ? globals->slotSpread[slot] : 0.0f;
    const float variation =
        1.0f + (0.08f * globals->detuneGain + 0.03f) * (slotSpread + globals->voiceSpread[OwnerIndex() & 31]);
    const float f = variation * cutoff2 * pitch + audioModulation[0];

    smoothedResonance = smoothedResonance + 0.44436964f * (p.resonance * (1.0f + m2) - smoothedResonance);
    float k = smoothedResonance + audioModulation[0];
    if (!(k >= 0.00001f))
        k = 0.00001f;
    if (k > 3.5f)
        k = 3.5f;

    if (!in)
        return;
    if (p.algorithm == kFilterLadder)
        Ladder(in, out, f, k, audioModulation, typed.inputGain, typed.taps);
    else if (p.algorithm == kFilterOnePoleHighPass)
        HighPass(in, out, f, audioModulation[0]);
    FlushDenormals();
}

void CFilter::Ladder(const float* in, float* out, float f, float k, const float* audioModulation, float gain,
                     const float* taps)
{
    const float rate = globals->sampleRate;
    double h;
    if (rate == 96000.0f)
    {
        if (!(f >= 10.0f))
            f = 10.0f;
        if (f > 30000.0f)
            f = 30000.0f;
        const double x = f;
        h = 0.9995 + 1.8039e-05 * x - 4.3173e-10 * x * x + 9.5031e-15 * x * x * x - 2.7246e-19 * x * x * x * x;
    }
    else
    {
        if (!(f >= 10.0f))
            f = 10.0f;
        if (f > 18500.0f)
            f = 18500.0f;
        f = std::fmin(f, kLadderTopOfRate * rate);
        const double x = f;
        h = 1.0003 + 4.1825e-05 * x - 1.9622e-09 * x * x + 2.0765e-14 * x * x * x - 1.2589e-18 * x * x * x * x;
    }
    const double x = double(f) / double(rate);
    const double w = -kPi * x * (0.9988 - 0.649 * x + 0.4955 * x * x + 1.873 * x * x * x);
    const double ew = 1.0 + w + w * w / 2.0 + w * w * w / 6.0 + w * w * w * w / 24.0 + w * w * w * w * w / 120.0;
    const double g = 1.0 - ew;
    const double loopLimit = LadderLoopGainLimit(x);
    const double loopK = double(k) * h > loopLimit ? loopLimit / h : double(k);
    const LadderRamp ramp{previousG, g, previousH, h, loopK, double(gain), taps[2], taps[4], audioModulation};
    LadderStages stages{s1, s2, s3, s4a, s4b, feedback};
    RunLadderBlock(stages, ramp, in, out);
    s1 = stages.s1;
    s2 = stages.s2;
    s3 = stages.s3;
    s4a = stages.s4a;
    s4b = stages.s4b;
    feedback = stages.feedback;
    previousG = float(g);
    previousH = float(h);
}

void CFilter::HighPass(const float* in, float* out, float f, float modulation)
{
    float fc = std::fmin(std::fmin(f + modulation, 17000.0f), kHighPassTopOfRate * globals->sampleRate);
    if (!(fc >= 5.0f))
        fc = 5.0f;
    const double omega = 2.0 * kPi * double(fc) / double(globals->sampleRate);
    const double alpha = 0.9892 * omega - 0.4342 * omega * omega + 0.1381 * omega * omega * omega
                         - 0.0202 * omega * omega * omega * omega;
    OnePoleState state{highPassPrevious, highPassLowpass};
    RunOnePoleHighPassBlock(state, previousAlpha, alpha, in, out);
    highPassPrevious = state.previousInput;
    highPassLowpass = state.lowpass;
    previousAlpha = float(alpha);
}

void RunLadderBlock(LadderStages& stages, const LadderRamp& ramp, const float* in, float* out)
{
    double s1 = stages.s1, s2 = stages.s2, s3 = stages.s3, s4a = stages.s4a, s4b = stages.s4b;
    // The feedback of the previous sample is (fbA + fbB) / 2: fbA is ready a stage earlier than fbB.
    double fbA = stages.feedback, fbB = stages.feedback;
    const double halfC2 = 0.5 * ramp.c2, halfC4 = 0.5 * ramp.c4;
    const float* a = ramp.audioModulation;
    for (int i = 0; i < kBlockLength; ++i)
    {
        const double t = double(i) / 32.0;
        const double hi = (1.0 - t) * ramp.previousH + t * ramp.h;
        const double gi = (1.0 - t) * ramp.previousG + t * ramp.g + double(a[i]);
        const double d = 1.0 - gi;
        const double gd = gi * d, g2 = gi * gi;
        const double g2d = g2 * d, g3 = g2 * gi;
        const double halfGK = 0.5 * gi * (ramp.k * hi);
        const double gu = gi * (ramp.gain * double(in[i]));
        // Stages 3 and 4 of each pass are taken from stage 1 and the stages before the pass, so
        // stage 4 follows stage 1 after one multiply and add.
        s1 = ((d * s1 + gu) - halfGK * fbA) - halfGK * fbB;
        const double s2Pass1 = d * s2 + gi * s1;
        const double s3Pass1 = (d * s3 + gd * s2) + g2 * s1;
        s4a = ((d * s4a + gd * s3) + g2d * s2) + g3 * s1;
        s1 = ((d * s1 + gu) - halfGK * s4b) - halfGK * s4a;
        s2 = d * s2Pass1 + gi * s1;
        s3 = (d * s3Pass1 + gd * s2Pass1) + g2 * s1;
        s4b = ((d * s4a + gd * s3Pass1) + g2d * s2Pass1) + g3 * s1;
        out[i] = float(halfC4 * (s4b + s4a) + halfC2 * (s2 + s2Pass1));
        fbA = s4a;
        fbB = s4b;
        s4a = s4b;
    }
    stages = LadderStages{s1, s2, s3, s4a, s4b, 0.5 * (fbA + fbB)};
}

void RunOnePoleHighPassBlock(OnePoleState& state, double previousAlpha, double alpha, const float* in, float* out)
{
    const double step = (alpha - previousAlpha) / 32.0;
    double coefficient = previousAlpha;
    double previous = state.previousInput, lowpass = state.lowpass;
    for (int i = 0; i < kBlockLength; ++i)
    {
        coefficient += step;
        const double u = double(in[i]) * 0.25;
        const double pre = 0.23076923 * previous + 0.76923077 * u;
        lowpass = coefficient * pre + (1.0 - coefficient) * lowpass;
        out[i] = float(u - lowpass);
        previous = u;
    }
    state = OnePoleState{previous, lowpass};
}

} // namespace talvexsynth
