/*
 * Pins down the instrument lookup functions and the plain preset records: their text form, the
 * instrument a slot resolves to, and equality. The lookups are checked row by row against a table
 * of expected results, including indices that lie past the real table. The record tests build
 * presets in memory and, where a refusal or a difference is also logged, read the message back
 * through a log capture created before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "presets/BasicPresetManager.h"
#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetData.h"
#include "logcapture/LogCapture.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::LogCapture;

namespace
{
struct InstrumentRow
{
    InstrumentIndex index;
    const char* name;
    const char* code;
    unsigned int version;
    const char* fullName;
    bool selectable;
    unsigned int slots;
};

// The index is the key that ties the name, code and version together. Index 0 means no instrument
// and is blank throughout. Past the table the name is empty and the version 0, yet the full name
// is still " V" and the index counts as selectable, so callers cannot use IsSelectableInstrument
// as a range check.
const InstrumentRow kInstrumentRows[] = {
    {0, "", "", 0, "", false, 0},
    {1, "Polydeck", "polydeck2", 2, "Polydeck 2", false, 2},
    {2, "Castrel", "castrelv", 3, "Castrel V3", true, 0},
    {3, "Brenno", "brennov", 3, "Brenno V3", true, 0},
    {4, "Pellam", "pellamv", 3, "Pellam V3", true, 0},
    {5, "Dorvik", "dorvikv", 3, "Dorvik V3", true, 0},
    {6, "Lumeq", "lumeqv", 3, "Lumeq V3", true, 0},
    {7, "Talvex", "talvexsynth", 3, "Talvex V3", true, 0},
    {8, "Vantor", "vantorv", 2, "Vantor V2", true, 0},
    {9, "Gashel", "gashel", 2, "Gashel V2", true, 0},
    {10, "Ferrow", "ferrow", 0, "Ferrow V", false, 0},
    {11, "Tembra", "tembra", 2, "Tembra V2", true, 0},
    {12, "Frisal", "frisal", 2, "Frisal V2", true, 0},
    {13, "Quintar", "quintar", 2, "Quintar V2", true, 12},
    {14, "Keplin", "keplin", 1, "Keplin V", true, 0},
    {15, "Orvano", "orvano", 1, "Orvano V", true, 0},
    {16, "Lyrand", "lyrand", 1, "Lyrand V", true, 0},
    {17, "Merrow", "merrow", 1, "Merrow V", true, 0},
    {18, "Welbor", "welborv", 1, "Welbor V", true, 0},
    {19, "Hollow Plug", "hollowplug", 1, "Hollow Plug", false, 0},
    // Past the table.
    {20, "", "", 0, " V", true, 0},
    {25, "", "", 0, " V", true, 0},
    {1000, "", "", 0, " V", true, 0},
};
} // namespace

TEST(InstrumentTable, EveryRowAndPastTheTable)
{
    BasicPresetManager manager;
    for (const auto& row : kInstrumentRows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GetInstrumentName(row.index), row.name);
        EXPECT_EQ(GetInstrumentCode(row.index), row.code);
        EXPECT_EQ(GetInstrumentVersion(row.index), row.version);
        EXPECT_EQ(GetInstrumentFullName(row.index), row.fullName);
        EXPECT_EQ(IsSelectableInstrument(row.index), row.selectable);
        EXPECT_EQ(GetNbSlotsForInstrument(row.index), row.slots);
        EXPECT_EQ(manager.GetInstrumentVersionString(row.index), std::to_string(row.version));
        // Reverse lookups are skipped for 0 and past the table: their names are empty there, and
        // an empty name resolves to 0, not back to an index such as 20.
        if (row.index > 0 && row.index < kNbInstruments)
        {
            EXPECT_EQ(GetInstrumentIndexFromName(row.name), row.index);
            EXPECT_EQ(GetInstrumentIndexFromFullName(row.fullName), row.index);
        }
    }
}

TEST(InstrumentTable, NameLookupsAreExactAndDefaultToNone)
{
    EXPECT_EQ(GetInstrumentIndexFromFullName("Vantor V2"), 8u);
    // Matching is case-sensitive and covers the whole string; 0 doubles as "not found".
    EXPECT_EQ(GetInstrumentIndexFromFullName("vantor v2"), 0u);
    EXPECT_EQ(GetInstrumentIndexFromFullName(""), 0u);
    EXPECT_EQ(GetInstrumentIndexFromName("Talvex"), 7u);
    EXPECT_EQ(GetInstrumentIndexFromName("Talvex V3"), 0u);
    EXPECT_EQ(GetMultiTypeName(), "MULTI");
    EXPECT_EQ(IntToString(-42), "-42");
}

TEST(InstrumentTable, SlotAndPartPrefixes)
{
    struct Case
    {
        unsigned int part;
        InstrumentIndex instrument;
        const char* prefix;
    };
    // Instruments 1, 4, 7 and 13 have a prefix of their own and the others tried here give an
    // empty one. The part number is written as passed, so 11 gives "Voice11_"; a caller counting
    // groups from 0 has to add one first.
    const Case cases[] = {
        {0, 1, "_Slot0_"}, {2, 1, "_Slot2_"}, {0, 4, "Patch0_"}, {3, 4, "Patch3_"}, {2, 7, "PROG2_"},
        {11, 13, "Voice11_"}, {1, 5, ""}, {0, 0, ""}, {1, 30, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPartParameterPrefix(c.part, c.instrument), c.prefix) << c.part << " " << c.instrument;

    // Slot 0 stands for the whole preset and has no prefix, unlike part 0 of instrument 1, which
    // gives "_Slot0_".
    EXPECT_EQ(GetSlotParameterPrefix(0), "");
    EXPECT_EQ(GetSlotParameterPrefix(1), "_Slot1_");
    EXPECT_EQ(GetSlotParameterPrefix(12), "_Slot12_");
}

TEST(InstrumentTable, CurrentTimeIsTheWallClock)
{
    const auto before = static_cast<std::uint64_t>(std::time(nullptr));
    const auto now = GetCurrentTimeInSeconds();
    EXPECT_GE(now, before);
    // Two seconds of slack allow for the clock ticking over between the two readings.
    EXPECT_LE(now, before + 2);
}

TEST(PresetDataIdText, NamesEveryIdentityField)
{
    PresetDataId id;
    id.name = "Lead";
    id.bank = "Bass";
    id.instrument = 7;
    id.soundDesigner = "Ann";
    id.type = "Keys";
    id.characteristics = {"Soft", "Warm"};
    EXPECT_EQ(PresetDataIdToString(id), "p : Lead sd : Ann pk : Bass i : Talvex t : Keys m : Single c : [Soft, Warm] (User)");

    // Shows the fallbacks: an empty type prints as Unknown, instrument 0 as nothing, and the mode
    // value 5 as Multi.
    PresetDataId bare;
    bare.factory = true;
    bare.mode = static_cast<PresetMode>(5);
    EXPECT_EQ(PresetDataIdToString(bare), "p :  sd :  pk :  i :  t : Unknown m : Multi c : [] (Factory)");
}

TEST(PresetDataInstruments, HostAndSlots)
{
    LogCapture log({"preset"});
    PresetData multi;
    multi.id.instrument = 13;
    multi.children.resize(2);
    multi.children[0].instrument = 4;
    multi.children[1].instrument = 6;

    // Slot 0 is the preset itself and slot n is child n - 1. With two children slot 3 has no
    // entry, so the result is 0 and a message is logged.
    EXPECT_EQ(multi.GetInstrumentOnSlot(0), 13u);
    EXPECT_EQ(multi.GetInstrumentOnSlot(1), 4u);
    EXPECT_EQ(multi.GetInstrumentOnSlot(2), 6u);
    EXPECT_EQ(multi.GetInstrumentOnSlot(3), 0u);
    EXPECT_TRUE(log.Has("Cannot get instrument on slot 3 - only 2 slots availables"));
    EXPECT_EQ(multi.GetInstrumentIndex(), 13u);

    PresetData host;
    host.id.instrument = 1;
    host.id.name = "Empty";
    // Instrument 1 takes its effective instrument from the first child, unlike 13 above, which
    // answers with its own index. Without children there is nothing to take, hence 0.
    EXPECT_EQ(host.GetInstrumentIndex(), 0u);
    EXPECT_TRUE(log.Has("This preset is a Single of Polydeck, it should have children - " + PresetDataIdToString(host.id)));
    host.children.resize(1);
    host.children[0].instrument = 9;
    EXPECT_EQ(host.GetInstrumentIndex(), 9u);
}

TEST(PresetDataEquality, ValuesWithinTolerance)
{
    struct Case
    {
        float first;
        float second;
        bool equal;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A difference of about 0.000001 still counts as equal and one of 0.00002 does not. NaN
    // differs even from itself, so a preset holding one is unequal to its own copy.
    const Case cases[] = {
        {0.5f, 0.5f, true},   {0.5f, 0.500001f, true}, {0.5f, 0.50002f, false},
        {0.0f, -0.0f, true},  {nan, nan, false},       {nan, 0.5f, false},
    };
    for (const auto& c : cases)
    {
        PresetData a;
        PresetData b;
        a.values["Cutoff"] = c.first;
        b.values["Cutoff"] = c.second;
        EXPECT_EQ(a == b, c.equal) << c.first << " vs " << c.second;
    }
}

TEST(PresetDataEquality, LogsTheFirstDifferentValue)
{
    LogCapture log({"preset"});
    PresetData a;
    PresetData b;
    a.values = {{"A", 0.25f}, {"Cutoff", 0.5f}};
    b.values = {{"A", 0.25f}, {"Cutoff", 0.75f}};
    // The values are compared in key order: A agrees, so Cutoff is the first difference and the
    // one named in the log.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(log.Has("Preset are different Cutoff : 0.5 =/= Cutoff : 0.75"));
}

TEST(PresetDataEquality, EveryPartCounts)
{
    PresetData base;
    base.values["A"] = 0.5f;
    base.stringValues["W"] = "Saw";
    base.children.resize(1);
    base.groups = {{PresetDataId()}};

    // Each copy departs from the base in one place. The base needs its child and its group,
    // because variants 2 and 4 edit element 0 of those lists.
    std::vector<PresetData> variants(7, base);
    variants[0].id.extra2 = 1;
    variants[1].stringValues["W"] = "Sine";
    variants[2].children[0].name = "x";
    variants[3].children.clear();
    variants[4].groups[0].push_back(PresetDataId());
    variants[5].values["B"] = 0.5f;
    variants[6].id.characteristics = {"Soft"};
    EXPECT_TRUE(base == PresetData(base));
    for (std::size_t i = 0; i < variants.size(); ++i)
        EXPECT_FALSE(base == variants[i]) << i;
}
