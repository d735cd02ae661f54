/*
 * Tests the conversion of Talvex multis to new presets, from single value transforms up to whole
 * runs over files on disk. The free-standing tests call the static transforms, the chunk reader
 * and the state builder directly. The fixture tests write legacy programs and multis into
 * temporary folders, scan, convert, and then compare the saved preset, the entry states, the log
 * and the last state given to a fake processor. ExpectedValues works out what such a preset must
 * hold from the same index and value pairs that went into the files. A scan has to come before a
 * selection, and a selection before the conversion it is meant for.
 */
#include <cmath>
#include <set>

#include "presetfiles/InstrumentTable.h"
#include "ConversionExpectations.h"
#include "TalvexTestSupport.h"
#include "testmain/HostileFiles.h"

using namespace Brivant;
using namespace ConversionTesting;
using namespace ConversionTesting::TalvexFiles;
using FakeProcessorLayout::NameOf;
using JuceBrivantLib::PresetData;
using Values = std::map<std::string, float>;

namespace
{
// The switch indices of the multi and of the first program slot, as the read-back knows them.
const std::set<std::uint32_t> kMultiSwitches = {981, 984, 985, 987, 988, 989, 992, 993, 994,
                                                996, 999, 1000, 1002, 1004, 1007, 1008, 1009};
// The second row repeats the first 95 higher, so 328 pairs with 423 and 343 with 438. The gaps,
// such as 341 and 436, are ordinary values that pass through unchanged.
const std::set<std::uint32_t> kFirstSlotSwitches = {328, 329, 330, 332, 333, 334, 335, 336, 337, 338, 339, 342, 343,
                                                    423, 424, 425, 427, 428, 429, 430, 431, 432, 433, 434, 437, 438};

// Both ends of a range are included, so {184, 210} gives 27 indices. The result keeps the order of
// the ranges and does not remove duplicates, so overlapping ranges would list an index twice.
std::vector<std::uint32_t> Indices(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges)
{
    std::vector<std::uint32_t> indices;
    for (const auto& [first, last] : ranges)
        for (std::uint32_t index = first; index <= last; ++index)
            indices.push_back(index);
    return indices;
}

// The ranges hold 27 + 16 + 40 = 83 indices, the first term of the value count checked for a saved
// multi.
const std::vector<std::uint32_t> kMultiIndices = Indices({{184, 210}, {233, 248}, {971, 1010}});
// The ranges hold 92 + 11 + 361 = 464 indices. They describe the first program slot alone; the
// second slot's values are derived from the same list by changing the name's prefix.
const std::vector<std::uint32_t> kFirstSlotIndices = Indices({{0, 91}, {211, 221}, {249, 609}});

// The first pair with the index wins. The fallback lets a test list just the values it sets and
// leave the others at the processor's default.
float Find(const Pairs& pairs, std::uint32_t index, float otherwise)
{
    for (const auto& [i, value] : pairs)
        if (i == index)
            return value;
    return otherwise;
}

/**
    The values of a converted multi whose pairs avoid the transformed indices: every read-back
    parameter at the test processor's default (switches at 0.25 give 0, the five-step controls 0,
    the 129-step controls 0.7) or at its pair's value; the second program under "PROG2_"; "SplitKey" 0.5.
*/
Values ExpectedValues(const Pairs& multi, const Pairs& first, const Pairs& second)
{
    const float d = FakeProcessorLayout::kDefaultValue;
    Values values;
    // A switch is expected at 0 whatever its pair says. A test that turns one on has to overwrite
    // the entry itself, as the one with index 981 at 0.6 does.
    for (const std::uint32_t index : kMultiIndices)
        values[NameOf(index)] = kMultiSwitches.count(index) != 0 ? 0.0f : Find(multi, index, d);
    for (const std::uint32_t index : kFirstSlotIndices)
    {
        // Dropping the six characters of "PROG1_" leaves the part of the name that both slots
        // share, so one index yields the expected value of each slot.
        const std::string rest = NameOf(index).substr(6);
        values["PROG1_" + rest] = kFirstSlotSwitches.count(index) != 0 ? 0.0f : Find(first, index, d);
        // There is no switch case here: a second-slot value is expected as it stands in the file,
        // or at the default 0.25, because the thresholds apply to the first slot's indices alone.
        values["PROG2_" + rest] = Find(second, index, d);
    }
    // These overwrite what the loop above stored, so they must come after it. A pair for 579 or
    // 581 is therefore ignored, which is why callers have to avoid those indices.
    for (const char* prefix : {"PROG1_", "PROG2_"})
    {
        values[std::string(prefix) + "C330"] = 0.0f; // index 579 / 940 at 0.25: step 1 of 5
        values[std::string(prefix) + "C332"] = 0.7f; // index 581 / 942 at 0.25: step 32 of 129
    }
    values["SplitKey"] = 0.5f;
    return values;
}

// A failed load is reported without ending the test, since the fatal gtest assertions cannot be
// used in a function that returns a value. The caller then goes on with whatever the preset holds,
// and a later at() may throw.
PresetData Load(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(JuceBrivantLib::LoadPresetFile(path, preset, false)) << path;
    return preset;
}

class TalvexConversion : public TalvexFixture
{
protected:
    // Initialised after the base fixture's constructor and before any SetUp, so whatever
    // MakeConverter needs must be ready by then. As a member of the derived class it is also
    // destroyed before the fixture's own members.
    std::unique_ptr<TalvexConverter> mConverter = MakeConverter(FAKE_PROCESSOR_PATH);

    /** A scan and a conversion of every multi found, those converted before included. */
    void Run()
    {
        mConverter->Scan();
        // SelectOnly also resets the conversion states, so a second Run converts the same multis
        // again and saves them under new names.
        SelectOnly(*mConverter, {});
        mConverter->Convert();
    }

    /** The entries after a scan and a conversion by a converter of its own, the test processor in mode. */
    std::vector<ConversionEntry> ConvertWithMode(FakeProcessorLayout::Mode mode)
    {
        // A converter of its own starts without the programs that mConverter may have read. The
        // entries are returned by value, so they outlive it.
        TalvexConverter converter(mLegacyRoot, mNewRoot, FAKE_PROCESSOR_PATH);
        mFake.SetMode(mode);
        converter.Scan();
        converter.Convert();
        // The mode belongs to the fake processor and not to the converter, so it is put back
        // before later conversions can meet it.
        mFake.SetMode(FakeProcessorLayout::kNormal);
        return converter.GetPresets();
    }

    /** Selects the entries named, or every entry when none is named. */
    static void SelectOnly(TalvexConverter& converter, const std::set<std::string>& names)
    {
        // The reset covers all entries, including those not selected afterwards. An entry
        // converted earlier therefore reads kNotConverted again, although its saved preset stays
        // on disk.
        converter.ResetConversionStates();
        // Entries are matched by the name in the list, not by file stem, so several entries with
        // one name are selected together.
        for (ConversionEntry& entry : converter.GetPresets())
            entry.mSelected = names.empty() || names.count(entry.mName) != 0;
    }
};
} // namespace

// Checks which indices are transformed and how, before any clamping. Results below 0 or above 1
// are allowed here, since limiting them to the range is a later step of the conversion.
TEST(TalvexValueTransforms, ByAbsoluteIndex)
{
    struct Case
    {
        std::uint32_t index;
        float value;
        float expected;
    };
    // The five-step controls take the whole part of value * 5, limited to 0..4, and give (step -
    // 1) / 3: 0.7 gives 3.5, step 3, and so 2/3. The 129-step controls take the whole part of
    // value * 129 and look it up: 0.125 gives 16.125, step 16, and so 0.5. A step that is not in
    // the table leaves the value alone. The 1e-6 added to 2/129 keeps rounding from dropping it to
    // step 1.
    const Case programCases[] = {
        {579, 0.1f, -1.0f / 3.0f}, // step 0 of 5
        {579, 0.25f, 0.0f},        {579, 0.5f, 1.0f / 3.0f}, {579, 0.7f, 2.0f / 3.0f}, {579, 0.99f, 1.0f},
        {579, 1.0f, 1.0f}, // step 5 is limited to 4
        {940, 0.1f, -1.0f / 3.0f}, {940, 3.0f, 1.0f},       {940, -2.0f, -1.0f / 3.0f},
        {581, 0.1f, 0.4f}, // step 12
        {581, 0.05f, 0.2f},        // step 6
        {581, 0.08f, 0.08f},       // step 10: not in the table
        {581, 2.0f / 129.0f + 1e-6f, 0.0f}, {581, 0.125f, 0.5f}, {942, 1.0f, 1.0f}, {942, 5.0f, 1.0f},
        {942, 0.0f, 0.0f},         // step 0: not in the table, unchanged
        {942, 0.5f, 0.9f},         // step 64
        {328, 0.49f, 0.0f},        {328, 0.5f, 1.0f},       {343, 0.9f, 1.0f},       {423, 0.2f, 0.0f},
        {438, 0.6f, 1.0f},         {341, 0.3f, 0.3f},       {436, 0.7f, 0.7f},       {689, 0.3f, 0.3f}, // 328 + 361: unchanged
        {0, 1.3f, 1.3f},
    };
    for (const Case& c : programCases)
        EXPECT_NEAR(TalvexConverter::TransformProgramValue(c.index, c.value), c.expected, 1e-6)
            << c.index << " " << c.value;
    // NaN needs a check of its own, as it equals nothing, itself included. It has to come back as
    // NaN and must not be turned into a step number, because converting NaN to an integer is
    // undefined in C++.
    EXPECT_TRUE(std::isnan(TalvexConverter::TransformProgramValue(579, std::nanf(""))));

    // A switch turns on at exactly 0.5. The neighbours 982 and 1010 are not switches and keep
    // their values, and the negative value at 184 shows that this step does not clamp.
    const Case multiCases[] = {{981, 0.49f, 0.0f}, {981, 0.5f, 1.0f}, {1009, 0.7f, 1.0f}, {982, 0.7f, 0.7f},
                               {1010, 0.2f, 0.2f}, {184, -0.2f, -0.2f}};
    for (const Case& c : multiCases)
        EXPECT_FLOAT_EQ(TalvexConverter::TransformMultiValue(c.index, c.value), c.expected) << c.index;
}

TEST(TalvexNames, KeepValidCharacters)
{
    // Characters outside the kept set are removed, not replaced. An accented letter is two bytes
    // in UTF-8 and both go, which leaves "t 1" of the fourth text. The text with a zero byte is
    // built with its length, since a plain literal would end at the zero.
    const std::pair<std::string, std::string> cases[] = {
        {"Pad/One", "PadOne"},
        {"A:b\\c", "Abc"},
        {"Keep ._- (){}[]&' all", "Keep ._- (){}[]&' all"},
        {"\xC3\x89t\xC3\xA9 #1!", "t 1"},
        {std::string("nul\0in", 6), "nulin"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
    {
        std::string kept = text;
        TalvexConverter::KeepValidCharacters(kept);
        EXPECT_EQ(kept, expected) << text;
    }
}

TEST(TalvexChunkStreams, ReframedAsTheChunkReaderReadsThem)
{
    const Bytes info = Chunk(Tag("info"), {1, 2, 3, 4});
    const Bytes prog = Chunk(Tag("prog"), {5, 6, 7});
    const Bytes cach = Chunk(Tag("cach"), {});
    const Bytes mult = Chunk(Tag("mult"), {8});
    const Bytes cmul = Chunk(Tag("cmul"), {9, 9});
    const Bytes end = Chunk(Tag("end "), {});
    Bytes badMagic = Chunk(Tag("prog"), {1});
    // The message expected below shows this byte as the lowest of the number, 61636878 against
    // 6163686B, so the magic is read as little-endian.
    badMagic[0] = 0x78;
    // The body is announced with 10 bytes and keeps 6 after the cut, so the header is whole and
    // the body is not.
    Bytes shortBody = Chunk(Tag("prog"), Bytes(10, 1));
    shortBody.resize(shortBody.size() - 4);

    struct Case
    {
        const char* what;
        Bytes input;
        Bytes expected;
        std::string printed;
    };
    // Two kinds of trouble are told apart. An unknown tag costs its own chunk and reading goes on
    // behind it, while a bad magic or a cut header or body ends the stream and keeps the chunks
    // before it. Such a cut prints nothing, and neither does a missing end chunk.
    const Case cases[] = {
        {"program stream", Join({info, prog, cach, end}), Join({info, prog, cach, end}), ""},
        {"multi stream", Join({info, mult, cmul, end}), Join({info, mult, cmul, end}), ""},
        {"chunks after the end chunk", Join({info, end, prog}), Join({info, end}), ""},
        {"no end chunk", Join({info, prog}), Join({info, prog}), ""},
        {"an unknown tag is left out whole", Join({info, Chunk(Tag("abcd"), {1, 2, 3}), prog, end}),
         Join({info, prog, end}), "aireaieaiaei\n"},
        {"a bad magic ends the stream", Join({info, badMagic, prog}), info,
         "Chunk Reader : not a chunk 61636878 != 6163686B\n"},
        {"a short body ends the stream", Join({info, shortBody}), info, ""},
        {"a short header ends the stream", Join({info, Bytes(prog.begin(), prog.begin() + 10)}), info, ""},
        {"empty", {}, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::MemoryInputStream stream(c.input.data(), c.input.size(), false);
        // The byte put in beforehand must be gone afterwards, which shows that the reader replaces
        // the contents of the vector and does not append to them, even for an empty stream.
        ByteVector bytes = {42};
        const std::string printed = Printed([&] { ReadChunkStream(bytes, stream); });
        EXPECT_EQ(bytes, c.expected);
        EXPECT_EQ(printed, c.printed);
    }

    // The bytes taken from the stream are bounded: a body past the bound ends the stream.
    const Bytes large = Join({info, Chunk(Tag("prog"), Bytes(1000, 3)), end});
    juce::MemoryInputStream stream(large.data(), large.size(), false);
    ByteVector bytes;
    ReadChunkStream(bytes, stream, 500);
    EXPECT_EQ(bytes, info);
}

// Fixes the byte layout of the state: the order is multi, second program, first program, with the
// second under "Lower" and the first under "Upper". The three bodies share no byte value, so
// swapped blocks would fail the comparison.
TEST(TalvexStateBlob, ThreeNamedBlocksAfterAFloat)
{
    const ByteVector multi = {1, 2, 3};
    const ByteVector second = {4, 5};
    const ByteVector first = {6};
    // The strings are built with explicit lengths because they contain zero bytes, at which a
    // plain literal would end.
    const std::string expected = std::string("\0\0\0\0", 4) + "MultiFakePresetID" + std::string("\0\1\2\3\0\0\0\0", 8) +
                                 "LowerFakePresetID" + std::string("\0\4\5\0\0\0\0", 7) + "UpperFakePresetID" +
                                 std::string("\0\6\0\0\0\0", 6);
    const ByteVector blob = BuildStateBlob(multi, second, first);
    EXPECT_EQ(std::string(blob.begin(), blob.end()), expected);
    // The fixed part is 4 bytes at the start plus, for each of the three blocks, a 17-character
    // name, its zero byte and 4 bytes after the body: 4 + 3 * 22 = 70.
    EXPECT_EQ(blob.size(), 70u + 3u + 2u + 1u);
}

// Follows one multi from its files to the saved preset: list entry, state given to the processor,
// values, identity and the two children. The pairs lie mostly at the ends of the index ranges,
// where a range that is off by one would show.
TEST_F(TalvexConversion, MultisBecomeMultiPresetsWithTheirPrograms)
{
    const Pairs lead = {{0, 0.11f}, {91, 0.12f}, {211, 0.13f}, {249, 0.14f}, {609, 0.15f}, {328, 0.7f}};
    const Pairs bass = {{0, 0.21f}, {221, 0.22f}, {600, 0.23f}};
    const Pairs multiPairs = {{185, 0.31f}, {233, 0.32f}, {1010, 0.33f}, {981, 0.6f}};
    Program("User", "Lead", "U_LEAD", "Lead", lead, {{"Project", "Synths"}, {"Type", "Lead"}, {"Characteristics", "Warm"}});
    Program("User/Sub", "Bass", "U_BASS", "Bass", bass, {{"Characteristics", "Deep"}}, {true});
    const std::string path = Multi("Split", "Split/Pair", "Lead", "Bass", multiPairs,
                                   {{"Project", "Live Set"}, {"Type", "Split"}, {"Characteristics", "Big"}},
                                   {true});

    // The count is taken before the run, so the comparison concerns the states of this run alone.
    const int statesBefore = mFake.StateCount();
    Run();

    ASSERT_EQ(mConverter->GetPresets().size(), 1u);
    const ConversionEntry& entry = mConverter->GetPresets()[0];
    EXPECT_EQ(entry.mName, "Split/Pair");
    EXPECT_EQ(entry.mBank, "Live Set");
    // The type "Split" from the file is not shown in the list entry. It appears in the saved
    // preset's id, checked further down.
    EXPECT_EQ(entry.mType, "");
    EXPECT_EQ(entry.mSourcePath, path);
    EXPECT_EQ(entry.mState, kConverted);

    // One state: the multi's stream, then the second program's, then the first's.
    EXPECT_EQ(mFake.StateCount(), statesBefore + 1);
    EXPECT_EQ(mFake.LastState(), BuildStateBlob(MultiStream(multiPairs), ProgramStream(bass), ProgramStream(lead)));

    // The folder comes from the multi's "Project" and the file name from its name without the
    // slash. Losing that character does not count as a modification: the entry above is still
    // kConverted.
    const PresetData preset = Load(mNewRoot + "/Talvex V3/User/Live Set/SplitPair");
    Values expected = ExpectedValues(multiPairs, lead, bass);
    expected["PROG1_C79"] = 1.0f;  // index 328 at 0.7: a switch
    expected["MULTI_C10"] = 1.0f; // index 981 at 0.6: a switch
    ExpectValues(preset.values, expected);
    // 83 multi values, 464 for each program and "SplitKey" make 1012. The count would reveal
    // surplus values that a comparison by expected name could miss.
    EXPECT_EQ(preset.values.size(), 83u + 2u * 464u + 1u);

    const JuceBrivantLib::PresetDataId& id = preset.id;
    EXPECT_EQ(id.name, "SplitPair");
    EXPECT_EQ(id.bank, "Live Set");
    EXPECT_EQ(id.soundDesigner, "Live Set");
    EXPECT_EQ(id.type, "Split");
    EXPECT_EQ(id.mode, JuceBrivantLib::Multi);
    EXPECT_EQ(id.instrument, 7u);
    EXPECT_EQ(id.comment, "Converted preset from Kestrum 4 installation.");
    EXPECT_EQ(id.version, std::to_string(JuceBrivantLib::GetInstrumentVersion(7)));
    // The multi's own characteristics and those of both programs end up in one list.
    EXPECT_EQ(id.characteristics, (std::vector<std::string>{"Big", "Deep", "Warm"}));
    ASSERT_EQ(preset.children.size(), 2u);
    EXPECT_EQ(preset.children[0].name, "PROG__Lead");
    EXPECT_EQ(preset.children[0].soundDesigner, "Synths");
    EXPECT_EQ(preset.children[0].bank, "Synths");
    EXPECT_EQ(preset.children[0].type, "Lead");
    EXPECT_EQ(preset.children[0].mode, JuceBrivantLib::Single);
    EXPECT_EQ(preset.children[1].name, "PROG__Bass");
    // Bass has no "Project", so its designer and bank take these fallbacks, and its type stays
    // empty.
    EXPECT_EQ(preset.children[1].soundDesigner, "PROGRAMS");
    EXPECT_EQ(preset.children[1].bank, "From KS4");
    EXPECT_EQ(preset.children[1].type, "");
    EXPECT_EQ(preset.children[1].instrument, 7u);
}

TEST_F(TalvexConversion, OutOfRangeValuesAreClampedReportedAndMarkTheEntry)
{
    // The 0.1 at index 579 is in range in the file but becomes -1/3 in the transform. It is
    // reported like the 1.3, so the check runs on the transformed value.
    Program("User", "Lead", "U_LEAD", "Lead", {{0, 1.3f}, {579, 0.1f}});
    Program("User", "Bass", "U_BASS", "Bass", {{5, 0.4f}});
    Multi("Hot", "Hot", "Lead", "Bass", {{184, -0.2f}, {990, -4.0f}});
    Program("User", "Calm1", "U_CALM1", "Calm1", {});
    Multi("Calm", "Calm", "Calm1", "Calm1", {{184, -0.5f}});

    Run();
    EXPECT_EQ(EntryNamed(*mConverter, "Hot").mState, kConvertedModified);
    EXPECT_EQ(EntryNamed(*mConverter, "Calm").mState, kConverted); // "MasDTune" below 0 is only set to 0

    const PresetData hot = Load(mNewRoot + "/Talvex V3/User/From KS4/Hot");
    EXPECT_FLOAT_EQ(hot.values.at("PROG1_A0"), 1.0f);
    EXPECT_FLOAT_EQ(hot.values.at("PROG1_C330"), 0.0f);
    EXPECT_FLOAT_EQ(hot.values.at("MasDTune"), 0.0f);
    // Index 990 is the multi's C19, counted from C0 at 971. Its -4 is raised to the lower limit 0,
    // as 1.3 is lowered to 1.
    EXPECT_FLOAT_EQ(hot.values.at("MULTI_C19"), 0.0f);
    EXPECT_EQ(hot.id.soundDesigner, "Default");
    EXPECT_EQ(hot.id.type, "None");

    // The map keeps the value from before the clamping under the parameter's name. "MasDTune" is
    // missing from it although its -0.2 was changed too, because that correction is not counted as
    // a wrong value.
    const std::map<std::string, float>& wrong = GetTalvexWrongValues();
    EXPECT_FLOAT_EQ(wrong.at("PROG1_A0"), 1.3f);
    EXPECT_NEAR(wrong.at("PROG1_C330"), -1.0f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(wrong.at("MULTI_C19"), -4.0f);
    EXPECT_EQ(wrong.count("MasDTune"), 0u);

    const std::vector<std::string> messages = mLog.Messages();
    for (const char* line : {"Talvex parameter with wrong value :: PROG1_A0 : 1.3",
                             "Talvex parameter with wrong value :: MULTI_C19 : -4", "Converting  Hot"})
        EXPECT_EQ(std::count(messages.begin(), messages.end(), line), 1) << line;
}

TEST_F(TalvexConversion, ScanListsUserMultisAndIndexesPrograms)
{
    Program("User", "Lead", "U_LEAD", "Lead", {});
    Program("Factory", "Lead", "F_LEAD", "Factory Lead", {});
    Program("Factory/Deep", "Organ", "F_ORGAN", "Organ", {});
    Program("User", "Hidden", "U_HIDDEN", "Hidden", {}, {}, {false, 2});
    Multi("Listed", nullptr, "Lead", "Organ", {}, {{"Project", "Gig"}});
    Multi("Sub/Nested", "Nested", "Lead", "Lead", {});
    Multi(".Dot", "Dot", "Lead", "Lead", {});
    WriteLegacy("User", "Capitals.TMU", PresetFile("TalvexMulti", "M_C", "Capitals", {}, MultiStream({})));
    WriteLegacy("User", "Skipped.tmu", PresetFile("TalvexMulti", "M_S", "Skipped", {}, MultiStream({}), {false, 2}));

    mConverter->Scan();
    std::map<std::string, std::string> banks;
    for (const ConversionEntry& entry : mConverter->GetPresets())
        banks[entry.mName] = entry.mBank;
    // The multi without a name is listed as "Untitled", and the one in a subfolder is found. The
    // file starting with a dot, the one with the extension in capitals and the flagged one are
    // left out.
    EXPECT_EQ(banks, (std::map<std::string, std::string>{{"Untitled", "Gig"}, {"Nested", ""}}));

    // A factory program replaces a user program of the same stem; a flagged one is not indexed.
    const auto& index = mConverter->GetProgramIndex();
    EXPECT_EQ(index.size(), 2u);
    // The index is keyed by file stem and not by preset name: the factory file is named "Factory
    // Lead" inside but found under "Lead", the key by which multis refer to programs.
    EXPECT_EQ(index.at("Lead"), mLegacyRoot + "/Talvex V2/Save/Factory/Lead.tpr");
    EXPECT_EQ(index.at("Organ"), mLegacyRoot + "/Talvex V2/Save/Factory/Deep/Organ.tpr");
}

// Multi files whose XML part JUCE's parser never ended on (the scan hung, and closing the window
// did not end the program) or read past the end of: the small files themselves. Each is listed
// without its name, named in the log with the reason, and the scan goes on to the others.
TEST_F(TalvexConversion, AMultiWhoseXmlPartIsNoXmlIsListedUnnamedAndNamedInTheLog)
{
    Program("User", "Lead", "U_LEAD", "Lead", {});
    Multi("Good", "Good", "Lead", "Lead", {});
    // After the tag come a little-endian length and the text with its closing zero: 23 bytes here,
    // which makes 31 with the 8 before them. The sizes asserted below guard these hand-written
    // bytes against a slip.
    const TalvexFiles::Bytes instruction = {'X', 'M', 'L', 0,   23,  0,   0,   0,   '<', 'T', 'a',
                                            'l', 'v', 'e', 'x', 'M', 'u', 'l', 't', 'i', '>', '<',
                                            'b', '>', '<', '?', 'c', '?', '>', 'f', 0};
    const TalvexFiles::Bytes reference = {'X', 'M', 'L', 0,   17,  0,   0,   0,   '<', 'T', 'a', 'l', 'v',
                                          'e', 'x', 'M', 'u', 'l', 't', 'i', '>', '&', '#', 'x', 0};
    ASSERT_EQ(instruction.size(), 31u);
    ASSERT_EQ(reference.size(), 25u);
    const std::string instructionPath = WriteLegacy("User", "Instruction.tmu", instruction);
    const std::string referencePath = WriteLegacy("User", "Reference.tmu", reference);

    Brivant::Testing::RunGuarded("the scan", [&] { mConverter->Scan(); });
    // A multiset, because both unreadable files are listed under the same name and a set would
    // hide one of them.
    std::multiset<std::string> names;
    for (const ConversionEntry& entry : mConverter->GetPresets())
        names.insert(entry.mName);
    EXPECT_EQ(names, (std::multiset<std::string>{"Good", "Untitled", "Untitled"}));
    // Columns count from 1 within the XML text: "<TalvexMulti>" takes 13 and "<b>" ends at 16, so
    // the instruction starts at 17. In the other file the "&" follows the root tag directly, at
    // 14.
    EXPECT_TRUE(mLog.Has("The XML part of " + instructionPath +
                         " is not read: a processing instruction inside an element at line 1, column 17"));
    EXPECT_TRUE(mLog.Has("The XML part of " + referencePath + " is not read: unclosed token at line 1, column 14"));
}

TEST_F(TalvexConversion, FactoryProgramsAreIndexedOnlyWhenAMultiIsFound)
{
    Program("User", "Only", "U_ONLY", "Only", {});
    Program("Factory", "Organ", "F_ORGAN", "Organ", {});
    mConverter->Scan();
    EXPECT_TRUE(mConverter->GetPresets().empty());
    // With no multi to convert, the index holds the user program and the factory's Organ is
    // absent.
    EXPECT_EQ(mConverter->GetProgramIndex().size(), 1u);
    EXPECT_EQ(mConverter->GetProgramIndex().count("Only"), 1u);

    // Without the current product's folder nothing is listed.
    Multi("M", "M", "Only", "Only", {});
    fs::remove_all(mNewRoot + "/Talvex V3");
    mConverter->Scan();
    EXPECT_TRUE(mConverter->GetPresets().empty());
}

// Three multis of one name and project compete for one file name. The checks do not depend on
// which multi gets which name, since the order in which the files are found is not fixed here.
TEST_F(TalvexConversion, NamesAreMadeUniqueWithinAndAcrossRuns)
{
    Program("User", "PadA", "U_PADA", "Pad", {{1, 0.5f}});
    Program("User", "PadB", "U_PADB", "Pad", {{2, 0.5f}});
    for (const char* stem : {"One", "Two", "Three"})
        Multi(stem, "Twin", "PadA", "PadB", {{185, 0.5f}}, {{"Project", "Set"}});
    Run();
    for (const char* name : {"Twin", "Twin Copy", "Twin Copy 2"})
        EXPECT_TRUE(fs::exists(mNewRoot + "/Talvex V3/User/Set/" + name)) << name;
    for (const ConversionEntry& entry : mConverter->GetPresets())
        EXPECT_EQ(entry.mState, kConverted);

    // Two programs of one name get different child names; the second run gives the multis new ones.
    const PresetData first = Load(mNewRoot + "/Talvex V3/User/Set/Twin");
    ASSERT_EQ(first.children.size(), 2u);
    EXPECT_EQ(first.children[0].name, "PROG__Pad");
    EXPECT_EQ(first.children[1].name, "PROG__Pad Copy");

    // The presets saved by the first run are still on disk and their names count as taken, so
    // numbering continues at 3.
    Run();
    for (const char* name : {"Twin Copy 3", "Twin Copy 4", "Twin Copy 5"})
        EXPECT_TRUE(fs::exists(mNewRoot + "/Talvex V3/User/Set/" + name)) << name;
}

// A multi named in other letters alone kept nothing of its name and failed to save: it takes the
// name "Preset", counted as modified, as does a program of such a name among its children.
TEST_F(TalvexConversion, NamesOfOtherLettersAloneTakeAFallback)
{
    // Each letter is two UTF-8 bytes that the name filter removes, so nothing remains of the 510
    // bytes.
    std::string accented;
    for (int i = 0; i < 255; ++i)
        accented += "\xC3\xA9";
    Program("User", "Pad", "U_PAD", accented.c_str(), {{1, 0.5f}});
    Multi("One", accented.c_str(), "Pad", "Pad", {{185, 0.5f}}, {{"Project", "Set"}});
    Run();
    ASSERT_EQ(mConverter->GetPresets().size(), 1u);
    // Unlike a " Copy" ending or a dropped slash, a replaced name marks the entry as modified.
    EXPECT_EQ(mConverter->GetPresets()[0].mState, kConvertedModified);
    const PresetData multi = Load(mNewRoot + "/Talvex V3/User/Set/Preset");
    ASSERT_EQ(multi.children.size(), 2u);
    EXPECT_EQ(multi.children[0].name, "PROG__Preset");
}

// Shows that a program's values are kept under its id and reused by later multis, in either slot.
// The converter has to be the same one for both runs, since the kept values live in it.
TEST_F(TalvexConversion, ProgramsAreReadOncePerIdAndNeverMergedWithoutOne)
{
    Program("User", "Shared", "U_SHARED", "Shared", {{0, 0.61f}, {300, 0.62f}});
    Program("User", "Other", "U_OTHER", "Other", {{0, 0.71f}});
    Multi("First", "First", "Shared", "Other", {});
    Run();

    // The shared program's file changes, but its id is known: the second multi copies what the
    // first read, and the values read from slot 1 land under "PROG2_".
    Program("User", "Shared", "U_SHARED", "Shared", {{0, 0.99f}, {300, 0.98f}});
    Multi("Second", "Second", "Other", "Shared", {});
    Program("User", "NoIdA", "", "Anonymous", {{0, 0.41f}});
    Program("User", "NoIdB", "", "Anonymous", {{0, 0.42f}});
    Multi("Third", "Third", "NoIdA", "NoIdB", {});
    Run();

    const PresetData second = Load(mNewRoot + "/Talvex V3/User/From KS4/Second");
    // 0.61 is the value from the first run; the file now says 0.99. Shared was in slot 1 then and
    // is in slot 2 now, so its values have moved from "PROG1_" to "PROG2_" names.
    EXPECT_FLOAT_EQ(second.values.at("PROG2_A0"), 0.61f);
    EXPECT_FLOAT_EQ(second.values.at("PROG2_C51"), 0.62f);
    EXPECT_FLOAT_EQ(second.values.at("PROG1_A0"), 0.71f);
    EXPECT_EQ(second.children[1].name, "PROG__Shared");

    const PresetData third = Load(mNewRoot + "/Talvex V3/User/From KS4/Third");
    // The two programs share a name and differ in this one value, so merging them would show as
    // the same number in both slots.
    EXPECT_FLOAT_EQ(third.values.at("PROG1_A0"), 0.41f);
    EXPECT_FLOAT_EQ(third.values.at("PROG2_A0"), 0.42f);
    EXPECT_EQ(third.children[0].name, "PROG__Anonymous");
    EXPECT_EQ(third.children[1].name, "PROG__Anonymous Copy");
}

// Three ways lead to the default program: a stem that is not in the index ("Nowhere"), a program
// whose stream is empty ("Empty") and the name "Default".
TEST_F(TalvexConversion, TheDefaultProgramStandsInForMissingOrEmptyPrograms)
{
    Program("Factory", TalvexConverter::kDefaultProgramId, "U_DEFAULT", "Init", {{7, 0.77f}});
    Program("User", "Lead", "U_LEAD", "Lead", {{7, 0.17f}});
    WriteLegacy("User", "Empty.tpr", PresetFile("TalvexProgram", "U_EMPTY", "Empty", {}, {}));
    Multi("Unknown", "Unknown", "Lead", "Nowhere", {});
    Multi("EmptyProgram", "EmptyProgram", "Lead", "Empty", {});
    Multi("Defaults", "Defaults", "Default", "Default", {});

    mConverter->Scan();
    // One multi is converted alone, so that the last state the fake processor saw is surely the
    // one of "Unknown".
    SelectOnly(*mConverter, {"Unknown"});
    mConverter->Convert();
    const Bytes init = ProgramStream({{7, 0.77f}});
    EXPECT_EQ(mFake.LastState(), BuildStateBlob(MultiStream({}), init, ProgramStream({{7, 0.17f}})));
    SelectOnly(*mConverter, {"EmptyProgram", "Defaults"});
    mConverter->Convert();
    for (const char* name : {"Unknown", "EmptyProgram", "Defaults"})
    {
        SCOPED_TRACE(name);
        // "Unknown" was converted, but the second SelectOnly reset its state and did not select it
        // again. Its preset from the first conversion is still there to be loaded.
        EXPECT_EQ(EntryNamed(*mConverter, name).mState, std::string(name) == "Unknown" ? kNotConverted : kConverted);
        const PresetData preset = Load(mNewRoot + "/Talvex V3/User/From KS4/" + name);
        EXPECT_FLOAT_EQ(preset.values.at("PROG2_A7"), 0.77f);
        EXPECT_EQ(preset.children.at(1).name, "PROG__Init");
    }
    EXPECT_FLOAT_EQ(Load(mNewRoot + "/Talvex V3/User/From KS4/Defaults").values.at("PROG1_A7"), 0.77f);

    // Without the default program a missing program fails its multi alone.
    fs::remove(mLegacyRoot + "/Talvex V2/Save/Factory/" + TalvexConverter::kDefaultProgramId + ".tpr");
    // mConverter has already indexed and read the default program, so a new converter is needed to
    // meet its absence.
    TalvexConverter fresh(mLegacyRoot, mNewRoot, FAKE_PROCESSOR_PATH);
    fresh.Scan();
    SelectOnly(fresh, {});
    fresh.Convert();
    EXPECT_EQ(EntryNamed(fresh, "Unknown").mState, kFailed);
    EXPECT_EQ(EntryNamed(fresh, "EmptyProgram").mState, kFailed);
    const std::string path = mLegacyRoot + "/Talvex V2/Save/User/Unknown.tmu";
    const std::vector<std::string> messages = mLog.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Failed to convert " + path + " (Unknown) with error : Failed to find Default preset"),
              1);
}

TEST_F(TalvexConversion, ANamelessProcessorOrMultiFailsThePreset)
{
    struct Case
    {
        FakeProcessorLayout::Mode mode;
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {FakeProcessorLayout::kNoNames, "Nameless", "The processor gives no name for parameter 0"},
        {FakeProcessorLayout::kNormal, "", "The multi has no name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Clearing the user folder leaves one multi per case, as the check for a single entry
        // requires.
        fs::remove_all(mLegacyRoot + "/Talvex V2/Save/User");
        Program("User", "Lead", "U_LEAD", "Lead", {{3, 0.9f}});
        const std::string path = Multi("Multi", c.name, "Lead", "Lead", {{185, 0.9f}});
        const std::vector<ConversionEntry> entries = ConvertWithMode(c.mode);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].mState, kFailed);
        // A failed conversion must leave no file behind, not even a partial preset.
        EXPECT_TRUE(FilesBelow(mNewRoot + "/Talvex V3").empty());
        const std::vector<std::string> messages = mLog.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "Failed to convert " + path + " (" + c.name + ") with error : " + c.error),
                  1);
    }
}

// The state's return value decides about a warning and nothing else: refusal is logged, silent
// ignoring cannot be noticed, and both multis are saved as kConverted.
TEST_F(TalvexConversion, TheAnswerToTheStateDoesNotDecideTheConversion)
{
    // A processor that refuses or ignores the state shows its defaults: the multi is saved with them.
    struct Case
    {
        FakeProcessorLayout::Mode mode;
        const char* name;
        bool warned;
    };
    for (const Case& c : {Case{FakeProcessorLayout::kRefuseState, "Refused", true},
                          Case{FakeProcessorLayout::kIgnoreState, "Ignored", false}})
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(mLegacyRoot + "/Talvex V2/Save/User");
        Program("User", "Lead", "U_LEAD", "Lead", {{3, 0.9f}});
        Program("User", "Pad", "U_PAD", "Pad", {{4, 0.8f}});
        const std::string path = Multi(c.name, c.name, "Lead", "Pad", {{185, 0.9f}});
        const std::vector<ConversionEntry> entries = ConvertWithMode(c.mode);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].mState, kConverted);
        // The files hold 0.9 and 0.8, but the defaults are expected: saved values are read back
        // from the processor, not copied from the files.
        ExpectValues(Load(mNewRoot + "/Talvex V3/User/From KS4/" + c.name).values, ExpectedValues({}, {}, {}));
        const std::vector<std::string> messages = mLog.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "The processor refused the state of \"" + path + "\" (" + c.name + ")"),
                  c.warned ? 1 : 0);
    }
}

// An unread slot whose program was converted before keeps that conversion: the warning says so.
TEST_F(TalvexConversion, UnreadSlotsOfProgramsConvertedBeforeSayWhatTheyHold)
{
    const std::string lead = Program("User", "Lead", "U_LEAD", "Lead", {{3, 0.9f}});
    const std::string pad = Program("User", "Pad", "U_PAD", "Pad", {{4, 0.6f}});
    Program("User", "Keys", "U_KEYS", "Keys", {{5, 0.3f}});
    // Converting "Early" first makes Lead a program with kept values before "Cut" needs it. Pad is
    // not part of it and stays unknown.
    Multi("Early", "Early", "Lead", "Keys", {{187, 0.7f}});
    const Bytes whole = MultiStream({{185, 0.9f}});
    // The cut leaves 34 bytes and falls inside the multi's own settings. As the multi's block
    // comes first in the state, the two program blocks behind it are not read either.
    const Bytes cut(whole.begin(), whole.begin() + 16 + 12 + 6);
    const std::string cutPath = WriteLegacy(
        "User", "Cut.tmu", PresetFile("TalvexMulti", "M_CUT", "Cut", {{"Program1", "Lead"}, {"Program2", "Pad"}}, cut));

    mConverter->Scan();
    SelectOnly(*mConverter, {"Early"});
    mConverter->Convert();
    SelectOnly(*mConverter, {"Cut"});
    mConverter->Convert();
    const std::vector<std::string> messages = mLog.Messages();
    const auto count = [&](const std::string& line) { return std::count(messages.begin(), messages.end(), line); };
    const std::string ofCut = " of \"" + cutPath + "\" (Cut)";
    const std::string processor = ": its values are those the processor held before";
    EXPECT_EQ(count("The processor could not read the multi's own settings" + ofCut + processor), 1);
    EXPECT_EQ(count("The processor could not read Program2 \"" + pad + "\"" + ofCut + processor), 1);
    EXPECT_EQ(count("The processor could not read Program1 \"" + lead + "\"" + ofCut +
                    ": its values are those of its earlier conversion"),
              1);
    // Lead's 0.9 comes from the earlier conversion. The multi and slot 2 show defaults and not
    // Early's 0.7 at 187 or 0.3 at 5, so nothing of the previous multi is left in the processor.
    ExpectValues(Load(mNewRoot + "/Talvex V3/User/From KS4/Cut").values, ExpectedValues({}, {{3, 0.9f}}, {}));
}

TEST_F(TalvexConversion, SlotsThatTheProcessorCouldNotReadAreNamedAndNotKeptForOtherMultis)
{
    const std::string lead = Program("User", "Lead", "U_LEAD", "Lead", {{3, 0.9f}});
    const std::string pad = Program("User", "Pad", "U_PAD", "Pad", {{4, 0.6f}});
    Bytes brokenStream = ProgramStream({{3, 0.4f}});
    // Inverting the first byte spoils the magic of the first chunk, so none of this program's
    // stream can be read.
    brokenStream[0] ^= 0xFF;
    const std::string broken =
        WriteLegacy("User", "Broken.tpr", PresetFile("TalvexProgram", "U_BROKEN", "Broken", {}, brokenStream));
    // A multi cut inside its 'mult' chunk: its 'info' chunk alone is whole.
    const Bytes whole = MultiStream({{185, 0.9f}});
    const Bytes cut(whole.begin(), whole.begin() + 16 + 12 + 6);
    const std::string cutPath = WriteLegacy(
        "User", "Cut.tmu", PresetFile("TalvexMulti", "M_CUT", "Cut", {{"Program1", "Lead"}, {"Program2", "Pad"}}, cut));
    Program("User", "Keys", "U_KEYS", "Keys", {{5, 0.3f}});
    const std::string badFirst = Multi("BadFirst", "BadFirst", "Broken", "Keys", {{186, 0.8f}});
    Multi("Later", "Later", "Lead", "Pad", {{187, 0.7f}});
    const std::string ending = ": its values are those the processor held before";

    mConverter->Scan();
    SelectOnly(*mConverter, {"Cut", "BadFirst"});
    mConverter->Convert();
    const std::vector<std::string> messages = mLog.Messages();
    const auto count = [&](const std::string& line) { return std::count(messages.begin(), messages.end(), line); };
    const std::string ofCut = " of \"" + cutPath + "\" (Cut)" + ending;
    EXPECT_EQ(count("The processor could not read the multi's own settings" + ofCut), 1);
    EXPECT_EQ(count("The processor could not read Program2 \"" + pad + "\"" + ofCut), 1);
    EXPECT_EQ(count("The processor could not read Program1 \"" + lead + "\"" + ofCut), 1);
    EXPECT_EQ(count("The processor could not read Program1 \"" + broken + "\" of \"" + badFirst + "\" (BadFirst)" + ending),
              1);
    // The total of four, three for "Cut" and one for "BadFirst", also proves that no warning was
    // given for Keys.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& line) { return line.find("could not read") != std::string::npos; }),
              4);

    // Both are saved as the processor read them back: the intact second slot of BadFirst is Keys.
    EXPECT_EQ(EntryNamed(*mConverter, "Cut").mState, kConverted);
    EXPECT_EQ(EntryNamed(*mConverter, "BadFirst").mState, kConverted);
    const PresetData badFirstPreset = Load(mNewRoot + "/Talvex V3/User/From KS4/BadFirst");
    // The second program's block stands before the first's in the state, so Keys is read before
    // the broken stream is reached. The broken slot shows defaults, not its file's 0.4.
    ExpectValues(badFirstPreset.values, ExpectedValues({{186, 0.8f}}, {}, {{5, 0.3f}}));
    EXPECT_EQ(badFirstPreset.children.at(0).name, "PROG__Broken");

    // Lead and Pad were read from unread slots of Cut only: a later multi reads them again.
    SelectOnly(*mConverter, {"Later"});
    mConverter->Convert();
    // Had the defaults read from Cut's unread slots been kept under the programs' ids, 0.9 and 0.6
    // would be missing here.
    ExpectValues(Load(mNewRoot + "/Talvex V3/User/From KS4/Later").values,
                 ExpectedValues({{187, 0.7f}}, {{3, 0.9f}}, {{4, 0.6f}}));
}

// The steps build on each other: no library, a file that is not a library, a usable one, and
// finally the development one. The development link must be made last, as it would otherwise stand
// in for the missing library of the first step.
TEST_F(TalvexConversion, LibraryChoice)
{
    const std::string installed = mLegacyRoot + TalvexConverter::kInstalledLibrary;
    const std::string development = (mTemp.Path() / "project/res/libmigrengine.so").string();
    const auto link = [](const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        fs::create_symlink(FAKE_PROCESSOR_PATH, path);
    };
    Program("User", "Lead", "U_LEAD", "Lead", {});
    Multi("M", "M", "Lead", "Lead", {{185, 0.9f}});

    {
        TalvexConverter none(mLegacyRoot, mNewRoot, installed);
        EXPECT_FALSE(none.HasProcessor());
        none.Scan();
        EXPECT_TRUE(none.GetPresets().empty());
        const std::vector<std::string> messages = mLog.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), installed + " doesn't exist"), 1);
    }
    {
        fs::create_directories(fs::path(installed).parent_path());
        // WriteFile takes a path relative to the temporary folder, hence the conversion from the
        // absolute one.
        mTemp.WriteFile(fs::relative(installed, mTemp.Path()).string(), "not a library");
        TalvexConverter broken(mLegacyRoot, mNewRoot, installed);
        EXPECT_FALSE(broken.HasProcessor());
        const std::vector<std::string> messages = mLog.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Failed to load library : " + installed), 1);
        // Creating a symlink fails if the path exists, so the dummy file has to go before the link
        // is made.
        fs::remove(installed);
    }
    link(installed);
    {
        TalvexConverter converter(mLegacyRoot, mNewRoot, installed);
        EXPECT_TRUE(converter.HasProcessor());
        converter.Scan();
        EXPECT_EQ(converter.GetPresets().size(), 1u);
    }
    link(development);
    {
        TalvexConverter converter(mLegacyRoot, mNewRoot, "/nowhere/libmigrengine.so");
        EXPECT_TRUE(converter.HasProcessor());
        const std::vector<std::string> messages = mLog.Messages();
        // The log shows the path as it was put together from the resources folder, with the ".."
        // parts left in, so it is compared in that form and not with the shorter path used for the
        // link.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "Using dev engine : " + mAppResources + "/../../project/res/libmigrengine.so"), 1);
    }
}

TEST_F(TalvexConversion, OneStateAndOneBlockPerMultiAndTheProcessorEndsWithTheConverter)
{
    Program("User", "Lead", "U_LEAD", "Lead", {});
    Multi("A", "A", "Lead", "Lead", {{185, 0.9f}});
    Multi("B", "B", "Lead", "Lead", {{186, 0.9f}});
    // mConverter already holds its processor at this point, so the live count includes it and must
    // fall by one when the converter is destroyed.
    const int live = mFake.LiveCount();
    const int states = mFake.StateCount();
    const int blocks = mFake.ProcessCount();
    const int terminated = mFake.TerminateCount();
    Run();
    EXPECT_EQ(mFake.StateCount() - states, 2);
    EXPECT_EQ(mFake.ProcessCount() - blocks, 2);
    mConverter.reset();
    EXPECT_EQ(mFake.TerminateCount() - terminated, 1);
    EXPECT_EQ(mFake.LiveCount(), live - 1);
}
