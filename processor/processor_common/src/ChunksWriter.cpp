/*
 * Gathers a chunk's body in memory so that its length can be written ahead of it. Call
 * startNewChunk, write the body to the stream it returns, then call flushChunk with the tag;
 * starting again without a flush discards the body.
 */
#include "processor_common/ChunksWriter.h"

#include "processor_common/ChunkTags.h"

#include <cassert>
#include <limits>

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
    // The length field is 32-bit; the bodies written are a processor's own state.
    assert(mBody.getDataSize() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    mDestination.writeInt(kChunkMagic);
    mDestination.writeInt(tag);
    mDestination.writeInt(static_cast<int>(mBody.getDataSize()));
    if (mBody.getDataSize() > 0)
        mDestination.write(mBody.getData(), mBody.getDataSize());
    mBody.reset();
}
} // namespace Brivant
