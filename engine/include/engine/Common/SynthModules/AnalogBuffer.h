#pragma once
// Output ports of modules: one value per block, or 32 samples in a pooled block.

#include "engine/Common/Kernel/BufferPool.h"

#include <cstdint>

namespace talvexsynth
{

/**
    A module output. Header bits 0-3: form (0 small, 5 large); bits 5-11: number of connections
    that read the buffer; bits 12-27 (large only): attached block index, 0xFFFF for none.
    A small buffer carries one control-rate value per block (a float, or for the key trigger an
    integer trigger state).
*/
struct AnalogBuffer
{
    static constexpr std::uint32_t kFormMask = 0xF;
    static constexpr std::uint32_t kLargeForm = 5;
    static constexpr std::uint32_t kCountShift = 5;
    static constexpr std::uint32_t kCountMask = 0x7F << kCountShift;

    std::uint32_t header;
    union
    {
        float f;
        std::int32_t i;
    } value;

    bool IsLarge() const { return (header & kFormMask) == kLargeForm; }
    int ConnectionCount() const { return int((header & kCountMask) >> kCountShift); }
    void SetConnectionCount(int count)
    {
        header = (header & ~kCountMask) | ((std::uint32_t(count) << kCountShift) & kCountMask);
    }

    /** Prepares a small buffer: header and value 0. */
    void ResetSmall()
    {
        header = 0;
        value.i = 0;
    }

    /** A small buffer gains a reader (7-bit count, wrapping). */
    void AddSmallConnection() { SetConnectionCount(ConnectionCount() + 1); }

    /** The 32 samples of a large buffer with a block; nullptr otherwise. */
    inline float* Samples() const;
};

/** A buffer of 32 samples per block held in a block of the kernel's block pool. */
struct LargeAnalogBuffer : AnalogBuffer
{
    static constexpr std::uint32_t kBlockShift = 12;
    static constexpr std::uint32_t kBlockMask = 0xFFFFu << kBlockShift;
    static constexpr int kNoBlock = 0xFFFF;

    SampleBlockPool* pool;

    /** Remembers the pool; large form, no reader, no block (bits 28-31 unchanged). */
    void PostConstruct(SampleBlockPool* blockPool)
    {
        pool = blockPool;
        header = (header & 0xF0000000u) | kLargeForm | (std::uint32_t(kNoBlock) << kBlockShift);
        value.f = 0.0f;
    }

    int BlockIndex() const { return int((header & kBlockMask) >> kBlockShift); }
    bool HasBlock() const { return BlockIndex() != kNoBlock; }

    /** The block's samples, or nullptr without a block. */
    float* GetData() const { return (pool && HasBlock()) ? pool->Data(BlockIndex()) : nullptr; }

    /** A reader is added; the first one attaches a zeroed block (none when the pool is empty). */
    void AddConnection();

    /** A reader is removed; the last one gives the block back. */
    void RemoveConnection();

    /** Gives any block back; the buffer becomes small and unconnected. */
    void CleanUp();

private:
    void SetBlockIndex(int index)
    {
        header = (header & ~kBlockMask) | ((std::uint32_t(index) << kBlockShift) & kBlockMask);
    }
};

inline float* AnalogBuffer::Samples() const
{
    return IsLarge() ? static_cast<const LargeAnalogBuffer*>(this)->GetData() : nullptr;
}

/** Prepares every large output of a module for the block pool. */
template <int N>
inline void PostConstructAll(LargeAnalogBuffer (&outputs)[N], SampleBlockPool* pool)
{
    for (auto& output : outputs)
        output.PostConstruct(pool);
}

/** Gives back the blocks of every large output of a module. */
template <int N>
inline void CleanUpAll(LargeAnalogBuffer (&outputs)[N])
{
    for (auto& output : outputs)
        output.CleanUp();
}

/** Samples of a connection's source buffer, or nullptr when it carries no audio block. */
inline const float* AudioOf(const AnalogBuffer* buffer)
{
    return buffer ? buffer->Samples() : nullptr;
}

} // namespace talvexsynth
