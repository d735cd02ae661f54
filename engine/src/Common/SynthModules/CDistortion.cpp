#include "CDistortion.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "EffectTools.h"
#include "FiniteState.h"
#include "Lanes.h"

#include <cmath>
#include <cstring>

namespace talvexsynth
{

namespace
{
/** Half-band filter of the oversampled mode, symmetric around tap 11. */
constexpr double kHalfBand[CDistortion::kHalfBandTaps] = {
    -0.00062701990838, 1.03e-12,         0.00473231950196, -5.55e-12,        -0.01964123360432, 1.59e-11,
    0.06010721422232,  -3.113e-11,       -0.16302273418814, 4.545e-11,       0.61844801950169,  0.99999999994862,
    0.61844801950169,  4.545e-11,        -0.16302273418814, -3.113e-11,      0.06010721422232,  1.59e-11,
    -0.01964123360432, -5.55e-12,        0.00473231950196,  1.03e-12,        -0.00062701990838};

/**
    Type 2's clipper: doubles inputs below 1/3, bends those up to 2/3 with the quadratic knee
    (3 - (2 - 3c)^2) / 3 and holds everything beyond 2/3 at 1, mirrored for negative inputs.
    The pieces meet with equal values at 1/3 (2/3) and 2/3 (1).
*/
double SoftClip(double c)
{
    const double magnitude = std::fabs(c);
    double y;
    if (magnitude < 1.0 / 3.0)
        y = 2.0 * magnitude;
    else if (magnitude < 2.0 / 3.0)
    {
        const double knee = 2.0 - 3.0 * magnitude;
        y = (3.0 - knee * knee) / 3.0;
    }
    else
        y = 1.0;
    return c < 0.0 ? -y : y;
}
} // namespace

void CDistortion::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindDistortion, record, kernelGlobals);
    output.PostConstruct(kernelGlobals ? kernelGlobals->blockPool : nullptr);
    SetRate(kernelGlobals ? kernelGlobals->sampleRate : 44100.0f);
    ClearState();
}

void CDistortion::SetRate(float rate)
{
    c1 = float(std::pow(10.0, -160.0 / double(rate)));
    c2 = 1.0f - c1;
    poleRate = rate;
}

void CDistortion::ClearState()
{
    inputHighPass = previousInput = outputHighPass = previousShaped = 0.0;
    feedbackState = 0.0f;
    for (auto& stage : history)
        for (double& value : stage)
            value = 0.0;
    blockDrive = blockFeedback = 0.0f;
}

void CDistortion::KeepFinite()
{
    if (AllFinite(inputHighPass, previousInput, outputHighPass, previousShaped, feedbackState, blockDrive,
                  blockFeedback) &&
        AllFiniteIn(&history[0][0], 2 * (kHistory - 1)) && BlockFinite(output))
        return;
    ClearState();
    Silence(output);
}

void CDistortion::DoCleanUp()
{
    output.CleanUp();
    header = 0;
}

// The 58.6 Hz one-pole w = c2 v + c1 w' removes the low end before and after the shaper. Each
// side keeps its own state and runs in the equivalent high-pass form h = c1 (h' + (v - v')),
// whose state decays geometrically to the flush threshold when the signal stands still (the
// offset alone), so a silent input ends in exact silence. The difference is taken first: adding
// a tiny h to the offset would round it onto the offset's grid and hold it there.
inline double CDistortion::HighPassIn(double v)
{
    inputHighPass = Flush(double(c1) * (inputHighPass + (v - previousInput)));
    previousInput = v;
    return inputHighPass;
}

inline double CDistortion::HighPassOut(double shaped)
{
    outputHighPass = Flush(double(c1) * (outputHighPass + (shaped - previousShaped)));
    previousShaped = shaped;
    return outputHighPass;
}

// A stream of values with a zero stuffed after each holds non-zero samples only every other
// place: after a value they meet the even taps, after the zero the odd taps. The products with
// the stuffed zeros are left out, and each sum runs in four partial sums to shorten its
// dependency chain. The even and odd taps sit in arrays of their own and the partial sums go in
// pairs of two-lane vectors (each lane sums exactly as a scalar would).
namespace
{
template <int Count, int Phase>
struct HalfBandPhase
{
    double taps[CDistortion::kHistory];
    constexpr HalfBandPhase() : taps()
    {
        for (int i = 0; i < Count; ++i)
            taps[i] = kHalfBand[2 * i + Phase];
    }
};
constexpr HalfBandPhase<CDistortion::kHistory, 0> kEvenTaps;
constexpr HalfBandPhase<CDistortion::kHistory - 1, 1> kOddTaps;
static_assert(CDistortion::kHistory == 12, "the sums below take the taps in steps of four");

inline Lanes<2> LoadPair(const double* p)
{
    Lanes<2> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/**
    The filter outputs at a value (even taps) and at the zero after it (odd taps), in lanes 0 and
    1; window[0] is the value, window[m] the m-th before it.
*/
inline Lanes<2> HalfBandSums(const double* window)
{
    const double* even = kEvenTaps.taps;
    const double* odd = kOddTaps.taps;
    Lanes<2> even01 = {}, even23 = {}, odd01 = {}, odd23 = {};
    for (int m = 0; m < CDistortion::kHistory; m += 4)
    {
        const Lanes<2> w01 = LoadPair(window + m);
        const Lanes<2> w23 = LoadPair(window + m + 2);
        even01 += LoadPair(even + m) * w01;
        even23 += LoadPair(even + m + 2) * w23;
        odd01 += LoadPair(odd + m) * w01;
        if (m + 4 < CDistortion::kHistory)
            odd23 += LoadPair(odd + m + 2) * w23;
        else
            odd23[0] += odd[m + 2] * window[m + 2]; // the odd phase has one tap fewer
    }
    // (e0 + e1) + (e2 + e3) beside (o0 + o1) + (o2 + o3).
    const Lanes<2> sums01 = Lanes<2>{even01[0], odd01[0]} + Lanes<2>{even01[1], odd01[1]};
    const Lanes<2> sums23 = Lanes<2>{even23[0], odd23[0]} + Lanes<2>{even23[1], odd23[1]};
    return sums01 + sums23;
}
} // namespace

void CDistortion::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                            const std::uint8_t* counts)
{
    float* out = output.GetData();
    if (!out)
        return;
    const AudioInput input = AudioInputOf(connections, buffers, counts, 0);
    if (input.count == 0)
        return;
    if (globals->sampleRate != poleRate)
        SetRate(globals->sampleRate);
    float m[2];
    ModulationSums(connections, buffers, counts, 2, 2, m);
    const DistortionParameters& p = Params();
    blockDrive = p.drive * (1.0f + m[0]);
    blockFeedback = p.feedback * (1.0f + m[1]);
    const float* in = input.samples ? input.samples : kSilentBlock;

    switch (p.type)
    {
        case 0:
            if (p.quality != 0)
                ProcessTanhOversampled(in, input.gain, out);
            else
                ProcessTanh(in, input.gain, out);
            break;
        case 1:
            for (int n = 0; n < kBlockLength; ++n)
                out[n] = in[n] * input.gain;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: ProcessWithFeedback(in, input.gain, out); break;
        default: break; // type 7, and types outside 0-7 from chunk data: the output is not written
    }
}

void CDistortion::ProcessTanh(const float* in, float gain, float* out)
{
    const DistortionParameters& p = Params();
    const double mix = p.bypass != 0 ? 0.0 : double(p.dryWet);
    const double drive = p.drive; // the shaper takes the unmodulated drive
    for (int n = 0; n < kBlockLength; ++n)
    {
        const float x = in[n] * gain;
        const float v = x * blockDrive - p.offset;
        const double h = HighPassIn(v);
        const double t = TanhSeries5(drive * h);
        const double wet = HighPassOut(t);
        out[n] = float((double(x) * (1.0 - mix) + wet * mix) * double(p.outputGain));
    }
}

void CDistortion::ProcessTanhOversampled(const float* in, float gain, float* out)
{
    // The block runs stage by stage, each stage's stream laid out newest first with the values
    // from before the block behind it, so that every window is a contiguous run. Apart from the
    // one-pole states the samples of a stage do not depend on each other and overlap.
    constexpr int kKept = kHistory - 1;
    double first[kBlockLength + kKept];      // h of sample n at kBlockLength - 1 - n
    double second[2 * kBlockLength + kKept]; // a1, a2 of sample n at 2 kBlockLength - 1 - 2n, - 2 - 2n
    float shaped[kBlockLength];
    std::memcpy(first + kBlockLength, history[0], sizeof history[0]);
    std::memcpy(second + 2 * kBlockLength, history[1], sizeof history[1]);

    const DistortionParameters& p = Params();
    for (int n = 0; n < kBlockLength; ++n)
    {
        const float x = in[n] * gain;
        const float v = x * blockDrive - p.offset;
        first[kBlockLength - 1 - n] = HighPassIn(v);
    }
    for (int n = 0; n < kBlockLength; ++n)
    {
        const Lanes<2> a = HalfBandSums(first + (kBlockLength - 1 - n)); // h, then a zero
        second[2 * kBlockLength - 1 - 2 * n] = a[0];
        second[2 * kBlockLength - 2 - 2 * n] = a[1];
    }
    const double drive = p.drive;
    for (int n = 0; n < kBlockLength; ++n)
    {
        const Lanes<4> b = {HalfBandSums(second + (2 * kBlockLength - 1 - 2 * n)),  // a1, 0
                            HalfBandSums(second + (2 * kBlockLength - 2 - 2 * n))}; // a2, 0
        const Lanes<4> t = TanhSeries5(drive * b);
        shaped[n] = float(((t.lo[0] + t.lo[1]) + t.hi[0]) + t.hi[1]);
    }
    const double mix = p.bypass != 0 ? 0.0 : double(p.dryWet);
    for (int n = 0; n < kBlockLength; ++n)
    {
        const float x = in[n] * gain;
        const double wet = HighPassOut(shaped[n]);
        out[n] = float((double(x) * (1.0 - mix) + wet * mix * double(p.wetScale)) * double(p.outputGain));
    }
    std::memcpy(history[0], first, sizeof history[0]);
    std::memcpy(history[1], second, sizeof history[1]);
}

void CDistortion::ProcessWithFeedback(const float* in, float gain, float* out)
{
    const DistortionParameters& p = Params();
    const double mix = p.bypass != 0 ? 0.0 : double(p.dryWet);
    const double drive = blockDrive;
    const float fb = blockFeedback;
    const float k = p.feedbackFrac;
    const double outputGain = p.outputGain;
    for (int n = 0; n < kBlockLength; ++n)
    {
        const float x = in[n] * gain;
        const float v = x * blockDrive - p.offset;
        feedbackState = Flush((1.0f - k) * v + k * feedbackState);
        const double a = double(feedbackState * fb + v);
        const double dry = double(x) * (1.0 - mix);
        double y = 0.0;
        double result = 0.0;
        switch (p.type)
        {
            case 2:
                y = SoftClip(drive * a);
                result = dry + y * mix * mix * outputGain;
                break;
            case 3:
                if (p.quality != 0)
                {
                    y = std::sin(drive * a);
                    result = dry + y * mix * outputGain;
                }
                else
                {
                    y = std::sin(10.0 * drive * a);
                    result = (dry + y * mix) * outputGain;
                }
                break;
            case 4:
            {
                const double c = 10000.0 * drive * a;
                y = std::fabs(c) < 1.0 ? 1.5 * c - 0.5 * c * c * c : (c > 0.0 ? 1.0 : -1.0);
                result = dry + y * mix;
                break;
            }
            case 5:
                // The curve of this type is scaled by zero: it contributes nothing, and only the
                // dry part passes.
                y = 0.0;
                result = dry;
                break;
            default:
            {
                // distortionCurveSine is the ramp i / 511, so reading it at 511 a gives a.
                const double limited = a < -1.0 ? -1.0 : a;
                y = limited < 0.0 ? 0.0 : (limited >= 1.0 ? 1.0 : limited);
                result = dry + y * mix * double(p.wetScale);
                break;
            }
        }
        feedbackState = float(TanhSeries6(double(fb) * y));
        out[n] = float(result);
    }
}

} // namespace talvexsynth
