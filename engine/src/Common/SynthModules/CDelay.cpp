#include "CDelay.h"

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Common/Parameters/ParamMath.h"
#include "EffectTools.h"
#include "FiniteState.h"

#include <algorithm>
#include <cmath>

namespace talvexsynth
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
/** The times' one-pole glide per sample at the reference rate. */
constexpr double kGlide = 0.0001;
/** Longest distance a line can read with its interpolation neighbour inside the line. */
constexpr double kMaxDistance = double(CDelay::kLineLength - 2);
/** The longest distance at the reference rate, in samples: 16 s. */
constexpr double kMaxReferenceDistance = 705598.0;

/** The samples at this rate of a time counted in samples at the reference rate. */
double SamplesAtRate(double referenceSamples, const KernelGlobals& globals)
{
    return referenceSamples / globals.referenceRatio;
}
} // namespace

void CDelay::DoConfigure(ModuleParameters* record, KernelGlobals* kernelGlobals)
{
    BindHeader(kKindDelay, record, kernelGlobals);
    PostConstructAll(outputs, kernelGlobals ? kernelGlobals->blockPool : nullptr);
    ClearState();
}

void CDelay::ClearState()
{
    const DelayParameters& p = Params();
    for (int k = 0; k < 2; ++k)
    {
        written[k].Clear();
        writeIndex[k] = 0;
        interpolated[k] = band[k] = low[k] = high[k] = crossSent[k] = 0.0;
        smoothedTime[k] = globals ? SamplesAtRate(p.time[k], *globals) : double(p.time[k]);
    }
    linesRate = globals ? globals->sampleRate : 44100.0f;
}

void CDelay::KeepFinite()
{
    bool finite = BlocksFinite(outputs);
    for (int k = 0; k < 2; ++k)
        finite = finite && AllFinite(interpolated[k], band[k], low[k], high[k], crossSent[k], smoothedTime[k]);
    if (finite)
        return;
    ClearTail();
}

void CDelay::ClearTail()
{
    ClearState();
    SilenceAll(outputs);
}

void CDelay::DoCleanUp()
{
    CleanUpAll(outputs);
    header = 0;
}

void CDelay::DoProcess(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                       const std::uint8_t* counts)
{
    float* out0 = outputs[0].GetData();
    float* out1 = outputs[1].GetData();
    if (!out0 && !out1)
        return;
    const AudioInput in0 = AudioInputOf(connections, buffers, counts, 0);
    const AudioInput in1 = AudioInputOf(connections, buffers, counts, 1);
    if (in0.count != 1 || in1.count != 1 || !in0.samples || !in1.samples)
        return;

    // The lines hold the samples of the rate before, which stand for other times at this one: read
    // at the new distances they would come back in pieces through the feedback, and with every
    // change again. The lines start afresh, the times at their parameters.
    if (globals->sampleRate != linesRate)
        ClearState();
    const DelayParameters& p = Params();
    const double sampleRate = globals->sampleRate;
    double target[2];
    double feedback[2] = {p.feedback[0], p.feedback[1]};
    for (int k = 0; k < 2; ++k)
    {
        if (p.sync != 0.0f)
        {
            const double x = TempoSyncFrequency(int(p.syncDivision[k]), globals->tempo);
            target[k] = (1.0 / x) / (1.0 / sampleRate);
        }
        else
            target[k] = SamplesAtRate(p.time[k], *globals);
    }
    if (p.link != 0)
    {
        target[1] = target[0];
        feedback[1] = feedback[0];
    }
    // A synced time can exceed the line (a long division at a slow tempo): it is held inside it, at
    // most 16 s, less above 176.4 kHz.
    const double longest = std::min(SamplesAtRate(kMaxReferenceDistance, *globals), kMaxDistance);
    for (double& t : target)
        t = t >= 0.0 ? std::min(t, longest) : 0.0;
    const double glide = kGlide * globals->referenceRatio;

    const double mix = p.bypass == 1 ? 0.0 : double(p.dryWet);
    const double gain = p.outputGain;

    // Damping filter, run twice per sample, or as many times as make at least 88.2 kHz: the
    // state-variable filter strays from its corner and its damping as the corner nears its rate
    // (at 11.025 kHz the echoes of a 4.9 kHz damping died 2.7 dB sooner).
    const int steps = std::max(2, int(std::ceil(88200.0 / sampleRate)));
    const double perStep = 1.0 / double(steps);
    const double a = std::min(kPi * double(p.dampingHz) / (double(steps) * sampleRate), kPi / 4.0);
    const double m = float(2.0 * std::sin(a));
    const double q = std::min(2.0 / m - m / 2.0, 1.0);

    for (int n = 0; n < kBlockLength; ++n)
    {
        const double x[2] = {double(in0.samples[n]) * in0.gain, double(in1.samples[n]) * in1.gain};
        double y[2];
        for (int k = 0; k < 2; ++k)
        {
            smoothedTime[k] += (target[k] - smoothedTime[k]) * glide;
            const double distance = float(smoothedTime[k]);
            double* line = lines[k];
            const int w = writeIndex[k];
            int whole;
            y[k] = Flush(AllpassRead<kLineLength>(line, written[k], w, distance, interpolated[k], whole));
            interpolated[k] = y[k];
            const double c = x[k] + double(float(feedback[k]) * float(written[k].Read(line, whole)));
            low[k] += m * band[k];
            high[k] = c - low[k] - q * band[k];
            band[k] += m * high[k];
            const double firstLow = low[k];
            low[k] += m * band[k];
            high[k] = c - low[k] - q * band[k];
            band[k] += m * high[k];
            double lows = firstLow + low[k];
            for (int s = 2; s < steps; ++s)
            {
                low[k] += m * band[k];
                high[k] = c - low[k] - q * band[k];
                band[k] += m * high[k];
                lows += low[k];
            }
            FlushPair(low[k], band[k]); // the filter's two states, flushed together
            high[k] = Flush(high[k]);
            const double filteredLoop = Flush(perStep * lows);
            const double s = Flush(3.0 * TanhSeries6(0.3 * filteredLoop));
            crossSent[k] = double(p.cross[k]) * s;
            // Line 0 receives what line 1 sent one sample earlier, line 1 what line 0 just sent.
            const double received = Flush(crossSent[1 - k]);
            line[w] = s + received;
            written[k].Wrote(w);
            writeIndex[k] = w + 1 < kLineLength ? w + 1 : 0;
        }
        if (out0)
            out0[n] = float((x[1] * (1.0 - mix) + y[1] * mix) * gain);
        if (out1)
            out1[n] = float((x[0] * (1.0 - mix) + y[0] * mix) * gain);
    }
}

} // namespace talvexsynth
