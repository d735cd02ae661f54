#include "CChorus.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "EffectTools.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvexsynth
{

namespace
{
constexpr double kTwoPi = double(6.2831855f); // 2 pi in single precision
constexpr double kVoiceStep = 1.9895347141858912;
constexpr double kBaseDistance = 5.0;
constexpr double kDepthSamples = 800.0;
} // namespace

void CChorus::ClearLines()
{
    written.Clear();
}

void CChorus::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindChorus, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    RestartVoices();
    // The lines keep their content across configures of one storage, so a preset change keeps
    // the echo tail; only storage never cleared before is cleared here.
    if (linesMarker != kLinesCleared)
    {
        ClearLines();
        smoothedSpread = 0.0f;
        linesMarker = kLinesCleared;
    }
    else if (globals && globals->sampleRate != linesRate)
        ClearLines(); // kept lines of another rate
    FollowRate();
}

void CChorus::FollowRate()
{
    // The distances count samples at the reference rate; at every rate they are the same times.
    const float rate = globals ? globals->sampleRate : 44100.0f;
    distanceScale = float(1.0 / (globals ? globals->referenceRatio : 1.0));
    const float steps[3] = {0.01f, 0.005f, 0.001f};
    for (int k = 0; k < 3; ++k)
        glides[k] = globals ? globals->BlockGlide(steps[k]) : steps[k];
    lineMask = double(rate) > kReferenceSampleRate ? kLineLength - 1 : 8191;
    linesRate = rate;
}

void CChorus::RestartVoices()
{
    writeIndex = 0;
    for (int side = 0; side < 2; ++side)
    {
        for (double& y : interpolated[side])
            y = 0.0;
        previousTap[side] = 0.0;
        filtered[side] = 0.0;
    }
    for (int k = 0; k < kNumLfos; ++k)
    {
        lfoPhase[k] = 0.0;
        std::fill(std::begin(lfoValues[k]), std::end(lfoValues[k]), 0.0f);
    }
    const ChorusParameters& p = Params();
    smoothedDistance = p.tapDistance;
    smoothedRate = p.rate;
    smoothedDepth = p.depth;
    smoothedFeedback = p.feedback;
}

void CChorus::KeepFinite()
{
    if (AllFiniteIn(&interpolated[0][0], 2 * kNumVoices) && AllFiniteIn(previousTap, 2) && AllFiniteIn(filtered, 2) &&
        AllFiniteIn(lfoPhase, kNumLfos) &&
        AllFinite(smoothedDistance, smoothedRate, smoothedDepth, smoothedFeedback, smoothedSpread) &&
        BlocksFinite(outputs))
        return;
    ClearTail();
}

void CChorus::ClearTail()
{
    RestartVoices();
    ClearLines();
    smoothedSpread = 0.0f;
    SilenceAll(outputs);
}

void CChorus::DoCleanUp()
{
    CleanUpAll(outputs);
    ClearLines();
    header = 0;
}

void CChorus::RunLfo(int k, double rate)
{
    // Sine by the two-term recurrence y(n) = 2 cos(w) y(n-1) - y(n-2), seeded from the phase at
    // every block so that it never drifts.
    const double omega = kTwoPi * rate / double(globals->sampleRate);
    const double phase = lfoPhase[k];
    float y1 = float(std::sin(phase - omega));
    float y2 = float(std::sin(phase - 2.0 * omega));
    const float c = float(2.0 * std::cos(omega));
    for (int n = 0; n < kBlockLength; ++n)
    {
        const float y = c * y1 - y2;
        y2 = y1;
        y1 = y;
        lfoValues[k][n] = y;
    }
    double next = phase + omega * kBlockLength;
    if (!(next >= 0.0 && next <= kTwoPi))
    {
        next = std::isfinite(next) ? std::fmod(next, kTwoPi) : 0.0;
        if (next < 0.0)
            next += kTwoPi;
    }
    lfoPhase[k] = next;
}

void CChorus::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                        const std::uint8_t* counts)
{
    const AudioInput left = AudioInputOf(connections, buffers, counts, 0);
    if (left.count == 0)
        return;
    const AudioInput right = AudioInputOf(connections, buffers, counts, 1);
    const bool stereo = right.count > 0;
    if (stereo && !outputs[1].GetData())
        return;
    if (globals->sampleRate != linesRate)
    {
        // The lines hold the samples of the rate before, which stand for other times at this
        // one: read at the new distances (and through the feedback) they would come back in
        // pieces, over and over with every change. The voices start afresh.
        RestartVoices();
        ClearLines();
        FollowRate();
    }

    float m[4];
    ModulationSums(connections, buffers, counts, 2, 4, m);
    const ChorusParameters& p = Params();
    smoothedDistance += (p.tapDistance * (1.0f + m[0]) - smoothedDistance) * glides[0];
    smoothedRate += (p.rate * (1.0f + m[1]) - smoothedRate) * glides[1];
    smoothedDepth += (p.depth * (1.0f + m[2]) - smoothedDepth) * glides[2];
    smoothedFeedback += (p.feedback * (1.0f + m[3]) - smoothedFeedback) * glides[0];
    // Limited to 0.99, and to -0.99 too: the loop gain is the square of the feedback, so a
    // negative feedback from modulation (or chunk words below 0) would otherwise grow unbounded.
    smoothedFeedback = std::clamp(smoothedFeedback, -0.99f, 0.99f);
    smoothedSpread += (p.spread - smoothedSpread) * glides[0];
    if (smoothedSpread <= 0.00001f)
        smoothedSpread = 0.0f;

    const float rate = p.sync != 0 ? TempoSyncFrequency(int(p.syncDivision), globals->tempo) : smoothedRate;
    const double spreadFactor = std::pow(1.059, 10.0 * double(smoothedSpread));
    const float* inLeft = left.samples ? left.samples : kSilentBlock;
    if (stereo)
    {
        const float* inRight = right.samples ? right.samples : kSilentBlock;
        const float f = float(spreadFactor);
        RunLfo(0, rate);
        RunLfo(1, double(float(rate * f)));
        RunLfo(2, double(float(rate * f * f)));
        RunLfo(3, double(float(rate * f * f * f)));
        ProcessStereo(inLeft, left.gain, inRight, right.gain, spreadFactor);
    }
    else
    {
        RunLfo(0, rate);
        RunLfo(1, double(rate) * spreadFactor);
        ProcessMono(inLeft, left.gain, spreadFactor);
    }
}

namespace
{
/** Sum of the voices 0 ... heard reading line at distances; states are their allpass states. */
inline double ReadVoices(const double* line, const LineExtent& written, int w, int mask, const double* distances,
                         double* states, int heard)
{
    double sum = 0.0;
    for (int v = 0; v < CChorus::kNumVoices; ++v)
    {
        int whole;
        const double y = Flush(AllpassReadMasked(line, written, w, distances[v], states[v], whole, mask));
        states[v] = y;
        if (v <= heard)
            sum += y;
    }
    return sum;
}

/** The feedback tap of a line at distance (samples at this rate) behind the write index w. */
inline double FeedbackTap(const double* line, const LineExtent& written, int w, float distance, int mask)
{
    const std::int64_t tap = std::int64_t(SafeDistance(double(float(w) - distance)));
    return written.Read(line, int(tap & mask));
}
} // namespace

void CChorus::ProcessMono(const float* in, float gain, double spreadFactor)
{
    const ChorusParameters& p = Params();
    const double scale = distanceScale;
    const double base = kBaseDistance * scale;
    const double depth = kDepthSamples * scale * double(smoothedDepth);
    const double step = kVoiceStep * scale * spreadFactor;
    const double g = smoothedFeedback;
    const double mix = p.bypass != 0 ? 0.0 : double(p.dryWet);
    const int heard = std::clamp(int(p.type), 0, 3); // chunk data outside 0-3 is held at the nearest
    const float tapDistance = TapDistance();
    const int mask = lineMask;
    float* out = outputs[0].GetData();
    double* line = lines[0];
    double states[kNumVoices];
    std::copy(std::begin(interpolated[0]), std::end(interpolated[0]), states);
    for (int n = 0; n < kBlockLength; ++n)
    {
        const double x = double(in[n]) * gain;
        // Voices 0 and 2 follow the first LFO, 1 and 3 the second.
        const double u1 = 0.5 + 0.25 * double(lfoValues[0][n]);
        const double u2 = 0.5 + 0.25 * double(lfoValues[1][n]);
        const double distances[kNumVoices] = {base + depth * u1, base + step + depth * spreadFactor * u2,
                                              base + 2.0 * step + depth * u1,
                                              base + 3.0 * step + depth * spreadFactor * u2};
        const double wet = ReadVoices(line, written, writeIndex, mask, distances, states, heard);
        const double gf = Flush(g * FeedbackTap(line, written, writeIndex, tapDistance, mask));
        line[writeIndex] = x - g * gf;
        written.Wrote(writeIndex);
        writeIndex = (writeIndex + 1) & mask;
        if (out)
            out[n] = float((x * (1.0 - mix) + wet * mix) * double(p.outputGain));
    }
    std::copy(states, states + kNumVoices, interpolated[0]);
}

void CChorus::ProcessStereo(const float* inLeft, float gainLeft, const float* inRight, float gainRight,
                            double spreadFactor)
{
    const ChorusParameters& p = Params();
    const double scale = distanceScale;
    const double base = kBaseDistance * scale;
    const double depth = kDepthSamples * scale * double(smoothedDepth);
    const double step = kVoiceStep * scale * spreadFactor;
    const double g = smoothedFeedback;
    const double mix = p.bypass != 0 ? 0.0 : double(p.dryWet);
    float* out[2] = {outputs[0].GetData(), outputs[1].GetData()};
    const float tapDistance = TapDistance();
    const int mask = lineMask;
    double states[2][kNumVoices];
    for (int side = 0; side < 2; ++side)
        std::copy(std::begin(interpolated[side]), std::end(interpolated[side]), states[side]);
    for (int n = 0; n < kBlockLength; ++n)
    {
        const double x[2] = {double(inLeft[n]) * gainLeft, double(inRight[n]) * gainRight};
        double distances[2][kNumVoices];
        for (int k = 0; k < kNumVoices; ++k)
        {
            // The right channel is swept in anti-phase.
            const double u = 0.5 + 0.25 * double(lfoValues[k][n]);
            distances[0][k] = k == 0 ? base + depth * u : base + k * step + depth * spreadFactor * u;
            distances[1][k] = base + k * step + depth * spreadFactor * (1.0 - u);
        }
        double wet[2];
        for (int side = 0; side < 2; ++side)
        {
            wet[side] = Flush(
                0.5 * ReadVoices(lines[side], written, writeIndex, mask, distances[side], states[side], kNumVoices - 1));
            const double f = FeedbackTap(lines[side], written, writeIndex, tapDistance, mask);
            const double z = Flush(0.5 * (f + previousTap[side]) - 0.7 * filtered[side]);
            previousTap[side] = f;
            filtered[side] = z;
            const double term = Flush(g * Flush(1.6 * g * z));
            lines[side][writeIndex] = x[side] - term;
        }
        written.Wrote(writeIndex);
        writeIndex = (writeIndex + 1) & mask;
        for (int side = 0; side < 2; ++side)
            if (out[side])
                out[side][n] = float((x[side] * (1.0 - mix) + wet[side] * mix) * double(p.outputGain));
    }
    for (int side = 0; side < 2; ++side)
        std::copy(states[side], states[side] + kNumVoices, interpolated[side]);
}

} // namespace talvexsynth
