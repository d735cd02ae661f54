/*
 * Collects a chunk's body in memory, because its length goes out ahead of it, then writes header
 * and body together.
 */
#include "processor/ChunksWriter.h"

#include "processor/ChunkTags.h"

namespace Brivant
{
namespace
{
constexpr size_t kInitialBodyCapacity = 256;
}

ChunksWriter::ChunksWriter(juce::OutputStream& destination) : mDestination(destination), mBody(kInitialBodyCapacity) {}

juce::OutputStream& ChunksWriter::startNewChunk()
{
    mBody.reset();
    return mBody;
}

void ChunksWriter::flushChunk(int32_t tag)
{
    mDestination.writeInt(kChunkMagic);
    mDestination.writeInt(tag);
    mDestination.writeInt(static_cast<int>(mBody.getDataSize()));
    // An empty body leaves a chunk of just its 12 header bytes.
    if (mBody.getDataSize() > 0)
        mDestination.write(mBody.getData(), mBody.getDataSize());
    mBody.reset();
}
} // namespace Brivant
