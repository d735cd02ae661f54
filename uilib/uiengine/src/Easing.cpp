/*
 * Turns easing names into codes and evaluates the curve of a code at progress t. Both steps fall
 * back to linear, so an unknown name or code still gives a usable curve. Each curve runs from 0 at
 * t = 0 to 1 at t = 1; t itself is not clamped.
 */
#include "uiengine/Easing.h"

#include <map>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
int GetEasingFromName(const std::string& name)
{
    static const std::map<std::string, int> names{
        {"Linear", kEasingLinear},     {"InQuad", kEasingInQuad},       {"OutQuad", kEasingOutQuad},
        {"InOutQuad", kEasingInOutQuad}, {"InCubic", kEasingInCubic},   {"OutCubic", kEasingOutCubic},
        {"InOutCubic", kEasingInOutCubic}, {"InQuart", kEasingInQuart}, {"OutQuart", kEasingOutQuart},
        {"InOutQuart", kEasingInOutQuart}, {"InQuint", kEasingInQuint}, {"OutQuint", kEasingOutQuint},
        {"InOutQuint", kEasingInOutQuint}};
    const auto it = names.find(name);
    return it != names.end() ? it->second : kEasingLinear;
}

float ApplyEasing(int code, float t)
{
    // As t goes from 0 to 1, u goes from -1 to 0, so odd powers are added to 1 and even powers
    // subtracted: at t = 0.5, OutCubic gives 0.875 and OutQuart 0.9375.
    const float u = t - 1.0f;
    switch (code)
    {
        case kEasingInQuad: return t * t;
        case kEasingOutQuad: return t * (2.0f - t);
        // The halves meet at t = 0.5: 2 * 0.25 and 3 * 0.5 - 1 both give 0.5.
        case kEasingInOutQuad: return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f;
        case kEasingInCubic: return t * t * t;
        case kEasingOutCubic: return u * u * u + 1.0f;
        case kEasingInOutCubic: return t < 0.5f ? 4.0f * t * t * t : u * (2.0f * t - 2.0f) * (2.0f * t - 2.0f) + 1.0f;
        case kEasingInQuart: return t * t * t * t;
        case kEasingOutQuart: return 1.0f - u * u * u * u;
        case kEasingInOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
        case kEasingInQuint: return t * t * t * t * t;
        case kEasingOutQuint: return u * u * u * u * u + 1.0f;
        case kEasingInOutQuint: return t < 0.5f ? 16.0f * t * t * t * t * t : 16.0f * u * u * u * u * u + 1.0f;
        default: return t;
    }
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
