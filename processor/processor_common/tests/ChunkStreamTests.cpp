#include "processor_common/ChunkTags.h"
#include "processor_common/ChunksReader.h"
#include "processor_common/ChunksWriter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace Brivant;

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const juce::MemoryOutputStream& stream)
{
    const auto* data = static_cast<const uint8_t*>(stream.getData());
    return Bytes(data, data + stream.getDataSize());
}

Bytes ToBytes(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*>(block.getData());
    return Bytes(data, data + block.getSize());
}

struct ReadResult
{
    int32_t result;
    int32_t tag;
    Bytes body;
    std::string printed;
};

ReadResult ReadOne(const Bytes& stream)
{
    juce::MemoryInputStream input(stream.data(), stream.size(), false);
    ChunksReader reader(input);
    ReadResult read{0, 0, {}, {}};
    juce::MemoryBlock block;
    ::testing::internal::CaptureStdout();
    read.result = reader.getNextChunk(read.tag, block);
    read.printed = ::testing::internal::GetCapturedStdout();
    read.body = ToBytes(block);
    return read;
}
} // namespace

TEST(ChunkTags, FourCharacterCodesReadInReverseInTheStream)
{
    const struct
    {
        int32_t tag;
        Bytes bytes;
    } tags[] = {{kChunkTagInfo, {0x6F, 0x66, 0x6E, 0x69}},     {kChunkTagProgram, {0x67, 0x6F, 0x72, 0x70}},
                {kChunkTagCache, {0x68, 0x63, 0x61, 0x63}},    {kChunkTagMulti, {0x74, 0x6C, 0x75, 0x6D}},
                {kChunkTagMultiCache, {0x6C, 0x75, 0x6D, 0x63}}, {kChunkTagEnd, {0x20, 0x64, 0x6E, 0x65}}};
    for (const auto& tag : tags)
    {
        juce::MemoryOutputStream out;
        out.writeInt(tag.tag);
        EXPECT_EQ(ToBytes(out), tag.bytes);
    }
}

TEST(ChunksWriter, InfoChunkHasTheDocumentedBytes)
{
    juce::MemoryOutputStream destination;
    ChunksWriter writer(destination);
    juce::OutputStream& body = writer.startNewChunk();
    body.writeString("version");
    body.writeInt(2);
    writer.flushChunk(kChunkTagInfo);

    EXPECT_EQ(ToBytes(destination), (Bytes{0x6B, 0x68, 0x63, 0x61, 0x6F, 0x66, 0x6E, 0x69, 0x0C, 0x00, 0x00, 0x00,
                                           0x76, 0x65, 0x72, 0x73, 0x69, 0x6F, 0x6E, 0x00, 0x02, 0x00, 0x00, 0x00}));
}

TEST(ChunksWriter, EmptyBodiesAndUnflushedBodies)
{
    juce::MemoryOutputStream destination;
    {
        ChunksWriter writer(destination);
        writer.startNewChunk();
        writer.flushChunk(kChunkTagEnd);
        writer.startNewChunk().writeInt(5);
        writer.startNewChunk().writeInt(6); // starting again drops the first body
        writer.flushChunk(kChunkTagProgram);
        writer.startNewChunk().writeInt(7); // never flushed: discarded
    }
    EXPECT_EQ(ToBytes(destination), (Bytes{0x6B, 0x68, 0x63, 0x61, 0x20, 0x64, 0x6E, 0x65, 0, 0, 0, 0,
                                           0x6B, 0x68, 0x63, 0x61, 0x67, 0x6F, 0x72, 0x70, 4, 0, 0, 0, 6, 0, 0, 0}));
}

namespace
{
struct ReaderCase
{
    const char* name;
    friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
    Bytes stream;
    int32_t result;
    int32_t tag;
    Bytes body;
    const char* printed;
};

class ChunksReaderCases : public ::testing::TestWithParam<ReaderCase>
{
};

const Bytes kMagic = {0x6B, 0x68, 0x63, 0x61};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

TEST_P(ChunksReaderCases, ReadsOneChunk)
{
    const ReaderCase& c = GetParam();
    const ReadResult read = ReadOne(c.stream);
    EXPECT_EQ(read.result, c.result);
    if (c.result == 0)
    {
        EXPECT_EQ(read.tag, c.tag);
    }
    EXPECT_EQ(read.body, c.body);
    EXPECT_EQ(read.printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(ChunkStreams, ChunksReaderCases,
    ::testing::Values(
        ReaderCase{"EmptySource", {}, -1, 0, {}, ""},
        ReaderCase{"EndChunk", Concat({kMagic, {0x20, 0x64, 0x6E, 0x65, 0, 0, 0, 0}}), 0, kChunkTagEnd, {}, ""},
        ReaderCase{"Body", Concat({kMagic, {0x67, 0x6F, 0x72, 0x70, 3, 0, 0, 0, 9, 8, 7, 6}}), 0, kChunkTagProgram,
                   {9, 8, 7}, ""},
        ReaderCase{"LengthPastTheEnd", Concat({kMagic, {0x67, 0x6F, 0x72, 0x70, 5, 0, 0, 0, 9, 8}}), -1, 0, {9, 8}, ""},
        ReaderCase{"HugeLength", Concat({kMagic, {0x67, 0x6F, 0x72, 0x70, 0xFF, 0xFF, 0xFF, 0x7F, 1}}), -1, 0, {1}, ""},
        ReaderCase{"NegativeLength", Concat({kMagic, {0x67, 0x6F, 0x72, 0x70, 0xFF, 0xFF, 0xFF, 0xFF, 1}}), -1, 0, {},
                   ""},
        ReaderCase{"BadMagic", {0x6B, 0x68, 0x63, 0x62, 0, 0, 0, 0}, -1, 0, {},
                   "Chunk Reader : not a chunk 6263686B != 6163686B\n"},
        ReaderCase{"TruncatedMagic", {0x6B, 0x68}, -1, 0, {}, "Chunk Reader : not a chunk 0 != 6163686B\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChunksReader, AppendsToTheBlockAndStopsAtTheEnd)
{
    juce::MemoryOutputStream stream;
    {
        ChunksWriter writer(stream);
        writer.startNewChunk().writeShort(0x0102);
        writer.flushChunk(kChunkTagMulti);
        writer.startNewChunk().writeByte(3);
        writer.flushChunk(kChunkTagMultiCache);
    }
    juce::MemoryInputStream input(stream.getData(), stream.getDataSize(), false);
    ChunksReader reader(input);
    juce::MemoryBlock block;
    int32_t tag = 0;
    ASSERT_EQ(reader.getNextChunk(tag, block), 0);
    EXPECT_EQ(tag, kChunkTagMulti);
    ASSERT_EQ(reader.getNextChunk(tag, block), 0);
    EXPECT_EQ(tag, kChunkTagMultiCache);
    EXPECT_EQ(ToBytes(block), (Bytes{0x02, 0x01, 0x03}));
    EXPECT_EQ(reader.getNextChunk(tag, block), -1);
}

TEST(ChunksReader, ReadsBodiesFromAStreamOfUnknownLength)
{
    // A body larger than one read step, through an inflating stream that does not know its length.
    juce::MemoryOutputStream chunks;
    Bytes body(200000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<uint8_t>(i * 7);
    {
        ChunksWriter writer(chunks);
        writer.startNewChunk().write(body.data(), body.size());
        writer.flushChunk(kChunkTagProgram);
    }
    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip(compressed);
        zip.write(chunks.getData(), chunks.getDataSize());
    }
    juce::MemoryInputStream packed(compressed.getData(), compressed.getDataSize(), false);
    juce::GZIPDecompressorInputStream inflated(packed);
    ASSERT_LT(inflated.getTotalLength(), 0);

    ChunksReader reader(inflated);
    juce::MemoryBlock block;
    int32_t tag = 0;
    ASSERT_EQ(reader.getNextChunk(tag, block), 0);
    EXPECT_EQ(tag, kChunkTagProgram);
    EXPECT_EQ(ToBytes(block), body);
    EXPECT_EQ(reader.getNextChunk(tag, block), -1);
}
