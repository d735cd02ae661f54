/*
 * Feeds a RampProcessor host calls of many lengths and checks how frames are collected into blocks
 * of 32, how the output lags one block behind, and what becomes of packets and refused calls.
 * HostBuffers builds the data of a call and receives its audio, while the processor records the
 * blocks, parameters and MIDI it got; the tests compare both sides. Block numbers start at 0 in
 * each test, because the fixture builds a new processor for it.
 */
#include "processor_testsupport/HostBuffers.h"
#include "processor_testsupport/RampProcessor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <numeric>
#include <vector>

using namespace Brivant::Processor;
using Brivant::Processor::Testing::HostBuffers;
using Brivant::Processor::Testing::RampProcessor;

namespace
{
/** The stream a host hears: one block of silence, then block k as k * 32 + i + 1. */
float ExpectedLeft(int frame)
{
    // Host frame 32 + k * 32 + i carries frame i of block k, so taking off the silent frames
    // leaves the ramp: frame 32 gives 1, and frame 64 gives 33, the first value of block 1.
    return frame < 32 ? 0.0f : static_cast<float>(frame - 32 + 1);
}

struct InitialisedRamp : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(processor.Init(nullptr)); }

    RampProcessor processor;
    HostBuffers host;
};

struct CallSequence
{
    const char* name;
    friend void PrintTo(const CallSequence& c, std::ostream* os) { *os << c.name; }
    std::vector<int32_t> calls;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class CallLengths : public InitialisedRamp, public ::testing::WithParamInterface<CallSequence>
{
};
} // namespace

TEST_P(CallLengths, HostHearsTheRenderedStreamOneBlockLate)
{
    std::vector<float> left;
    std::vector<float> right;
    for (int32_t frames : GetParam().calls)
    {
        ASSERT_TRUE(processor.Process(host.Call(frames)));
        left.insert(left.end(), host.left.begin(), host.left.end());
        right.insert(right.end(), host.right.begin(), host.right.end());
    }

    const int total = std::accumulate(GetParam().calls.begin(), GetParam().calls.end(), 0);
    ASSERT_EQ(left.size(), static_cast<size_t>(total));
    // Only whole blocks are rendered: 70 single frames give 2 blocks with 6 frames waiting, and
    // the call of 1000 gives 31 with 8 left over.
    EXPECT_EQ(processor.blocksRendered, total / 32);
    for (int frame = 0; frame < total; ++frame)
    {
        ASSERT_EQ(left[frame], ExpectedLeft(frame)) << "frame " << frame;
        // In the silent block this expects -0.0f, which compares equal to 0.0f.
        ASSERT_EQ(right[frame], -ExpectedLeft(frame)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Rebuffering, CallLengths,
    ::testing::Values(
        CallSequence{"OneBlock", {32}},
        CallSequence{"FortyThenTwentyFour", {40, 24}},
        CallSequence{"SingleFrames", std::vector<int32_t>(70, 1)},
        CallSequence{"ShortThenFill", {31, 1, 32}},
        CallSequence{"SeveralBlocksAtOnce", {100, 28}},
        CallSequence{"EmptyCallsBetween", {7, 0, 57, 0, 33}},
        CallSequence{"LongCall", {1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks one sequence against literal values, without ExpectedLeft. The 40 frames complete block 0
// and leave 8; the next 24 complete block 1, whose own ramp is not heard yet.
TEST_F(InitialisedRamp, FortyThenTwentyFourFramesGiveSilenceThenTheFirstBlock)
{
    std::vector<float> heard;
    for (int32_t frames : {40, 24})
    {
        ASSERT_TRUE(processor.Process(host.Call(frames)));
        heard.insert(heard.end(), host.left.begin(), host.left.end());
    }
    ASSERT_EQ(heard.size(), 64u);
    EXPECT_EQ(processor.blocksRendered, 2);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(heard[i], 0.0f);
        EXPECT_EQ(heard[32 + i], static_cast<float>(i + 1));
    }
}

namespace
{
struct PacketTiming
{
    const char* name;
    friend void PrintTo(const PacketTiming& c, std::ostream* os) { *os << c.name; }
    int32_t callFrames;
    int32_t offset;
    int expectedBlock; // -1: never applied
};

class ParameterPacketTiming : public InitialisedRamp, public ::testing::WithParamInterface<PacketTiming>
{
};
} // namespace

TEST_P(ParameterPacketTiming, PacketIsAppliedInTheBlockHoldingItsFrame)
{
    const PacketTiming& timing = GetParam();
    host.parameters.push_back({1, timing.offset, 0.5f});
    ASSERT_TRUE(processor.Process(host.Call(timing.callFrames)));
    // Without this the second call would deliver the same packet again and blur which call it was
    // taken from.
    host.ClearPackets();
    // Completes a block the first call left partly filled, so that a packet waiting there is
    // applied: after 40 frames, the first 24 of these finish block 1.
    ASSERT_TRUE(processor.Process(host.Call(64)));

    std::vector<int> blocks;
    for (const auto& applied : processor.applied)
        if (applied.index == 1)
            blocks.push_back(applied.block);
    const std::vector<int> expected =
        timing.expectedBlock < 0 ? std::vector<int>{} : std::vector<int>{timing.expectedBlock};
    EXPECT_EQ(blocks, expected);
}

// An offset past the end of a call goes to the block holding the call's last frame: 45 in a call
// of 40 lands in block 1, 100 in a call of 32 in block 0. A negative offset is dropped, and a call
// without frames takes no packets.
INSTANTIATE_TEST_SUITE_P(Rebuffering, ParameterPacketTiming,
    ::testing::Values(
        PacketTiming{"FirstFrame", 40, 0, 0},
        PacketTiming{"LastFrameOfFirstBlock", 40, 31, 0},
        PacketTiming{"FirstFrameOfSecondBlock", 40, 32, 1},
        PacketTiming{"BeyondThePartialCall", 40, 45, 1},
        PacketTiming{"BeyondAWholeBlockCall", 32, 100, 0},
        PacketTiming{"BeyondTwoBlocks", 64, 64, 1},
        PacketTiming{"NegativeOffset", 40, -1, -1},
        PacketTiming{"EmptyCallTakesNothing", 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitialisedRamp, PacketOffsetsAreRestampedRelativeToTheirBlock)
{
    // Call 1: 40 frames, MIDI at host frames 3 and 35; call 2: 24 frames, MIDI at host frame 5.
    host.midi.push_back({{0x90, 60, 100, 0}, 3, 3});
    host.midi.push_back({{0x90, 61, 100, 0}, 35, 3});
    ASSERT_TRUE(processor.Process(host.Call(40)));
    host.ClearPackets();
    host.midi.push_back({{0x90, 62, 100, 0}, 5, 3});
    host.midi.push_back({{0x90, 63, 100, 0}, 30, 3});
    ASSERT_TRUE(processor.Process(host.Call(24)));

    ASSERT_EQ(processor.midiEvents.size(), 4u);
    // Block 1 already holds 8 frames when call 2 starts, so frame 5 becomes 13. Frame 30 lies past
    // that call's 24 frames; 8 + 30 would be 38, and the offset is held at the block's last frame,
    // 31.
    const int expectedOffsets[] = {3, 3, 13, 31};
    const int expectedBlocks[] = {0, 1, 1, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(processor.midiEvents[i].deltaFrames, expectedOffsets[i]) << i;
        EXPECT_EQ(processor.midiBlocks[i], expectedBlocks[i]) << i;
    }
}

TEST_F(InitialisedRamp, PacketsBeyondABlocksCapacityAreDroppedWithABanner)
{
    for (int i = 0; i < 20000; ++i)
        host.parameters.push_back({2, 0, static_cast<float>(i)});
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(processor.Process(host.Call(32)));
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "/=====================================================\n"
                       "/============20000==16384===\n"
                       "/=====================================================\n");
    EXPECT_EQ(processor.applied.size(), 16384u);
    // The earliest packets are the ones kept: values 0 to 16383 arrive and the last 3616 are
    // dropped.
    EXPECT_EQ(processor.applied.back().value, 16383.0f);
}

TEST_F(InitialisedRamp, EmptyCallRendersNothingAndStillReports)
{
    const ProcessData& data = host.Call(0);
    ASSERT_TRUE(processor.Process(data));
    EXPECT_EQ(processor.blocksRendered, 0);
    ASSERT_EQ(data.parametersOut.count, 1u);
    ASSERT_EQ(data.messagesOut.count, 1u);
    EXPECT_EQ(data.messagesOut.packets[0].id, 7u);
    // The MIDI report hook declined: the host's field stays as it was.
    EXPECT_EQ(data.midiOut.count, 0u);
    EXPECT_EQ(data.midiOut.packets, nullptr);
}

namespace
{
struct ChannelCounts
{
    const char* name;
    friend void PrintTo(const ChannelCounts& c, std::ostream* os) { *os << c.name; }
    uint32_t numInputs;
    uint32_t numOutputs;
    const char* printed;
};

class WrongChannelCounts : public InitialisedRamp, public ::testing::WithParamInterface<ChannelCounts>
{
};
} // namespace

TEST_P(WrongChannelCounts, AreRefusedWithALineAndStillReport)
{
    float extra[32] = {};
    float* channels[3] = {nullptr, nullptr, extra};
    ProcessData data = host.Call(32);
    channels[0] = host.left.data();
    channels[1] = host.right.data();
    data.outputs = channels;
    data.numInputs = GetParam().numInputs;
    data.numOutputs = GetParam().numOutputs;
    data.inputs = channels;

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(processor.Process(data));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), GetParam().printed);
    EXPECT_EQ(processor.blocksRendered, 0);
    // Silence would be 0 here, so 99 shows that the refused call wrote no output.
    EXPECT_EQ(host.left[0], 99.0f);
    EXPECT_EQ(data.parametersOut.count, 1u);
    EXPECT_EQ(data.messagesOut.count, 1u);
}

// Outputs must number exactly 2 and inputs at most 0. Each case breaks one of the two rules, so
// the printed line can be tied to it.
INSTANTIATE_TEST_SUITE_P(Rebuffering, WrongChannelCounts,
    ::testing::Values(
        ChannelCounts{"OneOutput", 0, 1, "Data output (1) not equal to rebufferize init (2) in Utilities\n"},
        ChannelCounts{"ThreeOutputs", 0, 3, "Data output (3) not equal to rebufferize init (2) in Utilities\n"},
        ChannelCounts{"AnInput", 1, 2, "Data input (1) bigger than rebufferize init (0) in Utilities\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitialisedRamp, NegativeFrameCountIsRefusedWithoutTouchingTheBlock)
{
    EXPECT_FALSE(processor.Process(host.Call(-5)));
    EXPECT_EQ(processor.blocksRendered, 0);

    // The block under collection is intact: the stream goes on as if the call never happened.
    ASSERT_TRUE(processor.Process(host.Call(64)));
    EXPECT_EQ(host.left[31], 0.0f);
    EXPECT_EQ(host.left[32], 1.0f);
    EXPECT_EQ(host.left[63], 32.0f);
}
