/*
 * Fixes how text and computed doubles become bounded numbers, and what each family of functions
 * does with input it cannot use. The lenient readers and the converters clamp to the range and use
 * a fallback when there is no number, the strict readers throw, and the Leading functions return
 * an empty optional. Trailing text after a valid number is accepted throughout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "basictools/CheckedNumbers.h"

namespace
{
namespace Checked = Brivant::CheckedNumbers;

TEST(CheckedNumbers, LenientReadersReadAsAtofButOnlyFiniteValuesInRange)
{
    // A missing number or NaN gives the fallback 7, while infinity and overflow clamp to the limit
    // of their sign. Underflow counts as a number, so "1e-999" is 0. Hexadecimal is read too:
    // "0x10" is 16, clamped to 10.
    const struct
    {
        const char* text;
        double expected; // within [-10, 10], fallback 7
    } cases[] = {
        {"2.5", 2.5},        {"  -3", -3.0},     {"1e1", 10.0},  {"4px", 4.0},    {".5", 0.5},
        {"", 7.0},           {"abc", 7.0},       {"nan", 7.0},   {"-NaN", 7.0},   {"inf", 10.0},
        {"-infinity", -10.0}, {"1e300", 10.0},   {"-1e999", -10.0}, {"1e-999", 0.0}, {"0x10", 10.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Checked::ReadDouble(c.text, -10.0, 10.0, 7.0), c.expected) << c.text;
    EXPECT_EQ(Checked::ReadFloat("1e300", 0.0f, std::numeric_limits<float>::max()), std::numeric_limits<float>::max());
    // The length 3 keeps the NUL and the "5" in the string. The literal is split because "\05"
    // would be a single octal escape.
    EXPECT_EQ(Checked::ReadFloat(std::string("1\0" "5", 3), 0.0f, 10.0f), 1.0f) << "a NUL ends the text";
}

TEST(CheckedNumbers, LenientIntegersReadAsAtoiAndCountsStayPositive)
{
    // Reading stops at the first character that is no digit, so "3.9" is 3 and "1e3" is 1, not
    // 1000. Too many digits clamp by sign instead of wrapping.
    const struct
    {
        const char* text;
        int expected; // within [0, 1000], fallback 3
    } cases[] = {
        {"12", 12},  {" 7 ", 7},   {"3.9", 3},  {"1e3", 1}, {"-1", 0},  {"-99999999999999999999", 0},
        {"abc", 3},  {"", 3},      {"1001", 1000}, {"99999999999999999999", 1000}, {"nan", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Checked::ReadInt(c.text, 0, 1000, 3), c.expected) << c.text;
    EXPECT_EQ(Checked::ReadInt("-5", INT_MIN, INT_MAX), -5);
}

TEST(CheckedNumbers, StrictReadersThrowWhatTheStandardConversionsLetThrough)
{
    EXPECT_EQ(Checked::RequireDouble(" 2.5s", 0.0, 10.0, "max_time"), 2.5);
    EXPECT_EQ(Checked::RequireInt("42", 0, 100, "nb-keys"), 42);
    EXPECT_EQ(Checked::RequireFloat("0.25", 0.0f, 1.0f, "x"), 0.25f);
    // For doubles, infinity and overflow count as "not a finite number" (invalid_argument);
    // out_of_range is kept for finite values outside the limits. Integers differ: too many digits
    // give out_of_range, as checked below.
    for (const char* text : {"", "abc", "nan", "inf", "-inf", "1e999"})
    {
        try
        {
            Checked::RequireDouble(text, -1e9, 1e9, "max_time");
            ADD_FAILURE() << text;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), std::string("max_time: not a finite number: \"") + text + "\"");
        }
    }
    EXPECT_THROW(Checked::RequireDouble("11", 0.0, 10.0, "x"), std::out_of_range);
    EXPECT_THROW(Checked::RequireInt("-1", 0, 10, "count"), std::out_of_range);
    EXPECT_THROW(Checked::RequireInt("99999999999999999999", 0, INT_MAX, "count"), std::out_of_range);
    EXPECT_THROW(Checked::RequireInt("x", 0, 10, "count"), std::invalid_argument);
    try
    {
        Checked::RequireInt(std::string(200, '9'), 0, 10, "count");
        ADD_FAILURE();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_LT(std::string(e.what()).size(), 120u) << "the quoted text is cut";
    }
}

TEST(CheckedNumbers, LeadingValuesAndComputedValues)
{
    EXPECT_EQ(Checked::LeadingNumber("3.5e2 rest"), 350.0);
    EXPECT_FALSE(Checked::LeadingNumber("inf").has_value());
    EXPECT_FALSE(Checked::LeadingNumber("nan").has_value());
    EXPECT_FALSE(Checked::LeadingNumber("x1").has_value());
    // Base 0 takes the base from the prefix, so 0x1F is read as 31.
    EXPECT_EQ(Checked::LeadingInteger("0x1F", 0), 31);
    EXPECT_EQ(Checked::LeadingInteger("-12"), -12);
    EXPECT_FALSE(Checked::LeadingInteger("99999999999999999999").has_value());

    const double inf = std::numeric_limits<double>::infinity();
    // Conversion truncates toward zero, so -3.9 becomes -3 and not -4.
    EXPECT_EQ(Checked::ToInt(3.9, 0, 10), 3);
    EXPECT_EQ(Checked::ToInt(-3.9, -10, 10), -3);
    EXPECT_EQ(Checked::ToInt(inf, 0, 256), 256);
    EXPECT_EQ(Checked::ToInt(-inf, 0, 256), 0);
    EXPECT_EQ(Checked::ToInt(std::nan(""), 0, 256, 1), 1);
    EXPECT_EQ(Checked::ToInt(1e300, INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(Checked::Limit(std::nan(""), 0.0, 1.0, 0.5), 0.5);
    EXPECT_EQ(Checked::LimitFloat(inf, 1.0f, 256.0f, 1.0f), 256.0f);
}
} // namespace
