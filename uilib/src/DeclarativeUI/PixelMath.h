#pragma once

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/**
    A computed coordinate or length as pixels: rounded toward zero and kept within ±1e9, NaN as 0,
    so that values a description drives out of range never overflow an int.
*/
inline int ToPixels(double value)
{
    if (!(value == value))
        return 0;
    if (value > 1.0e9)
        return 1000000000;
    if (value < -1.0e9)
        return -1000000000;
    return static_cast<int>(value);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
