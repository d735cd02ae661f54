/*
 * Checks the word layout of the messages sent to the kernel and the rings that carry messages in
 * and reports out. A posted message waits in the queue until a block interprets it, then sits in
 * the done ring until a later post clears it. In the other direction a report is reserved in a
 * byte area, moved from pending to published by flushReservedMessages, and handed to listeners by
 * idle. Everything runs on one thread, so each test decides exactly when a stage advances.
 */
#include "KernelFixture.h"

#include <engine/Software/KernelMessage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

using Words = std::vector<std::int16_t>;

// Masking to 16 bits lets expected words be written as unsigned hex or as negative numbers: 0xFFFF
// is stored as -1, and -5 stays -5.
Words W(std::initializer_list<int> values)
{
    Words words;
    for (const int v : values)
        words.push_back(std::int16_t(std::uint16_t(v & 0xFFFF)));
    return words;
}

TEST(KernelMessages, BuildersLayOutTheirWords)
{
    const ConnectionDescriptor d = ConnectionDescriptor::Make(23, 0, 0, 2, 1, 8192, 0x0031, 0);
    Words serial(8);
    d.Serialize(serial.data(), 0);
    Words add = W({15 + 256 * 2, 7 * 256});
    add.insert(add.end(), serial.begin(), serial.end());
    Words replace = add;
    // Add and replace differ only in the code held in the low byte of the first word.
    replace[0] = 17 + 256 * 2;
    const std::uint32_t raw[1] = {0x00C80024u};

    struct Case
    {
        const char* name;
        KernelMessage message;
        Words expected;
    };
    // The first word of most messages is a code plus 256 times the program. SetParam then spells
    // the slot out as kind and level: slot 40 becomes 61 * 256 + 2. The request travels low half
    // first, so 3 * 65536 + 2 ends in the words 2, 3, and -1 ends in two 0xFFFF words. ConnAmount
    // keeps only the low byte of its index, so 0x105 is sent as 5.
    const Case cases[] = {
        {"AllNotesOff", KernelMessageAllNotesOff(1), W({0xB112, 123})},
        {"SetParamNoReply", KernelMessageSetParam(1, 2, 5, 8192, -1), W({12 + 256, 3 * 256, 5 * 256, 8192, 0xFFFF, 0xFFFF})},
        {"SetParamRequest", KernelMessageSetParam(0, 40, 10, 2, 3 * 65536 + 2), W({12, 61 * 256 + 2, 10 * 256, 2, 2, 3})},
        {"ConnAmount", KernelMessageConnAmount(2, 0x105, -5), W({13 + 512, 5 * 256, -5})},
        {"ConnRemove", KernelMessageConnRemove(1, 44), W({16 + 256, 44 * 256})},
        {"ConnAdd", KernelMessageConnAdd(2, 7, d), add},
        {"ConnReplace", KernelMessageConnReplace(2, 7, d), replace},
        {"Raw", KernelMessageRaw(34, 3, 1), W({34 + 3 * 256})},
        {"RawWords", KernelMessageRaw(raw, 1, 1), W({0x0024, 0x00C8})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordsOf(c.message), c.expected) << c.name;
}

TEST(KernelMessages, ChunkMessagesCarryTheBlockWords)
{
    const Words chunk = W({0x201, 3 * 256, 5, 8192, 0});
    EXPECT_EQ(WordsOf(KernelMessagePresetChunk(1, 2, chunk.data(), 5)),
              W({22 + 256, 3 * 256, 9 * 256, 1, 0x201, 3 * 256, 5, 8192, 0}));
    Words sequencer(417, 0);
    const KernelMessagePresetChunk big(1, 24, sequencer.data(), 417);
    EXPECT_EQ(big.WordCount(), 421);
    // The block length is 417 + 4 = 421, but only its low byte fits the high half of the word: 421
    // - 256 = 165. The unsigned cast is needed because 165 * 256 is above the signed 16-bit
    // maximum.
    EXPECT_EQ(std::uint16_t(big.Words()[2]), 165 * 256);

    ConnectionDescriptor list[2] = {ConnectionDescriptor::Make(0, 0, 0, 6, 0, 16384, 0, 0),
                                    ConnectionDescriptor::Make(6, 0, 0, 8, 4, 16384, 0, 0)};
    const KernelMessageConnChunk first(1, list, 2, 0, 0);
    // Four header words, three words found only in the first part, and eight words for each of the
    // two descriptors. The later part drops those three and has 20 words, yet its third word is
    // still 23 * 256.
    EXPECT_EQ(first.WordCount(), 4 + 3 + 16);
    EXPECT_EQ(Words(first.Words(), first.Words() + 7), W({22 + 256, 0x3201, 23 * 256, 0, 416, 50, 19}));
    const KernelMessageConnChunk later(1, list, 2, 1, 3);
    EXPECT_EQ(later.WordCount(), 4 + 16);
    EXPECT_EQ(Words(later.Words(), later.Words() + 4), W({22 + 256, 0x3201, 23 * 256, 0x0301}));
}

TEST(KernelMessages, CopiesCarryOnlyTheWordsInUse)
{
    KernelMessage a;
    a.write(std::int16_t(7));
    KernelMessage b;
    // Writing five words too many checks that the count stops at kMaxWords. Assigning the one-word
    // message must then shrink b to one word, with nothing left over from the longer content.
    for (int i = 0; i < KernelMessageBase::kMaxWords + 5; ++i)
        b.write(std::int16_t(i));
    EXPECT_EQ(b.WordCount(), KernelMessageBase::kMaxWords);
    b = a;
    EXPECT_EQ(WordsOf(b), W({7}));
}

// Gives each test a new kernel that has rendered nothing yet. Numbered messages all set the same
// word, so reading it back tells which message was interpreted last.
class Rings : public ::testing::Test
{
protected:
    void SetUp() override { kernel = MakeKernel(clock); }
    /** Set-parameter of the arpeggiator's unused word 3 to value, no reply. */
    static KernelMessageSetParam Numbered(int value) { return KernelMessageSetParam(0, 40, 3, value, -1); }
    int Last() const { return kernel->ArpeggioRecord().word3; }

    ManualHostClock clock;
    std::unique_ptr<RecordingKernel> kernel;
    float left[32] = {};
    float right[32] = {};
};

TEST_F(Rings, ThreeHundredPostsKeepEveryMessageInOrder)
{
    for (int i = 1; i <= 300; ++i)
    {
        kernel->PostMessage(Numbered(i));
        // From post 256 on, each post interprets the oldest queued message itself.
        EXPECT_EQ(Last(), i < 256 ? 0 : i - 255) << i;
    }
    // Posts 256 to 300 each interpreted one old message, 45 in all, which leaves 300 - 45 = 255
    // queued. None of those 45 remains in the done ring.
    EXPECT_EQ(Last(), 45);
    EXPECT_EQ(kernel->QueuedMessages(), 255);
    EXPECT_EQ(kernel->DoneMessages(), 0);
    RenderBlock(*kernel, left, right);
    EXPECT_EQ(Last(), 300);
    EXPECT_EQ(kernel->QueuedMessages(), 0);
    EXPECT_EQ(kernel->DoneMessages(), 255);
    // The next post empties the done ring.
    kernel->PostMessage(Numbered(301));
    EXPECT_EQ(kernel->DoneMessages(), 0);
    EXPECT_EQ(kernel->QueuedMessages(), 1);
}

TEST_F(Rings, ABlockWithNothingQueuedLeavesTheDoneRingAlone)
{
    kernel->PostMessage(Numbered(1));
    RenderBlock(*kernel, left, right);
    ASSERT_EQ(kernel->DoneMessages(), 1);
    RenderBlock(*kernel, left, right);
    EXPECT_EQ(kernel->DoneMessages(), 1);
    EXPECT_EQ(Last(), 1);
}

// A reservation must be one unbroken span. It goes at the write position if it ends by 2047,
// otherwise at 0 if it ends before the reader. Writing 16 bytes at 2040 would end at 2056, so with
// the reader at 100 it moves to 0 and costs an extra pending entry for the jump. The end may not
// meet the reader, as equal positions already stand for an empty area.
TEST_F(Rings, ReportReservationsFitTheAreaOrWrapOrFail)
{
    struct Case
    {
        int write, read, size;
        int at;        // -1: no room
        int newWrite;
        int entries;   // pending entries added
    };
    const Case cases[] = {
        {2040, 100, 16, 0, 16, 2},  // wraps: -1 then 16
        {2040, 10, 16, -1, 2040, 0}, // no room before the reader
        {2030, 0, 16, 2030, 2046, 1},
        {2031, 0, 17, -1, 2031, 0},  // 2048 > 2047 and nothing before the reader
        {10, 100, 16, 10, 26, 1},    // the writer trails the reader
        {90, 100, 10, -1, 90, 0},    // would touch the reader
        {0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto k = MakeKernel(clock);
        k->SetReportPositions(c.write, c.read);
        // Comparing against the count from before the call measures only what this reservation
        // added.
        const int before = k->PendingReports();
        auto* at = static_cast<unsigned char*>(k->ReserveMessage(c.size));
        if (c.at < 0)
            EXPECT_EQ(at, nullptr) << c.write << "/" << c.read;
        else
            EXPECT_EQ(at - k->ReportArea(), c.at) << c.write << "/" << c.read;
        EXPECT_EQ(k->ReportWritePosition(), c.newWrite) << c.write << "/" << c.read;
        EXPECT_EQ(k->PendingReports() - before, c.entries) << c.write << "/" << c.read;
    }
}

TEST_F(Rings, ReportsWaitForRoomInThePublishedRingAndReservationsForPendingEntries)
{
    RecordingListener listener;
    kernel->AddListener(&listener);
    // Reserves and fills a four-byte note report, returning false when the kernel offers no space.
    // The key doubles as a serial number, so delivery order can be checked later.
    auto reserveNote = [&](int key) {
        auto* report = static_cast<unsigned char*>(kernel->ReserveMessage(4));
        if (!report)
            return false;
        const unsigned char note[4] = {18, 0x90, std::uint8_t(key), 100};
        std::copy(note, note + 4, report);
        return true;
    };
    // 255 reports fill the pending ring; the 256th finds no entry although the area has room.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(reserveNote(i)) << i;
    EXPECT_FALSE(reserveNote(255));
    kernel->flushReservedMessages();
    EXPECT_EQ(kernel->PublishedReports(), 255);
    ASSERT_TRUE(reserveNote(1));
    kernel->flushReservedMessages(); // the published ring is full: the entry stays pending
    EXPECT_EQ(kernel->PendingReports(), 1);
    // Delivering the published reports frees their entries, so the next flush can move the report
    // that had to wait.
    kernel->idle();
    EXPECT_EQ(listener.infos.size(), 255u);
    kernel->flushReservedMessages();
    kernel->idle();
    ASSERT_EQ(listener.infos.size(), 256u);
    EXPECT_EQ(listener.infos[254].data[0], 254);
    EXPECT_EQ(listener.infos[255].data[0], 1);
}

TEST_F(Rings, UnknownReportCodesArePrintedAndTheNextReportStillArrives)
{
    RecordingListener listener;
    kernel->AddListener(&listener);
    kernel->AddListener(&listener); // registered once
    // The first byte of a report is its code. An unknown one must still be skipped by its full
    // four bytes, or the note report behind it would be read from the wrong place.
    auto* unknown = static_cast<unsigned char*>(kernel->ReserveMessage(4));
    unknown[0] = 5;
    auto* note = static_cast<unsigned char*>(kernel->ReserveMessage(4));
    const unsigned char arpeggioNote[4] = {18, 0x91, 64, 99};
    std::copy(arpeggioNote, arpeggioNote + 4, note);
    // This overload returns the address of the payload, behind eight bytes of its own, so four
    // payload bytes take up 12. Level 1, kind 41, instance 0 arrives at the listener as module 24.
    auto* info = static_cast<unsigned char*>(kernel->ReserveMessage(1, 1, 41, 0, 0, 4));
    const unsigned char step[4] = {7, 0, 0, 0};
    std::copy(step, step + 4, info);
    kernel->flushReservedMessages();
    ::testing::internal::CaptureStdout();
    kernel->idle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unknown kernel message : 5\n");
    ASSERT_EQ(listener.infos.size(), 2u);
    EXPECT_EQ(listener.infos[0].moduleId, 40);
    // The listener gets the key and the status with its channel bits cleared: 0x91 becomes 0x90.
    EXPECT_EQ(listener.infos[0].data, (std::vector<unsigned char>{64, 0x90}));
    EXPECT_EQ(listener.infos[1].moduleId, 24);
    EXPECT_EQ(listener.infos[1].data, (std::vector<unsigned char>{7, 0, 0, 0}));
    EXPECT_EQ(kernel->ReportReadPosition(), 4 + 4 + 12);
}

TEST_F(Rings, MappedValueRepliesCarryTheRequestOfTheMessage)
{
    RecordingListener listener;
    kernel->AddListener(&listener);
    kernel->PostMessage(KernelMessageSetParam(0, 40, 10, 2, 3 * 65536 + 2));
    // A request of -1 asks for no reply, so the two posts produce one mapped value. That reply
    // holds 2, the value of its own message, although the later post sets 1.
    kernel->PostMessage(KernelMessageSetParam(0, 40, 10, 1, -1));
    RenderBlock(*kernel, left, right);
    kernel->idle();
    ASSERT_EQ(listener.mapped.size(), 1u);
    EXPECT_EQ(listener.mapped[0].request, 3 * 65536 + 2);
    EXPECT_EQ(listener.mapped[0].moduleId, 40);
    EXPECT_EQ(listener.mapped[0].value, 2.0f);
}

} // namespace
