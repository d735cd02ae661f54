#pragma once

#include <string_view>

namespace Brivant
{
/**
    Reads the decimal number that text starts with as a float: white space skipped, one sign, then
    digits with a point and an exponent where they are, the longest such prefix taken ("1.5xyz"
    reads 1.5). False, with value unchanged, for a text that is not a number there ("Nancy",
    "Infinite", "nan", "inf", "-", ".e1") and for a number beyond a float's range.
*/
bool ReadLeadingFloat(std::string_view text, float& value);
} // namespace Brivant
