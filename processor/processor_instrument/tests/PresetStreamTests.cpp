// The kernel program's word streams over JUCE memory streams.

#include <BTPresetStreams.h>

#include <engine/Common/Kernel/HostClock.h>
#include <engine/Software/TalvexKernelProgram.h>
#include <engine/Software/TalvexSynthKernel.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Brivant;

namespace
{
// Copies the bytes out, so the result stays valid when the stream grows or goes away.
std::vector<uint8_t> BytesOf(const juce::MemoryOutputStream& stream)
{
    const auto* data = static_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(data, data + stream.getDataSize());
}

TEST(BTPresetOutputStream, WritesWordsLittleEndianAndRawBytes)
{
    juce::MemoryOutputStream out;
    BTPresetOutputStream words(out);
    EXPECT_EQ(words.writeSInt16(0x1234), 0);
    // -2 is 0xFFFE as a 16-bit word, so the low byte 0xFE comes first and 0xFF follows.
    EXPECT_EQ(words.writeSInt16(-2), 0);
    const uint8_t raw[3] = {7, 8, 9};
    EXPECT_EQ(words.write(raw, 3), 0);
    // A length of zero succeeds and adds nothing. A negative length or a null source returns -1,
    // and the seven bytes expected below show that neither wrote anything.
    EXPECT_EQ(words.write(raw, 0), 0);
    EXPECT_EQ(words.write(raw, -1), -1);
    EXPECT_EQ(words.write(nullptr, 2), -1);
    EXPECT_EQ(BytesOf(out), (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 7, 8, 9}));
}

TEST(BTPresetInputStream, ReadsWordsAndBytesUntilTheEnd)
{
    const uint8_t data[] = {0x34, 0x12, 1, 2, 3, 4, 5};
    // With false the stream refers to the array instead of copying it, so the array must outlive
    // the stream.
    juce::MemoryInputStream in(data, sizeof(data), false);
    BTPresetInputStream words(in);

    int16_t value = 0;
    EXPECT_EQ(words.readSInt16(value), 0);
    EXPECT_EQ(value, 0x1234);
    uint8_t two[2] = {};
    EXPECT_EQ(words.read(two, 2), 0);
    EXPECT_EQ(two[0], 1);
    // Steps over the byte 3, so the next read gives 4 and 5 and ends exactly at the last byte.
    words.skipNextBytes(1);
    EXPECT_EQ(words.read(two, 2), 0);
    EXPECT_EQ(two[1], 5);
    EXPECT_TRUE(words.isExhausted());

    // The 77 shows that a word read past the end overwrites its target with 0 and still returns 0,
    // whereas read returns -1 there.
    value = 77;
    EXPECT_EQ(words.readSInt16(value), 0) << "the end is found with isExhausted";
    EXPECT_EQ(value, 0);
    EXPECT_EQ(words.read(two, 1), -1);
    EXPECT_EQ(words.read(two, -1), -1);
    EXPECT_EQ(words.read(nullptr, 1), -1);
    // A negative skip does not move back and a skip past the end stays at the end, so the stream
    // is exhausted after both.
    words.skipNextBytes(-5);
    words.skipNextBytes(100);
    EXPECT_TRUE(words.isExhausted());
}

TEST(BTPresetInputStream, ReadCutShortFails)
{
    const uint8_t data[] = {1, 2, 3};
    juce::MemoryInputStream in(data, sizeof(data), false);
    BTPresetInputStream words(in);
    uint8_t four[4] = {};
    EXPECT_EQ(words.read(four, 4), -1);
}

TEST(BTPresetStreams, CarryAProgramFromOneKernelProgramToAnother)
{
    talvexsynth::ManualHostClock clock;
    auto kernel = std::make_unique<talvexsynth::TalvexSynthKernel>(&clock);
    kernel->PostConstruct();
    talvexsynth::TalvexKernelProgram source(*kernel);
    source.InitializeDefault();
    // Both edits move program 1 away from the default that the target also starts from, so the
    // checks below can only pass if the saved data was loaded. Saving from slot 1 and loading into
    // slot 2 shows that the slot is not bound to the data.
    source.setParameter(1, 5, 7, 1234);
    source.removeConnection(1, 9, 0, 0, 4, 0);

    juce::MemoryOutputStream out;
    BTPresetOutputStream writer(out);
    ASSERT_EQ(source.SaveProgram(1, writer), 0);

    talvexsynth::TalvexKernelProgram target(*kernel);
    target.InitializeDefault();
    // Reads straight from the memory of out, which must stay alive and unwritten while the program
    // loads.
    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    BTPresetInputStream reader(in);
    ASSERT_EQ(target.LoadProgram(2, reader), 0);
    EXPECT_EQ(target.getParameter(2, 5, 7), 1234);
    // -1 means that the connection does not exist. The equal counts below show that the load
    // changed the number of connections no further.
    EXPECT_EQ(target.GetConnIndex(2, 9, 0, 0, 4, 0), -1);
    EXPECT_EQ(target.Connections(2).Count(), source.Connections(1).Count());
}
} // namespace
