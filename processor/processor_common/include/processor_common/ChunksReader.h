#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Brivant
{
/** Reads a tagged chunk stream written by ChunksWriter. */
class ChunksReader
{
public:
    /** Reads from source, which must outlive the reader. */
    explicit ChunksReader(juce::InputStream& source);
    virtual ~ChunksReader() = default;
    ChunksReader(const ChunksReader&) = delete;
    ChunksReader& operator=(const ChunksReader&) = delete;

    /**
        Reads the next chunk's tag and appends its body to block (which is not emptied first).
        Returns 0 when a whole chunk was read, -1 at the end of the source, on a bad magic number,
        a negative length or a short body (whose bytes stay in block).
    */
    int32_t getNextChunk(int32_t& tag, juce::MemoryBlock& block);

private:
    bool AppendBody(juce::MemoryBlock& block, int64_t length);

    juce::InputStream& mSource;
};
} // namespace Brivant
