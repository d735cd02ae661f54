#pragma once
// Pieces shared by the effect modules: flushing of tiny values, delay-line indexing, the series
// form of tanh and the audio inputs of a module's connection walk.

#include "engine/Common/Kernel/KernelGlobals.h"
#include "Lanes.h"
#include "LfoWaveTables.h"
#include "engine/Common/SynthModules/ModuleBase.h"
#include "ModulationCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace talvexsynth
{

/** Recursive states below this magnitude are set to 0 so that tails end in exact silence. */
constexpr double kFlushThreshold = 1e-30;

inline bool Tiny(double v)
{
    return std::fabs(v) < kFlushThreshold;
}

inline double Flush(double v)
{
    return Tiny(v) ? 0.0 : v;
}

inline float Flush(float v)
{
    return std::fabs(v) < 1e-30f ? 0.0f : v;
}

/**
    Flushes the two states of a second-order recursion together, only once both are tiny.
    Zeroing one state of a resonant pair while the other still rings would feed the error back
    as a small input on every zero crossing and sustain a limit cycle just above the threshold.
*/
inline void FlushPair(double& a, double& b)
{
    if (Tiny(a) && Tiny(b))
        a = b = 0.0;
}

/**
    The largest loop gain a recursive effect is given. A loop at 1 or above never decays, and one
    whose coefficients move (a swept phaser) grows; 0.95 is the loop gain of the reverb at the
    largest size a parameter change sets.
*/
constexpr double kMaxLoopGain = 0.95;

/** j wrapped into 0 ... length - 1, however far outside it lies. */
inline int WrapIndex(std::int64_t j, int length)
{
    if (j >= 0 && j < length)
        return int(j);
    if (j < 0 && j >= -std::int64_t(length))
        return int(j + length);
    const std::int64_t r = j % length;
    return int(r < 0 ? r + length : r);
}

/** j wrapped into a line of Length samples (a mask when Length is a power of two). */
template <int Length>
inline int Wrap(std::int64_t j)
{
    if constexpr ((Length & (Length - 1)) == 0)
        return int(j & (Length - 1));
    else
        return WrapIndex(j, Length);
}

/** The integer at or below d. */
inline std::int64_t FloorToInt(double d)
{
    const std::int64_t i = std::int64_t(d);
    return double(i) > d ? i - 1 : i;
}

/**
    A delay distance made safe for index arithmetic: not-a-number gives 0 and the magnitude is
    held below 2^40 samples (far beyond any line, so wrapping still applies to every finite value
    a modulation can produce).
*/
inline double SafeDistance(double distance)
{
    constexpr double kLimit = 1099511627776.0;
    const double d = distance == distance ? distance : 0.0;
    return std::min(std::max(d, -kLimit), kLimit);
}

/**
    The part of a delay line written since it was last cleared: samples 0 ... extent - 1. A
    sample outside it reads as 0, so clearing a line is setting its extent to 0 instead of wiping
    megabytes on the audio thread, and every read gives what a line filled with zeros would give:
    after a clear the writer starts again at sample 0 and advances one sample at a time.
*/
struct LineExtent
{
    int extent;

    void Clear() { extent = 0; }
    /** Called for every sample written. */
    void Wrote(int index)
    {
        if (index >= extent)
            extent = index + 1;
    }
    double Read(const double* line, int index) const { return index < extent ? line[index] : 0.0; }
};

/**
    First-order allpass-interpolated read of a line at a fractional distance behind the write
    index w, wrap taking an index into the line: i = integer part of D, rho = D - i, j = w - i,
    p = j - 1 (both wrapped into the line); y = line[p] + (1 - rho) (line[j] - yPrev). The
    whole-sample tap j is returned in tap. A negative distance (a modulation pushed past zero)
    takes the integer below, so that rho stays in 0 ... 1 and the interpolator stays stable; it
    then reads the oldest samples.
*/
template <typename Wrapper>
inline double AllpassReadWrapped(const double* line, const LineExtent& written, int w, double distance, double yPrev,
                                 int& tap, Wrapper wrap)
{
    const double d = SafeDistance(distance);
    const std::int64_t i = FloorToInt(d);
    const double rho = d - double(i);
    const int j = wrap(std::int64_t(w) - i);
    const int p = wrap(std::int64_t(j) - 1);
    tap = j;
    return written.Read(line, p) + (1.0 - rho) * (written.Read(line, j) - yPrev);
}

/** The allpass-interpolated read of a line of Length samples. */
template <int Length>
inline double AllpassRead(const double* line, const LineExtent& written, int w, double distance, double yPrev,
                          int& tap)
{
    return AllpassReadWrapped(line, written, w, distance, yPrev, tap, [](std::int64_t j) { return Wrap<Length>(j); });
}

/** The allpass-interpolated read of a line whose length, a power of two, is mask + 1. */
inline double AllpassReadMasked(const double* line, const LineExtent& written, int w, double distance, double yPrev,
                                int& tap, int mask)
{
    return AllpassReadWrapped(line, written, w, distance, yPrev, tap, [mask](std::int64_t j) { return int(j & mask); });
}

/**
    tanh(v) = sign(v) (1 - 2 / (E + 1)) with E = e^(2|v|) taken from its series to the 6th power.
    It is evaluated as (E - 1) / (E + 1) with E - 1 summed without its leading 1: the same curve,
    but tiny arguments keep their precision, so a state that decays through it reaches the flush
    threshold instead of sticking at the rounding step of 1.
*/
inline double TanhSeries6OfDouble(double w);

inline double TanhSeries6(double v)
{
    return TanhSeries6OfDouble(2.0 * v);
}

/**
    The series tanh of w / 2 as a fraction: value = numerator / denominator, with the sign of w
    already on the numerator. E - 1 is summed in pairs (z + z^2/2) + z^2 (z/6 + z^2/24) +
    z^4 (z/120 + z^2/720), which keeps its dependency chain short; a caller that scales the
    value folds the scale into the numerator, so the division is the last step of the chain.
    V is a double or a lane vector (Lanes.h).
*/
template <typename V>
struct TanhFractionOf
{
    V numerator;
    V denominator;
};

using TanhFraction = TanhFractionOf<double>;

template <typename V>
inline TanhFractionOf<V> TanhSeries6FractionOf(V w)
{
    const V z = LaneAbs(w);
    const V z2 = z * z;
    const V z4 = z2 * z2;
    const V low = z + z2 * 0.5;
    const V mid = z * (1.0 / 6.0) + z2 * (1.0 / 24.0);
    const V high = z * (1.0 / 120.0) + z2 * (1.0 / 720.0);
    const V em1 = (low + z2 * mid) + z4 * high;
    const auto finite = em1 < LaneSplat<V>(1e300);
    const V one = LaneSplat<V>(1.0);
    return {LaneCopySign(LaneSelect(finite, em1, one), w), LaneSelect(finite, em1 + 2.0, one)};
}

inline TanhFraction TanhSeries6FractionOfDouble(double w)
{
    return TanhSeries6FractionOf(w);
}

/** Flush of each lane. */
template <typename V>
inline V LaneFlush(V v)
{
    return LaneSelect(LaneAbs(v) < LaneSplat<V>(kFlushThreshold), V{}, v);
}

/** TanhSeries6(w / 2), for callers that already hold twice the argument. */
inline double TanhSeries6OfDouble(double w)
{
    const TanhFraction f = TanhSeries6FractionOfDouble(w);
    return f.numerator / f.denominator;
}

/** E - 1 of the distortion's five-term series at o = 2|u|, in single precision (a float or float lanes). */
template <typename F>
inline F TanhSeries5Em1(F o)
{
    return ((((o / 120.0f + 1.0f / 24.0f) * o + 1.0f / 6.0f) * o + 0.5f) * o + 1.0f) * o;
}

/** The five-term tanh of the distortion: the series in single precision, the division in double. */
inline double TanhSeries5(double u)
{
    const double e = double(TanhSeries5Em1(float(2.0 * std::fabs(u))));
    const double t = e < 1e300 ? e / (e + 2.0) : 1.0;
    return u < 0.0 ? -t : t;
}

/** TanhSeries5 of four values, each lane as the scalar form computes it. */
inline Lanes<4> TanhSeries5(Lanes<4> u)
{
    using V = Lanes<4>;
    const V e = LaneToDouble(TanhSeries5Em1(LaneToFloat(2.0 * LaneAbs(u))));
    const V t = LaneSelect(e < LaneSplat<V>(1e300), e / (e + 2.0), LaneSplat<V>(1.0));
    return LaneSelect(u < V{}, -t, t);
}

/**
    Coefficient Z of a phaser stage at corner fc: about 1 - e^(-2 pi fc / sample rate), from the
    series 1 + u + u^2/2 + u^3/6 with u = -2 pi fc / sample rate, rounded to single precision.
    Beyond a corner of about a third of the sample rate the short series overshoots; Z is held at
    1.8 (reached near 0.38 of the rate), where every stage still decays: at 2 the first stage of
    the mono phaser, whose step is Z times its state, would ring at half the rate for ever. At
    44.1 kHz and above the 16 kHz top corner stays below the hold (Z 1.66 at 44.1 kHz).
*/
inline float PhaserStageCoefficient(double corner, double sampleRate)
{
    const double u = -2.0 * 3.14159265358979323846 * corner / sampleRate;
    const float z = float(1.0 - (1.0 + u + u * u / 2.0 + u * u * u / 6.0));
    return z < 1.8f ? z : 1.8f;
}

/**
    The highest corner of a phaser's stages: 16 kHz, made for 44.1 kHz, where the series of the
    stage coefficient gives 1.66; below that rate the same share of the rate, so that the stages
    sweep up to the same coefficient instead of resting at the hold of 1.8 for every corner above
    a third of the rate.
*/
inline float PhaserTopCorner(const KernelGlobals& globals)
{
    return 16000.0f * std::fmin(1.0f, float(1.0 / globals.referenceRatio));
}

/**
    A phaser LFO value: the shape table (0 saw, 1 square, 2 sine, 3 triangle) read at a 32-bit
    phase. A shape outside 0-3 (chunk data only) reads the sine.
*/
inline float PhaserLfoValue(int shape, std::uint32_t phase)
{
    const float* table = LfoTable(shape);
    if (!table)
        table = kTableSineLfo;
    int i;
    float t;
    SplitLfoPhase(phase, i, t);
    return LfoInterpolate(table, i, t);
}

/** A block of silence for audio inputs whose source carries no block. */
extern const float kSilentBlock[kBlockLength];

/** The first connection of one audio input port. */
struct AudioInput
{
    const float* samples = nullptr; ///< the source's 32 samples, nullptr without a block
    float gain = 0.0f;              ///< the connection amount / 16384
    int count = 0;                  ///< connections on the port
    bool audioRate = false;         ///< the source is a large buffer
};

inline AudioInput AudioInputOf(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                               const std::uint8_t* counts, int port)
{
    AudioInput input;
    if (!counts || !connections || !buffers)
        return input;
    input.count = counts[port];
    if (input.count == 0)
        return input;
    const int position = FirstConnectionOfPort(counts, port);
    const AnalogBuffer* source = buffers[position];
    input.samples = AudioOf(source);
    input.gain = ConnectionAmount(connections[position]);
    input.audioRate = source && source->IsLarge();
    return input;
}

/** Control-rate sums of ports first ... first + count - 1 (the connections of earlier ports skipped). */
inline void ModulationSums(const ConnectionDescriptor* connections, ConnectionBuffer const* buffers,
                           const std::uint8_t* counts, int first, int count, float* sums)
{
    if (!counts || !connections || !buffers)
    {
        for (int i = 0; i < count; ++i)
            sums[i] = 0.0f;
        return;
    }
    const int position = FirstConnectionOfPort(counts, first);
    ModuleBase::ProcessModulationsSmall(connections + position, buffers + position, counts + first, count, sums);
}

} // namespace talvexsynth
