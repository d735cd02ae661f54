#include "foundation/NumberText.h"

#include <charconv>
#include <system_error>

#include "foundation/Characters.h"

namespace Brivant
{
namespace
{
bool IsDigit(const char* at, const char* end)
{
    return at != end && *at >= '0' && *at <= '9';
}
} // namespace

bool ReadLeadingFloat(std::string_view text, float& value)
{
    const char* begin = text.data();
    const char* const end = text.data() + text.size();
    while (begin != end && IsSpace(*begin))
        ++begin;
    // One sign; the conversion itself takes a minus sign only.
    const bool plus = begin != end && *begin == '+';
    if (plus)
        ++begin;
    const char* const digits = !plus && begin != end && *begin == '-' ? begin + 1 : begin;
    // Digits or a point and a digit: never the words "nan" and "inf" that the conversion also reads.
    if (!IsDigit(digits, end) && !(digits != end && *digits == '.' && IsDigit(digits + 1, end)))
        return false;
    float read = 0.0f;
    const auto result = std::from_chars(begin, end, read, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr == begin)
        return false;
    value = read;
    return true;
}
} // namespace Brivant
