#pragma once
// Single-producer, single-consumer rings between the control side and the audio side.

#include <atomic>
#include <cstdint>

namespace talvexsynth
{

/**
    N slots holding at most N - 1 entries: empty when head = tail, full when tail + 1 = head
    (mod N). The producer fills a slot before it publishes the new tail (release); the consumer
    reads the tail (acquire) before the slot and finishes with the slot before it publishes the
    new head (release). No locks, no allocation.
*/
template <typename T, int N>
class MessageRing
{
public:
    static constexpr int kSlots = N;

    bool IsEmpty() const { return mHead.load(std::memory_order_acquire) == mTail.load(std::memory_order_acquire); }
    bool IsFull() const
    {
        return Next(mTail.load(std::memory_order_acquire)) == mHead.load(std::memory_order_acquire);
    }
    /** Number of entries held. */
    int Size() const
    {
        const int head = mHead.load(std::memory_order_acquire);
        const int tail = mTail.load(std::memory_order_acquire);
        return (tail - head + N) % N;
    }

    /** Producer: copies value in; false when the ring is full. */
    bool Push(const T& value)
    {
        const int tail = mTail.load(std::memory_order_relaxed);
        const int next = Next(tail);
        if (next == mHead.load(std::memory_order_acquire))
            return false;
        mSlots[tail] = value;
        mTail.store(next, std::memory_order_release);
        return true;
    }

    /** Consumer: copies the oldest entry out; false when the ring is empty. */
    bool Pop(T& value)
    {
        const int head = mHead.load(std::memory_order_acquire);
        if (head == mTail.load(std::memory_order_acquire))
            return false;
        value = mSlots[head];
        mHead.store(Next(head), std::memory_order_release);
        return true;
    }

    /** Consumer: the oldest entry in place, nullptr when the ring is empty; valid until it is dropped. */
    const T* Front() const
    {
        const int head = mHead.load(std::memory_order_acquire);
        if (head == mTail.load(std::memory_order_acquire))
            return nullptr;
        return &mSlots[head];
    }

    /** Consumer: drops the oldest entry; false when the ring is empty. */
    bool Discard()
    {
        const int head = mHead.load(std::memory_order_acquire);
        if (head == mTail.load(std::memory_order_acquire))
            return false;
        mHead.store(Next(head), std::memory_order_release);
        return true;
    }

private:
    static int Next(int index) { return (index + 1) % N; }

    std::atomic<std::int32_t> mHead{0};
    std::atomic<std::int32_t> mTail{0};
    T mSlots[N];
};

} // namespace talvexsynth
