/*
 * Pins down the arithmetic that turns host floats into steps, engine words and per-part indices,
 * and back again. The same helpers sit behind the mappers, so the edge cases settled here (ties,
 * NaN, values far out of range) hold for their engine writes. Word checks rest on a scale of 16384
 * for 1.0.
 */
#include <processor_mappers/MapperValues.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Brivant::Processor
{
namespace
{
struct StepCase
{
    float value;
    int steps;
    int step;
};

TEST(MapperValues, StepsRoundHalvesAwayFromZeroInSinglePrecision)
{
    // The value is scaled by steps - 1, then rounded: 0.5 of 4 gives 1.5 and so step 2, -0.25 of 3
    // gives -0.5 and so -1.
    const StepCase cases[] = {
        {0.16f, 4, 0}, {0.17f, 4, 1}, {0.5f, 4, 2}, {1.0f, 4, 3}, {0.625f, 5, 3}, {0.25f, 3, 1},
        {0.24f, 3, 0}, {0.5f, 2, 1},  {0.49f, 2, 0}, {-0.25f, 3, -1}, {0.625f, 9, 5}, {0.0f, 1, 0},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(StepOf(c.value, c.steps), c.step) << c.value << " of " << c.steps;
}

TEST(MapperValues, ClampedStepsStayInsideTheTable)
{
    EXPECT_EQ(ClampedStepOf(1.7f, 4), 3);
    EXPECT_EQ(ClampedStepOf(-0.4f, 4), 0);
    EXPECT_EQ(ClampedStepOf(std::numeric_limits<float>::quiet_NaN(), 4), 0);
    EXPECT_EQ(ClampedStepOf(1.0e30f, 129), 128);
    EXPECT_EQ(ClampedStepOf(0.5f, 0), 0);
}

TEST(MapperValues, StepValuesReadBackAsFractions)
{
    EXPECT_FLOAT_EQ(StepValue(2, 4), 0.6666667f);
    EXPECT_EQ(StepValue(0, 1), 0.0f);
    EXPECT_EQ(StepValue(1, 3), 0.5f);
}

struct WordCase
{
    float value;
    int word;
};

TEST(MapperValues, AmountWordsTruncateAndClampToSixteenBits)
{
    // 0.99999 scales to 16383.8 and is cut to 16383. 2.0 would be 32768, one too many for a signed
    // word, while -2.0 just fits.
    const WordCase cases[] = {
        {1.0f, 16384}, {0.99999f, 16383}, {-0.5f, -8192}, {0.5f, 8192}, {-1.0f, -16384},
        {1.99999f, 32767}, {2.0f, 32767}, {16000.0f, 32767}, {-2.0f, -32768}, {-5.0f, -32768},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(AmountWord(c.value), c.word) << c.value;
    EXPECT_EQ(AmountWord(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MapperValues, FittedValuesNeverWrapInTheStore)
{
    EXPECT_EQ(FitWordValue(0.75f), 0.75f);
    EXPECT_EQ(AmountWord(FitWordValue(3.0f)), 32767);
    EXPECT_EQ(AmountWord(FitWordValue(-3.0f)), -32768);
    EXPECT_EQ(FitWordValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(MapperValues, RoundingSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(RoundHalfAway(2.5f), 3);
    EXPECT_EQ(RoundHalfAway(-2.5f), -3);
    EXPECT_EQ(TruncToInt(60.9f), 60);
    EXPECT_EQ(TruncToInt(-0.9f), 0);
    EXPECT_EQ(RoundHalfAway(1.0e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncToInt(-1.0e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(TruncToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MapperValues, LocalIndicesMapPartTwoOntoPartOne)
{
    // Part two sits at three distances from part one: 92 for 92 to 183, 11 for 222 to 232, and 361
    // for 610 to 970. Indices outside these blocks map to themselves.
    const std::pair<int, int> cases[] = {{0, 0},     {91, 91},   {92, 0},   {183, 91}, {184, 184}, {222, 211},
                                         {232, 221}, {233, 233}, {610, 249}, {950, 589}, {970, 609}, {971, 971}};
    for (const auto& [host, local] : cases)
        EXPECT_EQ(LocalIndex(host), local) << host;
    for (const int local : {0, 91, 211, 221, 249, 609})
        EXPECT_EQ(LocalIndex(PartHostIndex(local, 1)), local);
    EXPECT_EQ(PartHostIndex(589, 1), 950);
    EXPECT_EQ(PartHostIndex(184, 1), 184);
}
} // namespace
} // namespace Brivant::Processor
