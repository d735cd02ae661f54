/*
 * Numbers are taken from the start of a text by ParseDouble or ParseInteger, which record the
 * outcome in a Parsed without judging it. The Leading, Read and Require functions then each apply
 * their own policy to that outcome: an empty optional, a fallback or nearest bound, or an
 * exception. Limit and ToInt do the limiting for values that were computed, and ReadInt ends in
 * ToInt.
 */
#include "basictools/CheckedNumbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace Brivant::CheckedNumbers
{
namespace
{
/** What the start of a text holds: no number, "nan", or a number (infinite for "inf" and overflows). */
struct Parsed
{
    enum Kind
    {
        kNone,
        kNotANumber,
        kNumber
    } kind = kNone;
    double value = 0.0;
    long long integer = 0; // ParseInteger's value when it fits
};

Parsed ParseDouble(std::string_view text)
{
    // The copy supplies the terminating zero that strtod needs, since a string_view need not end
    // in one.
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    if (end == begin)
        return {};
    if (std::isnan(value))
        return {Parsed::kNotANumber, 0.0};
    // An overflow arrives here as an infinity and still counts as a number, so ReadDouble can
    // limit it to a bound while LeadingNumber and RequireDouble refuse it.
    return {Parsed::kNumber, value};
}

/** An integer, with overflow as the sign's infinity. */
Parsed ParseInteger(std::string_view text, int base)
{
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, base);
    if (end == begin)
        return {};
    // On overflow strtoll returns the largest or smallest long long, so its sign picks the
    // infinity; integer stays 0 and must not be used.
    if (errno == ERANGE)
        return {Parsed::kNumber,
                value > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity(), 0};
    return {Parsed::kNumber, static_cast<double>(value), value};
}

std::string Quoted(std::string_view text)
{
    constexpr std::size_t kShown = 64;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown)
        shown += "...";
    return "\"" + shown + "\"";
}

[[noreturn]] void ThrowNotANumber(std::string_view what, std::string_view text)
{
    throw std::invalid_argument(std::string(what) + ": not a finite number: " + Quoted(text));
}

template <typename T>
[[noreturn]] void ThrowOutOfRange(std::string_view what, std::string_view text, T low, T high)
{
    throw std::out_of_range(std::string(what) + ": " + Quoted(text) + " is outside " + std::to_string(low) + " to " +
                            std::to_string(high));
}
} // namespace

std::optional<double> LeadingNumber(std::string_view text)
{
    const Parsed parsed = ParseDouble(text);
    if (parsed.kind != Parsed::kNumber || !std::isfinite(parsed.value))
        return std::nullopt;
    return parsed.value;
}

std::optional<long long> LeadingInteger(std::string_view text, int base)
{
    const Parsed parsed = ParseInteger(text, base);
    if (parsed.kind != Parsed::kNumber || !std::isfinite(parsed.value))
        return std::nullopt;
    // The integer is returned, not value, because a double holds whole numbers exactly only up to
    // 2^53.
    return parsed.integer;
}

double ReadDouble(std::string_view text, double low, double high, double fallback)
{
    const Parsed parsed = ParseDouble(text);
    if (parsed.kind != Parsed::kNumber)
        return fallback;
    // With low above high the upper bound becomes low, which keeps clamp's precondition; limits 5
    // and 3 give 5.
    return std::clamp(parsed.value, low, std::max(low, high));
}

float ReadFloat(std::string_view text, float low, float high, float fallback)
{
    // Both bounds are floats, so rounding a limited double to float cannot leave the range.
    return static_cast<float>(ReadDouble(text, low, high, fallback));
}

int ReadInt(std::string_view text, int low, int high, int fallback)
{
    const Parsed parsed = ParseInteger(text, 10);
    if (parsed.kind != Parsed::kNumber)
        return fallback;
    return ToInt(parsed.value, low, high, fallback);
}

double RequireDouble(std::string_view text, double low, double high, std::string_view what)
{
    const Parsed parsed = ParseDouble(text);
    if (parsed.kind != Parsed::kNumber || !std::isfinite(parsed.value))
        ThrowNotANumber(what, text);
    if (parsed.value < low || parsed.value > high)
        ThrowOutOfRange(what, text, low, high);
    return parsed.value;
}

float RequireFloat(std::string_view text, float low, float high, std::string_view what)
{
    return static_cast<float>(RequireDouble(text, low, high, what));
}

int RequireInt(std::string_view text, int low, int high, std::string_view what)
{
    const Parsed parsed = ParseInteger(text, 10);
    if (parsed.kind != Parsed::kNumber)
        ThrowNotANumber(what, text);
    // An overflowed text compares as an infinity and is thrown out here, so the cast below sees
    // only values that fit an int.
    if (parsed.value < static_cast<double>(low) || parsed.value > static_cast<double>(high))
        ThrowOutOfRange(what, text, low, high);
    return static_cast<int>(parsed.integer);
}

double Limit(double value, double low, double high, double fallback)
{
    if (std::isnan(value))
        return fallback;
    return std::clamp(value, low, std::max(low, high));
}

float LimitFloat(double value, float low, float high, float fallback)
{
    return static_cast<float>(Limit(value, low, high, fallback));
}

int ToInt(double value, int low, int high, int fallback)
{
    if (std::isnan(value))
        return fallback;
    // Limiting comes before the cast because converting a double beyond int's range is undefined;
    // with 0 to 127, 300.0 gives 127 and 3.9 gives 3.
    return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(std::max(low, high))));
}
} // namespace Brivant::CheckedNumbers
