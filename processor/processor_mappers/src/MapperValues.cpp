/*
 * Holds the shared arithmetic between host values, steps and integer words, plus the index folding
 * for the two parts. Float results pass through saturating conversions, so NaN and huge inputs
 * still give defined integers.
 */
#include "processor_mappers/MapperValues.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace Brivant::Processor
{
namespace
{
// Converting an out-of-range double to int is undefined, so the limits are tested first. NaN needs
// its own test because it fails every comparison.
int SaturatedInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= double(INT_MIN))
        return INT_MIN;
    if (x >= double(INT_MAX))
        return INT_MAX;
    return int(x);
}
} // namespace

int RoundHalfAway(float x)
{
    return SaturatedInt(double(std::round(x)));
}

int TruncToInt(float x)
{
    return SaturatedInt(double(std::trunc(x)));
}

namespace
{
int ClampToWordRange(int x)
{
    return x < -32768 ? -32768 : (x > 32767 ? 32767 : x);
}
} // namespace

int RoundToWordRange(float x)
{
    return ClampToWordRange(RoundHalfAway(x));
}

int TruncToWordRange(float x)
{
    return ClampToWordRange(TruncToInt(x));
}

// Not clamped: 1.5 with n = 4 gives step 5, so callers must check the range, as StepText does.
int StepOf(float value, int n)
{
    const float product = float(n - 1) * value;
    return RoundHalfAway(product);
}

int ClampedStepOf(float value, int n)
{
    if (n < 1)
        return 0;
    const int step = StepOf(value, n);
    return step < 0 ? 0 : (step > n - 1 ? n - 1 : step);
}

// The test for n <= 1 avoids dividing by zero.
float StepValue(int i, int n)
{
    return n <= 1 ? 0.0f : float(i) / float(n - 1);
}

// Truncates toward zero, then saturates to 16 bits: 0.5 gives 8192, while 2.0 gives 32768 and is
// cut to 32767.
int AmountWord(float value)
{
    const double x = std::trunc(double(value) * 16384.0);
    if (std::isnan(x))
        return 0;
    if (x < -32768.0)
        return -32768;
    if (x > 32767.0)
        return 32767;
    return int(x);
}

int LevelWord(float value)
{
    return std::clamp(AmountWord(value), 0, kFullLevelWord);
}

float WordValue(int word)
{
    return float(word) / 16384.0f;
}

// The limits are the word range divided by 16384, from -2.0 to just under 2.0.
float FitWordValue(float value)
{
    constexpr float kLowest = -2.0f;
    constexpr float kHighest = 32767.0f / 16384.0f;
    if (std::isnan(value))
        return 0.0f;
    if (value < kLowest)
        return kLowest;
    if (value > kHighest)
        return kHighest;
    return value;
}

juce::String StepText(float value, const char* const* texts, int n)
{
    const int step = StepOf(value, n);
    return step >= 0 && step < n ? juce::String(texts[step]) : juce::String();
}

juce::String FormatValue(float value)
{
    return juce::String::formatted("%.3f", double(value));
}

// Folds part 2 indices onto part 1: 92 becomes 0, 222 becomes 211 and 610 becomes 249. Other
// indices stay as they are.
int LocalIndex(int hostIndex)
{
    if (hostIndex >= 92 && hostIndex <= 183)
        return hostIndex - 92;
    if (hostIndex >= 222 && hostIndex <= 232)
        return hostIndex - 11;
    if (hostIndex >= 610 && hostIndex <= 970)
        return hostIndex - 361;
    return hostIndex;
}

// Reverses LocalIndex for part 0 or 1: local 5 in part 1 is host 97. Indices outside the three
// ranges are the same for both parts.
int PartHostIndex(int localIndex, int part)
{
    assert(part == 0 || part == 1);
    if (localIndex >= 0 && localIndex <= 91)
        return localIndex + 92 * part;
    if (localIndex >= 211 && localIndex <= 221)
        return localIndex + 11 * part;
    if (localIndex >= 249 && localIndex <= 609)
        return localIndex + 361 * part;
    return localIndex;
}

juce::String PartPrefix(int programIndex)
{
    assert(programIndex == 1 || programIndex == 2);
    return programIndex == 2 ? "PROG2_" : "PROG1_";
}
} // namespace Brivant::Processor
