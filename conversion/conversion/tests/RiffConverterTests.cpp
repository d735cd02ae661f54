/*
 * Checks how RIFF preset files of two products, Vantor and Gashel, turn into saved presets. Two
 * tests query the converters directly, for their parameter tables and their decoding of names and
 * curve blocks. The others use a fixture that gives each test its own legacy, new and temporary
 * folders: they write preset bytes, run Scan and then Convert, and load what was saved. Scan must
 * come first, because Convert works on the entries that Scan listed. Expected values come from the
 * converters' own name tables paired with the floats written, so the tests that pin table
 * positions and cleaned bytes support the rest.
 */
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "ConversionExpectations.h"
#include "ConversionTestSupport.h"
#include "presetfiles/InstrumentTable.h"
#include "conversion/riff/GashelConverter.h"
#include "conversion/riff/VantorConverter.h"
#include "legacyfixtures/RiffPresetBytes.h"

using namespace Brivant;
using namespace ConversionTesting;
using namespace Brivant::LegacyFixtures::RiffPresetBytes;
using JuceBrivantLib::PresetData;
using Values = std::map<std::string, float>;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A load that fails is reported with its path but does not end the test: the caller still gets the
// preset object and its later checks run too.
PresetData Load(const std::string& path)
{
    PresetData preset;
    EXPECT_TRUE(JuceBrivantLib::LoadPresetFile(path, preset, false)) << path;
    return preset;
}

// The iterator constructor takes the length from the range, so zero bytes inside the data are
// kept. The string stands both for file contents and for the binary texts that a preset stores.
std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Fills 512 bytes with a pattern that depends on the seed. As 7 is odd, the pattern runs through
// all 256 byte values, zero included, before it repeats, so a block cut at a zero byte would be
// noticed. Two seeds give blocks that differ at every position, which shows blocks stored in the
// wrong order.
Bytes RawBlock(std::uint8_t seed)
{
    Bytes block(512);
    // The sum wraps at 256: with seed 5, byte 36 is 5 + 252 = 257, stored as 1.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(seed + i * 7);
    return block;
}

// The curve blocks of a valid Vantor preset: block 1 has a leading 40 and a negative third float,
// block 2 a leading 31 and a NaN first float; the others are plain.
Bytes VantorCurves()
{
    Bytes curves = Concat({CurveBlock(40, {0.1f, 0.2f, -1.5f}), CurveBlock(31, {kNaN, 0.3f})});
    // Blocks 3 to 6 lead with their own number, so an exchange of two of them changes the stored
    // texts.
    for (std::uint32_t k = 3; k <= 6; ++k)
        curves = Concat({curves, CurveBlock(k, {0.0f, -0.0f, 1e6f})});
    return curves;
}

// A Vantor preset whose every value is in range, with an out-of-range "Mono/Poly" (left out) and
// "MIDI Channel" (stored as 0).
PresetValues VantorPreset()
{
    PresetValues preset;
    preset.prui = Concat({NameText(Units("Lead")), VantorCurves()});
    preset.vstp = Floats(RampValues(155));
    Bytes raw;
    for (std::uint8_t k = 0; k < 6; ++k)
        raw = Concat({raw, RawBlock(k)});
    // The layout follows the 61 names of table 2: 36 floats, six raw blocks for positions 36 to
    // 41, 16 modulation floats for 42 to 57, then three last floats for 58 to 60. Of these, 1.5 is
    // "Mono/Poly" and 2.0 is "MIDI Channel".
    preset.proc = Concat({Floats(RampValues(36, 0.01f)), raw, Floats(RampValues(16, 0.02f)), Floats({1.5f, 0.5f, 2.0f})});
    return preset;
}

// A Gashel preset with an out-of-range value at an ignored position.
PresetValues GashelPreset()
{
    PresetValues preset;
    preset.prui = NameText(Units("Keys"));
    preset.vstp = Floats(RampValues(102));
    std::vector<float> proc = RampValues(27, 0.03f);
    // Positions 0 and 1 are not stored. A 7.0 at position 2 makes a conversion fail, as a later
    // case shows, so a preset that converts with these two values proves that they are skipped
    // before any range check.
    proc[0] = 7.0f;
    proc[1] = -3.0f;
    preset.proc = Floats(proc);
    return preset;
}

// The values a converter must store for a preset: names of its tables against the floats given.
Values Expected(const IWLV1Converter& converter, int type, const std::vector<float>& floats, std::size_t skipFrom = 0,
                std::size_t skipTo = 0)
{
    Values values;
    const auto& names = converter.GetChunkParameterNames(type);
    // Names and floats are counted separately because a skipped name has no float in the list.
    // With 36 to 42 skipped, name 42 takes float 36. The default range of 0 to 0 skips nothing.
    for (std::size_t k = 0, f = 0; k < names.size(); ++k)
    {
        if (k >= skipFrom && k < skipTo)
            continue;
        // at() throws when the list has fewer floats than there are names to fill, but floats left
        // over go unnoticed. A name that occurs twice keeps its last value.
        values[names[k]] = floats.at(f++);
    }
    return values;
}

// Gives each test both converters over its own folders, and points TMPDIR at an empty folder so
// that a temporary file left behind can be seen. The environment belongs to the whole process, so
// the destructor has to put it back.
class RiffConversion : public ConversionFixture
{
protected:
    RiffConversion()
    {
        // A temporary file would go to a folder of this test's own: none is made.
        fs::create_directories(mTemporaryFolder);
        // The value is copied before setenv runs, since the pointer from getenv may no longer be
        // valid after the variable changes.
        if (const char* previous = std::getenv("TMPDIR"))
            mPreviousTemporary = previous;
        ::setenv("TMPDIR", mTemporaryFolder.c_str(), 1);
        // A product's folder must exist below the new root, or its Scan lists nothing.
        fs::create_directories(mNewRoot + "/Vantor V2");
        fs::create_directories(mNewRoot + "/Gashel V2");
    }

    ~RiffConversion() override
    {
        // A variable that was not set before is removed instead of being set to an empty text,
        // which is why the previous value is optional.
        if (mPreviousTemporary)
            ::setenv("TMPDIR", mPreviousTemporary->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    /** Writes a file below the product's "User" folder; returns its path. */
    std::string Write(const IWLV1Converter& converter, const std::string& relativePath, const Bytes& bytes) const
    {
        // The first folder of the relative path becomes the bank of the entry: "Bank/Listed.vtrp"
        // is listed as "Listed" in "Bank". The returned full path is the one that entries and log
        // lines carry.
        return mTemp.WriteFile("legacy/" + converter.GetOldProductName() + "/Preset Library/User/" + relativePath, AsText(bytes))
            .string();
    }

    // Lists what lies directly in the temporary folder at the moment of the call; an empty list
    // means that nothing was left there.
    std::vector<std::string> TemporaryEntries() const
    {
        std::vector<std::string> entries;
        for (fs::directory_iterator entry(mTemporaryFolder), end; entry != end; ++entry)
            entries.push_back(entry->path().filename().string());
        return entries;
    }

    std::string mTemporaryFolder = (mTemp.Path() / "tmp").string();
    std::optional<std::string> mPreviousTemporary;
    VantorConverter mVantor{mLegacyRoot, mNewRoot};
    GashelConverter mGashel{mLegacyRoot, mNewRoot};
};
} // namespace

TEST(RiffProductTables, SizesAndNamesAtEveryRunBoundary)
{
    // The roots need not exist, as this test only asks for tables and scans nothing.
    VantorConverter vantor("/legacy", "/new");
    GashelConverter gashel("/legacy", "/new");
    // Type 0 names the "VSTP" floats, type 1 the "PRUI" content and type 2 the "PROC" content.
    // Vantor's 7 "PRUI" names are the preset type and six curve blocks.
    EXPECT_EQ(vantor.GetChunkParameterNames(0).size(), 155u);
    EXPECT_EQ(vantor.GetChunkParameterNames(1).size(), 7u);
    EXPECT_EQ(vantor.GetChunkParameterNames(2).size(), 61u);
    EXPECT_EQ(gashel.GetChunkParameterNames(0).size(), 102u);
    EXPECT_EQ(gashel.GetChunkParameterNames(1).size(), 1u);
    EXPECT_EQ(gashel.GetChunkParameterNames(2).size(), 27u);

    struct Case
    {
        const IWLV1Converter& converter;
        int type;
        std::size_t position;
        const char* name;
    };
    // The positions lie mostly where one run of names ends and the next begins, where a missing or
    // extra name would shift all that follows. Parameter p of board b is at 71 + 6 * (b - 1) + (p
    // - 1): board 2 parameter 1 gives 77 and board 8 parameter 6 gives 118, so the board switches
    // start at 119.
    const Case cases[] = {
        {vantor, 0, 0, "Master Volume"},
        {vantor, 0, 10, "VCO Hard Sync"},
        {vantor, 0, 11, "ENV1 Attack"},
        {vantor, 0, 23, "SubOsc/Noise Mix"},
        {vantor, 0, 36, "LFO2 Sync"},
        {vantor, 0, 48, "Overdrive On/Off"},
        {vantor, 0, 58, "Chorus On/Off"},
        {vantor, 0, 70, "Delay On/Off"},
        {vantor, 0, 71, "Voice Progr board 1 param 1"},
        {vantor, 0, 77, "Voice Progr board 2 param 1"},
        {vantor, 0, 118, "Voice Progr board 8 param 6"},
        {vantor, 0, 119, "Board 1 On/Off"},
        {vantor, 0, 126, "Board 8 On/Off"},
        {vantor, 0, 127, "Voice Programmer param 1 On/Off"},
        {vantor, 0, 138, "Keyboard Follow param 6 On/Off"},
        {vantor, 0, 139, "Playing Modes"},
        {vantor, 0, 143, "Modulation Matrix On/Off"},
        {vantor, 0, 144, "Modulation 1 Amount"},
        {vantor, 0, 152, "LFO2 Fade In"},
        {vantor, 0, 154, "Overdrive damping"},
        {vantor, 1, 0, "PresetType"},
        {vantor, 1, 6, "Kbd Follow GUI 6"},
        {vantor, 2, 0, "Assign Param 1"},
        {vantor, 2, 11, "Voice Programmer param min 6"},
        {vantor, 2, 12, "Voice Programmer param max 1"},
        {vantor, 2, 35, "Kbd Follow param max 6"},
        {vantor, 2, 36, "Kbd Follow values 1"},
        {vantor, 2, 42, "Modulation 1 Source"},
        {vantor, 2, 57, "Modulation 8 Destination"},
        {vantor, 2, 58, "Mono/Poly"},
        {vantor, 2, 60, "MIDI Channel"},
        {gashel, 0, 0, "Volume"},
        {gashel, 0, 12, "Sustain Pedal Noise"},
        {gashel, 0, 20, "Chorus"},
        {gashel, 0, 30, "Phaser"},
        {gashel, 0, 31, "32 Hz low shelf gain"},
        {gashel, 0, 51, "Overdrive"},
        {gashel, 0, 63, "Pitch-shift chorus"},
        {gashel, 0, 78, "Reverb Mix"},
        {gashel, 0, 91, "Auto-Wah"},
        {gashel, 0, 101, "Volume pedal"},
        {gashel, 1, 0, "PresetType"},
        {gashel, 2, 1, "PARAM_TO_IGNORE"},
        {gashel, 2, 2, "Gashel Variation"},
        {gashel, 2, 7, "FX in slot 5"},
        {gashel, 2, 8, "Output Signal Path"},
        {gashel, 2, 13, "Vowel position 5 X"},
        {gashel, 2, 18, "Vowel position 5 Y"},
        {gashel, 2, 23, "Velocity Curve Point 5 Y"},
        {gashel, 2, 24, "Velocity Curve Point 2 X"},
        {gashel, 2, 26, "Velocity Curve Point 4 X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.converter.GetChunkParameterNames(c.type).at(c.position), c.name) << c.type << "/" << c.position;

    // An unknown type prints an error and falls back to table 0. The addresses are compared, so
    // the same table must be returned by reference and not as a copy.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(&vantor.GetChunkParameterNames(5), &vantor.GetChunkParameterNames(0)); }),
              "Error: Bad ChunkType\n");
    EXPECT_EQ(IWLV1Converter::GetChunkId(7).ToString(), "ERRO");
}

TEST(RiffValueDecoding, NameTextsAndCurveBlocks)
{
    struct NameCase
    {
        const char* what;
        std::vector<std::uint16_t> units;
        std::string expected;
    };
    std::vector<std::uint16_t> full(32, 'x');
    // Only the low byte of a unit counts: 0x0150 gives 0x50, "P", and 0x0261 gives 0x61, "a". For
    // the same reason 0x0100 ends a text although the unit itself is not zero. A low byte above
    // 127 becomes two bytes in UTF-8, as 0xE9 becomes C3 A9.
    const NameCase names[] = {
        {"four letters then zero units", Units("Bass"), "Bass"},
        {"a unit above 255 gives its low byte", {0x0150, 0x0261, 'd'}, "Pad"},
        {"a unit whose low byte is zero ends the text", {'A', 0x0100, 'B'}, "A"},
        {"a unit below 256 is its Latin-1 character, in UTF-8", {'S', 0x00E9, 'r', 0x00E0}, "S\xc3\xa9r\xc3\xa0"},
        {"no zero unit: 32 characters", full, std::string(32, 'x')},
        {"empty", {}, ""},
    };
    for (const NameCase& c : names)
    {
        const Bytes bytes = NameText(c.units);
        ValueCursor cursor(bytes.data(), bytes.data() + bytes.size(), "PRUI");
        EXPECT_EQ(IWLV1Converter::ReadNameText(cursor), c.expected) << c.what;
        // The whole field must be consumed even when the text ends early; otherwise the curve
        // blocks that follow a name would be read from the wrong place.
        EXPECT_EQ(cursor.GetRemaining(), 0u) << c.what;
    }

    // A leading 40 becomes 0, while negative numbers, NaN and minus infinity become 0.0. Negative
    // zero and 3.0 stay, so there is no upper limit of 1 here. A block is 4 bytes and 95 floats,
    // 384 bytes in all, of which the last 89 floats are untouched.
    const Bytes curve = CurveBlock(40, {0.25f, -0.0f, -1.5f, kNaN, -std::numeric_limits<float>::infinity(), 3.0f});
    const Bytes cleaned = Concat({Le32(0), Floats({0.25f, -0.0f, 0.0f, 0.0f, 0.0f, 3.0f}), Floats(std::vector<float>(89, 0.5f))});
    // Bytes are compared, not floats, because -0.0 and 0.0 are equal as floats and a lost sign
    // would not show.
    EXPECT_EQ(VantorConverter::CleanCurveBlock(curve.data()), AsText(cleaned));
    // A leading 31 is kept, unlike the 40 above.
    const Bytes kept = CurveBlock(31, {});
    EXPECT_EQ(VantorConverter::CleanCurveBlock(kept.data()), AsText(kept));
}

TEST_F(RiffConversion, PresetsConvertPlainAndCompressed)
{
    Write(mVantor, "Leads/Bright.vtrp", PresetFile("VTRP", VantorPreset()));
    PresetValues compressed = VantorPreset();
    compressed.compressed = true;
    // The accented letters are dropped from the saved name, so this preset is saved as "Pad t" and
    // its state is kConvertedModified, while its entry keeps the accented name.
    Write(mVantor, "Ambient/Pad \xC3\x89t\xC3\xA9.vtrp", PresetFile("VTRP", compressed));
    Write(mGashel, "Keys/Plain.gshp", PresetFile("GSHP", GashelPreset()));
    PresetValues gashelCompressed = GashelPreset();
    gashelCompressed.compressed = true;
    Write(mGashel, "Keys/Zipped.gshp", PresetFile("GSHP", gashelCompressed));

    const std::string output = Printed([&] {
        for (IWLV1Converter* converter : {static_cast<IWLV1Converter*>(&mVantor), static_cast<IWLV1Converter*>(&mGashel)})
        {
            converter->Scan();
            converter->Convert();
        }
    });
    EXPECT_EQ(output, "");

    // Keyed by bank and name, so the order in which the folders are scanned does not matter.
    std::map<std::string, std::pair<std::string, ConversionState>> entries;
    for (const IConverter* converter : {static_cast<IConverter*>(&mVantor), static_cast<IConverter*>(&mGashel)})
        for (const ConversionEntry& entry : converter->GetPresets())
            entries[entry.mBank + "/" + entry.mName] = {entry.mType, entry.mState};
    const std::map<std::string, std::pair<std::string, ConversionState>> expectedEntries = {
        {"Leads/Bright", {"Lead", kConverted}},
        {"Ambient/Pad \xC3\x89t\xC3\xA9", {"Lead", kConvertedModified}}, // the name loses its accented letters
        {"Keys/Plain", {"Keys", kConverted}},
        {"Keys/Zipped", {"Keys", kConverted}},
    };
    EXPECT_EQ(entries, expectedEntries);

    // Vantor: every "VSTP" value, the "PROC" floats except the raw blocks, "Mono/Poly" left out and
    // "MIDI Channel" stored as 0; the curve blocks cleaned and the raw blocks kept as they are.
    Values vantorValues = Expected(mVantor, 0, RampValues(155));
    // The list holds 36 + 16 + 3 = 55 floats for the 61 names less the six raw blocks. The 1.5
    // only keeps "MIDI Channel" in line with its 0.0; its name, "Mono/Poly", is erased afterwards.
    Values proc = Expected(mVantor, 2, [] {
        std::vector<float> floats = RampValues(36, 0.01f);
        const std::vector<float> modulation = RampValues(16, 0.02f);
        floats.insert(floats.end(), modulation.begin(), modulation.end());
        floats.insert(floats.end(), {1.5f, 0.5f, 0.0f});
        return floats;
    }(), 36, 42);
    proc.erase("Mono/Poly");
    vantorValues.insert(proc.begin(), proc.end());
    std::map<std::string, std::string> vantorTexts;
    const Bytes curves = VantorCurves();
    // Block k starts at 384 * k. The expected texts come from the function that the converter
    // class itself offers, so they show that each block reaches its name, not that the cleaning is
    // right.
    for (int k = 0; k < 6; ++k)
        vantorTexts["Kbd Follow GUI " + std::to_string(k + 1)] = VantorConverter::CleanCurveBlock(curves.data() + 384 * k);
    for (std::uint8_t k = 0; k < 6; ++k)
        vantorTexts["Kbd Follow values " + std::to_string(k + 1)] = AsText(RawBlock(k));
    // These two checks compare with bytes written out here, independently of the cleaning
    // function: in block 1 the leading 40 and the -1.5 become 0, in block 2 the 31 stays and the
    // NaN becomes 0.
    EXPECT_EQ(vantorTexts["Kbd Follow GUI 1"].substr(0, 16), AsText(Concat({Le32(0), Floats({0.1f, 0.2f, 0.0f})})));
    EXPECT_EQ(vantorTexts["Kbd Follow GUI 2"].substr(0, 8), AsText(Concat({Le32(31), Floats({0.0f})})));

    // One preset was written plain and the other compressed; both must hold the same values and
    // texts.
    for (const char* path : {"Vantor V2/User/Leads/Bright", "Vantor V2/User/Ambient/Pad t"})
    {
        SCOPED_TRACE(path);
        const PresetData preset = Load(mNewRoot + "/" + path);
        ExpectValues(preset.values, vantorValues);
        // The "VSTP" values, the two runs of "PROC" floats and two of the last three, as
        // "Mono/Poly" is absent: 209 in all. The count also shows that no name is shared between
        // the tables.
        EXPECT_EQ(preset.values.size(), 155u + 36u + 16u + 2u);
        EXPECT_EQ(preset.stringValues, vantorTexts);
        EXPECT_EQ(preset.id.type, "Lead");
        EXPECT_EQ(preset.id.instrument, 8u);
        EXPECT_EQ(preset.id.version, std::to_string(JuceBrivantLib::GetInstrumentVersion(8)));
        EXPECT_EQ(preset.id.comment, kDefaultComment);
        EXPECT_EQ(preset.id.mode, JuceBrivantLib::Single);
        EXPECT_FALSE(preset.id.factory);
        EXPECT_EQ(preset.id.soundDesigner, preset.id.bank);
    }

    Values gashelValues = Expected(mGashel, 0, RampValues(102));
    const Values gashelProc = Expected(mGashel, 2, RampValues(27, 0.03f));
    // The ignored positions must be left out here too, as the ramp gives them values that no saved
    // preset holds.
    for (const auto& [name, value] : gashelProc)
        if (name != GashelConverter::kIgnoredParameter)
            gashelValues[name] = value;
    for (const char* path : {"Gashel V2/User/Keys/Plain", "Gashel V2/User/Keys/Zipped"})
    {
        SCOPED_TRACE(path);
        const PresetData preset = Load(mNewRoot + "/" + path);
        ExpectValues(preset.values, gashelValues);
        // 25 of the 27 "PROC" values are stored; the two ignored ones are not.
        EXPECT_EQ(preset.values.size(), 102u + 25u);
        EXPECT_TRUE(preset.stringValues.empty());
        EXPECT_EQ(preset.id.type, "Keys");
        EXPECT_EQ(preset.id.bank, "Keys");
        EXPECT_EQ(preset.id.instrument, 9u);
    }

    // The converted presets are recorded; the accented one was read in place, no copy of it left.
    EXPECT_EQ(GetConversionRecord().size(), 4u);
    EXPECT_EQ(TemporaryEntries(), std::vector<std::string>{});
}

TEST_F(RiffConversion, ScanListsOnlyBankFolderFilesOfTheExactExtension)
{
    const std::string listed = Write(mVantor, "Bank/Listed.vtrp", PresetFile("VTRP", VantorPreset()));
    // Each path breaks one rule: no bank folder, an extension in capitals, the extension of the
    // other product, and a folder too deep. The contents are valid, so only the path can keep a
    // file out.
    for (const char* path : {"Direct.vtrp", "Bank/Capitals.VTRP", "Bank/Other.gshp", "Bank/Deeper/Deep.vtrp"})
        Write(mVantor, path, PresetFile("VTRP", VantorPreset()));
    // The header announces 400 bytes but the file ends after 12. The next file fails on its first
    // four bytes, which are not "RIFF".
    const std::string broken = Write(mVantor, "Bank/Broken.vtrp", Concat({Text("RIFF"), Le32(400), Text("VTRP")}));
    const std::string accented = Write(mVantor, "Bank/Bris\xC3\xA9.vtrp", Text("RIFX0000"));

    mVantor.Scan();
    ASSERT_EQ(mVantor.GetPresets().size(), 1u);
    const ConversionEntry& entry = mVantor.GetPresets()[0];
    EXPECT_EQ(entry.mName, "Listed");
    EXPECT_EQ(entry.mBank, "Bank");
    EXPECT_EQ(entry.mType, "Lead");
    EXPECT_EQ(entry.mSourcePath, listed);
    EXPECT_TRUE(entry.mSelected);

    // Unreadable files are logged under their own paths and left out; the accented one was read in
    // place, no copy of it made.
    std::vector<std::string> unableToLoad;
    for (const std::string& message : mLog.Messages())
        if (message.rfind("Error: Unable to load : ", 0) == 0)
            unableToLoad.push_back(message);
    ASSERT_EQ(unableToLoad.size(), 2u);
    // Looks for lines that begin with the given text, so whatever follows the fixed part of the
    // message is not checked, nor is the order of the two files.
    const auto loggedFor = [&](const std::string& prefix) {
        return std::count_if(unableToLoad.begin(), unableToLoad.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(loggedFor("Error: Unable to load : " + broken + " - Error: could not load invalid data "), 1);
    EXPECT_EQ(loggedFor("Error: Unable to load : " + accented + " - Error: could not load invalid data "), 1);
    EXPECT_EQ(TemporaryEntries(), std::vector<std::string>{});

    // Without the current product's folder nothing is listed, and a conversion changes nothing.
    fs::remove_all(mNewRoot + "/Vantor V2");
    // The state serves as a marker: a Convert that processed the entry would replace it.
    mVantor.GetPresets()[0].mState = kFailed;
    mVantor.Convert();
    EXPECT_EQ(mVantor.GetPresets()[0].mState, kFailed);
    mVantor.Scan();
    // The earlier entry must be gone as well, so a Scan that finds no product folder still clears
    // the list.
    EXPECT_TRUE(mVantor.GetPresets().empty());
}

TEST_F(RiffConversion, EachPresetConvertsOrFailsAlone)
{
    struct Case
    {
        const char* name;
        bool gashel;
        // A plain function pointer, so the lambdas below cannot capture; kNaN needs no capture
        // because it is a constant at namespace scope.
        void (*change)(PresetValues&);
        ConversionState state;
        const char* failure; ///< the text after "<path> : " of the failure line; none when converted
        Values someValues;  ///< present in the saved preset
        std::vector<std::string> absent;
    };
    // An out-of-range value normally fails the whole preset, whereas NaN is stored as 0. A value
    // chunk that is there but too short also fails: 100 floats for 155 names, or none at all. A
    // preset without content still converts, with its values absent. "GashelIgnored" changes
    // nothing and keeps the 7.0 and -3.0 of its first two positions; its 0.06 is 2 * 0.03 from the
    // ramp.
    const Case cases[] = {
        {"VantorTooLoud", false, [](PresetValues& p) { p.vstp = Floats([] { auto v = RampValues(155); v[0] = 1.5f; return v; }()); },
         kFailed, "Trying to set value 1.500000 for param Master Volume which is not between 0 and 1", {}, {}},
        {"VantorNaN", false, [](PresetValues& p) { p.vstp = Floats([] { auto v = RampValues(155); v[3] = kNaN; return v; }()); },
         kConverted, nullptr, {{"VCO1 Freq (coarse)", 0.0f}}, {}},
        {"VantorShort", false, [](PresetValues& p) { p.vstp = Floats(RampValues(100)); }, kFailed,
         "The value chunk VSTP ends before its values", {}, {}},
        {"VantorNoProcData", false, [](PresetValues& p) { p.proc = Bytes(); }, kFailed,
         "The value chunk PROC ends before its values", {}, {}},
        {"VantorNoContent", false, [](PresetValues& p) { p.withContent = false; }, kConverted, nullptr, {},
         {"Master Volume", "MIDI Channel"}},
        {"GashelVariation", true, [](PresetValues& p) { p.proc = Floats([] { auto v = RampValues(27); v[2] = 7.0f; return v; }()); },
         kFailed, "Trying to set value 7.000000 for param Gashel Variation which is not between 0 and 1", {}, {}},
        {"GashelPedal", true, [](PresetValues& p) { p.vstp = Floats([] { auto v = RampValues(102); v[101] = -0.5f; return v; }()); },
         kFailed, "Trying to set value -0.500000 for param Volume pedal which is not between 0 and 1", {}, {}},
        {"GashelIgnored", true, [](PresetValues&) {}, kConverted, nullptr, {{"Gashel Variation", 0.06f}},
         {"PARAM_TO_IGNORE"}},
    };
    std::map<std::string, std::string> paths;
    for (const Case& c : cases)
    {
        PresetValues preset = c.gashel ? GashelPreset() : VantorPreset();
        c.change(preset);
        paths[c.name] = c.gashel ? Write(mGashel, std::string("Bank/") + c.name + ".gshp", PresetFile("GSHP", preset))
                                 : Write(mVantor, std::string("Bank/") + c.name + ".vtrp", PresetFile("VTRP", preset));
    }
    // All the presets of a product go through one Scan and one Convert, so a failing one has to
    // leave its neighbours unaffected.
    const std::string output = Printed([&] {
        for (IWLV1Converter* converter : {static_cast<IWLV1Converter*>(&mVantor), static_cast<IWLV1Converter*>(&mGashel)})
        {
            converter->Scan();
            converter->Convert();
        }
    });
    // The preset without content finds neither "VSTP" nor "PROC".
    EXPECT_EQ(output, "Error: Unable to find the subchunk\nError: Unable to find the subchunk\n");

    const std::vector<std::string> messages = mLog.Messages();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const IWLV1Converter& converter = c.gashel ? static_cast<IWLV1Converter&>(mGashel) : mVantor;
        const auto entry = std::find_if(converter.GetPresets().begin(), converter.GetPresets().end(),
                                        [&](const ConversionEntry& e) { return e.mName == c.name; });
        // Ends the test if the entry is missing, because the iterator is dereferenced next.
        ASSERT_NE(entry, converter.GetPresets().end());
        EXPECT_EQ(entry->mState, c.state);
        const std::string saved = mNewRoot + "/" + converter.GetNewProductName() + "/User/Bank/" + c.name;
        // A failed preset must leave no file behind, not even a partly filled one.
        EXPECT_EQ(fs::exists(saved), c.state != kFailed);
        if (c.failure != nullptr)
        {
            // Exactly one line per failure, with the full source path; the number in it has six
            // decimals, as in "1.500000".
            EXPECT_EQ(std::count(messages.begin(), messages.end(),
                                 "Something went wrong while converting " + paths[c.name] + " : " + c.failure),
                      1);
        }
        if (c.state == kFailed)
            continue;
        const PresetData preset = Load(saved);
        for (const auto& [name, value] : c.someValues)
            EXPECT_FLOAT_EQ(preset.values.at(name), value) << name;
        for (const std::string& name : c.absent)
            EXPECT_EQ(preset.values.count(name), 0u) << name;
    }
    EXPECT_EQ(TemporaryEntries(), std::vector<std::string>{});
}

TEST_F(RiffConversion, FilesChangedAfterTheScan)
{
    const std::string gone = Write(mVantor, "Bank/Gone.vtrp", PresetFile("VTRP", VantorPreset()));
    const std::string accented = Write(mVantor, "Bank/D\xC3\xA9j\xC3\xA0.vtrp", PresetFile("VTRP", VantorPreset()));
    mVantor.Scan();
    ASSERT_EQ(mVantor.GetPresets().size(), 2u);

    // One file is deleted; the other is cut short after its "PRUI" chunk.
    fs::remove(gone);
    const Bytes whole = PresetFile("VTRP", VantorPreset());
    // Keeps the first 2404 bytes, 6 * 384 = 2304 of them curve blocks. The type name and the six
    // curves can still be read, but the "VSTP" and "PROC" values cannot.
    const Bytes cut(whole.begin(), whole.begin() + 12 + 8 + 4 + 64 + 6 * 384 + 12);
    // WriteFile takes a path below the temporary folder, so the full path is made relative first.
    mTemp.WriteFile(fs::relative(accented, mTemp.Path()).string(), AsText(cut));

    const std::string output = Printed([&] { mVantor.Convert(); });
    std::map<std::string, ConversionState> states;
    for (const ConversionEntry& entry : mVantor.GetPresets())
        states[entry.mName] = entry.mState;
    // A file that has disappeared leaves its entry as kNotConverted, not kFailed. The cut one
    // counts as converted, and as modified because its name is saved as "Dj".
    EXPECT_EQ(states, (std::map<std::string, ConversionState>{{"Gone", kNotConverted}, {"D\xC3\xA9j\xC3\xA0", kConvertedModified}}));

    // What could be read of the cut file, read in place, is converted.
    const std::string prefix = "Error: Unable to load : " + accented + " - Error: could not load invalid data ";
    EXPECT_EQ(output.rfind(prefix, 0), 0u) << output;
    EXPECT_NE(output.find("\nError: Unable to find the subchunk\nError: Unable to find the subchunk\n"), std::string::npos)
        << output;
    const PresetData preset = Load(mNewRoot + "/Vantor V2/User/Bank/Dj");
    // Without "VSTP" and "PROC" there are no numbers; the six texts are the curve blocks, since
    // the raw blocks belong to "PROC".
    EXPECT_TRUE(preset.values.empty());
    EXPECT_EQ(preset.stringValues.size(), 6u);
    EXPECT_EQ(preset.id.type, "Lead");
    EXPECT_EQ(TemporaryEntries(), std::vector<std::string>{});
}
