#pragma once
// Semitone ratios 2^(x / 12) for x from -120 to +192, shared by the pitch-bearing modules.

namespace talvexsynth
{

constexpr int kSemitoneTableSize = 314;
constexpr int kSemitoneTableOffset = 120;

/** Entry i = 2^((i - 120) / 12) for i = 0 ... 312; entry 313 is 0 and never reached. */
extern const float gTablePuissanceRacineDeux[kSemitoneTableSize];

/**
    Oscillator rule: x > 192 gives entry 312, x < -120 entry 0; otherwise i = x truncated toward
    zero and the segment from i interpolated (extrapolated for negative non-integer x).
*/
inline float SemitonePower(float x)
{
    if (x > 192.0f)
        return gTablePuissanceRacineDeux[312];
    if (!(x >= -120.0f))
        return gTablePuissanceRacineDeux[0];
    const int i = int(x);
    const float t = x - float(i);
    const float* entry = &gTablePuissanceRacineDeux[i + kSemitoneTableOffset];
    return (1.0f - t) * entry[0] + t * entry[1];
}

/** Plain interpolation between the entries around x, limited to the table. */
inline float SemitonePowerInterpolated(float x)
{
    if (!(x > -120.0f))
        return gTablePuissanceRacineDeux[0];
    if (x >= 192.0f)
        return gTablePuissanceRacineDeux[312];
    const float position = x + float(kSemitoneTableOffset);
    const int i = int(position);
    const float t = position - float(i);
    return gTablePuissanceRacineDeux[i] + t * (gTablePuissanceRacineDeux[i + 1] - gTablePuissanceRacineDeux[i]);
}

} // namespace talvexsynth
