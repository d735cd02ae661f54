// The filter's traffic with the kernel: blocks served from the render cache, MIDI routed to the
// kernel's entry points, display texts and values from the kernel's reports, note notices.

#include "InstrumentRig.h"

#include <engine/Software/TalvexKernelProgram.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
/** Runs processBlock over frames frames of two fresh channels; returns the left channel. */
std::vector<float> Render(TalvexAudioFilter& filter, int frames, juce::MidiBuffer midi = {})
{
    // The channels start at zero and only the left one is returned. With 0 frames the result is
    // empty, but the MIDI still goes through processBlock, which lets a test send a message
    // without taking any audio.
    juce::AudioBuffer<float> buffer(2, frames);
    buffer.clear();
    filter.processBlock(buffer, midi);
    return std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + frames);
}

// Builds one three-byte message at sample position 0, the one position that also suits a call of 0
// frames.
juce::MidiBuffer Midi(int status, int data1, int data2)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage(status, data1, data2), 0);
    return midi;
}

// Sum of squares, not divided by the length, so two results compare directly only for runs of
// equal length. The sum is kept in double because thousands of small squares would lose precision
// in float.
double Energy(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (float s : samples)
        sum += double(s) * s;
    return sum;
}

TEST(FilterBlocks, HostBlocksOfAnyLengthAreServedFromKernelBlocksInOrder)
{
    TestFilter filter(true);
    ProbeKernel& kernel = filter.Probe();
    const struct
    {
        // Kernel blocks hold 32 frames, and blocksAfter is the running frame total divided by 32,
        // rounded up. After 40 frames 2 blocks exist and 24 frames are left over, so the next call
        // of 24 renders nothing new; the 1 after that needs block 3. The total of 257 frames ends
        // at 9 blocks.
        int frames;
        int blocksAfter;
    } calls[] = {{40, 2}, {24, 2}, {0, 2}, {1, 3}, {95, 5}, {64, 7}, {33, 9}};
    // Carried across all calls and never reset, so one lost or repeated frame at a call boundary
    // puts every later comparison off.
    float expected = 0.0f;
    for (const auto& call : calls)
    {
        // The storage has at least one frame even for the call of 0, while the view on the next
        // lines carries the length under test. The view shares this storage, so the samples are
        // read back through buffer.
        juce::AudioBuffer<float> buffer(2, std::max(call.frames, 1));
        buffer.clear();
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, call.frames);
        juce::MidiBuffer none;
        filter.processBlock(view, none);
        EXPECT_EQ(kernel.blocks, call.blocksAfter) << call.frames;
        for (int i = 0; i < call.frames; ++i)
        {
            // Exact comparison works because the ramp consists of small whole numbers, which float
            // holds without rounding.
            ASSERT_EQ(buffer.getSample(0, i), expected) << call.frames << " " << i;
            ASSERT_EQ(buffer.getSample(1, i), -expected);
            expected += 1.0f;
        }
    }
}

TEST(FilterBlocks, OnlyTheFirstTwoChannelsAreWritten)
{
    TestFilter filter(true);
    juce::AudioBuffer<float> buffer(3, 32);
    buffer.clear();
    // A marker in the third channel: the filter must leave it as it is, while frame 5 of the first
    // channel receives ramp value 5.
    buffer.setSample(2, 5, 7.0f);
    juce::MidiBuffer none;
    filter.processBlock(buffer, none);
    EXPECT_EQ(buffer.getSample(0, 5), 5.0f);
    EXPECT_EQ(buffer.getSample(2, 5), 7.0f);

    // The stereo call used up frames 0 to 31, so the mono call starts at 32. This also shows that
    // a missing right channel does not disturb the left one.
    juce::AudioBuffer<float> mono(1, 32);
    filter.processBlock(mono, none);
    EXPECT_EQ(mono.getSample(0, 0), 32.0f);
}

TEST(FilterMidi, ANoteSoundsUntilItsNoteOffOrControllerOneHundredTwentyThree)
{
    for (const int release : {0x80, 0xB0})
    {
        TestFilter filter;
        // The note-on is taken in without rendering; the note sounds in the render that follows.
        Render(filter, 0, Midi(0x90, 60, 100));
        EXPECT_EQ(filter.Probe().blocks, 0) << "a block of 0 frames renders nothing";
        const double held = Energy(Render(filter, 32 * 200));
        EXPECT_GT(held, 1.0);
        if (release == 0x80)
            Render(filter, 0, Midi(0x80, 60, 0));
        else
            Render(filter, 0, Midi(0xB0, 123, 0));
        // These 12800 frames are thrown away so that the release can fade before the next line
        // measures.
        Render(filter, 32 * 400);
        // The limit is relative to the held energy. The tail covers 1600 frames against 6400 held,
        // a difference that hardly matters beside the factor of 1e-9.
        EXPECT_LT(Energy(Render(filter, 32 * 50)), held * 1e-9) << std::hex << release;
    }
}

TEST(FilterMidi, HoldPedalSetsTheHoldOfBothParts)
{
    // The hold reads back 0.75 when on and 0.25 when off.
    const struct
    {
        // Values 64 and 63 of controller 64 lie on either side of the switching point. Controller
        // 7 at 127 shows that a high value on another controller leaves the hold off.
        int controller;
        int value;
        float hold;
    } cases[] = {{64, 64, 0.75f}, {64, 127, 0.75f}, {64, 63, 0.25f}, {7, 127, 0.25f}};
    for (const auto& c : cases)
    {
        TestFilter filter;
        Render(filter, 0, Midi(0xB0, c.controller, c.value));
        EXPECT_EQ(filter.getParameter(234), c.hold) << c.controller << " " << c.value;
        EXPECT_EQ(filter.getParameter(235), c.hold) << c.controller << " " << c.value;
    }
}

TEST(FilterMidi, MidiStartAndStopReachTheKernel)
{
    TestFilter filter;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::midiStart(), 0);
    midi.addEvent(juce::MidiMessage::midiStop(), 0);
    // Stop is sent twice so that its count differs from that of start and swapped routing would
    // show. The clock message after it must raise neither count.
    midi.addEvent(juce::MidiMessage::midiStop(), 0);
    midi.addEvent(juce::MidiMessage::midiClock(), 0);
    Render(filter, 0, midi);
    EXPECT_EQ(filter.Probe().starts, 1);
    EXPECT_EQ(filter.Probe().stops, 2);
}

TEST(FilterReports, MappedValuesBecomeTheDisplayTextOfTheirUnit)
{
    const struct
    {
        // Values shown as whole numbers lose their fraction rather than being rounded: -6.7 gives
        // -6 and 42.9 gives 42. For unit 3 a positive value multiplies the tempo and a negative
        // one divides it. Units 11 and -1 give an empty text, and NAN as a percentage reads as 0.
        int unit;
        float value;
        const char* text;
    } cases[] = {
        {0, -6.7f, "-6 db"},     {1, 440.0f, "440.00 Hz"},      {2, 120.9f, "120 bpm"},
        {3, 0.0f, "Stopped"},    {3, 1.0f, "Tempo"},            {3, 4.0f, "Tempo * 4"},
        {3, -4.0f, "Tempo / 4"}, {4, 0.5f, "0.500000"},         {5, 250.5f, "250 ms"},
        {6, 7.0f, "+7 semitone"}, {6, -3.0f, "-3 semitone"},    {7, 1.0f, "1.000000"},
        {8, 2.0f, "2.000000"},   {9, 42.9f, "42%"},             {10, 90.0f, "90 deg"},
        {11, 5.0f, ""},          {-1, 5.0f, ""},                {9, NAN, "0%"},
    };
    TestFilter filter;
    for (const auto& c : cases)
    {
        // Puts "Tempo" into the slot first, so an empty result means that the second report
        // replaced the text and not that nothing was ever written.
        filter.KernelMappedValue(1, 5, 7, 3, 1.0f, 12);
        filter.KernelMappedValue(1, 5, 7, c.unit, c.value, 12);
        EXPECT_STREQ(filter.GetDisplayText(12), c.text) << c.unit << " " << c.value;
    }
    // With 1030 parameters the last index is 1029, so 1030 and -1 are the nearest indices outside.
    // Neither report may leave a text, nor spill into 1029.
    filter.KernelMappedValue(1, 5, 7, 0, 3.0f, 1030);
    filter.KernelMappedValue(1, 5, 7, 0, 3.0f, -1);
    EXPECT_STREQ(filter.GetDisplayText(1030), "");
    EXPECT_STREQ(filter.GetDisplayText(1029), "");
}

TEST(FilterReports, DisplayValuesOfTheLfoSequencerAndGalaxy)
{
    // Packs each value as four bytes, lowest first: 8192 becomes 00 20 00 00.
    const auto words = [](std::initializer_list<int32_t> values) {
        std::vector<unsigned char> bytes;
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return bytes;
    };
    const struct
    {
        // Slot 23 scales by 16384 and slot 24 by 31. In slot 25 the first two words run from 0 to
        // 1, but the last two from -1 to 1, so 0 gives -1 and 8192 gives 0. A slot 25 message of
        // two words changes nothing, and neither does slot 26.
        int program;
        int slot;
        std::vector<unsigned char> data;
        std::vector<std::pair<int, float>> expected;
    } cases[] = {
        {1, 23, words({8192}), {{1021, 0.5f}, {1022, 0.0f}}},
        {2, 23, words({16384}), {{1022, 1.0f}, {1021, 0.0f}}},
        {1, 24, words({31}), {{1023, 1.0f}}},
        {3, 24, words({-31}), {{1024, -1.0f}}},
        {1, 25, words({16384, 8192, 0, 16384}), {{1013, 1.0f}, {1015, 0.5f}, {1017, -1.0f}, {1019, 1.0f}}},
        {2, 25, words({0, 0, 8192, 8192}), {{1014, 0.0f}, {1018, 0.0f}, {1020, 0.0f}}},
        {1, 25, words({16384, 8192}), {{1013, 0.0f}}},
        {1, 26, words({16384}), {{1013, 0.0f}, {1021, 0.0f}}},
    };
    for (const auto& c : cases)
    {
        // A new filter for each case, so an expected 0 for another index shows that the message
        // did not touch it.
        TestFilter filter;
        filter.KernelInfoMessage(c.program, c.slot, 0, c.data.data(), int(c.data.size()));
        for (const auto& [index, value] : c.expected)
            EXPECT_EQ(filter.GetDisplayValue(index), value) << c.program << " " << c.slot << " " << index;
    }
}

TEST(FilterReports, NoteInformationNotifiesPressedAndReleasedKeys)
{
    TestFilter filter;
    RecordingNotifier notifier;
    filter.SetNoteNotifier(&notifier);
    // Slot 40 carries two bytes, the key and then the MIDI status.
    const auto note = [&](int key, int status) {
        const unsigned char data[2] = {uint8_t(key), uint8_t(status)};
        filter.KernelInfoMessage(0, 40, 0, data, 2);
    };
    note(60, 0x90);
    note(60, 0x90); // repeated: the key is released
    note(62, 0x80);
    note(64, 0x90);
    const std::vector<std::pair<int, bool>> expected = {{60, true}, {60, false}, {62, false}, {64, true}};
    EXPECT_EQ(notifier.presses, expected);

    // In split mode the keys from the split key up are not notified.
    filter.GetKernelProgram()->SetSplitKey(60);
    filter.GetKernelProgram()->SetMultiMode(2);
    // Only the record is cleared; key 64 is still held in the filter. Its next note-on would
    // otherwise be notified as a release, so the missing entry shows that the split check stops
    // it.
    notifier.presses.clear();
    note(64, 0x90);
    note(50, 0x90);
    note(50, 0x90);
    note(60, 0x90);
    EXPECT_EQ(notifier.presses, (std::vector<std::pair<int, bool>>{{50, true}, {50, false}}));

    filter.SetNoteNotifier(nullptr);
    note(40, 0x90);
    EXPECT_EQ(notifier.presses.size(), 2u);
}

TEST(FilterReports, KernelProgramColoursReachTheNoteNotifier)
{
    TestFilter filter;
    RecordingNotifier notifier;
    filter.SetNoteNotifier(&notifier);
    // Each of the 128 MIDI keys is expected to give one notice; the colours themselves are not
    // compared.
    filter.GetKernelProgram()->UpdateNoteColours();
    EXPECT_EQ(notifier.colours.size(), 128u);
}

TEST(FilterParameters, TheFilterAnswersForTheTableAndItsOwnNames)
{
    TestFilter filter;
    EXPECT_EQ(filter.getNumParameters(), 1030);
    EXPECT_EQ(filter.getParameterName(12), "PROG1_LpfCut");
    EXPECT_EQ(filter.getParameterScreenName(12), "Cutoff");
    EXPECT_EQ(filter.getParameterName(1013), "kParameterGalaxyXUpper");
    EXPECT_EQ(filter.getParameterName(1024), "kParameterSeqCurrentStepLower");
    // Index 1011 lies inside the parameter range but has no name, and it answers like an index
    // outside.
    EXPECT_EQ(filter.getParameterName(1011), "");
    EXPECT_EQ(filter.getParameterName(-1), "");
    EXPECT_EQ(filter.getParameter(5000), 0.0f);
    // No expectation follows these two writes: the test only needs them to return.
    filter.setParameter(5000, 1.0f);
    filter.setParameter(-3, 1.0f);
    // 248 is the last index that answers true here, and 249 is just past it.
    EXPECT_TRUE(filter.isMidiCrontrolable(248));
    EXPECT_FALSE(filter.isMidiCrontrolable(249));
    EXPECT_EQ(filter.getName(), "Talvex V3");
    EXPECT_EQ(filter.getOutputChannelName(0), "1");

    filter.setParameter(12, 0.25f);
    EXPECT_EQ(filter.getParameter(12), 0.25f);
    EXPECT_EQ(filter.getParameterText(12), "0.250");
}
} // namespace
} // namespace Brivant::Processor::Testing
