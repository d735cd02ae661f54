#pragma once

#include <cstdint>

#include "uiengine/AnimationClock.h"

namespace Brivant::Testing
{
/** Replaces the animation clock while it exists; time moves only through Advance. */
class FakeClock
{
public:
    FakeClock()
    {
        sNow = 1000000000; // never 0: a last tick of 0 means "not ticked yet"
        JuceBrivantLib::DeclarativeUI::AnimationClock::SetClockForTesting(&Now);
    }
    ~FakeClock() { JuceBrivantLib::DeclarativeUI::AnimationClock::SetClockForTesting(nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void AdvanceMs(int64_t milliseconds) { sNow += milliseconds * 1000000; }

private:
    static int64_t Now() { return sNow; }
    inline static int64_t sNow = 0;
};
} // namespace Brivant::Testing
