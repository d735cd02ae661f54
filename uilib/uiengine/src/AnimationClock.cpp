/*
 * Returns a time in nanoseconds from the steady clock, which wall-clock changes do not disturb,
 * unless a replacement function is installed; storing null restores the steady clock.
 */
#include "uiengine/AnimationClock.h"

#include <atomic>
#include <chrono>

namespace Brivant::JuceBrivantLib::DeclarativeUI::AnimationClock
{
namespace
{
std::atomic<int64_t (*)()> gClock{nullptr};
}

int64_t Now()
{
    if (int64_t (*clock)() = gClock.load())
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetClockForTesting(int64_t (*clock)())
{
    gClock.store(clock);
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI::AnimationClock
