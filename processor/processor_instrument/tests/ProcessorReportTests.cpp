// What the processor reports after each Process call: parameter groups, the display text and the
// keys that sound.

#include "InstrumentRig.h"

#include <engine/Software/TalvexKernelProgram.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Brivant::Processor::Testing
{
namespace
{
// Both ends are included: Range(48, 69) has 22 indices.
std::vector<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> indices;
    for (uint32_t i = first; i <= last; ++i)
        indices.push_back(i);
    return indices;
}

// Takes the first list by value and extends that copy, so the caller's list is unchanged and the
// order is a, then b.
std::vector<uint32_t> Join(std::vector<uint32_t> a, const std::vector<uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string MessageOf(const ProcessData& data)
{
    if (data.messagesOut.count != 1)
        return "<none>";
    const MessagePacket& packet = data.messagesOut.packets[0];
    EXPECT_EQ(packet.id, 1025u);
    EXPECT_EQ(packet.size, 256u);
    return std::string(static_cast<const char*>(packet.data));
}

TEST(ProcessorReports, SelectorChangesReportTheirGroupsOfParameters)
{
    const std::vector<uint32_t> chorus = Join(Range(260, 269), {329, 330, 331});
    const std::vector<uint32_t> ringMod = Join(Range(320, 329), {343});
    const struct
    {
        uint32_t index;
        float value;
        // The expected lists are in report order. For 249, 344, 980 and 995 the group of the
        // selector comes first and the group that belongs to the chosen value follows; 249 at 0.0
        // has no second group. Index 329 belongs to both the chorus and the ring mod lists.
        std::vector<uint32_t> expected;
    } cases[] = {
        {249, 0.2f, Join(Range(48, 69), chorus)},
        {249, 0.0f, Range(48, 69)},
        {249, 0.3f, Join(Range(48, 69), Join(Range(280, 289), {332}))},
        {344, 1.0f, Join(Range(70, 91), ringMod)},
        {344, 0.8f, Join(Range(70, 91), Join(Range(310, 319), {339, 340, 341, 342}))},
        {980, 0.5f, Join(Range(189, 199), Range(981, 994))},
        {995, 1.0f, Join(Range(200, 210), Range(996, 1009))},
        {589, 0.5f, Range(482, 513)},
    };
    for (const auto& c : cases)
    {
        ProcessorRig rig;
        // Takes the initial change report out of the way, so that the next call holds the
        // requested group alone.
        rig.Process();
        rig.processor->SetParameter(c.index, c.value);
        rig.Process();
        EXPECT_EQ(rig.ReportedIndices(), c.expected) << c.index << " " << c.value;
        // The reported values must be the filter's current ones, not just the right indices.
        for (const auto& [index, value] : rig.ParameterReport())
            EXPECT_EQ(value, rig.processor->GetFilter().getParameter(int(index))) << index;
        rig.Process();
        EXPECT_TRUE(rig.ReportedIndices().empty()) << "served once";
    }
}

TEST(ProcessorReports, PartTwoSelectorsRequestNothing)
{
    for (const uint32_t index : {610u, 705u, 950u})
    {
        ProcessorRig rig;
        rig.Process();
        rig.processor->SetParameter(index, 0.4f);
        rig.Process();
        EXPECT_TRUE(rig.ReportedIndices().empty()) << index;
    }
}

// The order of service is fixed and does not follow the order of the changes: 589 is set first
// here but its group comes last, after those of 249 and 980. Each call serves one kind, and the
// fourth call has nothing left.
TEST(ProcessorReports, PendingRequestsOfDifferentKindsComeInSuccessiveCalls)
{
    ProcessorRig rig;
    rig.Process();
    rig.processor->SetParameter(589, 0.0f);
    rig.processor->SetParameter(249, 0.4f);
    rig.processor->SetParameter(249, 0.2f); // the latest line and type win
    rig.processor->SetParameter(980, 0.25f);
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices(), Join(Range(48, 69), Join(Range(260, 269), {329, 330, 331})));
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices(), Join(Range(189, 199), Range(981, 994)));
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices(), Range(482, 513));
    rig.Process();
    EXPECT_TRUE(rig.ReportedIndices().empty());
}

TEST(ProcessorReports, TheChangeReportListsOnlyValuesThatChanged)
{
    ProcessorRig rig;
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices().size(), 16u) << "the first report lists every value";
    rig.Process();
    EXPECT_TRUE(rig.ReportedIndices().empty());
    // A non-null pointer with count 0 means that a report was made and is empty. While the
    // processor is suspended the pointer is null instead.
    EXPECT_NE(rig.last->parametersOut.packets, nullptr) << "an empty change report is still reported";

    MIDIPacket pedal;
    // A control change for controller 64, the sustain pedal. One message changes two parameters,
    // and 235 is reported before 234, so the comparison depends on report order and not on index
    // order.
    pedal.midiData[0] = 0xB0;
    pedal.midiData[1] = 64;
    pedal.midiData[2] = 100;
    pedal.length = 3;
    rig.host.midi.push_back(pedal);
    rig.Process();
    EXPECT_EQ(rig.ParameterReport(), (std::vector<std::pair<uint32_t, float>>{{235, 0.75f}, {234, 0.75f}}));

    rig.processor->SetParameter(973, 0.5f);
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices(), (std::vector<uint32_t>{973}));
}

TEST(ProcessorReports, ColourNoticesReportAllColoursBeforeOtherChanges)
{
    ProcessorRig rig;
    rig.Process();
    rig.processor->notifyNoteColor(60, 7);
    // Keys 200 and -1 lie outside 0 to 127. They must leave every colour alone, so only key 60
    // differs from 0 in the report below.
    rig.processor->notifyNoteColor(200, 9);
    rig.processor->notifyNoteColor(-1, 9);
    // This change is pending together with the colours, but it has to wait: the next call reports
    // the 128 colours only and the one after it reports 973.
    rig.processor->SetParameter(973, 0.5f);
    rig.Process();
    const auto report = rig.ParameterReport();
    ASSERT_EQ(report.size(), 128u);
    for (uint32_t k = 0; k < 128; ++k)
    {
        // Key k has its colour at index 1030 + k, so key 60 is parameter 1090, which is read back
        // at the end.
        EXPECT_EQ(report[k].first, 1030 + k);
        EXPECT_EQ(report[k].second, k == 60 ? 7.0f : 0.0f);
    }
    rig.Process();
    EXPECT_EQ(rig.ReportedIndices(), (std::vector<uint32_t>{973}));
    float colour = 0.0f;
    rig.processor->GetParameter(1090, colour);
    EXPECT_EQ(colour, 7.0f);
}

TEST(ProcessorReports, TextRequestsReportOneMessage)
{
    ProcessorRig rig;
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "<none>");

    rig.processor->SetParameter(5, 1.0f);
    // The value written to 1026 is the index of the parameter whose text is wanted, here 5. The
    // request is used up by one Process call, so the call after it reports no message.
    rig.processor->SetParameter(1026, 5.0f);
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "On");
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "<none>");

    // Three kinds of unusable index: 1030 and NAN give no message at all, while a negative one
    // gives a message with empty text.
    rig.processor->SetParameter(1026, 1030.0f);
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "<none>");
    rig.processor->SetParameter(1026, NAN);
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "<none>");
    rig.processor->SetParameter(1026, -3.0f);
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "");

    // A display text from the kernel comes first.
    rig.processor->GetFilter().KernelMappedValue(1, 5, 7, 5, 250.0f, 12);
    rig.processor->SetParameter(1026, 12.9f);
    rig.Process();
    EXPECT_EQ(MessageOf(*rig.last), "250 ms");

    // Suspension does not stop the message.
    rig.processor->SetParameter(1029, 1.0f);
    rig.processor->SetParameter(1026, 13.0f);
    rig.Process();
    // The fraction is cut off in the request above this block (12.9), and here the kernel's text
    // has been used up, so the parameter's own text is reported again.
    EXPECT_EQ(MessageOf(*rig.last), rig.processor->GetFilter().getParameterText(13).toStdString());
}

TEST(ProcessorReports, PressedKeysAreReportedAsNotes)
{
    ProcessorRig rig;
    rig.Process();
    EXPECT_EQ(rig.last->midiOut.count, 0u);
    rig.processor->notifyNotePressed(60, true);
    // A key number above 127 comes back as its low seven bits: 128 + 62 = 190 is reported as key
    // 62. The flag alone selects note on with velocity 64 or note off with velocity 0.
    rig.processor->notifyNotePressed(128 + 62, false);
    rig.Process();
    ASSERT_EQ(rig.last->midiOut.count, 2u);
    const MIDIPacket& on = rig.last->midiOut.packets[0];
    const MIDIPacket& off = rig.last->midiOut.packets[1];
    EXPECT_EQ(std::vector<int>(on.midiData, on.midiData + 4), (std::vector<int>{0x90, 60, 64, 0}));
    EXPECT_EQ(std::vector<int>(off.midiData, off.midiData + 4), (std::vector<int>{0x80, 62, 0, 0}));
    EXPECT_EQ(on.length, 3u);
    rig.Process();
    EXPECT_EQ(rig.last->midiOut.count, 0u);

    // 200 notices in one block exceed the 128 packets of a report; the modulo keeps the key
    // numbers themselves in range.
    for (int i = 0; i < 200; ++i)
        rig.processor->notifyNotePressed(i % 128, true);
    rig.Process();
    EXPECT_EQ(rig.last->midiOut.count, 128u) << "notices beyond the report's room are dropped";
}

TEST(ProcessorReports, ArpeggiatedNotesReachTheNoteReport)
{
    ProcessorRig rig;
    rig.processor->SetParameter(974, 0.25f); // arpeggiator on
    rig.Process();
    rig.AddNote(0x90, 60, 100);
    std::vector<int> pressed;
    // The limit of 2000 calls ends the test when the arpeggiator stays silent. Note-ons are
    // gathered over many calls because each report covers its own call only, and the first one
    // must be the held key.
    for (int i = 0; i < 2000 && pressed.size() < 2; ++i)
    {
        rig.Process();
        for (uint32_t n = 0; n < rig.last->midiOut.count; ++n)
            if (rig.last->midiOut.packets[n].midiData[0] == 0x90)
                pressed.push_back(rig.last->midiOut.packets[n].midiData[1]);
    }
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed[0], 60);
}
} // namespace
} // namespace Brivant::Processor::Testing
