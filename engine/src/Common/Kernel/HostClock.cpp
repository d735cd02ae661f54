/*
 * Reads the system's monotonic clock in nanoseconds, which changes to the wall time do not set
 * back, through one shared instance.
 */
#include "engine/Common/Kernel/HostClock.h"

#include <time.h>

namespace talvexsynth
{

std::uint64_t MonotonicHostClock::CurrentTime() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000000ull + std::uint64_t(now.tv_nsec);
}

MonotonicHostClock& MonotonicHostClock::Instance()
{
    static MonotonicHostClock clock;
    return clock;
}

} // namespace talvexsynth
