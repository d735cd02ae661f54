#pragma once

#include <string>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
/** The easing curves of animators and animations. */
enum EasingType
{
    kEasingLinear = 0,
    kEasingInQuad,
    kEasingOutQuad,
    kEasingInOutQuad,
    kEasingInCubic,
    kEasingOutCubic,
    kEasingInOutCubic,
    kEasingInQuart,
    kEasingOutQuart,
    kEasingInOutQuart,
    kEasingInQuint,
    kEasingOutQuint,
    kEasingInOutQuint
};

/** The code of an easing name ("Linear" ... "InOutQuint"); Linear for any other text. */
int GetEasingFromName(const std::string& name);

/** The curve of code applied to t; an unknown code is linear. */
float ApplyEasing(int code, float t);
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
