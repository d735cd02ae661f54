/*
 * Copies the wanted chunks of a stream, tells whether such a copy is complete, and packs three
 * byte vectors into one blob of named blocks. ReadChunkStream has a ChunksReader pull through a
 * byte-limited wrapper, whose running count shows whether a chunk arrived in full. It writes the
 * chunk headers anew, so a copy that reached its end chunk closes with a trailer that
 * IsWholeChunkStream can match. BuildStateBlob joins its inputs as they are and checks none of
 * them.
 */
#include "conversion/talvex/TalvexStateDecoding.h"

#include <algorithm>

#include "foundation/Log.h"
#include "processor_common/ChunkTags.h"
#include "processor_common/ChunksReader.h"

namespace Brivant
{
namespace
{
// Least significant byte first on any host: 0x01020304 is appended as 04 03 02 01.
void AppendUInt32(ByteVector& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool IsKeptTag(std::int32_t tag)
{
    return tag == kChunkTagCache || tag == kChunkTagMultiCache || tag == kChunkTagInfo || tag == kChunkTagMulti ||
           tag == kChunkTagProgram;
}

/** Passes on at most a budget of the source's bytes, then reads as exhausted. */
class BoundedInputStream : public juce::InputStream
{
public:
    BoundedInputStream(juce::InputStream& source, std::int64_t budget)
        : mSource(source), mStart(source.getPosition()), mBudget(std::max<std::int64_t>(budget, 0))
    {
    }

    juce::int64 getTotalLength() override
    {
        const juce::int64 sourceLength = mSource.getTotalLength();
        if (sourceLength < 0)
            return -1;
        // With a source of 100 bytes standing at 40 and a budget of 50, this gives min(60, 50) =
        // 50.
        return std::min<juce::int64>(sourceLength - mStart, mBudget);
    }

    bool isExhausted() override { return mTaken >= mBudget || mSource.isExhausted(); }

    int read(void* destination, int maxBytes) override
    {
        // The minimum is taken in 64 bits and never exceeds maxBytes, so a large budget cannot
        // overflow the int.
        const auto wanted = static_cast<int>(std::min<std::int64_t>(std::max(maxBytes, 0), mBudget - mTaken));
        if (wanted <= 0)
            return 0;
        const int got = mSource.read(destination, wanted);
        mTaken += std::max(got, 0);
        return got;
    }

    juce::int64 getPosition() override { return mTaken; }
    /** Bytes passed on so far. */
    std::int64_t GetTaken() const { return mTaken; }
    // Seeking is refused because mTaken counts bytes read, and a jump would break that count.
    bool setPosition(juce::int64) override { return false; }

private:
    juce::InputStream& mSource;
    juce::int64 mStart;
    std::int64_t mBudget;
    std::int64_t mTaken = 0;
};
} // namespace

void ReadChunkStream(ByteVector& bytes, juce::InputStream& stream, std::int64_t maxBytes)
{
    bytes.clear();
    BoundedInputStream bounded(stream, maxBytes);
    ChunksReader reader(bounded);
    juce::MemoryBlock block;
    std::int32_t tag = 0;
    // A chunk with 20 bytes of data must advance the count by at least 32, its 12 header bytes
    // included.
    for (std::int64_t start = bounded.GetTaken(); reader.getNextChunk(tag, block) == 0; start = bounded.GetTaken())
    {
        // A header cut short reads as zeros: such a chunk was not whole in the stream.
        if (bounded.GetTaken() - start < 12 + static_cast<std::int64_t>(block.getSize()))
            break;
        // The end chunk's header is written too; a stream that breaks off earlier leaves a copy
        // without it.
        if (IsKeptTag(tag) || tag == kChunkTagEnd)
        {
            AppendUInt32(bytes, static_cast<std::uint32_t>(kChunkMagic));
            AppendUInt32(bytes, static_cast<std::uint32_t>(tag));
            AppendUInt32(bytes, static_cast<std::uint32_t>(block.getSize()));
        }
        if (tag == kChunkTagEnd)
            break;
        if (IsKeptTag(tag))
        {
            const auto* data = static_cast<const std::uint8_t*>(block.getData());
            bytes.insert(bytes.end(), data, data + block.getSize());
        }
        else
        {
            // Left out whole, so that the stream stays in step with its length fields.
            WriteLineToStdout("aireaieaiaei");
        }
        block.setSize(0);
    }
}

bool IsWholeChunkStream(const ByteVector& stream)
{
    ByteVector end;
    AppendUInt32(end, static_cast<std::uint32_t>(kChunkMagic));
    AppendUInt32(end, static_cast<std::uint32_t>(kChunkTagEnd));
    AppendUInt32(end, 0);
    // The size test comes first, as stepping back 12 bytes in a shorter vector would be undefined.
    return stream.size() >= end.size() &&
           std::equal(end.begin(), end.end(), stream.end() - static_cast<std::ptrdiff_t>(end.size()));
}

// No length is stored: a zero byte ends the name and four zero bytes follow the data.
void AppendStateBlock(const std::string& name, const ByteVector& data, ByteVector& blob)
{
    blob.insert(blob.end(), name.begin(), name.end());
    blob.push_back(0);
    blob.insert(blob.end(), data.begin(), data.end());
    AppendUInt32(blob, 0);
}

ByteVector BuildStateBlob(const ByteVector& multi, const ByteVector& secondProgram, const ByteVector& firstProgram)
{
    ByteVector blob;
    // 70 is 4 leading bytes plus three times 22: a 17-letter name, its zero byte and 4 closing
    // bytes.
    blob.reserve(70 + multi.size() + secondProgram.size() + firstProgram.size());
    AppendUInt32(blob, 0); // the float 0.0
    AppendStateBlock("MultiFakePresetID", multi, blob);
    AppendStateBlock("LowerFakePresetID", secondProgram, blob);
    AppendStateBlock("UpperFakePresetID", firstProgram, blob);
    return blob;
}

std::map<std::string, float>& GetTalvexWrongValues()
{
    // Built on the first call and shared by all callers, who change the same map through the
    // reference.
    static std::map<std::string, float> wrongValues;
    return wrongValues;
}
} // namespace Brivant
