/*
 * Tests the shared base of the legacy converters through a small product whose table, ignored
 * names, factory banks and hooks can be set per test. Some tests pass a number or parameter text
 * straight in and compare the resulting values and printed messages. Others write a legacy folder
 * tree, run Scan and then Convert, directly or through ConversionEngine, and load what was saved
 * below the new root. Scan has to come first, because Convert works on the entries it leaves in
 * GetPresets. The fixture supplies both roots and creates the new product's folder, without which
 * Scan lists nothing.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "ConversionTestSupport.h"
#include "LegacyTestSupport.h"
#include "conversion/ConversionEngine.h"
#include "conversion/legacy/ILegacyConverter.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::PresetData;

namespace
{
/** A folder-per-preset converter whose tables and hooks a test sets. */
class TableProduct : public ILegacyConverter
{
public:
    using ILegacyConverter::ILegacyConverter;

    // Names the product folder below the legacy root. The tree writer of the fixture uses the same
    // "Test V2", so the two strings must change together.
    std::string GetOldProductName() const override { return "Test V2"; }
    int GetProductId() const override { return ProductId(JuceBrivantLib::Instrument::kCastrel); }
    // Names the folder below the new root that must exist for Scan to list presets; converted
    // presets land in its User subfolder.
    std::string GetNewProductName() const override { return "Castrel V3"; }
    const LegacyParameterTable& GetParameterTable() const override { return mTable; }
    const std::vector<std::string>& GetIgnoredParameters() const override { return mIgnored; }
    const std::vector<std::string>& GetFactoryBanks() const override { return mFactoryBanks; }
    // From this line on, values outside 0..1 are stored without a message: "B 3", "START 2", "C 3"
    // reports B alone.
    bool IsUncheckedSectionStart(const std::string& name) const override { return name == "START"; }
    bool UsesSecondIntegerEncoding() const override { return mSecondEncoding; }
    // Returning false rejects a preset whose text was read without error, and Convert then marks
    // it as failed.
    bool OnParametersRead(const std::string&) override { return mAcceptRead; }

    // A row holds min, max, kind and a flag that silences the bounds message of clamped values.
    // Here "T_CONT 5" becomes 5 / 10 = 0.5, and "T_DISC 0.5" picks position 0.5 * 4 = 2 of 0..3
    // and becomes 2 / 3.
    LegacyParameterTable mTable = {{"T_CONT", {0, 10, 1, false}}, {"T_DISC", {0, 3, 2, false}}};
    std::vector<std::string> mIgnored = {"IGN"};
    // Matched against the whole bank name: "Factory Set" is left out by Scan, while "Factory Set "
    // with a trailing space counts as a user bank.
    std::vector<std::string> mFactoryBanks = {"Factory Set"};
    bool mSecondEncoding = false;
    bool mAcceptRead = true;
};

using TableConverter = Interpreting<TableProduct>;

// Builds the string an array parameter is expected to be stored as: four bytes for a float, lowest
// byte first, with no separator or length.
std::string Bytes(std::initializer_list<float> values)
{
    std::string bytes;
    for (const float value : values)
    {
        // The bits are copied out and shifted instead of copying the float's memory into the
        // string, so the byte order does not depend on the machine.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
    return bytes;
}

// Returns what the action prints. The capture is global and cannot be nested, and it ends in the
// last statement, so the action must neither throw nor call Stdout itself.
template <typename Action>
std::string Stdout(Action action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Gives each test a fresh converter and legacy tree. The base class is built first, so both roots
// are set by the time the members below take them.
class LegacyConverter : public ConversionFixture
{
protected:
    LegacyConverter() { fs::create_directories(mNewRoot + "/Castrel V3"); }

    TableConverter mConverter{mLegacyRoot, mNewRoot};
    LegacyTreeWriter mTree{mLegacyRoot + "/Test V2/save"};
};
} // namespace

// Checks how a raw number and its table row become a normalised value, and which message is
// printed on the way. Rows differ in range, kind and silence flag.
TEST(LegacyValueNormalisation, ByKindRangeAndSilence)
{
    struct Case
    {
        LegacyParameterDescriptor descriptor;
        float x;
        // The result is not held to 0..1 in every kind: -0.5 on 0..3 of kind 2 gives position -2
        // and so -2 / 3, with no message.
        float expected;
        const char* message;
    };
    const char* const none = "";
    const char* const continuous = "Error: parameter is out of bounds\n";
    // The silence flag does not hold this message back: 1.01 on 0..3 of kind 2 prints it with the
    // flag set or clear.
    const char* const discrete = "Error: discrete parameter is out of bounds\n";
    // On 0..2 of kind 0, 0.5 is a fraction: 0.5 * 3 is cut to position 1, giving 1 / 2. 1.0 is
    // taken as position 1 and gives 0.5 as well, and 1.2 is divided by the span to 0.6. In
    // between, 1.1 counts as a fraction past the end, hence 1.0 with the discrete message.
    const Case cases[] = {
        // Kind 0 decides by the value.
        {{0, 2, 0, false}, 0.5f, 0.5f, none},
        {{0, 2, 0, false}, 1.0f, 0.5f, none},
        {{0, 2, 0, false}, 1.1f, 1.0f, discrete},
        {{0, 2, 0, false}, 1.2f, 0.6f, none},
        {{0, 2, 0, false}, 2.0f, 1.0f, none},
        {{0, 2, 0, false}, 0.9f, 1.0f, none},
        {{0, 9, 0, false}, 5.0f, 5.0f / 9.0f, none},
        {{0, 9, 0, false}, 0.5f, 5.0f / 9.0f, none},
        // Kind 2: position over max - min + 1 positions.
        {{0, 3, 2, false}, 0.5f, 2.0f / 3.0f, none},
        {{0, 3, 2, false}, 1.0f, 1.0f, none},
        {{0, 3, 2, false}, 1.01f, 1.0f, discrete},
        {{0, 3, 2, true}, 1.01f, 1.0f, discrete},
        {{0, 3, 2, false}, -0.5f, -2.0f / 3.0f, none},
        {{0, 2, 2, true}, 0.5f, 0.5f, none},
        {{0, 2, 2, true}, 0.3f, 0.0f, none},
        {{0, 1, 2, false}, 0.6f, 1.0f, none},
        {{0, 2, 2, false}, 2.0f, 1.0f, discrete},
        {{0, 2, 9, false}, 0.5f, 0.5f, none},
        // Kind 3: position over positions - 1.
        {{0, 4, 3, false}, 0.75f, 0.75f, none},
        {{0, 4, 3, false}, 1.3f, 1.0f, discrete},
        {{32, 127, 3, false}, 0.5f, 47.0f / 95.0f, none},
        // Kinds 1, 4, 5: clamp and scale.
        {{0, 127, 1, false}, 200.0f, 1.0f, continuous},
        {{0, 127, 1, true}, 200.0f, 1.0f, none},
        {{0, 127, 1, false}, 63.5f, 0.5f, none},
        {{0, 9, 1, false}, 3.0f, 3.0f / 9.0f, none},
        {{24, 120, 1, true}, 60.0f, 0.375f, none},
        {{24, 120, 1, true}, 10.0f, 0.0f, none},
        {{0, 16, 1, false}, 20.0f, 1.0f, continuous},
        {{-1, 1, 4, false}, 0.0f, 0.5f, none},
        {{-1, 1, 4, false}, 1.5f, 1.0f, continuous},
        {{-1, 1, 4, true}, 1.5f, 1.0f, none},
        {{0, 1, 5, true}, 1.5f, 1.0f, none},
        {{0, 35, 1, false}, 7.0f, 0.2f, none},
        {{0, 38, 1, false}, 12.0f, 12.0f / 38.0f, none},
        // A row without span has one position: no division by zero.
        {{5, 5, 1, false}, 5.0f, 0.0f, none},
        {{5, 5, 1, false}, 6.0f, 0.0f, continuous},
        {{3, 3, 2, false}, 0.5f, 0.0f, none},
        {{3, 3, 3, false}, 0.5f, 0.0f, none},
    };
    for (const auto& c : cases)
    {
        float result = 0;
        const std::string printed = Stdout([&] { result = ILegacyConverter::NormalizeValue(c.descriptor, c.x); });
        // Allows a few units in the last place, since fractions such as 47 / 95 have no exact
        // float.
        EXPECT_FLOAT_EQ(result, c.expected) << c.descriptor.min << ".." << c.descriptor.max << " kind "
                                            << c.descriptor.kind << " x " << c.x;
        EXPECT_EQ(printed, c.message) << c.descriptor.kind << " x " << c.x;
    }
    // Not-a-number passes through the clamping kinds as it is instead of landing on a bound.
    EXPECT_TRUE(std::isnan(ILegacyConverter::NormalizeValue({0, 1, 5, false}, std::nanf(""))));
}

// Runs parameter text through Interpret and compares the numbers, the strings and the printed
// messages in full, so a stray extra value fails a row too.
TEST_F(LegacyConverter, ParameterLinesBecomeValues)
{
    using Values = std::map<std::string, float>;
    using Strings = std::map<std::string, std::string>;
    struct Case
    {
        std::string text;
        Values values;
        Strings strings;
        std::string printed;
    };
    // The four integer lines carry the float without loss, so the decoded value can be compared
    // exactly.
    const float encoded = 0.2871f;
    // Names without a table row keep their number and are reported outside 0..1. A value that is
    // no number becomes -42; for T_CONT that is then clamped to 0, hence its two messages. Numbers
    // in exponent form end up as 0 or 1: 7.500000e-01 gives 1 and 2.500000e-01 gives 0, while
    // plain 0.75 stays. An array with too few numbers, such as "ARR 5" with one, stores nothing.
    const Case cases[] = {
        {"A 0.5\nB 3\nC -0.5\n", {{"A", 0.5f}, {"B", 3.0f}, {"C", -0.5f}}, {},
         "Error: Param B is out of bounds\nError: Param C is out of bounds\n"},
        {"B 3\nSTART 2\nC 3\n", {{"B", 3.0f}, {"START", 2.0f}, {"C", 3.0f}}, {}, "Error: Param B is out of bounds\n"},
        {"X 7.500000e-01\nY 2.500000e-001\nZ 0.75\nW 7.500000e-001\nV 2.500000e-01\n",
         {{"X", 1.0f}, {"Y", 0.0f}, {"Z", 0.75f}, {"W", 1.0f}, {"V", 0.0f}}, {}, ""},
        {"X 7.500000e-01" + std::string(1, '\0') + "\n", {{"X", 1.0f}}, {}, ""},
        {"T_CONT 5\nT_DISC 0.5\n", {{"T_CONT", 0.5f}, {"T_DISC", 2.0f / 3.0f}}, {}, ""},
        {"T_CONT abc\n", {{"T_CONT", 0.0f}}, {},
         "Error: Param T_CONT has a non-initialized value\nError: parameter is out of bounds\n"},
        {"N abc\nSTART 0\nM x\n", {{"N", -42.0f}, {"START", 0.0f}, {"M", -42.0f}}, {},
         "Error: Param N has a non-initialized value\nError: Param M has a non-initialized value\n"},
        {"N  \t 0.25 extra words\n", {{"N", 0.25f}}, {}, ""},
        {"IGN 0.5\nA 0.5\n", {{"A", 0.5f}}, {}, ""},
        {"Nom du fichier : x\nA 0.5\nNom de la banque y z\nNom de l'instrument\n", {{"A", 0.5f}}, {}, ""},
        {"\nA\nB 0.5\n   \n", {{"B", 0.5f}}, {}, ""},
        // A value written as four integer lines, and one line followed by a decimal of its name.
        {LegacyTreeWriter::EncodedLines("E", encoded, kFirstIntegerEncoding) + "F 0.5\n", {{"E", encoded}, {"F", 0.5f}},
         {}, ""},
        {"E 3\nE 0.5\n", {{"E", 0.5f}}, {}, "Error: Param E is out of bounds\n"},
        // A run that breaks off holds nothing back for later runs.
        {"E 1\nE 2\nF 0.5\n" + LegacyTreeWriter::EncodedLines("G", encoded, kFirstIntegerEncoding),
         {{"E", 2.0f}, {"F", 0.5f}, {"G", encoded}}, {}, "Error: Param E is out of bounds\n"},
        // Arrays: a length line, then rows of numbers, stored as float bytes.
        {"START 0\nARR 3\n0.5 1.5\n2.5\nB 7\n", {{"START", 0.0f}, {"B", 7.0f}}, {{"ARR", Bytes({0.5f, 1.5f, 2.5f})}}, ""},
        {"ARR 2\n0.5 0.25\nB 0.5\n", {{"B", 0.5f}}, {{"ARR", Bytes({0.5f, 0.25f})}}, ""},
        {"ARR 0\n1.5 2.5\nB 0.5\n", {{"B", 0.5f}}, {{"ARR", ""}}, ""},
        {"ARR 1\n0.5 0.75\nB 0.5\n", {{"B", 0.5f}}, {{"ARR", Bytes({0.5f})}}, ""},
        {"ARR 5\n0.5\n", {}, {}, ""},
        {"ARR 1e30\n0.5\n", {}, {}, ""},
        {"IGN 1\n0.5\nB 0.5\n", {{"B", 0.5f}}, {}, ""},
    };
    for (const auto& c : cases)
    {
        // One converter reads all rows in turn, so Interpret must start from an empty working
        // preset or the values of the previous row would show up here.
        const std::string printed = Stdout([&] { mConverter.Interpret(c.text); });
        const PresetData& preset = mConverter.GetWorkingPreset();
        EXPECT_EQ(preset.values, c.values) << c.text;
        EXPECT_EQ(preset.stringValues, c.strings) << c.text;
        EXPECT_EQ(printed, c.printed) << c.text;
    }

    // Switched on after the loop because the rows above are written in the first encoding.
    mConverter.mSecondEncoding = true;
    mConverter.Interpret(LegacyTreeWriter::EncodedLines("E", encoded, kSecondIntegerEncoding));
    EXPECT_EQ(mConverter.GetWorkingPreset().values, (Values{{"E", encoded}}));
}

// Malformed arrays and encoded runs throw, unlike a lone bad value, which is merely reported and
// stored as -42.
TEST_F(LegacyConverter, MalformedLinesFailThePreset)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    // A repeated name makes a run of encoded lines, so "E x" followed by "E 3" must hold integers.
    // A name line followed by a row of numbers is an array header, so its value must be a length
    // of zero or more.
    const Case cases[] = {
        {"ARR -1\n0.5\n", "invalid array length -1 of ARR"},
        {"ARR x\n0.5\n", "invalid array length x of ARR"},
        {"ARR 2\n0.5 abc\n", "array value is not a number: abc"},
        {"E x\nE 3\n", "encoded value is not an integer: x"},
        {"E 99999999999\nE 3\n", "encoded value is not an integer: 99999999999"},
        {"E 0\nE 0\nE 0\nE 0\n", "encoded value byte out of range: 0"},
    };
    for (const auto& c : cases)
    {
        try
        {
            mConverter.Interpret(c.text);
            // Does not end the test, so the remaining rows still run when one of them fails to
            // throw.
            ADD_FAILURE() << "no error for " << c.text;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(error.what(), c.error);
        }
    }
}

// Follows presets from the folder tree to the saved file: which folders become entries, how their
// names are read, and what state and identity the conversion gives them.
TEST_F(LegacyConverter, ScanListsUserPresetsWithTheirNames)
{
    mTree.Preset("SetA", "BankA", "Sound1", {"Factory Set", "Bank Type", "Lead"}, "A 0.5\n");
    mTree.Preset("SetB", "BankB", "Sound1", {"Factory Set ", "Bank Type", "Name\r"}, "A 0.5\n");
    // The zero byte after "Keys" is dropped when the name is read, whereas the carriage return of
    // the preset above stays in the entry until it is saved.
    mTree.Preset("SetC", "BankC", "Sound1", {"My Set", "Keys" + std::string(1, '\0'), "Pad"}, "A 0.25\n");
    mTree.Preset("SetC", "BankC", "Sound2", {"My Set", "Keys", ""}, "A 0.5\n");
    mTree.File("SetC/BankC/Sound3/Parametres", "A 0.5\n"); // no NomInstrument
    mTree.File("Parametres", "A 0.5\n");                  // its NomPreset would lie above the product folder
    mTree.File("SetC/BankC/Sound4/Other", "A 0.5\n");

    ConversionEngine engine({&mConverter});
    engine.Scan();
    auto& presets = mConverter.GetPresets();
    // Directory order is not fixed, so the entries are sorted by path before they are addressed by
    // index: SetB, then Sound1 and Sound2 of SetC.
    std::sort(presets.begin(), presets.end(),
              [](const ConversionEntry& a, const ConversionEntry& b) { return a.mSourcePath < b.mSourcePath; });
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].mName, "Name\r");
    EXPECT_EQ(presets[0].mBank, "Factory Set ");
    EXPECT_EQ(presets[0].mType, "Bank Type");
    EXPECT_EQ(presets[1].mName, "Pad");
    EXPECT_EQ(presets[1].mType, "Keys");
    EXPECT_EQ(presets[1].mSourcePath, mLegacyRoot + "/Test V2/save/SetC/BankC/Sound1/Parametres");
    EXPECT_EQ(presets[2].mName, "");

    engine.Convert();
    EXPECT_EQ(presets[0].mState, kConvertedModified); // the carriage return is cut
    EXPECT_EQ(presets[1].mState, kConverted);
    EXPECT_EQ(presets[2].mState, kFailed); // no name to save under
    PresetData saved;
    // The file goes to User, then the bank, then the name. The legacy folders SetC, BankC and
    // Sound1 play no part in the new path.
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Castrel V3/User/My Set/Pad", saved, false));
    EXPECT_EQ(saved.values, (std::map<std::string, float>{{"A", 0.25f}}));
    EXPECT_EQ(saved.id.type, "Keys");
    // The bank name also serves as sound designer, as the legacy files hold none.
    EXPECT_EQ(saved.id.soundDesigner, "My Set");
    EXPECT_EQ(saved.id.comment, kDefaultComment);
    EXPECT_EQ(saved.id.version, "3");
    EXPECT_EQ(saved.id.instrument, 2u);
    EXPECT_EQ(saved.id.mode, JuceBrivantLib::Single);
    // The bank folder keeps its trailing space, while the name has lost its carriage return.
    EXPECT_TRUE(fs::exists(mNewRoot + "/Castrel V3/User/Factory Set /Name"));
}

// Scan lists presets only while both product folders exist, and it replaces the old list: the
// entry found by the second call is gone after the third.
TEST_F(LegacyConverter, ScanNeedsTheLegacyAndTheCurrentProduct)
{
    mTree.Preset("Set", "Bank", "Sound", {"My Set", "Type", "Lead"}, "A 0.5\n");
    fs::remove_all(mNewRoot + "/Castrel V3");
    mConverter.Scan();
    EXPECT_TRUE(mConverter.GetPresets().empty());

    fs::create_directories(mNewRoot + "/Castrel V3");
    mConverter.Scan();
    EXPECT_EQ(mConverter.GetPresets().size(), 1u);

    fs::remove_all(mLegacyRoot);
    mConverter.Scan();
    EXPECT_TRUE(mConverter.GetPresets().empty());
}

// One preset that throws, vanishes or is deselected must not stop the others from being converted.
TEST_F(LegacyConverter, EachPresetFailsAlone)
{
    mTree.Preset("Set", "Bank", "A", {"My Set", "Type", "Broken"}, "E x\nE 3\n");
    mTree.Preset("Set", "Bank", "B", {"My Set", "Type", "Gone"}, "A 0.5\n");
    mTree.Preset("Set", "Bank", "C", {"My Set", "Type", "Skipped"}, "A 0.5\n");
    mTree.Preset("Set", "Bank", "D", {"My Set", "Type", "Good"}, "A 0.5\n");
    mConverter.Scan();
    auto& presets = mConverter.GetPresets();
    ASSERT_EQ(presets.size(), 4u);
    // Looks the entry up by name, since scan order is not fixed. The name must exist, because the
    // result of the search is dereferenced unchecked.
    auto entry = [&](const std::string& name) -> ConversionEntry& {
        return *std::find_if(presets.begin(), presets.end(), [&](const ConversionEntry& e) { return e.mName == name; });
    };
    // Removed after the scan, so Convert meets an entry whose file is gone. It stays not converted
    // and does not count as failed.
    fs::remove(entry("Gone").mSourcePath);
    entry("Skipped").mSelected = false;
    mConverter.Convert();
    EXPECT_EQ(entry("Broken").mState, kFailed);
    EXPECT_TRUE(mLog.Has("Something went wrong while converting " + entry("Broken").mSourcePath +
                         " : encoded value is not an integer: x"));
    EXPECT_EQ(entry("Gone").mState, kNotConverted);
    EXPECT_EQ(entry("Skipped").mState, kNotConverted);
    EXPECT_EQ(entry("Good").mState, kConverted);

    // Convert runs again on the same entries: "Good" changes from converted to failed, yet the
    // file saved by the first run stays in place.
    mConverter.mAcceptRead = false;
    mConverter.Convert();
    EXPECT_EQ(entry("Good").mState, kFailed);
    EXPECT_TRUE(mLog.Has("Failed to convert preset " + entry("Good").mSourcePath));
    EXPECT_EQ(FilesBelow(mNewRoot), std::vector<std::string>{"Castrel V3/User/My Set/Good"});
}

// The old products wrote their names in Latin-1: a text that is not UTF-8 is read a byte a
// character, so the entry, the report and the saved preset hold valid UTF-8 of the same characters,
// and one accented letter no longer ends the conversion.
TEST_F(LegacyConverter, NamesAndParametersInLatin1AreReadAsTheirCharacters)
{
    // The literal is split after \xe7 because a hex escape takes in all hex digits that follow,
    // and the "a" of "aises" would become part of it.
    mTree.Preset("Set", "Bank", "Sound", {"Sons \xe0 cordes s\xe9rie deux", "Cordes fran\xe7""aises", "Violon \xe9lectrique"},
                 "LEVEL 0.5\nNIVEAU_\xc9 0.25\n");
    // The bank is valid UTF-8 and must stay as it is, while the name ends in a lone first byte of
    // a two-byte sequence. The encoding is thus decided per text, not per preset.
    mTree.Preset("Set2", "Bank", "Sound", {"D\xc3\xa9j\xc3\xa0 UTF-8", "Type", "caf\xc3"}, "LEVEL 0.5\n");
    ConversionEngine engine({&mConverter});
    engine.Scan();
    auto& presets = mConverter.GetPresets();
    std::sort(presets.begin(), presets.end(),
              [](const ConversionEntry& a, const ConversionEntry& b) { return a.mSourcePath < b.mSourcePath; });
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].mBank, "Sons \xc3\xa0 cordes s\xc3\xa9rie deux");
    EXPECT_EQ(presets[0].mType, "Cordes fran\xc3\xa7""aises");
    EXPECT_EQ(presets[0].mName, "Violon \xc3\xa9lectrique");
    EXPECT_EQ(presets[1].mBank, "D\xc3\xa9j\xc3\xa0 UTF-8");
    EXPECT_EQ(presets[1].mName, "caf\xc3\x83"); // a sequence cut short is no UTF-8: Latin-1

    engine.Convert();
    EXPECT_EQ(presets[0].mState, kConvertedModified);
    EXPECT_EQ(presets[1].mState, kConvertedModified);
    const std::string report = Stdout([&] { engine.PrintReport(); });
    EXPECT_NE(report.find("- Sons \xc3\xa0 cordes s\xc3\xa9rie deux :: Cordes fran\xc3\xa7""aises :: Violon \xc3\xa9lectrique :: "),
              std::string::npos)
        << report;
    PresetData saved;
    // Saved names drop the accented letters and are cut to 16 characters: "Sons  cordes srie deux"
    // ends as "Sons  cordes sri", and "Violon lectrique" just fits.
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Castrel V3/User/Sons  cordes sri/Violon lectrique", saved, false));
    // Parameter names are not cut like that: the accented letter survives in UTF-8.
    EXPECT_EQ(saved.values, (std::map<std::string, float>{{"LEVEL", 0.5f}, {"NIVEAU_\xc3\x89", 0.25f}}));
    EXPECT_EQ(saved.id.type, "Cordes franaises");
}

// A set or a sound named in other letters alone kept nothing once cut to the allowed characters, and
// its preset failed ("can not save a preset that has no pack nor preset name"): the bank takes the
// default bank, the name "Preset", and the preset converts, counted as modified.
TEST_F(LegacyConverter, NamesOfOtherLettersAloneTakeAFallback)
{
    // No character of this name is allowed in a saved name, so nothing is left of it after the
    // cut.
    const std::string latin1(255, '\xe9');
    mTree.Preset("Set", "Bank", "Sound", {latin1, "Type", "Lead"}, "LEVEL 0.5\n");
    mTree.Preset("Set2", "Bank", "Sound", {"Pads", "Type", latin1}, "LEVEL 0.5\n");
    ConversionEngine engine({&mConverter});
    engine.Scan();
    engine.Convert();
    auto& presets = mConverter.GetPresets();
    std::sort(presets.begin(), presets.end(),
              [](const ConversionEntry& a, const ConversionEntry& b) { return a.mSourcePath < b.mSourcePath; });
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].mState, kConvertedModified);
    EXPECT_EQ(presets[1].mState, kConvertedModified);
    PresetData saved;
    // The first preset lost its bank and takes the default one; the second, below, keeps "Pads"
    // and loses its name.
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Castrel V3/User/From KS4/Lead", saved, false));
    EXPECT_EQ(saved.id.bank, "From KS4");
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(mNewRoot + "/Castrel V3/User/Pads/Preset", saved, false));
    EXPECT_EQ(saved.id.name, "Preset");

    // The record holds them under the paths the scan finds for them: they are not offered again.
    engine.Scan();
    // Checked first, as the loop below would pass without testing anything on an empty list.
    ASSERT_EQ(mConverter.GetPresets().size(), 2u);
    for (const ConversionEntry& entry : mConverter.GetPresets())
        EXPECT_FALSE(entry.mSelected) << entry.mSourcePath;
}
