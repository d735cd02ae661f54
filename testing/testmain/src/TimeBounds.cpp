/*
 * Formats durations as whole milliseconds and polls a condition up to a time limit.
 */
#include "testmain/TimeBounds.h"

#include <thread>

namespace Brivant::Testing
{
std::string InMilliseconds(std::chrono::nanoseconds duration)
{
    // The cast truncates: 1999999 ns gives "1 ms".
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms";
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        // Past the limit the condition is asked once more, so one that came true during the last
        // sleep still counts.
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
} // namespace Brivant::Testing
