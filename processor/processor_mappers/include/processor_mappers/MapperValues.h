#pragma once
// Value conventions shared by the parameter mappers: fixed-point words, stepped values, the host
// index layout of the two parts and the value texts.

#include <juce_core/juce_core.h>

namespace Brivant::Processor
{
/** What a mapper answers when it has no live value; the table then answers its cached value. */
constexpr float kNoLiveValue = -1.0f;

/** Number of host indices of the parameter table. */
constexpr int kNumTableParameters = 1030;

/** Nearest integer, halves away from zero; saturates at the int range, NaN gives 0. */
int RoundHalfAway(float x);

/** Integer part (toward zero); saturates at the int range, NaN gives 0. */
int TruncToInt(float x);

/** RoundHalfAway kept within the 16-bit range, for settings the engine keeps in one word. */
int RoundToWordRange(float x);

/** TruncToInt kept within the 16-bit range. */
int TruncToWordRange(float x);

/** round((n - 1) x value) computed in single precision, halves away from zero. */
int StepOf(float value, int n);

/** StepOf kept within 0 ... n - 1 (0 when n < 1). */
int ClampedStepOf(float value, int n);

/** Host value of step i of n: i / (n - 1), 0 when n is 1. */
float StepValue(int i, int n);

/** int16(trunc(value x 16384)), clamped to the 16-bit range instead of wrapping; NaN gives 0. */
int AmountWord(float value);

/** The full level as a word (1.0). */
constexpr int kFullLevelWord = 16384;

/** The word of a level: AmountWord of the value limited to 0 ... 1 (a level's range). */
int LevelWord(float value);

/** A word read back as a value: word / 16384. */
float WordValue(int word);

/**
    A float bounded to the values whose fixed-point word fits in 16 bits (-2.0 ... 32767 / 16384),
    so that the store's float form never wraps; NaN gives 0.
*/
float FitWordValue(float value);

/** The text of the value's step among n texts (round((n - 1) x value)); empty outside them. */
juce::String StepText(float value, const char* const* texts, int n);

/** "%.3f" of value. */
juce::String FormatValue(float value);

/** The part-1 index of a part-2 host index (block A - 92, block B - 11, block C - 361); others unchanged. */
int LocalIndex(int hostIndex);

/** The host index of local index i in part 0 or 1 (the inverse of LocalIndex for part indices). */
int PartHostIndex(int localIndex, int part);

/** "PROG1_" or "PROG2_" for kernel program index 1 or 2. */
juce::String PartPrefix(int programIndex);
} // namespace Brivant::Processor
