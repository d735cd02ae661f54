/*
 * Builds RIFF files as byte vectors, loads them from a memory stream into a chunk tree, and
 * compares the nodes, the error codes or the bytes written back. LoadCode, WriteTree and DataOf
 * turn a load, a write and a data block into plain values, so that the tests can state their cases
 * as tables. ZippContainer, ZippFile and Nested make the inputs whose size fields or depth need
 * working out. Compressed content is checked with ZlibPeer and wave files with sox, so reader and
 * writer are not tested only against each other. Blocks lent to a tree must stay alive until its
 * last read or write.
 */
#include <streams/JucedStreams.h>
#include <streams/PresetRiffChunk.h>

#include "streams_testsupport/MemoryBStream.h"
#include "ZlibPeer.h"
#include "riffbytes/RiffBytes.h"

#include <testmain/TempFolder.h>

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Brivant::ChunkId;
using Brivant::ECantLoadInvalidData;
using Brivant::ECantSaveData;
using Brivant::PresetRiffChunk;
using Brivant::RiffChunk;
using Brivant::Testing::MemoryBStream;
using Brivant::Testing::TempFolder;
using namespace Brivant::LegacyFixtures::RiffBytes;
namespace ChunkIds = Brivant::ChunkIds;

/** The code that loading `bytes` throws, or -1 when it loads. */
template <typename Chunk = PresetRiffChunk>
int LoadCode(const Bytes& bytes, int depth = -1, bool failSeeks = false)
{
    MemoryBStream stream(bytes);
    // Set before Load, because the reader has to seek past the pad byte after odd content; the
    // case that refuses seeks expects code 0.
    stream.failSeeks = failSeeks;
    Chunk root;
    try
    {
        root.Load(&stream, depth);
    }
    catch (const ECantLoadInvalidData& error)
    {
        // Only this exception type becomes a code; any other escapes to the calling test.
        return error.GetCode();
    }
    return -1;
}

// The bytes that `root` writes to an empty stream. An ECantSaveData passes through to the caller.
Bytes WriteTree(const RiffChunk& root)
{
    MemoryBStream stream;
    root.Write(&stream);
    return stream.Bytes();
}

// A copy of the chunk's block, which outlives the tree. No chunk, no block and an empty block all
// give empty bytes.
Bytes DataOf(const RiffChunk* chunk)
{
    // A chunk without a block has size -1, so this check must come before the pointer arithmetic
    // below.
    if (chunk == nullptr || chunk->GetData() == nullptr)
        return {};
    return Bytes(chunk->GetData(), chunk->GetData() + chunk->GetSize());
}

/** A "LIST" of form type "ZIPP" as the legacy files store it: the size counts the children uncompressed. */
Bytes ZippContainer(const Bytes& children)
{
    const Bytes packed = Brivant::Testing::ZlibPeer::Compress(children);
    // The 4 counts the form type. A 28-byte child gives a size field of 32, whatever number of
    // bytes the packed stream takes.
    return RawChunk("LIST", static_cast<std::uint32_t>(4 + children.size()), Concat({Text("ZIPP"), packed}));
}

/** A tree of exactly `levels` levels: a root, lists, and one leaf at the bottom. */
/** A "RIFF" root holding `before`, then a "ZIPP" container of `compressedChildren`; sizes count uncompressed bytes. */
Bytes ZippFile(const char* form, const Bytes& before, const Bytes& compressedChildren)
{
    // The root size is the form type (4), the plain chunks, the container's id, size and form type
    // (12), then the unpacked children. With 16 plain bytes and 36 bytes of children that is 4 +
    // 16 + 12 + 36 = 68, more or less than what really follows in the file.
    const auto size = static_cast<std::uint32_t>(4 + before.size() + 12 + compressedChildren.size());
    return Concat({Text("RIFF"), Le32(size), Text(form), before, ZippContainer(compressedChildren)});
}

// Stacks lists around one leaf. The leaf and the root are two levels and the loop adds `levels` -
// 2 lists: for 4 it runs with i = 2 and 3. Any value below 2 still gives two levels.
Bytes Nested(int levels)
{
    Bytes bytes = Leaf("LEAF", Text("x"));
    for (int i = 2; i < levels; ++i)
        bytes = Container("LIST", "NEST", {bytes});
    return Container("RIFF", "ROOT", {bytes});
}

TEST(RiffChunkTree, MalformedFilesFailWithTheirCode)
{
    // Takes 24 bytes in a file, 8 of header and 16 of content; this is the 24 in the sizes of the
    // spare-byte cases.
    const Bytes fmt = Leaf("fmt ", Bytes(16, 1));
    struct Case
    {
        const char* name;
        Bytes bytes;
        int code;
        bool failSeeks;
    };
    // The checks run in file order, and the first to fail gives the code. Eight zero bytes give 5
    // for their size of 0, not 2 for a wrong root. 0xFFFFFFF0 is -16 when signed, hence 5. One to
    // seven spare bytes cannot hold an 8-byte header, so they remain as a mismatch. A child's
    // claim is compared with its container before its data is read: 4000 against the 4 left gives
    // 2, while 100 that fits but has 10 bytes behind it gives 6.
    const Case cases[] = {
        {"empty file", {}, 1, false},
        {"id only", Text("RI"), 1, false},
        {"six bytes", Concat({Text("RIFF"), Bytes{4, 0}}), 2, false},
        {"eight zero bytes", Bytes(8, 0), 5, false},
        {"negative size", RawChunk("RIFF", 0xFFFFFFF0u, Text("WAVE")), 5, false},
        {"form type cut short", RawChunk("RIFF", 4, Text("WA")), 2, false},
        {"container too small for a form type", RawChunk("RIFF", 2, Text("WAVE")), 2, false},
        {"list root", Container("LIST", "WAVE", {fmt}), 2, false},
        {"one spare byte", RawChunk("RIFF", 4 + 24 + 1, Concat({Text("WAVE"), fmt, Bytes(1, 0)})), 2, false},
        {"seven spare bytes", RawChunk("RIFF", 4 + 24 + 7, Concat({Text("WAVE"), fmt, Bytes(7, 0)})), 2, false},
        {"child claims more than its container, file ends", RawChunk("RIFF", 4 + 8 + 4, Concat({Text("WAVE"), RawChunk("data", 4000, Bytes(4, 2))})), 2, false},
        {"child claims more than its container", RawChunk("RIFF", 4 + 8 + 4, Concat({Text("WAVE"), RawChunk("data", 40, Bytes(40, 2))})), 2, false},
        {"leaf cut short", RawChunk("RIFF", 4 + 8 + 100, Concat({Text("WAVE"), RawChunk("data", 100, Bytes(10, 2))})), 6, false},
        {"leaf claiming 2 GB", RawChunk("RIFF", 0x7FFFFFF0u, Concat({Text("WAVE"), RawChunk("data", 0x7FFFFF00u, Bytes(64, 2))})), 6, false},
        {"pad byte not skippable", Container("RIFF", "WAVE", {Leaf("odd ", Text("abc"))}), 0, true},
        {"nested too deep", Nested(RiffChunk::kMaxNestingDepth + 1), 2, false},
        {"compressed children short of the size", RawChunk("RIFF", 4 + 8 + 36, Concat({Text("VTRP"), RawChunk("LIST", 4 + 32, Concat({Text("ZIPP"), Brivant::Testing::ZlibPeer::Compress(Leaf("VSTP", Bytes(20, 3)))}))})), 6, false},
        {"compressed content not zlib", Container("RIFF", "VTRP", {RawChunk("LIST", 4 + 16, Concat({Text("ZIPP"), Bytes(16, 0xEE)}))}), 1, false},
        {"decompression bomb", ZippFile("VTRP", {}, Leaf("VSTP", Bytes(32 << 20, 0))), 6, false},
    };

    // The compressed cases end differently. A 28-byte child in a container claiming 32 leaves 4
    // over, which is 6. Bytes that are not zlib deliver nothing, so the first child's id cannot be
    // read, which is 1. In the last case 32 MiB of zeros shrink to tens of kilobytes; at 256 bytes
    // out per byte in, the allowance ends well before 32 MiB and the leaf comes up short.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadCode(c.bytes, -1, c.failSeeks), c.code);
    }
    // The limit itself still loads; one level more is the failing case in the table.
    EXPECT_EQ(LoadCode(Nested(RiffChunk::kMaxNestingDepth)), -1);
}

TEST(RiffChunkTree, ExceptionsCarryTheirTexts)
{
    for (int code : {0, 1, 2, 5, 6})
    {
        const ECantLoadInvalidData error(code);
        EXPECT_EQ(error.GetCode(), code);
        EXPECT_EQ(std::string(error.what()), "Error: could not load invalid data " + std::to_string(code));
    }
    const ECantSaveData error;
    EXPECT_EQ(error.GetCode(), 1);
    EXPECT_STREQ(error.what(), "Error: could not save data");

    MemoryBStream empty;
    RiffChunk root;
    // A null stream must end in the tree's own exceptions, so callers need no separate check.
    EXPECT_THROW(root.Load(nullptr), ECantLoadInvalidData);
    EXPECT_THROW(root.Write(nullptr), ECantSaveData);
}

TEST(RiffChunkTree, ReadsContainersLeavesAndPadBytes)
{
    // The odd-length leaves bring pad bytes: "abc" takes 8 + 3 + 1 = 12 bytes and "z" takes 8 + 1
    // + 1 = 10, so the file has 12 + 36 + 10 = 58 bytes.
    const Bytes file = Container("RIFF", "TEST", {Container("LIST", "INFO", {Leaf("odd ", Text("abc")), Leaf("even", Text("defg"))}),
                                                 Leaf("last", Text("z"))});
    MemoryBStream stream(file);
    RiffChunk root;
    root.Load(&stream);

    EXPECT_TRUE(root.IsRiff());
    EXPECT_EQ(root.GetId(), ChunkId("TEST"));
    // A container whose children were read has no data block of its own, hence -1.
    EXPECT_EQ(root.GetSize(), -1);
    EXPECT_EQ(root.GetTotalSize(), static_cast<std::int64_t>(file.size()));
    ASSERT_EQ(root.GetChildren().size(), 2u);

    const RiffChunk* info = root.GetChildren()[0];
    EXPECT_TRUE(info->IsList());
    EXPECT_FALSE(info->IsRiff());
    EXPECT_EQ(info->GetId(), ChunkId("INFO"));
    // The container's header, then "odd " with its pad byte, then "even".
    EXPECT_EQ(info->GetTotalSize(), 12 + 12 + 12);
    EXPECT_EQ(info->GetContentSize(), 24);
    ASSERT_EQ(info->GetChildren().size(), 2u);
    EXPECT_EQ(DataOf(info->GetChildren()[0]), Text("abc"));
    // The total includes the pad byte, though the block above has just its 3 bytes.
    EXPECT_EQ(info->GetChildren()[0]->GetTotalSize(), 12);
    EXPECT_EQ(DataOf(info->GetChildren()[1]), Text("defg"));
    EXPECT_EQ(DataOf(root.GetChildren()[1]), Text("z"));

    // A "RIFF" root of size 4 holds no children.
    MemoryBStream bare(RawChunk("RIFF", 4, Text("NONE")));
    RiffChunk empty;
    empty.Load(&bare);
    EXPECT_FALSE(empty.HasChildren());
    EXPECT_EQ(empty.GetTotalSize(), 12);
}

TEST(RiffChunkTree, DepthLimitKeepsContainersRaw)
{
    const Bytes list = Container("LIST", "INFO", {Leaf("name", Text("abc"))});
    const Bytes file = Container("RIFF", "TEST", {list, Leaf("tail", Text("xy"))});

    MemoryBStream shallow(file);
    RiffChunk root;
    // Depth 0 reads no children: what follows the root's 12 header bytes becomes its data block,
    // 34 of the 46 bytes here.
    root.Load(&shallow, 0);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(DataOf(&root), Bytes(file.begin() + 12, file.end()));

    MemoryBStream oneLevel(file);
    RiffChunk partial;
    // One level down, the list is a node with its form type as id, but its own content stays a raw
    // block.
    partial.Load(&oneLevel, 1);
    ASSERT_EQ(partial.GetChildren().size(), 2u);
    const RiffChunk* info = partial.GetChildren()[0];
    EXPECT_FALSE(info->HasChildren());
    EXPECT_EQ(DataOf(info), Bytes(list.begin() + 12, list.end()));
    // A raw container must still count its 12 header bytes, or the sizes written for its parents
    // would be wrong.
    EXPECT_EQ(partial.GetTotalSize(), static_cast<std::int64_t>(file.size()));
}

TEST(RiffChunkTree, WritingWhatWasReadGivesTheSameBytes)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int depth;
    };
    // Odd lengths at several levels test the pad bytes, and a list of size 4 tests a container
    // with nothing but its form type. The last two cases hold raw containers, where writing must
    // put the header and form type back before the block.
    const Case cases[] = {
        {"leaves", Container("RIFF", "WAVE", {Leaf("fmt ", Bytes(16, 7)), Leaf("data", Bytes(9, 3))}), -1},
        {"nested lists", Container("RIFF", "VTRP", {Leaf("PRUI", Bytes(13, 1)), Container("LIST", "PLAI", {Leaf("VSTP", Bytes(7, 2)), Container("LIST", "DEEP", {Leaf("PROC", Bytes(1, 9))})})}), -1},
        {"riff inside riff and an empty list", Container("RIFF", "OUTR", {Container("RIFF", "INNR", {Leaf("abcd", Text("q"))}), RawChunk("LIST", 4, Text("NONE"))}), -1},
        {"containers kept raw", Container("RIFF", "VTRP", {Container("LIST", "PLAI", {Leaf("VSTP", Bytes(5, 2))}), Leaf("odd!", Bytes(3, 4))}), 1},
        {"root kept raw", Container("RIFF", "VTRP", {Leaf("VSTP", Bytes(5, 2))}), 0},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryBStream in(c.file);
        PresetRiffChunk root;
        root.Load(&in, c.depth);
        // Holds only if children keep their file order and each container's size comes out the
        // same from the tree, since a container read with its children has no stored size.
        EXPECT_EQ(WriteTree(root), c.file);
    }
}

TEST(RiffChunkTree, CompressedAndPlainContentRoundTrip)
{
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "ZIPP" : "PLAI");
        // Lives on the stack and is added with `owns` false; an owning leaf would call delete[] on
        // it.
        std::uint8_t prui[9] = {1, 0, 0, 0, 5, 6, 7, 8, 9};
        // Allocated with new[] because the leaf that takes it owns it and frees it with delete[].
        auto* proc = new std::uint8_t[5]{1, 2, 3, 4, 250};

        // Must own its content, or the content chunk and the leaves added below would never be
        // destroyed.
        PresetRiffChunk root(ChunkId("VTRP"), true);
        root.SetRiff();
        root.AddDataChild("PRUI", prui, sizeof(prui), false);
        PresetRiffChunk* content = PresetRiffChunk::AddContentChunk(&root, compressed);
        // Lent to its leaf, so it must last until the tree is written. It is destroyed before
        // `root`, which is allowed because a leaf merely forgets a block it does not own.
        const Bytes vstp = Concat({Le32(0), Bytes(3000, 17)});
        content->AddDataChild("VSTP", const_cast<std::uint8_t*>(vstp.data()), static_cast<std::int32_t>(vstp.size()), false);
        content->AddDataChild("PROC", proc, 5, true);

        const Bytes file = WriteTree(root);
        const Bytes plainChildren = Concat({Leaf("VSTP", vstp), Leaf("PROC", Bytes{1, 2, 3, 4, 250})});
        // PRUI takes 8 + 9 + 1 = 18 bytes and the children 3012 + 14 = 3026, so the root's size is
        // 4 + 18 + 12 + 3026 = 3060 and the list's is 3030. Both sizes are the same for "ZIPP" and
        // "PLAI", as they count uncompressed bytes.
        const Bytes head = Concat({Text("RIFF"), Le32(static_cast<std::uint32_t>(4 + 18 + 12 + plainChildren.size())),
                                   Text("VTRP"), Leaf("PRUI", Bytes(prui, prui + 9)), Text("LIST"),
                                   Le32(static_cast<std::uint32_t>(4 + plainChildren.size())), Text(compressed ? "ZIPP" : "PLAI")});
        // Stops the test here if the file is too short for the iterators taken at `head.size()`
        // below.
        ASSERT_GE(file.size(), head.size());
        EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(head.size())), head);
        const Bytes stored(file.begin() + static_cast<long>(head.size()), file.end());
        // The stored part must be one complete zlib stream holding exactly what the plain form
        // stores, pad bytes included.
        if (compressed)
            EXPECT_EQ(Brivant::Testing::ZlibPeer::Decompress(stored), plainChildren);
        else
            EXPECT_EQ(stored, plainChildren);

        MemoryBStream in(file);
        PresetRiffChunk loaded;
        loaded.Load(&in);
        PresetRiffChunk* found = loaded.FindContentChunk();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->IsCompressed(), compressed);
        EXPECT_EQ(DataOf(found->FindPresetChild("VSTP")), vstp);
        EXPECT_EQ(DataOf(found->FindPresetChild("PROC")), (Bytes{1, 2, 3, 4, 250}));
        EXPECT_EQ(DataOf(loaded.FindPresetChild("PRUI")), Bytes(prui, prui + 9));
        // Equal in both runs, because the total is taken before compression.
        EXPECT_EQ(loaded.GetTotalSize(), root.GetTotalSize());
    }
}

TEST(RiffChunkTree, ReadsCompressedContentMadeByTheSystemZlib)
{
    const Bytes vstp = Concat({Le32(2), Bytes{0x00, 0x00, 0x80, 0x3F, 0xCD, 0xCC, 0x4C, 0x3E}});
    const Bytes file = ZippFile("GSHP", Leaf("PRUI", Bytes(8, 1)), Concat({Leaf("VSTP", vstp), Leaf("PROC", Bytes(7, 5))}));
    MemoryBStream in(file);
    PresetRiffChunk root;
    root.Load(&in);
    PresetRiffChunk* content = root.FindContentChunk();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(DataOf(content->FindPresetChild("VSTP")), vstp);
    EXPECT_EQ(DataOf(content->FindPresetChild("PROC")), Bytes(7, 5));

    // Read raw at depth 0, a compressed container keeps its stored bytes though they fall short of its size.
    const Bytes children = Leaf("VSTP", Bytes(4000, 0));
    const Bytes zipp = ZippContainer(children);
    MemoryBStream alone(zipp);
    PresetRiffChunk raw;
    // Read is used because this chunk is a "LIST"; Load accepts nothing but a "RIFF" root.
    raw.Read(&alone, 0);
    EXPECT_FALSE(raw.HasChildren());
    EXPECT_EQ(DataOf(&raw), Bytes(zipp.begin() + 12, zipp.end()));
    // The children take 4008 bytes unpacked, while 4000 zeros pack into far fewer; the block's
    // size is what was stored, not what the size field claims.
    EXPECT_LT(raw.GetSize(), static_cast<std::int32_t>(children.size()));
}

TEST(RiffChunkTree, ContentChunkPrefersPlainWhateverTheOrder)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> forms;
        // Only tells whether a match is expected; the index below says which child it is.
        const char* expected;
        int expectedIndex;
    };
    const Case cases[] = {
        {"plain then zip", {"PLAI", "ZIPP"}, "PLAI", 0},
        {"zip then plain", {"ZIPP", "PLAI"}, "PLAI", 1},
        {"zip only", {"OTHR", "ZIPP"}, "ZIPP", 1},
        {"two plain", {"PLAI", "PLAI"}, "PLAI", 0},
        {"none", {"OTHR"}, nullptr, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetRiffChunk root(ChunkId("ROOT"), true);
        root.SetRiff();
        for (const char* form : c.forms)
        {
            // Handed over to `root`, which owns its content and destroys it.
            auto* child = new PresetRiffChunk(ChunkId(form), true);
            child->SetList();
            root.AddChild(child);
        }
        // Compared by pointer, not by id, so that with two plain containers the first can be told
        // from the second.
        PresetRiffChunk* found = root.FindContentChunk();
        if (c.expected == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, root.GetChildren()[static_cast<size_t>(c.expectedIndex)]);
    }
}

TEST(RiffChunkTree, FindChildLooksAtDirectChildrenFirstThenEachSubtree)
{
    const Bytes file = Container("RIFF", "ROOT",
                                 {Container("LIST", "AAAA", {Container("LIST", "BBBB", {Leaf("XXXX", Text("deep")), Leaf("ZZZZ", Text("z1"))})}),
                                  Container("LIST", "CCCC", {Leaf("XXXX", Text("second")), Leaf("ZZZZ", Text("z2"))}),
                                  Leaf("YYYY", Text("direct"))});
    MemoryBStream in(file);
    PresetRiffChunk root;
    root.Load(&in);

    EXPECT_EQ(root.FindChild("XXXX", false), nullptr);
    // The whole subtree of "AAAA" is searched before "CCCC", so the match two lists down wins over
    // the one nearer the root.
    EXPECT_EQ(DataOf(root.FindChild("XXXX", true)), Text("deep"));
    EXPECT_EQ(DataOf(root.FindChild("YYYY", true)), Text("direct"));
    EXPECT_EQ(root.FindChild("CCCC", true), root.GetChildren()[1]);
    // A search sees nothing outside the chunk it starts from, so the earlier "ZZZZ" under "AAAA"
    // is not found.
    EXPECT_EQ(DataOf(root.GetChildren()[1]->FindChild("ZZZZ", true)), Text("z2"));
    EXPECT_EQ(root.FindPresetChild("BBBB", true)->GetId(), ChunkId("BBBB"));
    EXPECT_EQ(root.FindChild("NONE", true), nullptr);

    // A missing id looks for the all-zero id.
    RiffChunk plain(ChunkId("PLAN"), true);
    plain.AddDataChild(ChunkId(), nullptr, 0, true);
    // The null pointer converts to a ChunkId of four zero bytes, which matches the leaf just
    // added. The next line finds none because that tree has no such id.
    EXPECT_EQ(plain.FindChild(nullptr), plain.GetChildren()[0]);
    EXPECT_EQ(root.FindPresetChild(nullptr), nullptr);
}

TEST(RiffChunkTree, ValueDataSkipsTheFourByteHeader)
{
    struct Case
    {
        Bytes data;
        std::uint32_t firstWord;
        bool hasValueData;
    };
    // Four bytes are enough for the first word but hold no value data; the fifth byte makes the
    // difference. The word is little-endian: 78 56 34 12 reads as 0x12345678.
    const Case cases[] = {
        {{}, 0, false},
        {{1, 2, 3}, 0, false},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678u, false},
        {{0x01, 0, 0, 0, 0xAA}, 1, true},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xBB}, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data.size());
        // A copy, as SetData takes a non-const pointer. Declared before the leaf, so the borrowed
        // block outlives it.
        Bytes data = c.data;
        RiffChunk leaf;
        leaf.SetData(data.data(), static_cast<std::int32_t>(data.size()));
        EXPECT_FALSE(leaf.OwnsContent());
        EXPECT_EQ(leaf.GetFirstDataWord(), c.firstWord);
        // The result points into the block itself, four bytes in, and is not a copy.
        if (c.hasValueData)
            EXPECT_EQ(leaf.GetValueData(), data.data() + 4);
        else
            EXPECT_EQ(leaf.GetValueData(), nullptr);
    }
    RiffChunk none;
    EXPECT_EQ(none.GetValueData(), nullptr);
    EXPECT_EQ(none.GetFirstDataWord(), 0u);
}

TEST(RiffChunkTree, ChunkIdsCompareAllFourBytes)
{
    // The first character is the most significant byte: 'V' is 0x56.
    EXPECT_EQ(ChunkId("VSTP").GetValue(), 0x56535450u);
    EXPECT_EQ(ChunkId::FromValue(0x56535450u), ChunkId("VSTP"));
    // The explicit length 4 keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(ChunkId::FromValue(0x00610062u).ToString(), std::string("\0a\0b", 4));
    EXPECT_EQ(ChunkId(nullptr), ChunkId());
    EXPECT_EQ(ChunkId("AB").ToString(), std::string("AB\0\0", 4));
    EXPECT_NE(ChunkId("VSTP"), ChunkId("VSTp"));
    // Characters past the fourth are ignored.
    EXPECT_EQ(ChunkId("VSTPX"), ChunkId("VSTP"));

    RiffChunk chunk(ChunkId("ORIG"));
    // A null pointer here leaves the id alone, unlike ChunkId(nullptr), which is the all-zero id.
    chunk.SetId(static_cast<const ChunkId*>(nullptr));
    EXPECT_EQ(chunk.GetId(), ChunkId("ORIG"));
    chunk.SetIdValue(0x50524F43u);
    EXPECT_EQ(chunk.GetId(), ChunkId("PROC"));
    EXPECT_EQ(chunk.GetIdValue(), 0x50524F43u);

    // Ids read from a file keep zero bytes.
    MemoryBStream in(Container("RIFF", "ROOT", {RawChunk(std::string("a\0b\0", 4).c_str(), 2, Bytes{1, 2})}));
    RiffChunk root;
    root.Load(&in);
    // The constructor from text stops at the first zero byte and would give 0x61000000; reading
    // must take all four bytes as they are.
    EXPECT_EQ(root.GetChildren()[0]->GetIdValue(), 0x61006200u);
}

/** Counts its live instances, to show which chunks a tree destroys. */
class CountedChunk : public RiffChunk
{
public:
    CountedChunk() { ++sAlive; }
    explicit CountedChunk(const ChunkId& id, bool owns = false) : RiffChunk(id, owns) { ++sAlive; }
    ~CountedChunk() override { --sAlive; }
    // Makes the nodes that Load and AddDataChild create count too; the base class's nodes would
    // not show in the counter.
    std::unique_ptr<RiffChunk> CreateChild() const override { return std::make_unique<CountedChunk>(); }
    // Shared by all blocks of the test, so each count below includes the chunks still alive from
    // earlier steps.
    static inline int sAlive = 0;
};

TEST(RiffChunkTree, OwnershipDecidesWhatATreeDestroys)
{
    const Bytes file = Container("RIFF", "ROOT", {Container("LIST", "INFO", {Leaf("aaaa", Text("1")), Leaf("bbbb", Text("2"))}), Leaf("cccc", Text("3"))});
    {
        MemoryBStream in(file);
        CountedChunk root;
        root.Load(&in);
        // The root was built without ownership and gained it by loading.
        EXPECT_TRUE(root.OwnsContent());
        // The root, "INFO", its two leaves and "cccc".
        EXPECT_EQ(CountedChunk::sAlive, 5);
    }
    EXPECT_EQ(CountedChunk::sAlive, 0);

    {
        // A failed read keeps what was read before the failure, and still frees it.
        Bytes broken = file;
        // The file has 54 bytes and "cccc" starts at 44, so 50 bytes leave its id and two of the
        // four size bytes.
        broken.resize(file.size() - 4);
        MemoryBStream in(broken);
        CountedChunk root;
        EXPECT_THROW(root.Load(&in), ECantLoadInvalidData);
        ASSERT_EQ(root.GetChildren().size(), 1u);
        EXPECT_EQ(root.GetChildren()[0]->GetId(), ChunkId("INFO"));
        // The root, "INFO" and its two leaves; the half-read chunk is already destroyed.
        EXPECT_EQ(CountedChunk::sAlive, 4);
    }
    EXPECT_EQ(CountedChunk::sAlive, 0);

    CountedChunk kept(ChunkId("KEPT"));
    {
        CountedChunk borrower(ChunkId("BORR"));
        borrower.AddChild(&kept);
        // Does nothing here: a chunk that does not own its content keeps its children, and `kept`
        // lives on after the borrower is gone.
        borrower.Clear();
        EXPECT_EQ(borrower.GetChildren().size(), 1u);
    }
    EXPECT_EQ(CountedChunk::sAlive, 1);

    CountedChunk owner(ChunkId("OWNR"), true);
    owner.AddDataChild("aaaa", new std::uint8_t[2]{1, 2}, 2, true);
    owner.AddDataChild("bbbb", new std::uint8_t[1]{3}, 1, true);
    // `kept`, `owner` and the two new leaves.
    EXPECT_EQ(CountedChunk::sAlive, 4);
    // From here the caller must delete the leaf. It still owns its own block, so its data stays
    // readable after Clear.
    RiffChunk* taken = owner.RemoveChild("aaaa");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(DataOf(taken), (Bytes{1, 2}));
    EXPECT_EQ(owner.RemoveChild("none"), nullptr);
    owner.Clear();
    EXPECT_FALSE(owner.HasChildren());
    EXPECT_FALSE(owner.OwnsContent());
    EXPECT_EQ(owner.GetSize(), -1);
    // Clear destroyed "bbbb"; `kept`, `owner` and `taken` remain.
    EXPECT_EQ(CountedChunk::sAlive, 3);
    delete taken;
    EXPECT_EQ(CountedChunk::sAlive, 2);
}

TEST(RiffChunkTree, RefusedWritesThrow)
{
    PresetRiffChunk root(ChunkId("VTRP"), true);
    root.SetRiff();
    root.AddDataChild("PRUI", new std::uint8_t[9]{}, 9, true);
    PresetRiffChunk* content = PresetRiffChunk::AddContentChunk(&root, true);
    // A changing pattern, so that the compressed stream is more than the few bytes a single
    // repeated value would give: the first values are 0 and 221, and the sequence repeats after
    // 2048 bytes.
    const Bytes varied = [] {
        Bytes bytes(50000);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
        return bytes;
    }();
    content->AddDataChild("VSTP", const_cast<std::uint8_t*>(varied.data()), static_cast<std::int32_t>(varied.size()), false);
    const std::int64_t full = static_cast<std::int64_t>(WriteTree(root).size());

    // 12 root header + 18 PRUI + 12 content header = 42 bytes before the compressed stream.
    for (std::int64_t limit : {std::int64_t(0), std::int64_t(10), std::int64_t(29), std::int64_t(42), std::int64_t(44), full - 1})
    {
        // The limits cut different parts: 0 and 10 the root header, 29 the pad byte of PRUI (12 +
        // 8 + 9 = 29), 42 the first compressed byte, 44 what follows the two-byte zlib header.
        // With `full` - 1 the last byte of the zlib checksum is refused, which shows up only when
        // the compressed stream is finished.
        SCOPED_TRACE(limit);
        MemoryBStream out;
        out.writeLimit = limit;
        EXPECT_THROW(root.Write(&out), ECantSaveData);
    }
    MemoryBStream out;
    // Exactly enough room succeeds, so the failures above come from the limit and not from writing
    // the same tree repeatedly.
    out.writeLimit = full;
    EXPECT_NO_THROW(root.Write(&out));
}

// The file's bytes, unchanged thanks to binary mode; a file that cannot be opened reads as empty.
std::string ReadFile(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What `command` prints to standard output; empty when it cannot be started. Its exit status is
// not looked at.
std::string RunForOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// A little-endian 16-bit number. The caller must make sure that `offset` + 1 lies inside `bytes`.
std::uint32_t Le16At(const Bytes& bytes, size_t offset)
{
    return bytes[offset] | (std::uint32_t(bytes[offset + 1]) << 8);
}

TEST(RiffChunkTree, WalksAndRewritesWaveFilesMadeBySox)
{
    // Without sox the test fails instead of being skipped.
    ASSERT_EQ(std::system("command -v sox >/dev/null 2>&1 && command -v soxi >/dev/null 2>&1"), 0)
        << "sox is not installed: run scripts/install-deps.sh";

    struct Case
    {
        const char* name;
        const char* options;
        const char* length;
        // The format tag from the start of "fmt ": 1 is PCM, 7 is u-law.
        std::uint32_t format;
        std::uint32_t channels;
        std::uint32_t bytesPerSample;
        std::vector<std::string> ids;
    };
    // 0.012375 s at 8000 Hz is 99 samples, so with one byte each the data has odd length and needs
    // a pad byte.
    const Case cases[] = {
        {"8-bit, odd length", "-r 8000 -c 1 -b 8 -e unsigned-integer", "0.012375", 1, 1, 1, {"fmt ", "data"}},
        {"16-bit stereo", "-r 44100 -c 2 -b 16 -e signed-integer", "0.01", 1, 2, 2, {"fmt ", "data"}},
        {"u-law with a fact chunk, odd length", "-r 8000 -c 1 -b 8 -e u-law", "0.012375", 7, 1, 1, {"fmt ", "fact", "data"}},
    };

    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The space in the name is why the commands below put the path in quotes.
        const auto wav = folder.Path() / "made by sox.wav";
        const auto copy = folder.Path() / "copy.wav";
        const std::string command = std::string("sox -n ") + c.options + " '" + wav.string() + "' synth " + c.length + " sine 440";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // soxi -s counts samples per channel, hence the factor `c.channels` in the size check
        // below. If it prints nothing, std::stoul throws and the test fails.
        const unsigned long samples = std::stoul(RunForOutput("soxi -s '" + wav.string() + "'"));

        RiffChunk root;
        {
            Brivant::JucedFileInputStream in(juce::File(wav.string()));
            root.Load(&in);
        }
        EXPECT_EQ(root.GetId(), ChunkId("WAVE"));
        std::vector<std::string> ids;
        for (const RiffChunk* child : root.GetChildren())
            ids.push_back(child->GetId().ToString());
        EXPECT_EQ(ids, c.ids);

        const Bytes fmt = DataOf(root.FindChild("fmt "));
        // Makes the two 16-bit reads below stay inside the block.
        ASSERT_GE(fmt.size(), 16u);
        EXPECT_EQ(Le16At(fmt, 0), c.format);
        EXPECT_EQ(Le16At(fmt, 2), c.channels);
        // The size excludes the pad byte: 99 for the 8-bit file, though it takes 100 in the file.
        EXPECT_EQ(root.FindChild("data")->GetSize(), static_cast<std::int32_t>(samples * c.channels * c.bytesPerSample));

        {
            // The scope matters: the file is put in place only when this stream is destroyed, so
            // the copy can be compared only after the block ends.
            Brivant::JucedFileOutputStream out(juce::File(copy.string()));
            root.Write(&out);
        }
        EXPECT_EQ(ReadFile(copy), ReadFile(wav));
    }
}
} // namespace
