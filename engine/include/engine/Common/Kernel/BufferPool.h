#pragma once
// The one fixed pool of signal blocks that large analog buffers draw from.

#include <cstdint>

namespace talvexsynth
{

/** A free-list of Count blocks of Samples floats; constant-time take and give back. */
template <int Samples, int Count>
struct BufferPool
{
    static_assert(Count < 0x7FFF, "block indices are 16-bit");

    struct Block
    {
        std::int16_t next; ///< next free block, -1 none
        std::int16_t own;  ///< this block's index
        float samples[Samples];
    };

    static constexpr int kSamples = Samples;
    static constexpr int kCount = Count;

    std::int32_t head;
    Block blocks[Count];

    BufferPool() { Init(); }

    /** Chains every block as free: head 0, block k -> k + 1, the last -> -1. */
    void Init()
    {
        head = 0;
        for (int k = 0; k < Count; ++k)
        {
            blocks[k].next = std::int16_t(k + 1 < Count ? k + 1 : -1);
            blocks[k].own = std::int16_t(k);
        }
    }

    /** Takes the head block; -1 when the pool is empty. */
    int Take()
    {
        if (head < 0 || head >= Count)
            return -1;
        const int index = head;
        head = blocks[index].next;
        return index;
    }

    /** Gives block index back as the new head. */
    void Give(int index)
    {
        if (index < 0 || index >= Count)
            return;
        blocks[index].next = std::int16_t(head);
        head = blocks[index].own;
    }

    /** Samples of block index, or nullptr for an index outside the pool. */
    float* Data(int index) { return (index >= 0 && index < Count) ? blocks[index].samples : nullptr; }

    /** Number of free blocks (diagnostics and tests). */
    int FreeCount() const
    {
        int n = 0;
        for (int i = head; i >= 0 && i < Count && n <= Count; i = blocks[i].next)
            ++n;
        return n;
    }
};

constexpr int kBlockLength = 32;
using SampleBlockPool = BufferPool<kBlockLength, 256>;

} // namespace talvexsynth
