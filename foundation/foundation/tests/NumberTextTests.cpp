#include <gtest/gtest.h>

#include <string>

#include "foundation/Characters.h"
#include "foundation/NumberText.h"

using Brivant::ReadLeadingFloat;

// A text of outside input that is no number stays a text: the words that the standard conversion
// takes for a not-a-number or an infinity ("Nancy", "Infinite") are no numbers here.
TEST(LeadingFloat, ReadsTheDecimalNumberThatATextStartsWithAndNothingElse)
{
    const struct
    {
        std::string text;
        bool read;
        float value;
    } cases[] = {
        {"0.5", true, 0.5f},
        {"  -2.5dB", true, -2.5f},
        {"\t+3", true, 3.0f},
        {".5", true, 0.5f},
        {"-.25", true, -0.25f},
        {"5.", true, 5.0f},
        {"1e3", true, 1000.0f},
        {"1e", true, 1.0f},
        {"1.5xyz", true, 1.5f},
        {"0x10", true, 0.0f},
        {"3e38", true, 3e38f},
        {"Nancy", false, 7.0f},
        {"Infinite", false, 7.0f},
        {"nan", false, 7.0f},
        {"-inf", false, 7.0f},
        {"INF", false, 7.0f},
        {"", false, 7.0f},
        {"   ", false, 7.0f},
        {"-", false, 7.0f},
        {"+-5", false, 7.0f},
        {"--5", false, 7.0f},
        {".e1", false, 7.0f},
        {"abc1", false, 7.0f},
        {"1e39", false, 7.0f},
        {"-1e39", false, 7.0f},
    };
    for (const auto& c : cases)
    {
        float value = 7.0f;
        EXPECT_EQ(ReadLeadingFloat(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The white space of the C locale alone, whatever the locale: stored texts split at these six, and
// a byte of another encoding (a Latin-1 no-break space, a next-line character) is never one.
TEST(Characters, SpaceIsTheSixOfTheCLocale)
{
    for (const char space : {' ', '\t', '\n', '\r', '\v', '\f'})
        EXPECT_TRUE(Brivant::IsSpace(space)) << int(space);
    for (const char other : {'\0', '\b', '\x1c', '\x1f', '_', '\x7f', '\x85', '\xa0', '\xff'})
        EXPECT_FALSE(Brivant::IsSpace(other)) << int(other);
}
