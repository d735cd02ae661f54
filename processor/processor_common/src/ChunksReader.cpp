/*
 * Reads chunks made of a magic number, a tag, a 32-bit body length and the body. getNextChunk
 * takes the header apart and lets AppendBody add the body to the caller's block, which is not
 * cleared first. It returns 0 for a whole chunk and -1 at the end of the stream or on a bad header
 * or short body.
 */
#include "processor_common/ChunksReader.h"

#include "processor_common/ChunkTags.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace Brivant
{
namespace
{
/** Most bytes read in one step from a source of unknown length. */
constexpr int64_t kReadStep = 64 * 1024;
}

ChunksReader::ChunksReader(juce::InputStream& source) : mSource(source) {}

int32_t ChunksReader::getNextChunk(int32_t& tag, juce::MemoryBlock& block)
{
    if (mSource.isExhausted())
        return -1;

    const int32_t magic = mSource.readInt();
    if (magic != kChunkMagic)
    {
        std::printf("Chunk Reader : not a chunk %X != %X\n", static_cast<unsigned>(magic),
                    static_cast<unsigned>(kChunkMagic));
        return -1;
    }
    // The tag is set before the length and body are checked, so it may have changed on a -1
    // result.
    tag = mSource.readInt();
    const int32_t length = mSource.readInt();
    if (length < 0)
        return -1;
    return AppendBody(block, length) ? 0 : -1;
}

bool ChunksReader::AppendBody(juce::MemoryBlock& block, int64_t length)
{
    assert(length >= 0);
    // The length comes from the stream: memory grows with the bytes really there, never ahead.
    const int64_t known = mSource.getNumBytesRemaining();
    // With length 100 and 40 bytes left, wanted is 40; once they are read length is 60, so the
    // result is false with 40 bytes appended.
    int64_t wanted = known >= 0 ? std::min(length, known) : length;
    while (wanted > 0)
    {
        const int64_t step = known >= 0 ? wanted : std::min(wanted, kReadStep);
        const size_t start = block.getSize();
        block.setSize(start + static_cast<size_t>(step), false);
        const int got = mSource.read(static_cast<char*>(block.getData()) + start, static_cast<int>(step));
        const int64_t taken = std::max(got, 0);
        block.setSize(start + static_cast<size_t>(taken), false);
        length -= taken;
        wanted -= taken;
        if (taken < step)
            break;
    }
    return length == 0;
}
} // namespace Brivant
