/*
 * Turns the band parameters and their modulation into four second-order sections once per block,
 * then runs the audio through them and mixes the result with the dry signal. DoProcess updates the
 * band values in current, has Design make the coefficients and picks the form of Run that matches
 * the band switches. The frequencies in current and the filter histories carry over from one block
 * to the next, so a NaN in them would persist until KeepFinite resets them. DoConfigure must come
 * first, since ClearState and DoProcess read the bound parameters.
 */
#include "CParamEQ.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "EffectTools.h"
#include "FiniteState.h"
#include "SemitoneTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace talvexsynth
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Handed to BlockGlide for the current rate; the resulting step is the share of the remaining
// distance a frequency covers in one block.
constexpr float kFrequencyGlide = 0.0436965f;
/** A modulated Q at or below zero gives no usable section: Q is held at this minimum. */
constexpr float kMinimumQ = 0.1f;
/** Gains are held within +-120 dB so that 10^(G / 20) and the coefficients stay finite. */
constexpr float kGainLimitDb = 120.0f;

/**
    Band frequencies lie within 20 Hz ... 20 kHz; below 44.1 kHz the top is the same share of the
    rate (0.4535), so that a band stays below half the rate.
*/
float LimitFrequency(float f, const KernelGlobals& globals)
{
    return std::clamp(f, 20.0f, 20000.0f * std::fmin(1.0f, float(1.0 / globals.referenceRatio)));
}

// Numerator and denominator have their own divisors because the high shelf cut writes its two
// polynomials at different scales. The braces fill Section in its declared order: b0, b1, b2, a1,
// a2.
CParamEQ::Section Normalise(double b0, double b1, double b2, double bNorm, double a1, double a2, double aNorm)
{
    return {float(b0 / bNorm), float(b1 / bNorm), float(b2 / bNorm), float(a1 / aNorm), float(a2 / aNorm)};
}

using RunFunction = void (CParamEQ::*)(const float*, float, float*, const CParamEQ::Section (&)[kEqNumFilters],
                                       double, double);

template <std::size_t... On>
constexpr std::array<RunFunction, sizeof...(On)> MakeRunTable(std::index_sequence<On...>)
{
    return {&CParamEQ::Run<unsigned(On)>...};
}

/** The sample loop in sixteen forms, one per combination of the band switches. */
constexpr auto kRunTable = MakeRunTable(std::make_index_sequence<16>());
} // namespace

// Bilinear design with K as the prewarped frequency. A cut is the matching boost with numerator
// and denominator swapped, so +6 dB and -6 dB at the same settings cancel out. At 0 dB both
// polynomials are equal and the section passes the signal unchanged.
CParamEQ::Section CParamEQ::Design(int filter, float frequency, float gainDb, float q, double sampleRate)
{
    const double K = std::tan(kPi * double(frequency) / sampleRate);
    const double G = std::clamp(gainDb, -kGainLimitDb, kGainLimitDb);
    // V comes from the size of the gain alone, so it is at least 1: +6 dB and -6 dB both give
    // about 1.995, and the sign only selects the branch.
    const double V = std::pow(10.0, std::fabs(G) / 20.0);
    const double KK = K * K;
    const double r2 = std::sqrt(2.0);
    const double r2V = std::sqrt(2.0 * V);
    const double Q = std::max(q, kMinimumQ);
    switch (filter)
    {
        case kEqLowShelf:
        {
            if (G >= 0.0)
            {
                const double d = 1.0 + r2 * K + KK;
                return Normalise(1.0 + r2V * K + V * KK, 2.0 * (V * KK - 1.0), 1.0 - r2V * K + V * KK, d,
                                 2.0 * (KK - 1.0), 1.0 - r2 * K + KK, d);
            }
            const double d = 1.0 + r2V * K + V * KK;
            return Normalise(1.0 + r2 * K + KK, 2.0 * (KK - 1.0), 1.0 - r2 * K + KK, d, 2.0 * (V * KK - 1.0),
                             1.0 - r2V * K + V * KK, d);
        }
        case kEqHighShelf:
        {
            if (G >= 0.0)
            {
                const double d = 1.0 + r2 * K + KK;
                return Normalise(V + r2V * K + KK, 2.0 * (KK - V), V - r2V * K + KK, d, 2.0 * (KK - 1.0),
                                 1.0 - r2 * K + KK, d);
            }
            const double r2overV = std::sqrt(2.0 / V);
            // The denominator is the boost's numerator divided by V, with sqrt(2V) / V written as
            // sqrt(2 / V). It is normalised by its own leading term, so the division by V cancels
            // out.
            return Normalise(1.0 + r2 * K + KK, 2.0 * (KK - 1.0), 1.0 - r2 * K + KK, V + r2V * K + KK,
                             2.0 * (KK / V - 1.0), 1.0 - r2overV * K + KK / V, 1.0 + r2overV * K + KK / V);
        }
        default:
        {
            // Only the peaks use Q: a larger Q makes the K / Q term smaller and the band narrower.
            // V scales that term alone, so the gain is V at the centre and 1 at 0 Hz and at half
            // the rate.
            const double KQ = K / Q;
            if (G >= 0.0)
            {
                const double d = 1.0 + KQ + KK;
                return Normalise(1.0 + V * KQ + KK, 2.0 * (KK - 1.0), 1.0 - V * KQ + KK, d, 2.0 * (KK - 1.0),
                                 1.0 - KQ + KK, d);
            }
            const double d = 1.0 + V * KQ + KK;
            return Normalise(1.0 + KQ + KK, 2.0 * (KK - 1.0), 1.0 - KQ + KK, d, 2.0 * (KK - 1.0), 1.0 - V * KQ + KK,
                             d);
        }
    }
}

void CParamEQ::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    // The header is bound before ClearState, which copies the band values out of the parameters.
    // The record must therefore be valid, while null globals only mean that no block pool is
    // passed on.
    BindHeader(kKindParamEQ, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
}

void CParamEQ::ClearState()
{
    for (History& h : histories)
        h = {0.0, 0.0, 0.0, 0.0};
    const ParamEQParameters& p = Params();
    for (int b = 0; b < kEqNumBandValues; ++b)
        current[b] = p.bands[b];
    // A rate of zero differs from any real sample rate, so the next processed block computes the
    // glide step afresh.
    glideRate = 0.0f;
}

void CParamEQ::KeepFinite()
{
    // The glided frequencies and the histories feed the next block, so one bad value there would
    // spoil all later output, even after the input recovers.
    bool finite = AllFiniteIn(current, kEqNumBandValues) && BlocksFinite(outputs);
    for (const History& h : histories)
        finite = finite && AllFinite(h.x1, h.x2, h.y1, h.y2);
    if (finite)
        return;
    ClearState();
    SilenceAll(outputs);
}

void CParamEQ::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

template <unsigned On>
void CParamEQ::Run(const float* in, float gain, float* out, const Section (&sections)[kEqNumFilters], double mix,
                   double level)
{
    for (int i = 0; i < kBlockLength; ++i)
    {
        const float x = in[i] * gain;
        double s = x;
        // Every filter runs, switched on or not, so its history follows the signal and switching
        // it in does not start from stale values. With only filters 0 and 3 on, filters 1 and 2
        // still process the output of filter 0, but filter 3 receives that same output.
        for (int f = 0; f < kEqNumFilters; ++f)
        {
            const Section& c = sections[f];
            History& h = histories[f];
            double y = float(double(c.b0) * s + double(c.b1) * h.x1 + double(c.b2) * h.x2 - double(c.a1) * h.y1 -
                             double(c.a2) * h.y2);
            // Done before the shift, while h.y1 still holds the previous output that is about to
            // become h.y2.
            FlushPair(y, h.y1);
            h.x2 = h.x1;
            h.x1 = s;
            h.y2 = h.y1;
            h.y1 = y;
            if (On & (1u << f))
                s = y;
        }
        // The dry part already includes the input gain, and level scales both parts, so a mix of 0
        // still applies gain and level.
        out[i] = float((double(x) * (1.0 - mix) + s * mix) * level);
    }
}

void CParamEQ::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                         const std::uint8_t* counts)
{
    if (!counts)
        return;
    const AudioInput input = AudioInputOf(connections, buffers, counts, 0);
    if (input.count == 0)
        return;
    float* out = outputs[0].GetData();
    if (!input.audioRate || !input.samples || !out)
        return;
    // The second input's samples are not used here, but if it is connected it must be audio rate
    // and have an output buffer, or the block is skipped. These early returns leave output,
    // histories and band values as they were.
    const AudioInput second = AudioInputOf(connections, buffers, counts, 1);
    if (second.count > 0 && (!second.audioRate || !outputs[1].GetData()))
        return;

    float m[kEqNumBandValues];
    // Input 2 + b modulates band value b, so m has the same indices as p.bands.
    ModulationSums(connections, buffers, counts, 2, kEqNumBandValues, m);
    const ParamEQParameters& p = Params();
    if (globals->sampleRate != glideRate)
    {
        frequencyGlide = globals->BlockGlide(kFrequencyGlide);
        glideRate = globals->sampleRate;
    }
    current[kEqLowShelfFrequency] =
        LimitFrequency(p.bands[kEqLowShelfFrequency] * SemitonePower(100.0f * m[kEqLowShelfFrequency]), *globals);
    // These three glide while the low shelf frequency above jumps straight to its target. With a
    // step of 0.04, a move from 1000 to 2000 Hz gives 1040 Hz, then 1078.4 Hz.
    for (int b : {kEqPeak1Frequency, kEqPeak2Frequency, kEqHighShelfFrequency})
    {
        const float target = p.bands[b] * SemitonePower(100.0f * m[b]);
        // The limit applies to the stored value and not to the target, so a target far above the
        // range cannot push the state past the top, and the way back starts from the limit at
        // once.
        current[b] = LimitFrequency(current[b] + frequencyGlide * (target - current[b]), *globals);
    }
    // Modulation is relative: a sum of -0.5 turns 6 dB into 3 dB, and a band at 0 dB stays there
    // whatever the sum. A sum of -1 makes Q zero, which Design raises to its minimum.
    for (int b : {kEqLowShelfGain, kEqPeak1Gain, kEqPeak1Q, kEqPeak2Gain, kEqPeak2Q, kEqHighShelfGain})
        current[b] = p.bands[b] * (1.0f + m[b]);

    const double rate = globals->sampleRate;
    // All four are designed even when switched off, because Run feeds every filter. The order here
    // is the order of the chain and must match histories and p.on; the 1.0f passed for the shelves
    // is a Q they do not use.
    const Section sections[kEqNumFilters] = {
        Design(kEqLowShelf, current[kEqLowShelfFrequency], current[kEqLowShelfGain], 1.0f, rate),
        Design(kEqPeak1, current[kEqPeak1Frequency], current[kEqPeak1Gain], current[kEqPeak1Q], rate),
        Design(kEqPeak2, current[kEqPeak2Frequency], current[kEqPeak2Gain], current[kEqPeak2Q], rate),
        Design(kEqHighShelf, current[kEqHighShelfFrequency], current[kEqHighShelfGain], 1.0f, rate)};
    // Bypass only removes the filtered signal from the mix; the filters keep running.
    const double mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
    // Builds the table index: on[0] and on[3] set give 1 + 8 = 9, which selects Run<9>.
    unsigned on = 0;
    for (int f = 0; f < kEqNumFilters; ++f)
        if (p.on[f] != 0)
            on |= 1u << f;
    (this->*kRunTable[on])(input.samples, input.gain, out, sections, mix, double(p.level));
}

} // namespace talvexsynth
