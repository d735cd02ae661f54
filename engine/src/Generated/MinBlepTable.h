#pragma once
// The oscillators' band-limited unit step: 33 rows of 64 phases, from 0 to exactly 1.

namespace talvexsynth
{

constexpr int kMinBlepPhases = 64;
constexpr int kMinBlepRows = 33;
constexpr int kMinBlepSize = kMinBlepPhases * kMinBlepRows;

extern const float gTableMinblep1664[kMinBlepSize];

} // namespace talvexsynth
