#pragma once
// The 257-entry wave tables of the LFO and the Galaxy modulator, read by the top 8 phase bits.

#include <cstdint>

namespace talvexsynth
{

constexpr int kLfoTableSize = 257;

extern const float kTableSineLfo[kLfoTableSize];
extern const float kTableSquareLfo[kLfoTableSize];
extern const float kTableSawLfo[kLfoTableSize];
extern const float kTableTriangleLfo[kLfoTableSize];

/** Wave codes shared by the LFO and the Galaxy modulator. */
enum LfoWave : int
{
    kLfoWaveOff = -1,
    kLfoWaveSaw = 0,
    kLfoWaveSquare = 1,
    kLfoWaveSine = 2,
    kLfoWaveTriangle = 3,
    kLfoWaveSampleHold = 5
};

/** Table of wave 0-3, nullptr for others. */
const float* LfoTable(int wave);

/** Splits a phase: i = top 8 bits, t = the lower 24 bits as a fraction. */
inline void SplitLfoPhase(std::uint32_t phase, int& i, float& t)
{
    i = int(phase >> 24);
    t = float(phase & 0xFFFFFFu) / 16777216.0f;
}

/** (1 - t) T[i] + t T[i + 1]. */
inline float LfoInterpolate(const float* table, int i, float t)
{
    return (1.0f - t) * table[i] + t * table[i + 1];
}

/** Phase increment per block of f Hz: integer part of f x 256 x blockSeconds x 2^24. */
inline std::uint32_t LfoPhaseIncrement(float f, float blockSeconds)
{
    const double increment = double(f) * 256.0 * double(blockSeconds) * 16777216.0;
    return increment >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(increment > 0.0 ? increment : 0.0);
}

} // namespace talvexsynth
