/*
 * Checks the processor contract by driving RampProcessor with calls from HostBuffers: set-up and
 * shutdown, refusals, interface defaults, MIDI conversion, floating-point state and exceptions.
 * The tests read either the host's output buffers or what RampProcessor recorded while it
 * rendered. Rendering happens in blocks of 32 frames and the output comes back one block late, so
 * the frame counts passed to Call decide whether a block is rendered at all. Init has to succeed
 * before Process accepts a call.
 */
#include "processor_testsupport/HostBuffers.h"
#include "processor_testsupport/RampProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cfenv>
#include <typeinfo>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace Brivant::Processor;
using Brivant::Processor::Testing::HostBuffers;
using Brivant::Processor::Testing::RampProcessor;
using ::testing::StrEq;

namespace
{
// Once an expectation is set on ReportMessage, a message with another text or severity fails the
// test, and so does a repeat, as each EXPECT_CALL here allows one call.
class MockHandler : public IProcessorHandler
{
public:
    MOCK_METHOD(void, ReportMessage, (const char* text, int32_t severity), (override));
};
} // namespace

TEST(HighLevelProcessor, InfoIsZeroUntilInit)
{
    RampProcessor processor;
    const ProcessorInfo* info = processor.GetInfo();
    EXPECT_EQ(info->numParameters, 0u);
    EXPECT_EQ(info->numOutputs, 0u);
    EXPECT_EQ(info->numInputs, 0u);

    ASSERT_TRUE(processor.Init(nullptr));
    // Init fills the same object in place, so a pointer taken earlier stays valid and shows the
    // new counts.
    EXPECT_EQ(processor.GetInfo(), info);
    EXPECT_EQ(info->numParameters, RampProcessor::kNumParameters);
    EXPECT_EQ(info->numOutputs, 2u);
    EXPECT_EQ(info->numInputs, 0u);
}

TEST(HighLevelProcessor, RefusalsGoToTheHandlerWithErrorSeverity)
{
    RampProcessor processor;
    MockHandler handler;
    HostBuffers host;

    // Before Init there is no handler yet: the message is printed.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(processor.Process(host.Call(32)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Ctor failed or no output channel\n Warning: Processor Handler not initialized\n");

    ASSERT_TRUE(processor.Init(&handler));
    ProcessData data = host.Call(32);

    // Missing outputs are refused with the same text as a processor that was never initialized.
    data.outputs = nullptr;
    EXPECT_CALL(handler, ReportMessage(StrEq("Ctor failed or no output channel"), 2));
    EXPECT_FALSE(processor.Process(data));

    // Only the second pointer is null. The message gives its zero-based index, 1, and the number
    // of channels required, 2.
    float* channels[2] = {host.left.data(), nullptr};
    data.outputs = channels;
    EXPECT_CALL(handler, ReportMessage(StrEq("Output channel 1 empty (2 should have been allocated)"), 2));
    EXPECT_FALSE(processor.Process(data));
    EXPECT_EQ(data.parametersOut.count, 0u) << "no reports after a refusal";
    // Each call held 32 frames, enough for a block, so a count of 0 shows that the refusal comes
    // before any rendering.
    EXPECT_EQ(processor.blocksRendered, 0);
}

TEST(HighLevelProcessor, TerminateStopsProcessingUntilTheNextInit)
{
    RampProcessor processor;
    HostBuffers host;
    ASSERT_TRUE(processor.Init(nullptr));
    // 48 frames render one block and leave 16 frames collected towards the next, which gives
    // Terminate and the second Init something to discard.
    ASSERT_TRUE(processor.Process(host.Call(48)));
    ASSERT_TRUE(processor.Terminate());

    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(processor.Process(host.Call(32)));
    EXPECT_THAT(::testing::internal::GetCapturedStdout(), ::testing::StartsWith("Ctor failed or no output channel\n"));

    // A new Init starts a fresh stream: silence first, and the half-collected block is gone.
    ASSERT_TRUE(processor.Init(nullptr));
    ASSERT_TRUE(processor.Process(host.Call(64)));
    EXPECT_EQ(host.left[0], 0.0f);
    EXPECT_EQ(host.left[31], 0.0f);
    // Had the 16 old frames survived, the next block would have been complete after 16 more and
    // its output would start at frame 16, making left[31] nonzero. The ramp itself runs on across
    // Init: the first block held 1 to 32, so this one starts at 33.
    EXPECT_EQ(host.left[32], 33.0f) << "the second block rendered since construction";
}

TEST(HighLevelProcessor, ContextReachesTheRendererAndParameterDataIsHandedOver)
{
    RampProcessor processor;
    HostBuffers host;
    ASSERT_TRUE(processor.Init(nullptr));
    // 32 frames complete a block within this call, so the renderer runs and can record the tempo.
    ProcessData data = host.Call(32);
    data.context.tempo = 133.0f;
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // The second packet has no bytes and a null pointer; it must still arrive, as an entry of size
    // 0.
    ParameterDataPacket packets[2] = {{11, 5, bytes}, {12, 0, nullptr}};
    data.parameterData = {2, packets};

    ASSERT_TRUE(processor.Process(data));
    EXPECT_EQ(processor.lastTempo, 133.0f);
    using Entry = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(processor.parameterData, (std::vector<Entry>{{11, 5}, {12, 0}}));
}

TEST(HighLevelProcessor, DefaultsOfTheInterface)
{
    RampProcessor processor;
    uint8_t buffer[4];
    // Starts at 99 so that the 0 expected below proves GetState writes the size even though it
    // returns false.
    size_t size = 99;
    EXPECT_FALSE(processor.SetState(buffer, sizeof(buffer)));
    EXPECT_FALSE(processor.GetState(buffer, size));
    EXPECT_EQ(size, 0u);
    uint32_t dataSize = 4;
    EXPECT_FALSE(processor.GetParameterData(0, buffer, dataSize));

    // GetParameterInfoByIdx sets the id only when GetParameterInfo succeeds.
    ParamInfo info;
    uint32_t id = 77;
    // The index is one past the last parameter, the first one that must fail.
    EXPECT_FALSE(processor.GetParameterInfoByIdx(RampProcessor::kNumParameters, id, info));
    EXPECT_EQ(id, 77u);
    EXPECT_TRUE(processor.GetParameterInfoByIdx(2, id, info));
    EXPECT_EQ(id, 2u);
    EXPECT_STREQ(info.name, "Ramp2");
}

namespace
{
struct MidiConversion
{
    const char* name;
    // GoogleTest finds this through argument-dependent lookup and prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo(const MidiConversion& c, std::ostream* os) { *os << c.name; }
    uint8_t bytes[3];
    uint8_t expectedStatus;
    uint8_t expectedNoteOffVelocity;
};

class MidiPacketConversion : public ::testing::TestWithParam<MidiConversion>
{
};
} // namespace

// A note-on with velocity 0 changes only in status and note-off velocity: {0x92, 60, 0} arrives
// with status 0x82 and note-off velocity 64, while its third data byte stays 0.
TEST_P(MidiPacketConversion, ArrivesAsOneRealTimeVstMidiEvent)
{
    const MidiConversion& conversion = GetParam();
    RampProcessor processor;
    // The fourth byte, 0x5A, is a marker that must come through in midiData[3], and 17 must come
    // back as deltaFrames.
    MIDIPacket packet{{conversion.bytes[0], conversion.bytes[1], conversion.bytes[2], 0x5A}, 17, 3};
    ASSERT_TRUE(processor.ProcessMIDIEvent(packet));

    ASSERT_EQ(processor.midiEvents.size(), 1u);
    const Brivant::Vst2::VstMidiEvent& event = processor.midiEvents[0];
    EXPECT_EQ(event.type, 1);
    EXPECT_EQ(event.byteSize, 3);
    EXPECT_EQ(event.deltaFrames, 17);
    EXPECT_EQ(event.flags, 1);
    EXPECT_EQ(event.noteLength, 0);
    EXPECT_EQ(event.noteOffset, 0);
    EXPECT_EQ(event.detune, 0);
    EXPECT_EQ(static_cast<uint8_t>(event.midiData[0]), conversion.expectedStatus);
    EXPECT_EQ(static_cast<uint8_t>(event.midiData[1]), conversion.bytes[1]);
    EXPECT_EQ(static_cast<uint8_t>(event.midiData[2]), conversion.bytes[2]);
    EXPECT_EQ(static_cast<uint8_t>(event.midiData[3]), 0x5A);
    EXPECT_EQ(static_cast<uint8_t>(event.noteOffVelocity), conversion.expectedNoteOffVelocity);
}

// The last two cases bound the note-off velocity rule: 0xA1 hands on its third byte, 33, while
// 0x40 is no status byte and leaves the velocity at 0. The case names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(HighLevelProcessor, MidiPacketConversion,
    ::testing::Values(
        MidiConversion{"SilentNoteOnBecomesNoteOff", {0x92, 60, 0}, 0x82, 64},
        MidiConversion{"NoteOnKeepsItsVelocity", {0x92, 60, 100}, 0x92, 0},
        MidiConversion{"NoteOffCarriesItsVelocity", {0x82, 60, 40}, 0x82, 40},
        MidiConversion{"ControllerOfZeroPassesUnchanged", {0xB2, 7, 0}, 0xB2, 0},
        MidiConversion{"AftertouchHasBitFourClear", {0xA1, 60, 33}, 0xA1, 33},
        MidiConversion{"DataByteIsNoStatus", {0x40, 1, 2}, 0x40, 0}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(__SSE__)
TEST(HighLevelProcessor, BlocksRenderWithDenormalsFlushedAndTheCallersStateComesBack)
{
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    RampProcessor processor;
    HostBuffers host;
    ASSERT_TRUE(processor.Init(nullptr));

    // The caller's state is made the opposite of what rendering needs: flushing off and rounding
    // upward. The control word is read only after both changes, so that it holds the state to be
    // restored.
    _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    const unsigned callerControl = _mm_getcsr();

    ASSERT_TRUE(processor.Process(host.Call(32)));
    // Both values are read before rounding goes back to nearest, which in turn happens before the
    // checks so that they run under normal rounding.
    const int roundingAfter = std::fegetround();
    const unsigned controlAfter = _mm_getcsr();
    std::fesetround(FE_TONEAREST);

    EXPECT_TRUE(processor.denormalsFlushed);
    EXPECT_EQ(processor.controlWordWhileRendering & (kFlushToZero | kDenormalsAreZero), kFlushToZero | kDenormalsAreZero);
    EXPECT_EQ(processor.roundingWhileRendering, FE_TONEAREST);
    EXPECT_EQ(roundingAfter, FE_UPWARD);
    // The low six bits are sticky exception flags that arithmetic may set. Denormals-are-zero is
    // bit 0x40, just above them, so it is still compared.
    EXPECT_EQ(controlAfter & ~0x3Fu, callerControl & ~0x3Fu) << "control bits restored (exception flags aside)";
}
#endif

TEST(HighLevelProcessor, ExceptionsFromRenderingAreTranslated)
{
    RampProcessor processor;
    HostBuffers host;
    ASSERT_TRUE(processor.Init(nullptr));

    host.parameters.push_back({RampProcessor::kThrowParameter, 0, 1.0f});
    try
    {
        processor.Process(host.Call(32));
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        // The handler would also catch derived classes, so the exact type is compared to show that
        // the original exception was replaced.
        EXPECT_EQ(typeid(e), typeid(std::exception));
    }

    // Removes the first throwing parameter so that only the 2.0f one reaches the renderer. There
    // is no new Init: the processor must still render after an exception.
    host.ClearPackets();
    host.parameters.push_back({RampProcessor::kThrowParameter, 0, 2.0f});
    try
    {
        processor.Process(host.Call(32));
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        // The whole text is compared, so it must match the throw in Rebufferize letter for letter.
        EXPECT_STREQ(e.what(), "Uknown error occured in call to process function callback from Rebufferize, in Utilities");
    }
}
