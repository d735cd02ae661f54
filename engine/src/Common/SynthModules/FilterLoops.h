#pragma once
// The filter's sample loops: the ladder (two passes of four one-pole stages per sample) and the
// one-pole high-pass, with coefficients ramped across the block.

namespace talvexsynth
{

struct LadderStages
{
    double s1, s2, s3, s4a, s4b, feedback;
};

struct LadderRamp
{
    double previousG, g;       ///< stage coefficient at the start and end of the block
    double previousH, h;       ///< resonance compensation at the start and end of the block
    double k;                  ///< resonance
    double gain;               ///< input gain
    double c2, c4;             ///< output taps of stages 2 and 4
    const float* audioModulation; ///< added to the stage coefficient, per sample
};

/**
 * Runs one 32-sample block. Each stage update s += g (x - s) is taken as (1 - g) s + g x, stages 3
 * and 4 of a pass are expanded from stage 1 and the stages before the pass, and the feedback
 * product is split between its two terms, so the serial chain per sample is four multiplies and
 * four adds; the result differs from the literal form by rounding.
 */
void RunLadderBlock(LadderStages& stages, const LadderRamp& ramp, const float* in, float* out);

struct OnePoleState
{
    double previousInput, lowpass;
};

/**
 * One block of the high-pass: the coefficient moves from previousAlpha to alpha in 32 steps; the
 * low-pass update lp += c (p - lp) is taken as c p + (1 - c) lp (rounding differences only).
 */
void RunOnePoleHighPassBlock(OnePoleState& state, double previousAlpha, double alpha, const float* in, float* out);

} // namespace talvexsynth
