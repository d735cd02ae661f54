// The instrument's table: names against the golden list, registrations, start-up notices and the
// program and multi cache bodies.

#include "parameter_names/GoldenNames.h"
#include "MapperRig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

namespace Brivant::Processor::Testing
{
namespace
{
std::vector<GoldenName> ReadGolden()
{
    return ReadGoldenNames(GOLDEN_NAMES_PATH);
}

TEST(TalvexParameters, NamesMatchTheGoldenList)
{
    MapperRig rig;
    const std::vector<GoldenName> golden = ReadGolden();
    // Checked with ASSERT because the loop indexes the golden list by host index and would run
    // past the end of a shorter one.
    ASSERT_EQ(golden.size(), std::size_t(kNumTableParameters));
    TalvexParameters& table = rig.Table();
    for (int i = 0; i < kNumTableParameters; ++i)
    {
        const bool mapped = table.MapperAt(i) != nullptr;
        // An empty golden name marks an index that must have no mapper. A screen name of "?"
        // leaves only that comparison out; the name itself is still checked.
        if (golden[std::size_t(i)].name.empty())
        {
            EXPECT_FALSE(mapped) << i;
            continue;
        }
        ASSERT_TRUE(mapped) << i << " " << golden[std::size_t(i)].name;
        EXPECT_EQ(table.getParameterName(i).toStdString(), golden[std::size_t(i)].name) << i;
        if (golden[std::size_t(i)].screenName != "?")
        {
            EXPECT_EQ(table.getParameterScreenName(i).toStdString(), golden[std::size_t(i)].screenName) << i;
        }
    }
}

TEST(TalvexParameters, MappersAreSharedWhereOneControlNeedsSeveralIndices)
{
    MapperRig rig;
    TalvexParameters& table = rig.Table();
    // A set of pointers counts each mapper object once, however many indices lead to it: 382
    // objects serve 1017 indices. Adding or dropping a registration changes these totals, so they
    // must be updated along with the table.
    std::set<ParameterMapper*> objects;
    int indices = 0;
    for (int i = 0; i < kNumTableParameters; ++i)
        if (table.MapperAt(i) != nullptr)
        {
            objects.insert(table.MapperAt(i));
            ++indices;
        }
    EXPECT_EQ(objects.size(), 382u);
    EXPECT_EQ(indices, 1017);

    const std::pair<int, int> shared[] = {{8, 217},   {100, 228}, {482, 589}, {513, 589}, {843, 950},
                                          {33, 444},  {38, 449},  {593, 590}, {603, 600}, {45, 583},
                                          {45, 586},  {47, 588},  {184, 1029}, {234, 1012}, {971, 974}};
    for (const auto& [a, b] : shared)
        EXPECT_EQ(table.MapperAt(a), table.MapperAt(b)) << a << " " << b;
    // Indices 8 and 100 each share a mapper with a partner, 217 and 228, but not with each other.
    // Likewise 47 shares with 588 while its neighbour 46 has a different mapper.
    EXPECT_NE(table.MapperAt(8), table.MapperAt(100));
    EXPECT_NE(table.MapperAt(46), table.MapperAt(47));
    EXPECT_EQ(table.MapperAt(184)->ReferenceCount(), 17);
}

TEST(TalvexParameters, StartUpReportsZeroForEveryCachedIndex)
{
    // This test builds its own table and calls InitSpecific itself, so that the listener is
    // attached from the start and sees the start-up notices.
    MapperRig fixture(false);
    RecordingListener listener;
    TalvexParameters table(&fixture.Program(), &listener);
    table.InitSpecific();
    // One notice each for indices 0 to 1010, in ascending order and with value 0. Indices from
    // 1011 on are not reported.
    ASSERT_EQ(listener.notices.size(), 1011u);
    for (int i = 0; i < 1011; ++i)
    {
        EXPECT_EQ(listener.notices[std::size_t(i)], std::make_pair(i, 0.0f));
        EXPECT_EQ(table.GetCacheValue(i), 0.0f);
    }
    EXPECT_EQ(table.GetParameter(12), 1.0f) << "the default cutoff word 16384";
    // The loop above found 0 cached here. Asking the table for the value has replaced it with the
    // live one, so the order of these checks matters.
    EXPECT_EQ(table.GetCacheValue(12), 1.0f);
}

// ------------------------------------------------------------------------------------------------

juce::MemoryBlock Record(int index, const std::string& name, float value)
{
    // A record is a 4-byte index, the name bytes, a terminating zero and a 4-byte float;
    // "ROG1_LpfCut" makes 4 + 11 + 1 + 4 = 20 bytes. The name is written as raw bytes, without
    // passing through juce::String, so that tests can store invalid UTF-8.
    juce::MemoryOutputStream out;
    out.writeInt(index);
    out.write(name.data(), name.size());
    out.writeByte(0);
    out.writeFloat(value);
    return out.getMemoryBlock();
}

/** Records one after another. */
juce::MemoryBlock Body(std::initializer_list<std::tuple<int, std::string, float>> records)
{
    juce::MemoryBlock body;
    for (const auto& [index, name, value] : records)
        body.append(Record(index, name, value).getData(), Record(index, name, value).getSize());
    return body;
}

void LoadProgram(TalvexParameters& table, int part, const juce::MemoryBlock& body, int version)
{
    // The false makes the stream read the block in place instead of copying it, so the body has to
    // outlive the call. The part counts from 0: part 0 is the one whose names begin with ROG1.
    juce::MemoryInputStream in(body, false);
    table.LoadProgramCache(part, &in, version);
}

void LoadMulti(TalvexParameters& table, const juce::MemoryBlock& body)
{
    juce::MemoryInputStream in(body, false);
    table.LoadMultiCache(&in, 2);
}

/** Reads a cache body back into (index, name, value) records. */
std::vector<std::tuple<int, std::string, float>> Records(const juce::MemoryBlock& body)
{
    std::vector<std::tuple<int, std::string, float>> records;
    juce::MemoryInputStream in(body, false);
    while (!in.isExhausted())
    {
        // Index and name are read into locals first because C++ does not fix the order in which
        // function arguments are evaluated, and the stream must be read in the order written.
        const int index = in.readInt();
        const std::string name = in.readString().toStdString();
        records.emplace_back(index, name, in.readFloat());
    }
    return records;
}

class ProgramCache : public ::testing::Test
{
protected:
    /** A body of part 1 with value 0.001 x (host index + 1) cached at every index. */
    juce::MemoryBlock SavedPart1()
    {
        // A separate rig supplies the data, so the fixture's own rig is still untouched when the
        // body is loaded into it. The values differ at every index, which exposes a record that
        // lands on the wrong one.
        MapperRig source;
        for (int i = 0; i < kNumTableParameters; ++i)
            source.Table().ParameterHasChanged(i, 0.001f * float(i + 1));
        juce::MemoryOutputStream out;
        // EXPECT rather than ASSERT, since a failing ASSERT returns without a value and does not
        // compile in a function that returns a block.
        EXPECT_TRUE(source.Table().SaveProgramCache(0, &out));
        return out.getMemoryBlock();
    }

    MapperRig rig;
};

TEST_F(ProgramCache, BodyHoldsOneRecordPerPartIndexInHostOrder)
{
    for (const int part : {0, 1})
    {
        juce::MemoryOutputStream out;
        // Both passes cache 0.625 at the host index of local 12, which is 12 for part 0 and 104
        // for part 1. The saved record carries 12 either way.
        rig.Table().ParameterHasChanged(PartHostIndex(12, part), 0.625f);
        ASSERT_TRUE(rig.Table().SaveProgramCache(part, &out));
        const auto records = Records(out.getMemoryBlock());
        ASSERT_EQ(records.size(), std::size_t(TalvexParameters::kProgramCacheRecords));
        EXPECT_EQ(std::get<0>(records[0]), 0);
        EXPECT_EQ(std::get<1>(records[0]), part == 0 ? "ROG1_LfoRate" : "ROG2_LfoRate");
        EXPECT_EQ(std::get<0>(records[12]), 12) << "local indices, also for part 2";
        EXPECT_EQ(std::get<2>(records[12]), 0.625f);
        // The saved indices have gaps, so a record's position is not its index: record 92 holds
        // index 211 and record 103 holds 249.
        EXPECT_EQ(std::get<0>(records[92]), 211);
        EXPECT_EQ(std::get<0>(records[103]), 249);
        EXPECT_EQ(std::get<0>(records.back()), 609);
        EXPECT_EQ(std::get<1>(records.back()), part == 0 ? "ROG1_AfterY2" : "ROG2_AfterY2");
    }
}

TEST_F(ProgramCache, RoundTripsIntoTheSamePartAndIsDroppedByTheOther)
{
    const juce::MemoryBlock body = SavedPart1();
    LoadProgram(rig.Table(), 0, body, 2);
    for (int local = 0; local <= 609; ++local)
        if (PartHostIndex(local, 1) != local)
        {
            EXPECT_EQ(rig.Table().GetCacheValue(local), 0.001f * float(local + 1)) << local;
        }

    rig.listener.notices.clear();
    // The body carries ROG1 names, which do not match the names at part 2's indices. Its records
    // are dropped and the cache there stays at 0.
    LoadProgram(rig.Table(), 1, body, 2);
    for (int local = 0; local <= 609; ++local)
    {
        const int host = PartHostIndex(local, 1);
        if (host != local && rig.Table().MapperAt(host) != nullptr)
        {
            EXPECT_EQ(rig.Table().GetCacheValue(host), 0.0f) << host;
        }
    }
}

TEST_F(ProgramCache, OldVersionsResetTheVelocityAndAftertouchSettings)
{
    const juce::MemoryBlock body = SavedPart1();
    // Expected values for indices 590 to 609 when the version is 0 or 1, in two equal groups of
    // ten. Version 2 keeps what the body holds, for example 0.001 x 591 at index 590.
    const float defaults[20] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f,
                                0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1.0f};
    for (const int version : {0, 1, 2})
    {
        MapperRig target;
        LoadProgram(target.Table(), 0, body, version);
        for (int k = 0; k < 20; ++k)
        {
            const float expected = version <= 1 ? defaults[k] : 0.001f * float(590 + k + 1);
            EXPECT_EQ(target.Table().GetCacheValue(590 + k), expected) << "version " << version << " " << 590 + k;
        }
        // Index 589 lies just below the reset range and keeps its stored value in all three
        // versions.
        EXPECT_EQ(target.Table().GetCacheValue(589), 0.001f * 590.0f);
    }
    // An empty body still triggers the reset, so it does not depend on any record. It goes to the
    // host indices of the loaded part: 599 of part 2 becomes 1.0, while host index 599 itself
    // stays 0.
    LoadProgram(rig.Table(), 1, juce::MemoryBlock(), 0);
    EXPECT_EQ(rig.Table().GetCacheValue(PartHostIndex(599, 1)), 1.0f);
    EXPECT_EQ(rig.Table().GetCacheValue(599), 0.0f);
}

// The record is written with the local index; host is the index where it would land for that part,
// and is inspected whether or not the record is taken.
struct CacheRecordCase
{
    const char* what;
    int part;
    int local;
    std::string name;
    int host;
    bool taken;
};

TEST_F(ProgramCache, RecordsAreTakenWhenTheirNameMatchesTheIndex)
{
    // The index decides where a record goes and the name only confirms it: a part of the index's
    // name is enough, and an empty name fits anywhere. Names starting with Ef pass without
    // matching. In the last case \xC3 opens a two-byte UTF-8 character that the terminator cuts
    // off, so the text is invalid and the record is dropped.
    const CacheRecordCase cases[] = {
        {"stored name", 0, 12, "ROG1_LpfCut", 12, true},
        {"substring", 0, 12, "LpfCut", 12, true},
        {"effect-line record", 0, 12, "EfAnything", 12, true},
        {"empty name", 0, 12, "", 12, true},
        {"other name", 0, 12, "ROG1_LpfRes", 12, false},
        {"other part", 1, 12, "ROG1_LpfCut", 104, false},
        {"part 2", 1, 12, "ROG2_LpfCut", 104, true},
        {"part 2 block C", 1, 589, "ROG2_SeqTgMd", 950, true},
        {"multi index", 0, 184, "Volume", 184, true},
        {"invalid text", 0, 12, "LpfCut\xC3", 12, false},
    };
    for (const CacheRecordCase& c : cases)
    {
        MapperRig target;
        // Caching 0.125 first makes a dropped record visible as an unchanged value. The notices
        // are cleared after that, so the count covers the load alone.
        target.Table().ParameterHasChanged(c.host, 0.125f);
        target.listener.notices.clear();
        LoadProgram(target.Table(), c.part, Record(c.local, c.name, 0.75f), 2);
        EXPECT_EQ(target.Table().GetCacheValue(c.host), c.taken ? 0.75f : 0.125f) << c.what;
        EXPECT_EQ(target.listener.notices.size(), c.taken ? 1u : 0u) << c.what;
        EXPECT_EQ(target.Word(1, 5, 7), 16384) << c.what << ": a record never reaches the mapper";
    }
}

TEST_F(ProgramCache, RecordsOutsideTheTableAreDropped)
{
    // The empty name would fit any index, so only the range check can drop these. Index -361 is a
    // special case: 361 is the distance from 589 to its part 2 host index 950, and adding it would
    // give the valid index 0. The last entry is the smallest int, written as a difference because
    // 2147483648 does not fit an int.
    for (const int local : {-1, -361, 1030, 5000, 2000000000, -2147483647 - 1})
    {
        LoadProgram(rig.Table(), 1, Record(local, "", 0.5f), 2);
        LoadProgram(rig.Table(), 0, Record(local, "", 0.5f), 2);
    }
    EXPECT_TRUE(rig.listener.notices.empty());
}

TEST_F(ProgramCache, ATruncatedRecordReadsAsZeros)
{
    juce::MemoryBlock body = Record(12, "ROG1_LpfCut", 0.75f);
    // Two bytes are too few for the 4-byte index, so it reads as 0 and not as 5; the name and
    // value that follow are empty and 0. The resulting record is valid and overwrites the 0.5
    // cached at index 0. The length is explicit because the literal contains a zero byte.
    body.append("\x05\x00", 2);
    rig.Table().ParameterHasChanged(0, 0.5f);
    LoadProgram(rig.Table(), 0, body, 2);
    EXPECT_EQ(rig.Table().GetCacheValue(12), 0.75f);
    EXPECT_EQ(rig.Table().GetCacheValue(0), 0.0f) << "index 0, empty name, value 0";
}

// ------------------------------------------------------------------------------------------------

class MultiCache : public ::testing::Test
{
protected:
    MapperRig rig;
};

TEST_F(MultiCache, BodyHoldsTheMultiIndicesBelow1011)
{
    rig.Table().SetParameter(1010, 0.5f);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(rig.Table().SaveMultiCache(&out));
    const auto records = Records(out.getMemoryBlock());
    ASSERT_EQ(records.size(), std::size_t(TalvexParameters::kMultiCacheRecords));
    EXPECT_EQ(records.front(), std::make_tuple(184, std::string("Volume"), rig.Table().GetCacheValue(184)));
    // Multi indices lie between the blocks of the parts, so positions jump here too: record 27 is
    // index 233 and record 43 is index 971.
    EXPECT_EQ(std::get<0>(records[27]), 233);
    EXPECT_EQ(std::get<0>(records[43]), 971);
    EXPECT_EQ(records.back(), std::make_tuple(1010, std::string("Polyphon"), 0.5f));
    for (const auto& record : records)
        EXPECT_TRUE(TalvexParameters::IsMultiCacheIndex(std::get<0>(record)));
}

TEST_F(MultiCache, RoundTripAppliesThePlaySettingsAndCachesTheRest)
{
    MapperRig source;
    source.Table().SetParameter(184, 0.25f);
    // The split key is passed as a plain key number, not as a 0..1 value. In the same way 1.0 at
    // index 971 stands for multi mode 2.
    source.Table().SetParameter(972, 48.0f);
    source.Table().SetParameter(971, 1.0f);
    source.Table().SetParameter(1010, 0.5f);
    source.Table().SetParameter(975, 1.0f);
    source.Table().SetParameter(246, 0.25f);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(source.Table().SaveMultiCache(&out));

    LoadMulti(rig.Table(), out.getMemoryBlock());
    for (int i = 0; i < 1011; ++i)
        if (TalvexParameters::IsMultiCacheIndex(i))
        {
            EXPECT_EQ(rig.Table().GetCacheValue(i), source.Table().GetCacheValue(i)) << i;
        }
    // Gain, multi mode, split key and polyphony must reach the program as well as the cache.
    // Indices 975 and 246 stop at the cache, so their words in the target still have the values
    // they had before loading.
    EXPECT_EQ(rig.Program().GetMasterGain(), 0.25f);
    EXPECT_EQ(rig.Program().GetMultiMode(), 2);
    EXPECT_EQ(rig.Program().GetSplitKey(), 48);
    EXPECT_EQ(rig.Program().GetMaxPoly(), 17);
    EXPECT_EQ(rig.Word(0, 40, 11), 0) << "the arpeggiator range is cached only";
    EXPECT_EQ(rig.Word(1, 30, 7), 8192) << "the rise time is cached only";
}

TEST_F(MultiCache, RecordsLandOnTheIndexTheirNameGives)
{
    // Here the name picks the index and the stored number is ignored: Balance arrives despite the
    // 5 and Volume despite the 185. The order matters, because "Nope" and the invalid "Volume\xC3"
    // come after the good Volume record and would change the gain from 0.75 if they were taken.
    // "PROG1_LpfCut" and "A440on" name indices outside the multi cache.
    const juce::MemoryBlock body = Body({{5, "Balance", 0.25f},
                                         {185, "Volume", 0.75f},
                                         {184, "Nope", 0.1f},
                                         {12, "PROG1_LpfCut", 0.3f},
                                         {1012, "A440on", 1.0f},
                                         {-5, "Volume\xC3", 0.9f}});
    LoadMulti(rig.Table(), body);
    EXPECT_EQ(rig.Program().GetBalance(), 0.25f);
    EXPECT_EQ(rig.Program().GetMasterGain(), 0.75f);
    EXPECT_EQ(rig.Table().GetCacheValue(12), 0.0f);
    EXPECT_EQ(rig.Word(1, 5, 7), 16384);
    EXPECT_EQ(rig.Table().GetCacheValue(1012), 0.0f) << "not a multi cache index";
}

TEST_F(MultiCache, RecordsOutsideTheTableAreDropped)
{
    const juce::MemoryBlock body =
        Body({{-1, "NoSuchName", 0.5f}, {1030, "NoSuchName", 0.5f}, {70000, "", 0.5f}, {2147483647, "", 0.5f}});
    LoadMulti(rig.Table(), body);
    EXPECT_TRUE(rig.listener.notices.empty());
}

TEST_F(MultiCache, ResetAppliesTheCachedSplitKeyAndMultiMode)
{
    // ParameterHasChanged fills only the cache, so the program learns of split key 40 and multi
    // mode 2 through ResetMultiParameters. The key ranges then meet without overlap, with part 2
    // ending at 40 - 1 = 39.
    rig.Table().ParameterHasChanged(972, 40.0f);
    rig.Table().ParameterHasChanged(971, 1.0f);
    rig.Table().ResetMultiParameters();
    EXPECT_EQ(rig.Program().GetSplitKey(), 40);
    EXPECT_EQ(rig.Program().GetMultiMode(), 2);
    EXPECT_EQ(rig.Word(0, 33, 7 + 8), 40) << "part 1 plays from the split key";
    EXPECT_EQ(rig.Word(0, 33, 17 + 9), 39) << "part 2 below it";
}
} // namespace
} // namespace Brivant::Processor::Testing
