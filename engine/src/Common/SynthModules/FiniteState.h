#pragma once
// The test a module makes once per block of whether its state and its output stayed finite.

#include "engine/Common/SynthModules/AnalogBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace talvexsynth
{

/**
    True when every value is finite. One sum stands for a test of each: a NaN or an infinity
    anywhere leaves the sum NaN or infinite, and no audio state comes near overflowing a double.
*/
template <typename... T>
inline bool AllFinite(T... values)
{
    return std::isfinite((0.0 + ... + double(values)));
}

/** AllFinite over the count values from values on. */
template <typename T>
inline bool AllFiniteIn(const T* values, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += double(values[i]);
    return std::isfinite(sum);
}

/** True when the output holds no block or a block of finite samples (NaN and infinity have every exponent bit set). */
inline bool BlockFinite(const LargeAnalogBuffer& output)
{
    const float* samples = output.GetData();
    if (!samples)
        return true;
    std::uint32_t bits[kBlockLength];
    std::memcpy(bits, samples, sizeof(bits));
    std::uint32_t nonFinite = 0;
    for (std::uint32_t b : bits)
        nonFinite |= (~b & 0x7F800000u) == 0 ? 1u : 0u;
    return nonFinite == 0;
}

template <int N>
inline bool BlocksFinite(const LargeAnalogBuffer (&outputs)[N])
{
    bool finite = true;
    for (const auto& output : outputs)
        finite = BlockFinite(output) && finite;
    return finite;
}

/** Zeroes the block of an output that holds one. */
inline void Silence(LargeAnalogBuffer& output)
{
    if (float* samples = output.GetData())
        std::fill(samples, samples + kBlockLength, 0.0f);
}

template <int N>
inline void SilenceAll(LargeAnalogBuffer (&outputs)[N])
{
    for (auto& output : outputs)
        Silence(output);
}

} // namespace talvexsynth
