/*
 * Pins down how the converter base treats texts, parameter values, taken names and the conversion
 * record, using real files below a temporary folder. Saves go through the working preset and
 * SavePreset, and the tests then compare the returned state, the files on disk and the record in
 * memory. The record maps a preset file's path to the timestamp it was converted with; a scan
 * weighs that against the file itself to decide whether an entry is selected and may overwrite.
 * The last two tests cover the record's csv file: parsing it, merging it with changes in memory,
 * and replacing it through a temporary file.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unistd.h>

#include "ConversionTestSupport.h"
#include "presetfiles/PresetArchive.h"

using namespace Brivant;
using namespace ConversionTesting;
using JuceBrivantLib::PresetData;

namespace
{
class ConverterBase : public ConversionFixture
{
protected:
    TestConverter mConverter{mLegacyRoot, mNewRoot, "Old", 2, "Castrel V3"};
    std::string mProductFolder = mNewRoot + "/Castrel V3";

    // Saves the working preset as the test converter's conversion of one entry would.
    ConversionState Save(const std::string& name, const std::string& bank, bool overwrite = false,
                         std::uint64_t timestamp = 1000, float volume = 0.5f)
    {
        // A reference to the converter's own preset: SavePreset takes no preset argument and saves
        // what is set here. The reset drops the values and the name left by the save before.
        PresetData& preset = mConverter.GetWorkingPreset();
        preset = PresetData();
        preset.values["Volume"] = volume;
        preset.id.name = name;
        preset.id.bank = bank;
        preset.id.timestamp = timestamp;
        return mConverter.SavePreset(mProductFolder, overwrite);
    }

    std::string UserPath(const std::string& bank, const std::string& name) const
    {
        return mProductFolder + "/User/" + bank + "/" + name;
    }
};
} // namespace

// The count limits the characters kept, not those read: "!!abc" with a count of 2 skips both
// exclamation marks and gives "ab". Accented letters are dropped byte by byte, since no byte of
// their UTF-8 form is in the allowed set. With pathCharacters, "/", ":" and "\" stay as well.
TEST(KeepAllowedCharacters, KeepsNameCharactersInOrderUpToTheCount)
{
    struct Case
    {
        std::string text;
        std::size_t count;
        bool pathCharacters;
        std::string kept;
    };
    // Used as a case of its own below, with its own length as the count, so that one missing
    // character would show.
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._ - (){}[] & '";
    const Case cases[] = {
        {"Pad/Warm", 21, false, "PadWarm"},
        {"Bass (old) & co's", 21, false, "Bass (old) & co's"},
        {"\xC3\x89lan \xC3\xA9t\xC3\xA9", 21, false, "lan t"},
        {"a:b/c\\d", 21, false, "abcd"},
        {"a:b/c\\d", 21, true, "a:b/c\\d"},
        {"tab\there\r\n", 21, false, "tabhere"},
        {"a!b@c#d$e%f^g*h+i=j~k", 21, false, "abcdefghijk"},
        {"abcdef", 3, false, "abc"},
        {"!!abc", 2, false, "ab"},
        {"", 5, false, ""},
        {"abc", 0, false, ""},
        {allowed, allowed.size(), false, allowed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepAllowedCharacters(c.text, c.count, c.pathCharacters), c.kept) << c.text;
    EXPECT_EQ(KeepAllowedCharacters("x/y z", true), "x/y z");
    // The explicit length keeps the zero byte inside the string; a plain literal would end after
    // "a" and test nothing.
    EXPECT_EQ(KeepAllowedCharacters(std::string("a\0b", 3), false), "ab");
}

// Both ends of the range are accepted, and the smallest step beyond is refused. NaN is the special
// case: it counts as accepted but is stored as 0, with a log line of its own.
TEST_F(ConverterBase, ParameterValuesMustLieBetweenZeroAndOne)
{
    struct Case
    {
        float value;
        bool accepted;
        float stored;
        const char* line;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The refused values lie so close to the limits that six decimals cannot show it: 1.0000001f
    // is logged as 1.000000, and -0.0000001f as -0.000000.
    const Case cases[] = {
        {0.0f, true, 0.0f, nullptr},
        {1.0f, true, 1.0f, nullptr},
        {0.25f, true, 0.25f, nullptr},
        {1.0000001f, false, 0, "Trying to set value 1.000000 for param P which is not between 0 and 1"},
        {-0.0000001f, false, 0, "Trying to set value -0.000000 for param P which is not between 0 and 1"},
        {nan, true, 0.0f, "Param P is NaN "},
    };
    for (const auto& c : cases)
    {
        auto& values = mConverter.GetWorkingPreset().values;
        // Emptied for each case, so that an empty map afterwards proves a refused value was not
        // stored.
        values.clear();
        EXPECT_EQ(mConverter.TrySetParameterValue("P", c.value), c.accepted) << c.value;
        if (c.accepted)
        {
            EXPECT_EQ(values.at("P"), c.stored);
        }
        else
        {
            EXPECT_TRUE(values.empty());
        }
        if (c.line != nullptr)
        {
            EXPECT_TRUE(mLog.Has(c.line)) << c.line;
        }
    }

    // SetParameterValue is the throwing form: it reports through the exception the text that
    // TrySetParameterValue logs. The try block is needed to compare that text, which EXPECT_THROW
    // alone would not do.
    try
    {
        mConverter.SetParameterValue("Cutoff", 1.5f);
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Trying to set value 1.500000 for param Cutoff which is not between 0 and 1");
    }
    EXPECT_NO_THROW(mConverter.SetParameterValue("Cutoff", 0.5f));
}

// Names and sound designers are cut to 21 characters, types to 16; a bank of exactly 16 passes
// whole. An altered text gives kConvertedModified. An empty bank is different: it becomes "From
// KS4" and still counts as kConverted, while a bank whose characters are all dropped gets the same
// default but counts as modified.
TEST_F(ConverterBase, SaveCutsTextsToThePresetStoreLimits)
{
    struct Case
    {
        std::string name, bank, soundDesigner, type;
        ConversionState state;
        std::string savedName, savedBank, savedSoundDesigner, savedType;
    };
    const std::string thirty = "abcdefghijklmnopqrstuvwxyzABCD";
    const std::string accented = "\xC3\x89\xC3\xA9";
    const Case cases[] = {
        {thirty, "Bank", "", "", kConvertedModified, thirty.substr(0, 21), "Bank", "", ""},
        {"Lead", "ExactlySixteen16", "", "", kConverted, "Lead", "ExactlySixteen16", "", ""},
        {"Lead", "", "", "", kConverted, "Lead", "From KS4", "", ""},
        {"Pad/Warm", "Bank", "", "", kConvertedModified, "PadWarm", "Bank", "", ""},
        {"Bass (old) & co's", "Bank", "", "", kConverted, "Bass (old) & co's", "Bank", "", ""},
        {"Lead", "Bank", thirty, thirty, kConvertedModified, "Lead", "Bank", thirty.substr(0, 21), thirty.substr(0, 16)},
        {"Name\r", "Bank", "", "", kConvertedModified, "Name", "Bank", "", ""},
        // Texts that keep none of their characters: a name becomes "Preset", a bank the default one.
        {accented, "Bank", "", "", kConvertedModified, "Preset", "Bank", "", ""},
        {"Lead", accented, "", "", kConvertedModified, "Lead", "From KS4", "", ""},
        {"Lead", std::string(255, '\xE9'), "", "", kConvertedModified, "Lead", "From KS4", "", ""},
        {"Lead", "Bank", accented, accented, kConvertedModified, "Lead", "Bank", "", ""},
        {"..", "Bank", "", "", kFailed, "", "", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name + " / " + c.bank);
        // Several rows save to the same path. With files left over from an earlier row, a save
        // could take a free name such as "Lead_1" and miss the path expected here.
        fs::remove_all(mNewRoot);
        GetConversionRecord().clear();
        PresetData& preset = mConverter.GetWorkingPreset();
        preset = PresetData();
        preset.id.name = c.name;
        preset.id.bank = c.bank;
        preset.id.soundDesigner = c.soundDesigner;
        preset.id.type = c.type;
        preset.id.timestamp = 77;
        EXPECT_EQ(mConverter.SavePreset(mProductFolder, false), c.state);
        if (c.state == kFailed)
        {
            // The name ".." consists of allowed characters, so filtering alone does not stop it.
            // Looking below the whole preset root, not just the bank, also catches a file written
            // one level up.
            EXPECT_TRUE(FilesBelow(mTemp.Path() / "Presets").empty());
            EXPECT_TRUE(GetConversionRecord().empty());
            continue;
        }
        const std::string path = UserPath(c.savedBank, c.savedName);
        PresetData saved;
        ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(path, saved, false));
        EXPECT_EQ(saved.id.soundDesigner, c.savedSoundDesigner);
        EXPECT_EQ(saved.id.type, c.savedType);
        EXPECT_EQ(saved.id.comment, kDefaultComment);
        // Comparing the whole map shows that one save adds exactly one line, under the final path
        // and with the preset's own timestamp.
        EXPECT_EQ(GetConversionRecord(), (ConversionRecord{{path, 77}}));
    }
}

TEST_F(ConverterBase, FreeNamesAndOverwrite)
{
    // Presets of one name from other origins (other values) take free names.
    ASSERT_EQ(Save("Lead", "Bank"), kConverted);
    // Only the volume differs from the first preset, which is enough to make this another preset:
    // it goes to "Lead_1" rather than over "Lead".
    ASSERT_EQ(Save("Lead", "Bank", false, 1000, 0.6f), kConverted);
    EXPECT_EQ(FilesBelow(mProductFolder), (std::vector<std::string>{"User/Bank/Lead", "User/Bank/Lead_1"}));
    ASSERT_EQ(Save("Lead", "Bank", false, 1000, 0.7f), kConverted);
    // SavePreset writes the name it settled on back into the working preset.
    EXPECT_EQ(mConverter.GetWorkingPreset().id.name, "Lead_2");
    // Converted again, a preset that a target holds already, but for its time, is saved nowhere else.
    const auto before = FilesBelow(mProductFolder);
    // The volume of 0.6 matches what "Lead_1" holds, and the differing timestamp is ignored in
    // that comparison. No file is added, and the record keeps 1000 instead of taking 3000.
    ASSERT_EQ(Save("Lead", "Bank", false, 3000, 0.6f), kConverted);
    EXPECT_EQ(FilesBelow(mProductFolder), before);
    EXPECT_EQ(GetConversionRecord().at(UserPath("Bank", "Lead_1")), 1000u);

    // With overwrite set, "Lead" itself is replaced although its name is taken: the folder still
    // has three files, and both the file and its record line move from 1000 to 5000. The line of
    // "Lead_2" is untouched.
    ASSERT_EQ(Save("Lead", "Bank", true, 5000), kConverted);
    EXPECT_EQ(FilesBelow(mProductFolder).size(), 3u);
    JuceBrivantLib::PresetDataId id;
    ASSERT_TRUE(JuceBrivantLib::ReadPresetDataId(UserPath("Bank", "Lead"), id));
    EXPECT_EQ(id.timestamp, 5000u);
    EXPECT_EQ(GetConversionRecord().at(UserPath("Bank", "Lead")), 5000u);
    EXPECT_EQ(GetConversionRecord().at(UserPath("Bank", "Lead_2")), 1000u);
}

// A scanned entry is selected if it has no converted file, either because it was never recorded or
// because the file is gone. If the file exists, the entry is not selected, and overwriting is
// allowed only while the file still carries the recorded timestamp.
TEST_F(ConverterBase, ScanEntriesFollowTheConversionRecord)
{
    ASSERT_EQ(Save("Lead", "Bank"), kConverted);
    ASSERT_EQ(Save("Again", "Bank"), kConverted);
    ASSERT_EQ(Save("Gone", "Bank"), kConverted);
    ASSERT_EQ(Save("NoBank", ""), kConverted);

    // Saved again after its conversion: its file now holds a later timestamp.
    PresetData again;
    ASSERT_TRUE(JuceBrivantLib::LoadPresetFile(UserPath("Bank", "Again"), again, false));
    again.id.timestamp = 2000;
    // Saved past the converter, so the record still says 1000 while the file says 2000. That
    // mismatch marks a preset the user has changed since.
    ASSERT_TRUE(JuceBrivantLib::SavePresetData(again, mProductFolder));
    // The record line stays behind; only the file is missing, and that is enough to offer the
    // preset again.
    fs::remove(UserPath("Bank", "Gone"));

    struct Case
    {
        ConversionEntry entry;
        bool selected;
        bool overwrite;
    };
    const Case cases[] = {
        {TestConverter::Entry("Lead", "Bank"), false, true},
        {TestConverter::Entry("Again", "Bank"), false, false},
        {TestConverter::Entry("Gone", "Bank"), true, false},
        {TestConverter::Entry("NoBank", ""), false, true},
        {TestConverter::Entry("Never", "Bank"), true, false},
        {TestConverter::Entry("Le/ad", "Bank"), false, true}, // found under its cut name
    };
    for (const auto& c : cases)
        mConverter.mToFind.push_back(c.entry);
    mConverter.Scan();
    ASSERT_EQ(mConverter.GetPresets().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const ConversionEntry& entry = mConverter.GetPresets()[i];
        EXPECT_EQ(static_cast<bool>(entry.mSelected), cases[i].selected) << entry.mName;
        EXPECT_EQ(entry.mOverwrite, cases[i].overwrite) << entry.mName;
    }
    // The two are "Gone" and "Never".
    EXPECT_EQ(mConverter.GetNbSelectedPresets(), 2);

    // Converting the preset saved again meanwhile writes beside it.
    mConverter.GetPresets()[1].mSelected = true;
    mConverter.mToFind.clear();
    for (auto& entry : mConverter.GetPresets())
        if (entry.mName != "Again")
            entry.mSelected = false;
    mConverter.Convert();
    // The scan left overwrite false for this entry, so the conversion takes the next free name
    // instead of replacing the changed file.
    EXPECT_TRUE(fs::exists(UserPath("Bank", "Again_1")));
    EXPECT_EQ(mConverter.GetPresets()[1].mState, kConverted);
}

TEST_F(ConverterBase, CountersFollowSelectionsAndStates)
{
    EXPECT_EQ(mConverter.GetNbSelectedPresets(), 0);
    EXPECT_EQ(mConverter.GetNbConvertedPresets(), 0);
    EXPECT_EQ(mConverter.GetNbModifiedPresets(), 0);
    EXPECT_EQ(mConverter.GetNbFailedPresets(), 0);

    for (const char* name : {"a", "b", "c", "d", "e"})
        mConverter.AddPreset(TestConverter::Entry(name, "Bank"));
    auto& presets = mConverter.GetPresets();
    presets[0].mState = kConverted;
    presets[1].mState = kConvertedModified;
    presets[2].mState = kFailed;
    presets[3].mState = kFailed;
    // Deselecting the last entry brings the selected count from 5 to 4. Its state is left alone,
    // so selection and state are counted apart.
    presets[4].mSelected = false;
    EXPECT_EQ(mConverter.GetNbSelectedPresets(), 4);
    EXPECT_EQ(mConverter.GetNbConvertedPresets(), 1);
    EXPECT_EQ(mConverter.GetNbModifiedPresets(), 1);
    EXPECT_EQ(mConverter.GetNbFailedPresets(), 2);

    mConverter.ResetConversionStates();
    EXPECT_EQ(mConverter.GetNbFailedPresets(), 0);
    // Resetting clears the states but keeps the user's selection.
    EXPECT_EQ(mConverter.GetNbSelectedPresets(), 4);
}

TEST_F(ConverterBase, RecordFileReadsLastValuesAndSkipsForeignLines)
{
    // Of the two lines for "b" the later one wins. Skipped are lines with no separator, with an
    // empty or non-numeric value, with text around the number, or with a number too large for 64
    // bits. The value of "g" is the largest that fits and must be read exactly.
    ConversionFixture::mTemp.WriteFile("resources/converted.csv",
                                       "b;2\na;1\nb;3\nno separator\nc;abc\nd;\ne;99999999999999999999999\nf; 42x\n"
                                       "g;18446744073709551615\nlast without separator");
    // A change of this program's own stays over what the file holds; a line only in memory does not.
    SetRecordLine("kept", 9);
    // Written straight into the map, past SetRecordLine, so it does not count as a change of this
    // program's own and reading the file drops it.
    GetConversionRecord()["dropped"] = 10;
    ReadConvertedCsv();
    EXPECT_EQ(GetConversionRecord(),
              (ConversionRecord{{"a", 1}, {"b", 3}, {"g", 18446744073709551615ull}, {"kept", 9}}));

    WriteConvertedCsv();
    // The earlier line of b stays before the one that wins.
    EXPECT_EQ(ReadAll(mResources + "/converted.csv"), "a;1\nb;2\nb;3\ng;18446744073709551615\nkept;9\n");
    // The record is written under a name holding the process id and then renamed, so a finished
    // write leaves no such file behind.
    EXPECT_FALSE(fs::exists(mResources + "/" + ConvertedCsvTemporaryName(::getpid())));
}

TEST_F(ConverterBase, RecordWriteFailuresAreReported)
{
    SetRecordLine("/p", 1);
    // A folder where the record file should be: the rename fails, the folder stays.
    fs::create_directories(mResources + "/converted.csv/inside");
    EXPECT_THROW(WriteConvertedCsv(), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(mResources + "/converted.csv/inside"));

    // No resources folder: the temporary file cannot be created.
    fs::remove_all(mResources);
    // Writing must fail rather than recreate the folder, as the next check confirms.
    EXPECT_THROW(WriteConvertedCsv(), std::runtime_error);
    EXPECT_FALSE(fs::exists(mResources));

    // A missing record file leaves the record as it is.
    ReadConvertedCsv();
    // Also shows that the two failed writes did not cost the record its line in memory.
    EXPECT_EQ(GetConversionRecord(), (ConversionRecord{{"/p", 1}}));
}
