#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

#include "processor_common/BrivantPresetChunkInterface.h"

namespace Brivant
{
/** Bytes of a re-framed chunk stream or of a state blob. */
using ByteVector = std::vector<std::uint8_t>;

/** Most bytes a chunk stream is read from when no file size bounds it. */
constexpr std::int64_t kMaxChunkStreamBytes = 1 << 20;

/**
    Fills bytes (cleared first) with the chunk stream read from stream: every chunk with the tags
    kept ('info', 'prog', 'cach', 'mult', 'cmul') with its body, up to and with the 12-byte header of
    the closing 'end ' chunk. A chunk of another tag is left out whole. A short or damaged stream
    ends the output at the last whole chunk; at most maxBytes are taken from stream.
*/
void ReadChunkStream(ByteVector& bytes, juce::InputStream& stream, std::int64_t maxBytes = kMaxChunkStreamBytes);

/** True when a re-framed chunk stream ends with an empty closing 'end ' chunk, as a whole stream does. */
bool IsWholeChunkStream(const ByteVector& stream);

/** Appends name, one NUL byte, data and a 32-bit zero to blob. */
void AppendStateBlock(const std::string& name, const ByteVector& data, ByteVector& blob);

/**
    The state blob of one multi: a float 0.0, then the blocks "MultiFakePresetID" (the multi's
    stream), "LowerFakePresetID" (the second program's) and "UpperFakePresetID" (the first's).
*/
ByteVector BuildStateBlob(const ByteVector& multi, const ByteVector& secondProgram, const ByteVector& firstProgram);

/** A preset file's DATA reader that re-frames its chunk stream into a byte vector. */
class ChunkStreamCollector : public BrivantPresetChunkInterface
{
public:
    /** Fills bytes, taking at most maxBytes from the DATA body. */
    ChunkStreamCollector(ByteVector& bytes, std::int64_t maxBytes) : mBytes(bytes), mMaxBytes(maxBytes) {}

    void SetChunk(juce::InputStream& stream) override { ReadChunkStream(mBytes, stream, mMaxBytes); }
    void GetChunk(juce::OutputStream&) override {}

private:
    ByteVector& mBytes;
    std::int64_t mMaxBytes;
};

/**
    The unclamped value of every synthesizer parameter that had to be clamped into 0..1, by name;
    process-wide, never cleared, used by the conversion thread only.
*/
std::map<std::string, float>& GetTalvexWrongValues();
} // namespace Brivant
