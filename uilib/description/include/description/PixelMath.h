#pragma once

#include "basictools/CheckedNumbers.h"

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    A computed coordinate or length as pixels: rounded toward zero and kept within ±1e9, NaN as 0,
    so that values a description drives out of range never overflow an int.
*/
inline int ToPixels(double value)
{
    return CheckedNumbers::ToInt(value, -1000000000, 1000000000, 0);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
