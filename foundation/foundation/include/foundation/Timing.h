#pragma once

#include <cstdint>
#include <string>

namespace Brivant
{
/** Scope timer: logs its name, the elapsed time and the unit on "timing" at notice when it ends. */
class CTiming
{
public:
    /** Starts timing; inMilliseconds chooses the unit, else microseconds. */
    CTiming(const std::string& name, bool inMilliseconds = true);
    virtual ~CTiming();
    CTiming(const CTiming&) = delete;
    CTiming& operator=(const CTiming&) = delete;

    /** The time elapsed since construction, in the timer's unit. */
    virtual int64_t GetDuration();

    /** "ms" or "micros". */
    virtual std::string GetUnit();

    /** Replaces the wall clock (microseconds); null restores it. For tests. */
    static void SetClockForTesting(int64_t (*clock)());

private:
    std::string mName;
    bool mInMilliseconds;
    int64_t mStart;
    int64_t mEnd = 0;
};
} // namespace Brivant
