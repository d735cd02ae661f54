#pragma once
// Access to data that one thread at a time works on, without waiting on the rendering thread.

#include <atomic>
#include <chrono>
#include <thread>

namespace talvexsynth
{

/**
    One thread at a time holds the access. The rendering thread only ever tries (TryTake), so it
    never waits behind another thread; other threads may wait (Take). The holder may take it
    again: the takings nest, and the last Give frees it. Taking and giving order the memory of
    the data it guards like a lock does.
*/
class ExclusiveAccess
{
public:
    ExclusiveAccess() = default;
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

    /** Takes the access when it is free or already this thread's; never waits. */
    bool TryTake()
    {
        const std::thread::id self = std::this_thread::get_id();
        std::thread::id holder = mHolder.load(std::memory_order_acquire);
        if (holder == self)
        {
            ++mDepth;
            return true;
        }
        holder = std::thread::id();
        if (!mHolder.compare_exchange_strong(holder, self, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        mDepth = 1;
        return true;
    }

    /**
        Waits until the access is free, then takes it; waiting threads take it in the order they
        came. Never for the rendering thread.
    */
    void Take()
    {
        if (HeldHere())
        {
            ++mDepth;
            return;
        }
        const unsigned turn = mNextTurn.fetch_add(1, std::memory_order_relaxed);
        for (int attempt = 0; mTurn.load(std::memory_order_acquire) != turn; ++attempt)
            Pause(attempt);
        for (int attempt = 0; !TryTake(); ++attempt)
            Pause(attempt);
        mTurn.fetch_add(1, std::memory_order_release);
    }

    /** Gives one taking back; the last one frees the access. */
    void Give()
    {
        if (--mDepth == 0)
            mHolder.store(std::thread::id(), std::memory_order_release);
    }

    bool HeldHere() const { return mHolder.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    /** A waiting thread's pause: yields at first, then sleeps briefly. */
    static void Pause(int attempt)
    {
        if (attempt < 64)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::atomic<std::thread::id> mHolder{};
    /** Turns of the waiting threads: the next to hand out, and the one whose holder may try now. */
    std::atomic<unsigned> mNextTurn{0};
    std::atomic<unsigned> mTurn{0};
    /** Takings by the holder; only the holder touches it. */
    int mDepth = 0;
};

} // namespace talvexsynth
