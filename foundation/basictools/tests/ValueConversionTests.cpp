/*
 * Checks the conversions between floats and the small integers of MIDI messages, note frequencies,
 * hexadecimal text, and interpolation in a lookup table in both directions. Much of it fixes edge
 * behaviour: halves, values too large for an integer, NaN, and notes or targets outside the range.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "basictools/ValueConversion.h"

using namespace Brivant;

TEST(MidiValues, ConvertBothWaysWithHalfAwayFromZero)
{
    EXPECT_FLOAT_EQ(MidiValueToNormalized(127), 1.0f);
    EXPECT_NEAR(MidiValueToNormalized(64), 0.503937f, 1e-6);
    // 0.5 * 127 is 63.5, which rounds up to 64; truncation would give 63.
    EXPECT_EQ(NormalizedToMidiValue(0.5f), 64);
    EXPECT_EQ(NormalizedToMidiValue(1.0f), 127);
    EXPECT_EQ(NormalizedToMidiValue(0.0f), 0);
    EXPECT_EQ(FloatToSixteenths(0.5f), 8);
    EXPECT_EQ(FloatToSixteenths(17.0f), 16); // 272, low 8 bits
    EXPECT_FLOAT_EQ(SixteenthsToFloat(8), 0.5f);
}

TEST(MidiValues, ValuesBeyondAnIntegerAreDefined)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Results are not clamped to 0..127. A finite value is scaled, rounded and cut to a byte: -1
    // gives -127, whose low 8 bits are 129, and as sixteenths -16, which gives 240. Infinities and
    // huge values give 0xFF or 0x00 by sign, and NaN gives 0.
    const struct
    {
        float value;
        uint8_t midi;
        uint8_t sixteenths;
    } cases[] = {
        {inf, 0xFF, 0xFF},
        {-inf, 0x00, 0x00},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::max(), 0xFF, 0xFF},
        {-std::numeric_limits<float>::max(), 0x00, 0x00},
        {2.0f, 254, 32}, // finite values keep their low 8 bits
        {-1.0f, 129, 240},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(NormalizedToMidiValue(c.value), c.midi) << c.value;
        EXPECT_EQ(FloatToSixteenths(c.value), c.sixteenths) << c.value;
    }
    const float table[] = {0.0f, 0.5f, 1.0f};
    EXPECT_EQ(InterpolateInTable(table, std::numeric_limits<float>::quiet_NaN(), 2.0f), 0.0f);
    EXPECT_EQ(InverseInterpolateInTable(table, std::numeric_limits<float>::quiet_NaN(), 2.0f), 0.0f);
}

TEST(MidiValues, NoteFrequenciesAndNoteOff)
{
    EXPECT_FLOAT_EQ(MidiNoteToFrequency(69), 440.0f);
    // Twelve notes double the frequency, so note 60 is 440 * 2^(-9/12), about 261.63. Numbers
    // outside 0..127 give 0 instead of an extrapolated pitch.
    EXPECT_NEAR(MidiNoteToFrequency(3), 9.7227f, 1e-3);
    EXPECT_NEAR(MidiNoteToFrequency(0), 8.1758f, 1e-3);
    EXPECT_NEAR(MidiNoteToFrequency(60), 261.63f, 1e-2);
    EXPECT_NEAR(MidiNoteToFrequency(127), 12543.86f, 1e-1);
    EXPECT_EQ(MidiNoteToFrequency(128), 0.0f);
    EXPECT_EQ(MidiNoteToFrequency(-1), 0.0f);
    // Only the high half of the status byte changes, from 9 to 8; channel 2, note 60 and velocity
    // 100 stay.
    const uint32_t noteOn = 0x92u | (60u << 8) | (100u << 16);
    EXPECT_EQ(ToNoteOff(noteOn), 0x82u | (60u << 8) | (100u << 16));
    EXPECT_EQ(ToHexString(255), "FF");
    EXPECT_EQ(ToHexString(-1), "FFFFFFFF");
}

TEST(TableInterpolation, ForwardAndInverse)
{
    const std::vector<float> table = {0.f, 1.f, 2.f, 4.f, 8.f};
    // n is the last index, not the size, so the table holds n + 1 entries. Results are fractions
    // of the last entry: position 0.625 is index 2.5, halfway between 2 and 4, which gives 3 / 8.
    const float n = 4.0f;
    EXPECT_EQ(InterpolateInTable(table.data(), 0.0f, n), 0.0f);
    EXPECT_EQ(InterpolateInTable(table.data(), 1.0f, n), 1.0f);
    EXPECT_FLOAT_EQ(InterpolateInTable(table.data(), 0.5f, n), 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(InterpolateInTable(table.data(), 0.625f, n), 3.0f / 8.0f);

    // A value equal to an entry gives that entry's index / n exactly.
    EXPECT_EQ(InverseInterpolateInTable(table.data(), 0.25f, n), 0.5f);
    EXPECT_EQ(InverseInterpolateInTable(table.data(), 0.5f, n), 0.75f);
    EXPECT_FLOAT_EQ(InverseInterpolateInTable(table.data(), 3.0f / 8.0f, n), 0.625f);
    EXPECT_EQ(InverseInterpolateInTable(table.data(), 0.0f, n), 0.0f);
    // A target above the last entry stops at position 1.
    EXPECT_EQ(InverseInterpolateInTable(table.data(), 1.5f, n), 1.0f);
    // Between the first two entries.
    EXPECT_FLOAT_EQ(InverseInterpolateInTable(table.data(), 0.0625f, n), 0.125f);
}

TEST(TableInterpolation, ValueBelowEveryEntryGivesZero)
{
    // The search lands on index 0 with t[0] above the target.
    const std::vector<float> table = {1.0f, 0.5f, 0.0f};
    // In this falling table, extrapolating from index 0 would leave the 0..1 range, so the result
    // is held at 0.
    EXPECT_EQ(InverseInterpolateInTable(table.data(), 0.1f, 2.0f), 0.0f);
}
