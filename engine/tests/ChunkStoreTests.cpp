/*
 * Checks the store that keeps every program's parameters as chunks of 16-bit words and tells the
 * kernel about changes. Each test makes a fresh store on a recording kernel, feeds it streams or
 * single edits, then compares the stored words with the messages queued. A load is expected to
 * queue 32 first, 22 for each stored parameter chunk and 34 at the end. The helpers build streams
 * in the stored format: three header words, with the total length in the third, and then the
 * contents.
 */
#include "KernelFixture.h"

#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

using Words = std::vector<std::int16_t>;

/** A stored chunk as it appears in a program stream: header, then parameters from word 3. */
Words StreamChunk(int level, int kind, int instance, int length, std::int16_t fill)
{
    // The length counts the three header words, so it must be at least 3.
    Words chunk(std::size_t(length), fill);
    chunk[0] = std::int16_t(0x200 + level);
    chunk[1] = std::int16_t(kind * 256 + instance);
    chunk[2] = std::int16_t(length);
    return chunk;
}

/** A connection chunk of n connections (oscillator 1 into the voice mixer, any tags). */
Words ConnectionChunk(int n, int extraWords = 0)
{
    // Each connection takes eight words after the three header words: 45 connections make 8 * 45 +
    // 3 = 363.
    Words chunk = {0x101, 0x3200, std::int16_t(8 * n + 3 + extraWords)};
    for (int i = 0; i < n; ++i)
    {
        Words serial(8);
        // Tags repeat after 16, but the amounts 100 + i differ, so every connection stays
        // distinct.
        ConnectionDescriptor::Make(2, 0, i % 16, 9, 0, std::int16_t(100 + i), 0, 0).Serialize(serial.data(), 0);
        chunk.insert(chunk.end(), serial.begin(), serial.end());
    }
    chunk.insert(chunk.end(), std::size_t(extraWords), std::int16_t(0x7777));
    return chunk;
}

Words Join(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class Store : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel = MakeKernel(clock);
        store = std::make_unique<TalvexKernelProgram>(*kernel);
        store->PostConstruct(8);
    }

    int Load(int p, const Words& words)
    {
        MemoryInputStream in(BytesOf(words));
        return store->LoadProgram(p, in);
    }

    Words Save(int p)
    {
        MemoryOutputStream out;
        EXPECT_EQ(store->SaveProgram(p, out), 0);
        return WordsOfBytes(out.bytes);
    }

    // Returns a copy with the header included, so index 3 is the first parameter word.
    Words Stored(int p, int slot)
    {
        int length = 0;
        const std::int16_t* chunk = store->GetParamChunk(p, slot, length);
        return Words(chunk, chunk + length);
    }

    /** Command codes of the queued messages. */
    std::vector<int> Codes()
    {
        // Taking the messages empties the queue, so each call sees what was queued since the last
        // one. The low byte of word 0 is the command.
        std::vector<int> codes;
        for (const KernelMessage& m : kernel->TakeQueued())
            codes.push_back(std::uint16_t(m.Words()[0]) & 0xFF);
        return codes;
    }

    // The store is declared after the kernel it refers to, and the kernel after its clock, so they
    // are destroyed in the reverse order.
    ManualHostClock clock;
    std::unique_ptr<RecordingKernel> kernel;
    std::unique_ptr<TalvexKernelProgram> store;
};

TEST_F(Store, ResetContentsFollowTheKindDefaults)
{
    // Slot 2 starts with level 0, kind 3 with instance 0, and its length of 20 words.
    EXPECT_EQ(Stored(1, 2), (Words{0x200, 0x300, 20, 8, 0, 0, 0, 0, 8000, 0, 0, 0, 0, 1, 2, 3, 1, 0, 0, 0}));
    EXPECT_EQ(Stored(1, 0), (Words{0x200, 0x100, 6, 8, 0, -1}));
    EXPECT_EQ(Stored(2, 31), (Words{0x201, 62 * 256, 3}));
    EXPECT_EQ(Stored(1, 24)[151], 24);
    EXPECT_EQ(Stored(1, 24)[287], 1);
    const Words multi = Stored(0, 33);
    ASSERT_EQ(multi.size(), 47u);
    EXPECT_EQ(Words(multi.begin(), multi.begin() + 17),
              (Words{511, 11776, 47, 8, 0, 0, 0, 0, 0, 1, 32, 12000, 0, 0, 0, 0, 127}));
    EXPECT_EQ(multi[46], 127);
    EXPECT_EQ(Stored(0, 34)[23], 16384);
    EXPECT_EQ(Stored(0, 34)[25], 0);
    EXPECT_EQ(Stored(0, 37)[11], 7168 + 2);
    // Slot 32 is all zeros, without even a header.
    EXPECT_EQ(Stored(0, 32), Words(6, 0));
    // Filling in the defaults is silent; the kernel hears nothing about it.
    EXPECT_TRUE(Codes().empty());
}

TEST_F(Store, AnEmptyStreamBracketsNothing)
{
    const Words before = Save(1);
    EXPECT_EQ(Load(1, {}), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{32, 34}));
    EXPECT_EQ(Save(1), before);
}

// A stream chunk may be longer or shorter than the stored one. Of 25 words the first 20 fit and
// the last 5 are read and dropped; of 10 words, words 3 to 9 are taken and the others keep their
// old values. The stored header, with its own length, is never overwritten.
TEST_F(Store, ChunksOfOtherLengthsTakeTheCommonPart)
{
    Words before = Stored(1, 2);
    ASSERT_EQ(Load(1, Join({StreamChunk(0, 3, 0, 25, 5), StreamChunk(0, 4, 0, 18, 6)})), 0);
    Words expected = before;
    for (int w = 3; w < 20; ++w)
        expected[std::size_t(w)] = 5;
    EXPECT_EQ(Stored(1, 2), expected);
    EXPECT_EQ(Stored(1, 4)[17], 6); // the chunk after the long one is read in step

    before = Stored(1, 3);
    ASSERT_EQ(Load(1, StreamChunk(0, 3, 1, 10, 9)), 0);
    expected = before;
    for (int w = 3; w < 10; ++w)
        expected[std::size_t(w)] = 9;
    EXPECT_EQ(Stored(1, 3), expected);
}

// This kind differs from the test above: words the chunk does not reach go back to their defaults.
// Word 29 was 3 after the first load and becomes 4080, not 3, after the short one.
TEST_F(Store, AShortKeyboardFollowChunkTakesTheResetDefaultsForTheRest)
{
    ASSERT_EQ(Load(1, StreamChunk(0, 2, 0, 39, 3)), 0);
    ASSERT_EQ(Stored(1, 1)[29], 3);
    ASSERT_EQ(Load(1, StreamChunk(0, 2, 0, 10, 4)), 0);
    EXPECT_EQ(Stored(1, 1)[9], 4);
    EXPECT_EQ(Stored(1, 1)[29], 4080);
    EXPECT_EQ(Stored(1, 1)[38], 16384);
}

TEST_F(Store, ChunksWithoutAStoredSlotAreSkippedWhole)
{
    const Words before = Save(1);
    const Words stream = Join({StreamChunk(1, 3, 0, 12, 1),  // no oscillator at program level
                               StreamChunk(2, 46, 0, 47, 1), // a top slot in a program stream
                               StreamChunk(0, 9, 0, 12, 2)});
    ASSERT_EQ(Load(1, stream), 0);
    EXPECT_EQ(Stored(1, 9)[11], 2);
    // Sizes are compared, not contents, because the last chunk does change slot 9.
    EXPECT_EQ(Save(1).size(), before.size());
    // One 22 for three chunks: the skipped ones are not passed on to the kernel.
    EXPECT_EQ(Codes(), (std::vector<int>{32, 22, 34}));
}

TEST_F(Store, ConnectionChunksGoOutInPiecesOfThirtyOne)
{
    struct Case
    {
        int connections;
        std::vector<int> pieces;
    };
    // 45 splits into 31 + 14. Of 100 connections the first 96 are kept, 3 * 31 + 3, and the last
    // four are dropped.
    const Case cases[] = {{45, {31, 14}}, {96, {31, 31, 31, 3}}, {100, {31, 31, 31, 3}}, {1, {1}}};
    for (const Case& c : cases)
    {
        ASSERT_EQ(Load(1, Join({ConnectionChunk(c.connections), StreamChunk(0, 9, 0, 12, 2)})), 0) << c.connections;
        const auto messages = kernel->TakeQueued();
        ASSERT_EQ(messages.size(), c.pieces.size() + 3) << c.connections; // + new preset, mixer chunk, end
        for (std::size_t k = 0; k < c.pieces.size(); ++k)
        {
            // Message 0 is the start of the preset, so piece k is message k + 1.
            const KernelMessage& m = messages[k + 1];
            const auto pieceWord = std::uint16_t(m.Words()[3]);
            // The high byte is the piece number and the low byte marks the last piece: for 45
            // connections the words are 0x0000 and 0x0101.
            EXPECT_EQ(pieceWord, (k << 8) | (k + 1 == c.pieces.size() ? 1 : 0)) << c.connections;
            // The first piece has three extra words, so a full one is 4 + 3 + 8 * 31 = 255 words
            // and later full ones are 252.
            EXPECT_EQ(m.WordCount(), 4 + (k == 0 ? 3 : 0) + 8 * c.pieces[k]) << c.connections;
        }
        const int kept = c.connections > 96 ? 96 : c.connections;
        EXPECT_EQ(store->Connections(1).Count(), kept) << c.connections;
        // The mixer chunk arrives intact, which shows that the words of dropped connections were
        // still consumed.
        EXPECT_EQ(store->getParameter(1, 9, 11), 2) << c.connections;
    }
}

TEST_F(Store, AConnectionChunkWithoutConnectionsKeepsTheList)
{
    ASSERT_EQ(Load(1, ConnectionChunk(3)), 0);
    // Discards the messages of the first load, so the codes below belong to the second.
    kernel->TakeQueued();
    ASSERT_EQ(Load(1, ConnectionChunk(0)), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{32, 34}));
    EXPECT_EQ(store->Connections(1).Count(), 3);
}

TEST_F(Store, ConnectionChunkLeftoverWordsAreSkipped)
{
    ASSERT_EQ(Load(1, Join({ConnectionChunk(2, 5), StreamChunk(0, 9, 0, 12, 2)})), 0);
    EXPECT_EQ(store->Connections(1).Count(), 2);
    EXPECT_EQ(store->getParameter(1, 9, 3), 2);
}

TEST_F(Store, BadStreamsAreRefusedWithoutAPresetEnd)
{
    const Words good = StreamChunk(0, 9, 0, 12, 2);
    struct Case
    {
        const char* name;
        Words stream;
        std::size_t dropBytes;
    };
    // Dropping 10 bytes removes five words of the last chunk. Dropping 36 bytes removes 18 of its
    // 20 words and leaves two, less than a header. The last two cases are complete streams whose
    // length word is below 3.
    const Case cases[] = {
        {"ChunkCutShort", Join({good, StreamChunk(0, 3, 0, 20, 7)}), 10},
        {"HeaderCutShort", Join({good, StreamChunk(0, 3, 0, 20, 7)}), 36},
        {"ConnectionsCutShort", Join({good, ConnectionChunk(40)}), 2},
        {"LengthBelowTheHeader", Join({good, Words{0x200, 0x300, 2, 0, 0}}), 0},
        {"NegativeLength", Join({good, Words{0x200, 0x300, -40}}), 0},
    };
    for (const Case& c : cases)
    {
        const Words before = Stored(1, 2);
        auto bytes = BytesOf(c.stream);
        bytes.resize(bytes.size() - c.dropBytes);
        MemoryInputStream in(bytes);
        EXPECT_NE(store->LoadProgram(1, in), 0) << c.name;
        // A chunk is applied once it has been read whole, so the part that did arrive leaves slot
        // 2 unchanged.
        EXPECT_EQ(Stored(1, 2), before) << c.name;
        EXPECT_EQ(store->getParameter(1, 9, 11), 2) << c.name; // the chunk before stays
        const std::vector<int> codes = Codes();
        ASSERT_FALSE(codes.empty()) << c.name;
        EXPECT_EQ(codes.front(), 32) << c.name;
        // The start was already queued when the error was found, so a failed load shows itself by
        // the absence of code 34.
        EXPECT_NE(codes.back(), 34) << c.name;
    }
}

TEST_F(Store, SetParameterStoresAndPosts)
{
    // The value is stored at word 9 but posted as parameter 5, so storage place and parameter
    // number can differ. 0.5 * 16384 gives 8192.
    store->setParameter(1, 2, 5, 0.5f, 9, -1);
    EXPECT_EQ(store->getParameter(1, 2, 9), 8192);
    EXPECT_EQ(store->getParameter(1, 2, 5), 0);
    auto messages = kernel->TakeQueued();
    ASSERT_EQ(messages.size(), 1u);
    // Word 0 holds command 12 with the program in the high byte, word 1 the kind and instance of
    // slot 2.
    EXPECT_EQ(WordsOf(messages[0]), (Words{12 + 256, 3 * 256, 5 * 256, 8192, -1, -1}));

    struct Case
    {
        float value;
        int stored;
    };
    // Values are scaled by 16384 and cut to 16 bits without clamping. 2.0 becomes 32768 and wraps
    // to -32768; 1e30 ends as -1, the low word of the largest 32-bit integer.
    const Case cases[] = {{1.0f, 16384}, {-1.0f, -16384}, {0.25f, 4096}, {1.99994f, 32767}, {2.0f, -32768},
                          {1e30f, -1}};
    for (const Case& c : cases)
    {
        store->setParameter(1, 4, 7, c.value);
        EXPECT_EQ(store->getParameter(1, 4, 7), c.stored) << c.value;
        EXPECT_FLOAT_EQ(store->getFloatParameter(1, 4, 7), float(c.stored) / 16384.0f);
    }
    // The integer form is not scaled and keeps the low 16 bits.
    store->setParameter(2, 27, 3, 0x12345);
    EXPECT_EQ(store->getParameter(2, 27, 3), 0x2345);
    // Words outside a chunk are neither stored nor read.
    store->setParameter(1, 0, 40, 5);
    EXPECT_EQ(store->getParameter(1, 0, 40), 0);
    EXPECT_EQ(store->getParameter(5, 0, 3), 0);
}

TEST_F(Store, ConnectionEditsStoreAndPostTheirIndex)
{
    EXPECT_EQ(store->addConnection(1, 23, 0, 0, 2, 1, 4000, 0, 0), 0);
    EXPECT_EQ(store->addConnection(1, 6, 0, 0, 8, 4, 16384, 0, 0), 1);
    // Adding an existing connection changes nothing: the amount stays 4000, as checked below, and
    // no message is queued.
    EXPECT_EQ(store->addConnection(1, 23, 0, 0, 2, 1, 100, 0, 0), 2); // already there: the count
    EXPECT_EQ(store->GetConnIndex(1, 6, 0, 0, 8, 4), 1);
    EXPECT_EQ(store->GetConnAmount(1, 23, 0, 0, 2, 1), 4000);
    store->setConnectionAmount(1, 23, 0, 0, 2, 1, -300);
    store->setConnectionAmount(1, 9, 0, 0, 2, 1, 5); // no such connection
    EXPECT_EQ(store->GetConnAmount(1, 23, 0, 0, 2, 1), -300);
    // The new source takes over the old entry, so the index stays 1.
    EXPECT_EQ(store->replaceConnection(1, 6, 0, 7, 0, 0, 8, 4, 12000, 0, 0), 1);
    EXPECT_EQ(store->GetConnAmount(1, 7, 0, 0, 8, 4), 12000);
    EXPECT_EQ(store->replaceConnection(1, 24, 0, 7, 0, 0, 8, 4, 1, 0, 0), -1);
    EXPECT_EQ(store->removeConnection(1, 7, 0, 0, 8, 4), 1);
    EXPECT_EQ(store->removeConnection(1, 7, 0, 0, 8, 4), -1);
    // Five codes for nine edits: the repeated add and the edits of connections that do not exist
    // queue nothing.
    EXPECT_EQ(Codes(), (std::vector<int>{15, 15, 13, 17, 16}));

    // One connection is left from above, so 95 more fill the list to 96. Tag, destination slot and
    // input together differ for each i, so none counts as a repeat.
    for (int i = 0; i < 95; ++i)
        ASSERT_GE(store->addConnection(1, 1, 0, i % 16, 2 + (i / 16) % 2, i / 32, 1, 0, 0), 0) << i;
    EXPECT_EQ(store->Connections(1).Count(), 96);
    EXPECT_EQ(store->addConnection(1, 24, 3, 0, 6, 0, 1, 0, 0), -1);
}

TEST_F(Store, SavesChunksInSlotOrderAndLeavesUnusedOnesOut)
{
    store->InitDefaultProgram(0);
    store->InitConnections(1);
    // With -1 in word 3, slot 23 counts as unused and is left out of the saved stream.
    store->setParameter(1, 23, 3, -1);
    const Words saved = Save(1);
    std::vector<int> slots;
    std::size_t at = 0;
    // Walks from chunk to chunk by the length word and turns each header back into its slot.
    while (at + 3 <= saved.size())
    {
        const int slot = ModulesConf::GetModuleId(saved[at] & 0xFF, std::uint16_t(saved[at + 1]) >> 8,
                                                  saved[at + 1] & 0xFF);
        slots.push_back(slot);
        if (slot == 28)
        {
            // 363 words are the three header words and 45 connections of eight words.
            EXPECT_EQ(saved[at + 2], 363);
        }
        at += std::size_t(saved[at + 2]);
    }
    EXPECT_EQ(at, saved.size());
    std::vector<int> expected;
    for (int slot = 0; slot < 32; ++slot)
        if (slot != 23)
            expected.push_back(slot);
    EXPECT_EQ(slots, expected);
}

TEST_F(Store, ASavedProgramLoadsBackIntoTheSameStore)
{
    store->InitDefaultProgram(0);
    store->InitConnections(1);
    store->setParameter(1, 24, 200, 1234);
    const Words saved = Save(1);
    ASSERT_EQ(Load(2, saved), 0);
    EXPECT_EQ(Save(2), saved);
    for (int slot = 0; slot < 32; ++slot)
    {
        // Slot 28 stands for the connections, which are compared one by one below.
        if (slot != 28)
        {
            EXPECT_EQ(Stored(2, slot), Stored(1, slot)) << slot;
        }
    }
    EXPECT_EQ(store->Connections(2).Count(), 45);
    for (int j = 0; j < 45; ++j)
        EXPECT_EQ(store->Connections(2).At(j), store->Connections(1).At(j)) << j;
}

TEST_F(Store, AFailingWriteEndsTheSave)
{
    store->InitDefaultProgram(0);
    store->InitConnections(1);
    // The limits make the save fail at the first write, early on and far into the stream.
    for (const std::size_t limit : {std::size_t(0), std::size_t(100), std::size_t(1900)})
    {
        MemoryOutputStream out;
        out.failAfter = limit;
        EXPECT_EQ(store->SaveProgram(1, out), -1) << limit;
        EXPECT_LE(out.bytes.size(), limit);
    }
    MemoryOutputStream out;
    // Program 0 holds the top slots and cannot be saved as a program; 5 does not exist.
    EXPECT_EQ(store->SaveProgram(0, out), -1);
    EXPECT_EQ(store->SaveProgram(5, out), -1);
}

TEST_F(Store, TheMultiStreamHoldsTheTopChunks)
{
    MemoryOutputStream out;
    ASSERT_EQ(store->SaveMulti(out), 0);
    const Words saved = WordsOfBytes(out.bytes);
    // The multi, the mixer, three effects and the arpeggio, 211 words in all. These are the six
    // chunks behind the six 22 codes below.
    EXPECT_EQ(saved.size(), std::size_t(47 + 29 + 40 * 3 + 15));
    store->setParameter(0, 34, 28, 100);
    // Drops the message of the edit above, which would otherwise come first in the codes.
    kernel->TakeQueued();
    MemoryInputStream in(out.bytes);
    EXPECT_EQ(store->LoadMulti(in), 0);
    EXPECT_EQ(store->getParameter(0, 34, 28), 16384);
    EXPECT_EQ(Codes(), (std::vector<int>{32, 22, 22, 22, 22, 22, 22, 34}));
}

} // namespace
