#include "CFxReverb.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "EffectTools.h"
#include "FiniteState.h"
#include "SemitoneTable.h"

#include <algorithm>
#include <cmath>

namespace talvexsynth
{

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Per-line constants of the network, counted in samples at 44.1 kHz.
constexpr std::int64_t delayTimeStore[CFxReverb::kNumLines] = {2473, 2767, 3217, 3557, 3907, 4127, 2143, 1933};
constexpr float randomVariationDelay[CFxReverb::kNumLines] = {44.1f, 48.51f, 74.97f, 26.46f,
                                                              44.1f, 48.51f, 74.97f, 26.46f};
constexpr std::uint64_t radomVariationFrequency[CFxReverb::kNumLines] = {14225, 12600, 40090, 11099,
                                                                         18838, 23247, 49494, 13691};
constexpr double kInitialOffset[CFxReverb::kNumLines] = {44.45045846782744,  40.71478007158053, 83.5962111729715,
                                                         28.01021325133661,  27.597800061184138, 49.07166963201261,
                                                         49.25765298057277, 34.98595464538654};

/**
    The generator's state is not set by configure and carries over between configures. Storage
    that never ran a reverb starts it at 0 (choice): the first draws are then the same in every
    kernel, so a rendered tail is reproducible.
*/
constexpr std::uint32_t kGeneratorSeed = 0;

/**
    The damping pole k, raised where the network's loop gain at half the sample rate would pass
    kMaxLoopGain. The feedback sum takes the damping values of the previous sample (below
    44.1 kHz of the same time before, between this sample's and the previous one's, which gains
    less at every frequency), so the feedback matrix gains 3 there on the common mode, which
    every line (all are of odd length) keeps; the low cut passes that frequency whole and the
    damping filter gains (1 - k) / (1 + k): the loop gain there is 3 |size| (1 - k) / (1 + k).
    Below it the matrix gains less and the damping filter more, but their product stays between 1
    and that value, so no frequency loops above the larger of |size| and it. At 44.1 kHz and above the highest high-damping cut-off
    gives 0.8 |size|, and the bound acts only at lower rates or with the cut-off modulated up.
*/
float BoundedDampingPole(float k, double size)
{
    const double common = 3.0 * std::fabs(size);
    if (!(common * (1.0 - double(k)) > kMaxLoopGain * (1.0 + double(k))))
        return k;
    return float((common - kMaxLoopGain) / (common + kMaxLoopGain));
}
} // namespace

void CFxReverb::ClearDelayBuffers()
{
    for (LineExtent& written : predelayWritten)
        written.Clear();
    for (LineExtent& written : linesWritten)
        written.Clear();
}

void CFxReverb::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindReverb, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
    if (generatorMarker != kGeneratorSeeded)
    {
        generator = kGeneratorSeed;
        generatorMarker = kGeneratorSeeded;
    }
}

void CFxReverb::SetRate(float rate)
{
    // The network's times are the same at every rate: the lengths, the wandering and its pace
    // count the samples of the reference rate's times, the lengths odd as the loop gain's bound
    // at half the rate wants them (at 192 kHz the tail rang 4.4 times shorter, at 8 kHz 5.5 longer).
    const double samples = 1.0 / (globals ? globals->referenceRatio : 1.0);
    for (int j = 0; j < kNumLines; ++j)
    {
        lineDelay[j] = std::int64_t(double(delayTimeStore[j]) * samples) | 1;
        variationDepth[j] = float(double(randomVariationDelay[j]) * samples);
        variationInterval[j] = std::max<std::uint64_t>(1, std::uint64_t(double(radomVariationFrequency[j]) * samples));
    }
    offsetGlide = 0.00004 / samples;
    sumLag = std::min(samples, 1.0);
    predelayGlide = globals ? globals->BlockGlide(0.01f) : 0.01f;
    constantsRate = rate;
}

void CFxReverb::ClearState()
{
    const double rate = globals ? double(globals->sampleRate) : 44100.0;
    SetRate(float(rate));
    smoothedPredelay = float(double(Params().predelayMs) * (rate / 1000.0));
    for (int k = 0; k < 2; ++k)
    {
        predelayWrite[k] = 0;
        predelayTap[k] = 0.0;
    }
    previousSum = 0.0;
    for (int j = 0; j < kNumLines; ++j)
    {
        writeIndex[j] = 0;
        interpolated[j] = 0.0;
        damping[j] = 0.0;
        lowCutIn[j][0] = lowCutIn[j][1] = lowCutOut[j][0] = lowCutOut[j][1] = 0.0;
        offset[j] = kInitialOffset[j] * (double(variationDepth[j]) / double(randomVariationDelay[j]));
        offsetTarget[j] = offset[j];
    }
    ClearDelayBuffers();
    sampleCounter = 0;
}

void CFxReverb::KeepFinite()
{
    bool finite = AllFinite(predelayTap[0], predelayTap[1], smoothedPredelay) && BlocksFinite(outputs);
    for (int j = 0; j < kNumLines; ++j)
        finite = finite && AllFinite(interpolated[j], offset[j], offsetTarget[j], lowCutIn[j][0], lowCutIn[j][1],
                                     lowCutOut[j][0], lowCutOut[j][1], damping[j]);
    if (finite)
        return;
    ClearTail();
}

void CFxReverb::ClearTail()
{
    ClearState();
    SilenceAll(outputs);
}

void CFxReverb::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

template <bool Lagged>
void CFxReverb::Render(const Block& block)
{
    // Locals: the stores into the lines could alias the block's values, which would then be read again.
    const double size = block.size;
    const float k = block.k;
    const double b0 = block.b0, b1 = block.b1, b2 = block.b2, a1 = block.a1, a2 = block.a2;
    const double wet = block.wet, gain = block.gain;
    const std::int64_t predelaySamples = block.predelaySamples;
    const float* const inLeft = block.inLeft;
    const float* const inRight = block.inRight;
    const float gainLeft = block.gainLeft, gainRight = block.gainRight;
    float* const outLeft = block.outLeft;
    float* const outRight = block.outRight;
    const bool stereo = block.stereo;
    for (int n = 0; n < kBlockLength; ++n)
    {
        for (int c = 0; c < 2; ++c)
            predelayTap[c] =
                predelayWritten[c].Read(predelay[c], Wrap<kPredelayLength>(predelayWrite[c] - predelaySamples));
        const float xLeft = inLeft[n] * gainLeft;
        const float xRight = inRight[n] * gainRight;
        predelay[0][predelayWrite[0]] = xLeft;
        predelay[1][predelayWrite[1]] = xRight;
        for (int c = 0; c < 2; ++c)
        {
            predelayWritten[c].Wrote(predelayWrite[c]);
            predelayWrite[c] = predelayWrite[c] + 1 < kPredelayLength ? predelayWrite[c] + 1 : 0;
        }

        double feedback = 0.0;
        if constexpr (!Lagged)
        {
            double dampingSum = 0.0;
            for (int j = 0; j < kNumLines; ++j)
                dampingSum += damping[j];
            feedback = Flush(float(0.25 * dampingSum));
        }

        double y[kNumLines];
        for (int j = 0; j < kNumLines; ++j)
        {
            if (sampleCounter % variationInterval[j] == 0)
            {
                generator = generator * 296314169u + 970633518u;
                offsetTarget[j] =
                    float((double(generator) * (1.0 / 2147483648.0) + 1.0) * 0.5 * double(variationDepth[j]));
            }
            offset[j] += offsetGlide * (offsetTarget[j] - offset[j]);
            double* line = lines[j];
            const int w = writeIndex[j];
            const int fixedTap = Wrap<kLineLength>(w - lineDelay[j]);
            int whole;
            const LineExtent& written = linesWritten[j];
            y[j] = Flush(
                AllpassRead<kLineLength>(line, written, w, double(lineDelay[j]) + offset[j], interpolated[j], whole));
            interpolated[j] = y[j];
            const double u = size * written.Read(line, fixedTap);
            double* in = lowCutIn[j];
            double* out = lowCutOut[j];
            double v = b0 * u + b1 * in[0] + b2 * in[1] - a1 * out[0] - a2 * out[1];
            FlushPair(v, out[0]);
            in[1] = in[0];
            in[0] = u;
            out[1] = out[0];
            out[0] = v;
            damping[j] = Flush(v + double(k) * (damping[j] - v));
            if constexpr (!Lagged)
            {
                line[w] = predelayTap[j < 4 ? 0 : 1] + feedback - damping[j];
                linesWritten[j].Wrote(w);
                writeIndex[j] = (w + 1) & (kLineLength - 1);
            }
        }
        if constexpr (Lagged)
        {
            double dampingSum = 0.0;
            for (int j = 0; j < kNumLines; ++j)
                dampingSum += damping[j];
            feedback = Flush(float(0.25 * ((1.0 - sumLag) * dampingSum + sumLag * previousSum)));
            previousSum = dampingSum;
            for (int j = 0; j < kNumLines; ++j)
            {
                const int w = writeIndex[j];
                lines[j][w] = predelayTap[j < 4 ? 0 : 1] + feedback - damping[j];
                linesWritten[j].Wrote(w);
                writeIndex[j] = (w + 1) & (kLineLength - 1);
            }
        }
        ++sampleCounter;

        double sumLeft = y[0] + y[1] + y[2] + y[3];
        double sumRight = y[4] + y[5] + y[6] + y[7];
        if (!stereo)
            sumLeft = sumRight = sumLeft + sumRight;
        if (outLeft)
            outLeft[n] = float((sumLeft * wet + double(xLeft) * (1.0 - wet)) * gain);
        if (outRight)
            outRight[n] = float((sumRight * wet + double(xRight) * (1.0 - wet)) * gain);
    }
}

void CFxReverb::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                          const std::uint8_t* counts)
{
    if (outputs[0].ConnectionCount() == 0 && outputs[1].ConnectionCount() == 0)
        return;
    const AudioInput left = AudioInputOf(connections, buffers, counts, 0);
    const AudioInput right = AudioInputOf(connections, buffers, counts, 1);
    float* outLeft = outputs[0].GetData();
    float* outRight = outputs[1].GetData();
    if (!counts || (left.count > 0 && !outLeft) || (right.count > 0 && !outRight))
        return;

    float m[4];
    ModulationSums(connections, buffers, counts, 2, 4, m);
    const ReverbParameters& p = Params();
    const double sampleRate = globals->sampleRate;
    // The lines hold the samples of the rate before, which stand for other times at this one: read
    // at the new lengths they would come back, and with every change again, into a loop that
    // grows on them. The network starts afresh.
    if (globals->sampleRate != constantsRate)
        ClearState();

    // High damping, 107 semitones per unit of modulation on input 4.
    const double highCut = double(p.highDamping) * double(SemitonePower(107.0f * m[2]));
    const float b = float(2.0 - std::cos(2.0 * kPi * highCut / sampleRate));
    // A size above 1 (only chunk words past 0x4000 reach it) would make the network grow without
    // bound; the tap gain is held at 1 in magnitude.
    const double size = std::clamp(double(p.size), -1.0, 1.0);
    const float k = BoundedDampingPole(float(double(b) - std::sqrt(double(b * b - 1.0f))), size);

    // Low cut: second-order Butterworth high-pass, bilinear transform at the rate.
    const double K = float(std::tan(kPi * double(p.lowDamping) / sampleRate));
    const double norm = 1.0 + std::sqrt(2.0) * K + K * K;
    const double b0 = float(1.0 / norm);
    const double b1 = float(-2.0 / norm);
    const double b2 = b0;
    const double a1 = float(2.0 * (K * K - 1.0) / norm);
    const double a2 = float((1.0 - std::sqrt(2.0) * K + K * K) / norm);

    const double wet = p.bypass == 1 ? 0.0 : double(p.dryWet);
    const double gain = p.outputGain;
    smoothedPredelay += predelayGlide * (p.predelayMs * float(sampleRate / 1000.0) - smoothedPredelay);
    const std::int64_t predelaySamples =
        std::clamp<std::int64_t>(std::int64_t(SafeDistance(smoothedPredelay)), 0, kPredelayLength - 1);

    const Block block = {left.samples ? left.samples : kSilentBlock,
                         right.samples ? right.samples : kSilentBlock,
                         left.gain, right.gain, outLeft, outRight, size, k, b0, b1, b2, a1, a2, wet, gain,
                         predelaySamples, p.stereo != 0};
    // At 44.1 kHz and above each line is written as soon as it is read, with the sum of the sample
    // before; below, once every line is read, with the sum between this one and that.
    if (sumLag == 1.0)
        Render<false>(block);
    else
        Render<true>(block);
}

} // namespace talvexsynth
