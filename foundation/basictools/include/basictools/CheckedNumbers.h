#pragma once

#include <optional>
#include <string_view>

namespace Brivant::CheckedNumbers
{
/**
    The one way to read a number from outside input (description attributes, files): as atof/atoi
    read it (leading blanks, sign, digits, point, exponent; the rest of the text ignored), but never
    "nan" or "inf", never a value outside the caller's range and never a count below zero.

    Lenient readers (in place of atof/atoi): a text without a finite number reads as the fallback,
    an infinite or out-of-range number as the nearest bound. Strict readers (in place of
    std::stof/std::stoi): the same cases throw std::invalid_argument (no finite number) or
    std::out_of_range (outside the range), the text naming what was read.
*/

/** The finite number at the start of text; nothing for "nan", "inf", an overflow or no number. */
std::optional<double> LeadingNumber(std::string_view text);

/** The integer at the start of text (base 10, or 0 for C prefixes); nothing without digits or beyond 64 bits. */
std::optional<long long> LeadingInteger(std::string_view text, int base = 10);

/** atof's reading of text limited to [low, high]; fallback when the text holds no finite number. */
double ReadDouble(std::string_view text, double low, double high, double fallback = 0.0);

/** ReadDouble as a float. */
float ReadFloat(std::string_view text, float low, float high, float fallback = 0.0f);

/** atoi's reading of text limited to [low, high]; fallback when the text holds no digits. */
int ReadInt(std::string_view text, int low, int high, int fallback = 0);

/** A finite number within [low, high] at the start of text, or an exception naming what. */
double RequireDouble(std::string_view text, double low, double high, std::string_view what);

/** RequireDouble as a float. */
float RequireFloat(std::string_view text, float low, float high, std::string_view what);

/** An integer within [low, high] at the start of text, or an exception naming what. */
int RequireInt(std::string_view text, int low, int high, std::string_view what);

/** A computed value (an expression's result, a product) as an int within [low, high], truncated; NaN gives fallback. */
int ToInt(double value, int low, int high, int fallback = 0);

/** A computed value limited to [low, high]; NaN gives fallback. */
double Limit(double value, double low, double high, double fallback);

/** A computed value as a float limited to [low, high]; NaN gives fallback. */
float LimitFloat(double value, float low, float high, float fallback);
} // namespace Brivant::CheckedNumbers
