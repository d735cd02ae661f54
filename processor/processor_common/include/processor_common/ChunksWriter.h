#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Brivant
{
/**
    Writes a tagged chunk stream: each chunk is the magic, the tag, the body length (32-bit
    little-endian) and the body. The body of the chunk being written collects in memory until
    flushChunk; an unflushed body is discarded.
*/
class ChunksWriter
{
public:
    /** Writes to destination, which must outlive the writer. */
    explicit ChunksWriter(juce::OutputStream& destination);
    virtual ~ChunksWriter() = default;
    ChunksWriter(const ChunksWriter&) = delete;
    ChunksWriter& operator=(const ChunksWriter&) = delete;

    /** Empties the body buffer and returns it for the caller to write the chunk body into. */
    juce::OutputStream& startNewChunk();
    /** Writes the framed chunk with the collected body to the destination. */
    void flushChunk(int32_t tag);

private:
    juce::OutputStream& mDestination;
    juce::MemoryOutputStream mBody;
};
} // namespace Brivant
