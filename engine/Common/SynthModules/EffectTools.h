#pragma once
// Pieces shared by the effect modules: flushing of tiny values, delay-line indexing, the series
// form of tanh and the audio inputs of a module's connection walk.

#include "LfoWaveTables.h"
#include "ModuleBase.h"
#include "ModulationCurves.h"

#include <cmath>
#include <cstdint>

namespace talvexsynth
{

/** Recursive states below this magnitude are set to 0 so that tails end in exact silence. */
constexpr double kFlushThreshold = 1e-30;

inline double Flush(double v)
{
    return (v > -kFlushThreshold && v < kFlushThreshold) ? 0.0 : v;
}

inline float Flush(float v)
{
    return (v > -1e-30f && v < 1e-30f) ? 0.0f : v;
}

inline bool Tiny(double v)
{
    return v > -kFlushThreshold && v < kFlushThreshold;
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

/**
    A delay distance made safe for index arithmetic: not-a-number gives 0 and the magnitude is
    held below 2^40 samples (far beyond any line, so wrapping still applies to every finite value
    a modulation can produce).
*/
inline double SafeDistance(double distance)
{
    constexpr double kLimit = 1099511627776.0;
    if (!(distance > -kLimit))
        return distance != distance ? 0.0 : -kLimit;
    return distance < kLimit ? distance : kLimit;
}

/**
    First-order allpass-interpolated read of a delay line at a fractional distance behind the
    write index w: i = integer part of D, rho = D - i, j = w - i, p = j - 1 (both wrapped into the
    line); y = line[p] + (1 - rho) (line[j] - yPrev). The whole-sample tap j is returned in tap.
    A negative distance (a modulation pushed past zero) takes the integer below, so that rho
    stays in 0 ... 1 and the interpolator stays stable; it then reads the oldest samples.
*/
inline double AllpassRead(const double* line, int length, int w, double distance, double yPrev, int& tap)
{
    const double d = SafeDistance(distance);
    const std::int64_t i = std::int64_t(std::floor(d));
    const double rho = d - double(i);
    const int j = WrapIndex(std::int64_t(w) - i, length);
    const int p = j == 0 ? length - 1 : j - 1;
    tap = j;
    return line[p] + (1.0 - rho) * (line[j] - yPrev);
}

/**
    tanh(v) = sign(v) (1 - 2 / (E + 1)) with E = e^(2|v|) taken from its series to the 6th power.
    It is evaluated as (E - 1) / (E + 1) with E - 1 summed without its leading 1: the same curve,
    but tiny arguments keep their precision, so a state that decays through it reaches the flush
    threshold instead of sticking at the rounding step of 1.
*/
inline double TanhSeries6(double v)
{
    const double z = 2.0 * std::fabs(v);
    const double em1 =
        z * (1.0 + z * (0.5 + z * (1.0 / 6.0 + z * (1.0 / 24.0 + z * (1.0 / 120.0 + z * (1.0 / 720.0))))));
    const double t = em1 < 1e300 ? em1 / (em1 + 2.0) : 1.0;
    return v < 0.0 ? -t : t;
}

/** The five-term tanh of the distortion: the series in single precision, the division in double. */
inline double TanhSeries5(double u)
{
    const float o = float(2.0 * std::fabs(u));
    const float em1 = ((((o / 120.0f + 1.0f / 24.0f) * o + 1.0f / 6.0f) * o + 0.5f) * o + 1.0f) * o;
    const double e = double(em1);
    const double t = e < 1e300 ? e / (e + 2.0) : 1.0;
    return u < 0.0 ? -t : t;
}

/**
    Coefficient Z of a phaser stage at corner fc: about 1 - e^(-2 pi fc / sample rate), from the
    series 1 + u + u^2/2 + u^3/6 with u = -2 pi fc / sample rate, rounded to single precision.
    Beyond a corner of about a third of the sample rate the short series overshoots; Z is held at
    2, where the stages still decay (at 44.1 kHz and above the 16 kHz top corner stays below it).
*/
inline float PhaserStageCoefficient(double corner, double sampleRate)
{
    const double u = -2.0 * 3.14159265358979323846 * corner / sampleRate;
    const float z = float(1.0 - (1.0 + u + u * u / 2.0 + u * u * u / 6.0));
    return z < 2.0f ? z : 2.0f;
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
