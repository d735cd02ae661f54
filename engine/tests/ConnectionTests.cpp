/*
 * Checks connection descriptors, the sorted list that holds them, the module tables derived from
 * that list, and the loading of whole lists from preset chunks. A descriptor converts to and from
 * eight words; a chunk is a run of such blocks behind a short header. ConnectionManager keeps its
 * entries ordered by key, and ProcessDescriptors turns them into module order, counts and per-slot
 * tables. The edit calls return an index or 0 on success and -1 on refusal, and the tests lean on
 * this to follow where an entry went.
 */
#include "engine_testsupport/EngineHarness.h"

#include <engine/Common/Connections/ConnectionDescriptor.h>
#include <engine/Common/Connections/ConnectionManager.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvexsynth;
using namespace talvexsynth::testing;

namespace
{

// Puts the tag last so that it can be left out; the curve, scale and flag fields stay 0.
ConnectionDescriptor Make(int src, int out, int dst, int in, int tag = 0, std::int16_t amount = 0x4000)
{
    return ConnectionDescriptor::Make(src, out, tag, dst, in, amount, 0, 0);
}

TEST(ConnectionDescriptor, FieldsAndSerialRoundTrip)
{
    ConnectionDescriptor d = ConnectionDescriptor::Make(23, 2, 5, 2, 4, std::int16_t(-1234), 0xA3F7, 5);
    d.word0 |= 4; // the carried flag
    EXPECT_EQ(d.SourceSlot(), 23);
    EXPECT_EQ(d.SourceOutput(), 2);
    EXPECT_EQ(d.Tag(), 5);
    EXPECT_EQ(d.DestinationSlot(), 2);
    EXPECT_EQ(d.DestinationInput(), 4);
    EXPECT_EQ(d.DestinationLevel(), 0);
    EXPECT_EQ(d.Amount(), -1234);
    EXPECT_EQ(d.Curve(), 7);
    // The 16-bit offset holds two fields. The low four bits are the curve, here 7; the upper
    // twelve are a signed scale index, here 0xA3F = 2623 - 4096 = -1473. The shift up to bit 31
    // and back by 20 extends the sign.
    EXPECT_EQ(d.ScaleIndex(), std::int32_t(0xA3F7u << 16) >> 20);
    EXPECT_EQ(d.Flags(), 5);

    // Eight words are written from index 1, one element in, so a start index that is ignored would
    // show.
    std::int16_t words[10] = {};
    d.Serialize(words, 1);
    EXPECT_EQ(words[1], std::int16_t(0x0101)); // program level, carried flag
    EXPECT_EQ(words[2], std::int16_t(0x0008)); // instance 0, kind 8 (LFO)
    EXPECT_EQ(words[3], std::int16_t(0x0002)); // level bits 0, output 2
    EXPECT_EQ(words[4], std::int16_t(0x0005)); // voice level, flags 5
    EXPECT_EQ(words[5], std::int16_t(0x0003)); // oscillator 0
    EXPECT_EQ(words[6], std::int16_t(0x0504)); // tag 5, input 4
    ConnectionDescriptor back;
    // The result is a success flag, not a position: the next test starts at index 0 and also gets
    // 1.
    EXPECT_EQ(back.Deserialize(words, 1), 1);
    EXPECT_EQ(back, d);
}

TEST(ConnectionDescriptor, UnresolvableSlotsAndPortsAreRejected)
{
    // Written from index 0, so every field sits one word lower than in the round trip above: word
    // 4 names the destination module, instance in the high byte and kind in the low, and word 5
    // holds tag and input.
    std::int16_t words[8];
    Make(23, 0, 2, 0).Serialize(words, 0);
    ConnectionDescriptor d;
    ASSERT_EQ(d.Deserialize(words, 0), 1);

    std::int16_t badKind[8];
    std::copy(words, words + 8, badKind);
    badKind[4] = 0x0203; // oscillator instance 2 does not exist
    EXPECT_EQ(d.Deserialize(badKind, 0), 0);

    std::int16_t badPort[8];
    std::copy(words, words + 8, badPort);
    badPort[5] = 6; // the oscillator has six inputs, 0-5
    EXPECT_EQ(d.Deserialize(badPort, 0), 0);
    badPort[5] = 5;
    EXPECT_EQ(d.Deserialize(badPort, 0), 1);
}

TEST(ConnectionList, StaysSortedAndLaterEqualKeysGoFirst)
{
    ConnectionManager list;
    // The result is the index where the entry landed. Destinations decide it here: 2 goes before
    // 8, then 6 between them at index 1, and 29 at the end at index 3.
    EXPECT_EQ(list.AddConnection(6, 0, 0, 8, 4, 0x4000, 0, 0), 0);
    EXPECT_EQ(list.AddConnection(23, 0, 0, 2, 0, 0x1000, 0, 0), 0);
    EXPECT_EQ(list.AddConnection(0, 0, 0, 6, 0, 0x4000, 0, 0), 1);
    EXPECT_EQ(list.AddConnection(20, 0, 0, 29, 1, 0x4000, 0, 0), 3);
    // Same key as the LFO connection: the newer one sits before it.
    EXPECT_EQ(list.AddConnection(24, 0, 0, 2, 0, 0x2000, 0, 0), 0);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.At(0).SourceSlot(), 24);
    EXPECT_EQ(list.At(1).SourceSlot(), 23);
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LE(list.At(i - 1).Key(), list.At(i).Key());
    EXPECT_EQ(list.FirstConnection(2), 0);
    EXPECT_EQ(list.InputCounters(2)[0], 2);
    EXPECT_EQ(list.FirstConnection(29), 4);

    EXPECT_EQ(list.RemoveConnection(23, 0, 0, 2, 0), 1);
    EXPECT_EQ(list.RemoveConnection(23, 0, 0, 2, 0), -1);
    EXPECT_EQ(list.InputCounters(2)[0], 1);
    // Offset 0x0010 splits into curve 0 and scale index 1, as the checks below confirm.
    EXPECT_EQ(list.SetConnectionAmountAndFlags(24, 0, 0, 2, 0, 0x0100, 0x0010, 3), 0);
    EXPECT_EQ(list.At(0).Amount(), 0x0100);
    EXPECT_EQ(list.At(0).Flags(), 3);
    EXPECT_EQ(list.At(0).Curve(), 0);
    EXPECT_EQ(list.At(0).ScaleIndex(), 1);
    // The arguments run old source and output, new source and output, then tag, destination and
    // input. The destination stays 6, so the entry keeps index 1.
    EXPECT_EQ(list.ReplaceConnection(0, 0, 1, 0, 0, 6, 0, 0x4000, 0, 0), 1);
    EXPECT_EQ(list.At(1).SourceSlot(), 1);
}

TEST(ConnectionList, RefusesPastNinetySixAndOutsideTheTables)
{
    ConnectionManager list;
    // Tag and input repeat together after 48 rounds, so entries 48 to 95 duplicate the first 48:
    // identical connections are accepted, and only the count limits the list.
    for (int i = 0; i < kMaxConnections; ++i)
        ASSERT_GE(list.AddConnection(23, 0, i & 15, 2, i % 6, 0x4000, 0, 0), 0) << i;
    EXPECT_EQ(list.AddConnection(23, 0, 0, 2, 0, 0x4000, 0, 0), -1);
    // The overload that takes an index obeys the same limit, even for a descriptor already in the
    // list.
    EXPECT_EQ(list.AddConnection(0, list.At(0), nullptr), -1);
    ConnectionManager other;
    EXPECT_EQ(other.AddConnection(45, 0, 0, 2, 0, 0x4000, 0, 0), -1); // no such slot
    EXPECT_EQ(other.AddConnection(23, 0, 0, 0, 0, 0x4000, 0, 0), -1); // the key trigger has no input
    EXPECT_EQ(other.AddConnection(23, 0, 0, 2, 6, 0x4000, 0, 0), -1); // no seventh oscillator input
    // Every add so far was refused and the list is still empty, which puts index 5 out of range
    // here and makes the removal and the amount change below fail too.
    EXPECT_EQ(other.AddConnection(5, Make(23, 0, 2, 0), nullptr), -1); // index beyond the list
    EXPECT_EQ(other.RemoveConnection(0, nullptr), -1);
    EXPECT_EQ(other.SetConnectionAmount(3, 1), -1);
}

TEST(ConnectionList, ReplaceAtIndexKeepsTheOrderEvenWhenTheKeyMoves)
{
    ConnectionManager list;
    list.AddConnection(0, 0, 0, 6, 0, 0x4000, 0, 0);
    list.AddConnection(6, 0, 0, 8, 4, 0x4000, 0, 0);
    list.ProcessDescriptors(nullptr);
    const auto firstOf6 = list.FirstConnection(6);
    EXPECT_EQ(list.ReplaceConnection(0, Make(23, 0, 25, 0)), 0);
    EXPECT_EQ(list.At(0).SourceSlot(), 23);
    EXPECT_EQ(list.At(1).SourceSlot(), 6);
    // Replacing by index neither re-sorts nor rebuilds the tables: slot 6 keeps its old first
    // index although nothing leads to it any more. Tables that must match the new entry need
    // another ProcessDescriptors.
    EXPECT_EQ(list.FirstConnection(6), firstOf6); // nothing recomputed
}

TEST(ConnectionList, SortMatchesTheKeyOrder)
{
    std::vector<ConnectionDescriptor> list = {Make(34, 0, 35, 0), Make(6, 0, 8, 4),  Make(23, 0, 2, 3),
                                              Make(0, 0, 6, 0),   Make(20, 0, 29, 1), Make(39, 1, 34, 1),
                                              Make(23, 1, 2, 3, 2), Make(1, 4, 8, 4)};
    // Wipes the level bits, so the top level checked at the end can only have been put back by
    // SortDescriptors.
    for (auto& d : list)
        d.word0 &= ~3u; // levels are normalised by the sort
    ConnectionManager::SortDescriptors(list.data(), int(list.size()));
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(list[i - 1].Key(), list[i].Key()) << i;
    EXPECT_EQ(list.back().DestinationSlot(), 35);
    EXPECT_EQ(list.back().DestinationLevel(), kLevelTop);
}

// The module order of a list: key trigger, keyboard follow, envelopes, VCAs, other voice modules,
// then program and top modules, each in order of first naming.
TEST(RenderingOrder, ModuleTablesFollowTheConnectionList)
{
    ConnectionManager list;
    list.AddConnection(23, 0, 0, 2, 0, 0x1000, 0, 0); // LFO -> oscillator 1
    list.AddConnection(6, 0, 0, 8, 4, 0x4000, 0, 0);  // envelope -> VCA
    list.ProcessDescriptors(nullptr);
    EXPECT_EQ(list.VoiceModuleCount(), 2);
    EXPECT_EQ(list.EnvelopeCount(), 1);
    EXPECT_EQ(list.VcaCount(), 1);
    EXPECT_EQ(list.ProgramModuleCount(), 1);
    EXPECT_EQ(list.SlotForModule(0), 6);
    // Slot 8 gets a module although no connection leaves it, whereas oscillator slot 2, likewise
    // only a destination, gets none below.
    EXPECT_EQ(list.SlotForModule(1), 8);
    EXPECT_EQ(list.SlotForModule(2), 23);
    EXPECT_EQ(list.ModuleForSlot(2), kNoEntry); // only a destination: no module
    EXPECT_EQ(list.VoiceConnectionCount(), 2);
    EXPECT_EQ(list.VoiceOrProgramConnectionCount(), 2);

    // A full voice: the oscillators feed the mixer, the mixer the filter, the filter the VCA.
    ConnectionManager voice;
    // Each row is source slot, output, destination slot, input. The rows are deliberately out of
    // key order, since AddConnection does the sorting.
    const int links[][4] = {{9, 0, 4, 0},  {2, 0, 9, 0},  {3, 0, 9, 1},  {4, 0, 8, 0},  {6, 0, 8, 4},
                            {7, 0, 4, 1},  {0, 0, 6, 0},  {0, 0, 7, 0},  {1, 0, 2, 0},  {1, 0, 3, 0},
                            {23, 0, 2, 1}, {32, 0, 23, 0}, {20, 0, 29, 1}, {29, 0, 8, 2}, {23, 0, 29, 0}};
    for (const auto& l : links)
        ASSERT_GE(voice.AddConnection(l[0], l[1], 0, l[2], l[3], 0x4000, 0, 0), 0);
    voice.ProcessDescriptors(nullptr);
    // Within a group the sorted list decides, by where a slot first appears as a source. Envelope
    // 7 feeds slot 4 (index 4) and envelope 6 feeds slot 8 (index 9), so 7 comes first. Likewise
    // mixer 9 precedes oscillators 2 and 3 that feed it: this is not signal order.
    const int expected[] = {0, 1, 7, 6, 8, 9, 4, 2, 3, 23, 29, 20, 32};
    ASSERT_EQ(voice.ModuleCount(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(voice.SlotForModule(i), expected[i]) << i;
    EXPECT_EQ(voice.VoiceModuleCount(), 9);
    EXPECT_EQ(voice.ProgramModuleCount(), 3);
    EXPECT_EQ(voice.TopModuleCount(), 1);
    EXPECT_EQ(voice.PoolForModule(7), 0); // oscillator
    EXPECT_EQ(voice.PoolForModule(6), 4); // filter
    EXPECT_EQ(voice.PoolForModule(12), 1);
    EXPECT_EQ(voice.VoiceConnectionCount(), 12);
    EXPECT_EQ(voice.VoiceOrProgramConnectionCount(), 15);
    // Seven entries lead to slots below 8: two to slot 2, one to 3, two to 4, one each to 6 and 7.
    EXPECT_EQ(voice.FirstConnection(8), 7);
    EXPECT_EQ(voice.InputCounters(8)[0], 1);
    EXPECT_EQ(voice.InputCounters(8)[2], 1);
    EXPECT_EQ(voice.InputCounters(8)[4], 1);
    EXPECT_EQ(voice.InputCounters(29)[0], 1);
    EXPECT_EQ(voice.InputCounters(29)[1], 1);
    // A slot without inputs has no counter array, so a caller has to check for null before
    // indexing.
    EXPECT_EQ(voice.InputCounters(0), nullptr);

    // Removing the second oscillator's only output drops its module and moves the ones after it.
    int position = -1;
    for (int j = 0; j < voice.Count(); ++j)
        if (voice.At(j).SourceSlot() == 3)
            position = j;
    ASSERT_EQ(position, 11);
    std::uint8_t remap[kRemapEntries];
    ASSERT_EQ(voice.RemoveConnection(position, remap), 0);
    // The remap is indexed by the old module number and gives the new one. Slot 3 was module 8 and
    // is gone; numbers below 8 stay, and those above drop by one, so 12 becomes 11. Slot 3 is
    // still a destination, which does not keep its module.
    EXPECT_EQ(remap[8], kNoEntry);
    EXPECT_EQ(remap[7], 7);
    EXPECT_EQ(remap[9], 8);
    EXPECT_EQ(remap[12], 11);
    EXPECT_EQ(voice.ModuleForSlot(3), kNoEntry);
}

TEST(ConnectionChunk, TwoPiecesAreProcessedOnlyAfterTheLast)
{
    EngineHarness h;
    h.SendConnections(0, {{0, 0, 6, 0}, {6, 0, 8, 4}, {23, 0, 2, 0}, {1, 0, 2, 0}, {29, 0, 8, 2}}, 2);
    const ModuleManager& m = h.ProgramAt(0).Manager();
    EXPECT_EQ(m.Count(), 5);
    // Five sources (0, 1, 6, 23, 29) plus slot 8, which is only a destination, make six.
    EXPECT_EQ(m.ModuleCount(), 6);
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[6]->outputConnectionCount, 1);
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[8]->inputConnectionCount, 2);
    EXPECT_EQ(h.ProgramAt(0).Parameters().records[2]->inputConnectionCount, 2);
}

TEST(ConnectionChunk, FirstPieceAloneIsNotApplied)
{
    ConnectionManager list;
    ConnectionDescriptor storage[kMaxConnections];
    // Five header words precede the first descriptor. In the second word the low byte marks the
    // last piece, so 0x0000 announces that more follows.
    std::vector<std::int16_t> block = {0, 0x0000, 0x0201, 0x3200, 3 + 16};
    for (const auto& d : {Make(0, 0, 6, 0), Make(6, 0, 8, 4)})
    {
        std::int16_t words[8];
        d.Serialize(words, 0);
        block.insert(block.end(), words, words + 8);
    }
    list.ConnectionsPresetChunk(block.data(), 5, 1, storage);
    EXPECT_EQ(list.Count(), 0);
    // A later piece has a header of only two words, hence the start offset 2 below. Its descriptor
    // begins at 5 + 8 = 13 in the block. Both calls must get the same storage, because the first
    // descriptor waits there in between.
    std::vector<std::int16_t> second = {0, 0x0101};
    second.insert(second.end(), block.begin() + 13, block.end());
    list.ConnectionsPresetChunk(second.data(), 2, 1, storage);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(1).SourceSlot(), 6);
}

TEST(ConnectionChunk, DropsUnresolvableDescriptorsAndStopsAtNinetySix)
{
    ConnectionManager list;
    ConnectionDescriptor storage[kMaxConnections];
    std::vector<std::int16_t> block = {0, 0x0001, 0x0201, 0x3200, 0};
    for (int i = 0; i < 120; ++i)
    {
        std::int16_t words[8];
        Make(23, 0, 2, i % 6, i & 15).Serialize(words, 0);
        // Spoils the source word of one descriptor in the middle. It must be skipped without
        // ending the load: the 119 that remain still exceed the limit, so the list fills up to 96.
        if (i == 3)
            words[1] = 0x0563; // no such kind
        block.insert(block.end(), words, words + 8);
    }
    list.ConnectionsPresetChunk(block.data(), 5, 120, storage);
    EXPECT_EQ(list.Count(), kMaxConnections);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.At(i).SourceSlot(), 23);
}

} // namespace
