#pragma once
// The host clock the kernel stamps its blocks with.

#include <cstdint>

namespace talvexsynth
{

/** A monotonic tick count and its rate; injected so that tests can fix the time. */
class IHostClock
{
public:
    virtual ~IHostClock() = default;
    /** Current time in ticks. */
    virtual std::uint64_t CurrentTime() const = 0;
    /** Ticks per second. */
    virtual double Frequency() const = 0;
};

/** CLOCK_MONOTONIC in nanoseconds. */
class MonotonicHostClock : public IHostClock
{
public:
    std::uint64_t CurrentTime() const override;
    double Frequency() const override { return 1.0e9; }

    /** The process-wide instance used when nothing else is injected. */
    static MonotonicHostClock& Instance();
};

/** A clock that stays where a test puts it. */
class ManualHostClock : public IHostClock
{
public:
    explicit ManualHostClock(std::uint64_t time = 0, double frequency = 1.0e9) : mTime(time), mFrequency(frequency) {}
    std::uint64_t CurrentTime() const override { return mTime; }
    double Frequency() const override { return mFrequency; }
    void SetTime(std::uint64_t time) { mTime = time; }

private:
    std::uint64_t mTime;
    double mFrequency;
};

} // namespace talvexsynth
