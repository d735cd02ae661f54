#pragma once
// Conversions shared by the kind readers and the modules.

#include <cmath>
#include <cstdint>

namespace talvexsynth
{

constexpr float kFixedOne = 16384.0f;

/** Fixed-point word to float: word / 16384. */
inline float FixedToFloat(std::int16_t word)
{
    return float(word) / kFixedOne;
}

/** Float to fixed-point word: int16(trunc(x * 16384)). */
inline std::int16_t FloatToFixed(float x)
{
    return std::int16_t(std::trunc(x * kFixedOne));
}

/** Level curve: f = word / 16384 to decibels. */
inline float LevelCurveDb(float f)
{
    if (f < 0.05f)
        return 400.0f * f - 100.0f;
    if (f < 0.5f)
        return 151.11111f * f - 87.55556f;
    return 48.0f * f - 36.0f;
}

/** Decibels to linear gain. */
inline float DbToGain(float db)
{
    return float(std::pow(10.0, double(db) / 20.0));
}

/** Linear gain of the level curve at f. */
inline float LevelCurveGain(float f)
{
    return DbToGain(LevelCurveDb(f));
}

/**
    Piecewise-linear look-up of a table of n + 1 breakpoints at f = 0, 1/n ... 1:
    f >= 1 gives the last entry, f < 0 (or not a number) the first.
*/
inline float TableLookup(const float* table, int entries, float f)
{
    const int n = entries - 1;
    if (!(f >= 0.0f))
        return table[0];
    if (f >= 1.0f)
        return table[n];
    const float x = f * float(n);
    int i = int(x);
    if (i >= n)
        i = n - 1;
    const float t = x - float(i);
    return table[i] + t * (table[i + 1] - table[i]);
}

template <int N>
inline float TableLookup(const float (&table)[N], float f)
{
    return TableLookup(table, N, f);
}

/**
    Seven-point curve rule of the modulation curves: a >= 1 gives point 6, a < 0 point 0,
    otherwise linear interpolation at 6a.
*/
inline float SevenPointCurve(const float* points, float a)
{
    if (a >= 1.0f)
        return points[6];
    if (!(a >= 0.0f))
        return points[0];
    const float x = 6.0f * a;
    int k = int(x);
    if (k > 5)
        k = 5;
    const float f = x - float(k);
    return (1.0f - f) * points[k] + f * points[k + 1];
}

/**
    The integer part of x, x held to low ... high first (not a number gives low): a value from
    outside reaches the conversion only within int's range.
*/
inline int TruncatedWithin(float x, int low, int high)
{
    if (!(x > float(low)))
        return low;
    if (!(x < float(high)))
        return high;
    return int(x);
}

/** Tempo-sync division chosen by f in sixteenths (no -1, no 0). */
inline int TempoSyncDivision(float f)
{
    static const int kDivisions[16] = {-8, -7, -6, -5, -4, -3, -2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int i = (f >= 0.0f) ? int(f * 16.0f) : 0;
    if (i > 15)
        i = 15;
    return kDivisions[i];
}

/** Frequency in Hz of a tempo-sync division at bpm. */
inline float TempoSyncFrequency(int division, float bpm)
{
    return division > 0 ? float(division) * bpm / 60.0f : bpm / (-60.0f * float(division));
}

} // namespace talvexsynth
