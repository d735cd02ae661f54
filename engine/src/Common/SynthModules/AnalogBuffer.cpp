/*
 * Lends a pooled sample block to a buffer only while it has connections: the first connection
 * takes a block and zeroes it, and the last removal gives it back.
 */
#include "engine/Common/SynthModules/AnalogBuffer.h"

namespace talvexsynth
{

void LargeAnalogBuffer::AddConnection()
{
    if (ConnectionCount() == 0 && pool)
    {
        const int index = pool->Take();
        if (index >= 0)
        {
            SetBlockIndex(index);
            float* data = pool->Data(index);
            for (int i = 0; i < SampleBlockPool::kSamples; ++i)
                data[i] = 0.0f;
        }
        else
        {
            // Without a block the connection still counts, and later connections do not retry
            // because the count is no longer 0.
            SetBlockIndex(kNoBlock);
        }
    }
    SetConnectionCount(ConnectionCount() + 1);
}

void LargeAnalogBuffer::RemoveConnection()
{
    SetConnectionCount(ConnectionCount() - 1);
    if (ConnectionCount() == 0 && HasBlock())
    {
        if (pool)
            pool->Give(BlockIndex());
        SetBlockIndex(kNoBlock);
    }
}

void LargeAnalogBuffer::CleanUp()
{
    if (IsLarge() && HasBlock() && pool)
        pool->Give(BlockIndex());
    header = std::uint32_t(kNoBlock) << kBlockShift;
}

} // namespace talvexsynth
