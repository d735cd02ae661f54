/*
 * Counts heap allocations while at least one AllocationCounter is open. Either the replaced
 * operator new or, under AddressSanitizer, an allocation hook reports to one process-wide total,
 * and each counter subtracts the total it saw at its start, so counters may overlap.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*));
#define BRIVANT_COUNT_WITH_SANITIZER_HOOKS 1
#endif

namespace
{
// Both start from constant initialisation, so operator new can already run during other static
// initialisation.
std::atomic<std::size_t> sAllocations{0};
std::atomic<int> sOpenCounters{0};

void Counted()
{
    if (sOpenCounters.load(std::memory_order_relaxed) > 0)
        sAllocations.fetch_add(1, std::memory_order_relaxed);
}

#if defined(BRIVANT_COUNT_WITH_SANITIZER_HOOKS)
// Under AddressSanitizer operator new belongs to the sanitizer: its allocation hook counts instead.
void OnAllocation(const volatile void*, std::size_t)
{
    Counted();
}
void OnFree(const volatile void*) {}
[[maybe_unused]] const int sHooks = __sanitizer_install_malloc_and_free_hooks(&OnAllocation, &OnFree);
#else
void* Allocate(std::size_t size)
{
    Counted();
    // malloc(0) may return null, which would be mistaken here for exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

#endif
} // namespace

#if !defined(BRIVANT_COUNT_WITH_SANITIZER_HOOKS)
void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
// Memory from Allocate comes from malloc, so these delete forms must all hand it to free.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

namespace talvexsynth::testing
{

AllocationCounter::AllocationCounter() : mStart(sAllocations.load())
{
    ++sOpenCounters;
}

AllocationCounter::~AllocationCounter()
{
    --sOpenCounters;
}

std::size_t AllocationCounter::Count() const
{
    return sAllocations.load() - mStart;
}

} // namespace talvexsynth::testing
