#pragma once

#include <cstdint>

namespace Brivant::JuceBrivantLib::DeclarativeUI::AnimationClock
{
/** Nanoseconds of the steady clock that animators, animations and generators follow. */
int64_t Now();

/** Replaces the clock (null restores the steady clock). For tests. */
void SetClockForTesting(int64_t (*clock)());
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::AnimationClock
