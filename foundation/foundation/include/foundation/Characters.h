#pragma once

namespace Brivant
{
/** True for the white space of the C locale: space, tab, line feed, carriage return, vertical tab, form feed. */
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace Brivant
