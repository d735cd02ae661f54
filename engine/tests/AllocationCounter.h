#pragma once
// Counts heap allocations made while a scope is open (operator new is replaced in the test binary).

#include <atomic>
#include <cstddef>

namespace talvexsynth::testing
{

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    /** Allocations since this counter was opened. */
    std::size_t Count() const;

private:
    std::size_t mStart;
};

} // namespace talvexsynth::testing
