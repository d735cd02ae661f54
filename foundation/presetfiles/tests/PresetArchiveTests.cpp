/*
 * Pins the text format of preset archives byte by byte, and how older or damaged archives are
 * read. The expected bytes come from a hand-written token list for one preset, joined into an
 * archive that the tests compare, edit, cut short or read back. A second preset with awkward texts
 * and extreme numbers goes through the project's own writer and then through its own reader or
 * Boost's. Archives of older class versions are spelled out as tokens, since the writer produces
 * the current version. Targets are often filled with old values first, which shows what a read
 * replaces and what it leaves alone.
 */
#include <gtest/gtest.h>

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <sstream>

#include "presetfiles_testsupport/BoostPresetMirror.h"
#include "presetfiles/PresetArchive.h"

using namespace Brivant::JuceBrivantLib;
using boost::archive::archive_exception;

namespace
{
// Puts one space between tokens and ends with a newline. A token may hold several fields, and an
// empty text is the token "0 " with its own trailing space: followed by "3 Pad" it gives "0  3
// Pad", with two spaces. Dropping that space would shift the bytes the archive expects.
std::string JoinTokens(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const auto& token : tokens)
    {
        if (!text.empty())
            text += ' ';
        text += token;
    }
    return text + "\n";
}

// The worked example: a user preset Warm Pad, its archive token by token.
PresetData WarmPad()
{
    // Fields left unset here (sound designer, comment, children, groups) still take their place in
    // the archive as empty texts or zero counts, so changing a value here means changing
    // kWarmPadTokens too.
    PresetData preset;
    preset.id.name = "Warm Pad";
    preset.id.bank = "My Bank";
    preset.id.instrument = 2;
    preset.id.type = "Pad";
    preset.id.characteristics = {"Soft"};
    preset.id.favorite = true;
    preset.id.timestamp = 1514764800;
    preset.id.version = "3";
    preset.values = {{"Cutoff", 0.5f}, {"Volume", 0.75f}};
    preset.stringValues = {{"Wave", "Saw"}};
    return preset;
}

// Texts are a length, a space and the bytes. The "0 3" pairs after the library version 10 are a
// tracking flag and a class version, for PresetData and then PresetDataId. A container has its
// class pair, then its count and item version: "0 0", "1 0", "4 Soft" is a list of one text. The
// values map reads "0 0", "2 0", then "0 0" for the pair class, once, before the first key.
const std::vector<std::string> kWarmPadTokens = {
    "22 serialization::archive", "10", "0 3", "0 3", "8 Warm Pad", "7 My Bank", "2", "0 ", "3 Pad", "0 0", "1 0",
    "4 Soft", "0", "1", "0 ", "1514764800", "1 3", "0 0 0", "0", "0 0", "0 3", "0 0", "0 0", "0 0", "2 0", "0 0",
    "6 Cutoff", "0.5", "6 Volume", "0.75", "0 0", "1 0", "0 0", "4 Wave", "3 Saw"};

// A preset using every part of the record, with texts that hold separators.
PresetData RichPreset()
{
    // The name looks like three numbers, and other texts hold newlines, tabs or outer spaces: they
    // survive only if the reader goes by the length and never by separators. 255 and
    // 18446744073709551615 are the largest values of a byte and of a 64-bit number.
    PresetData preset = WarmPad();
    preset.id.name = "1 2 3";
    preset.id.soundDesigner = "Ann\nLee";
    preset.id.comment = " leading and trailing ";
    preset.id.characteristics = {"", "two words", "a\tb"};
    preset.id.factory = true;
    preset.id.extra0 = 255;
    preset.id.extra1 = 7;
    preset.id.mode = Multi;
    preset.id.timestamp = 18446744073709551615ull;
    PresetDataId child;
    child.name = "ChildA";
    child.bank = "Bank";
    child.instrument = 13;
    preset.children = {child, PresetDataId()};
    preset.groups = {{child}, {}, {PresetDataId(), child}};
    preset.values["key with spaces"] = -0.125f;
    preset.values["tiny"] = 1e-30f;
    // The explicit length is needed because the text starts with a null byte. The 6 counts the
    // five bytes written out plus the literal's closing null.
    preset.stringValues["blob"] = std::string("\0\n \x01\xff", 6);
    preset.stringValues["empty"] = "";
    return preset;
}

// Gives the code of the archive_exception that decoding raises. A text that decodes without error
// is recorded as a failure, and no_exception is returned so that the caller's comparison fails as
// well. An exception of another type passes through and fails the test.
archive_exception::exception_code DecodeError(const std::string& text)
{
    try
    {
        PresetData preset;
        DecodePresetDataArchive(preset, text);
    }
    catch (const archive_exception& error)
    {
        return error.code;
    }
    ADD_FAILURE() << "no error for: " << text;
    return archive_exception::no_exception;
}

// Boost checks the signature and library version in the archive's constructor, so a bad header
// throws before the preset is read.
BoostMirror::Preset ReadWithBoost(const std::string& text)
{
    std::istringstream stream(text);
    boost::archive::text_iarchive archive(stream);
    BoostMirror::Preset mirror;
    archive >> mirror;
    return mirror;
}
} // namespace

TEST(PresetArchive, WorkedExampleIsWrittenTokenForToken)
{
    std::ostringstream stream;
    WritePresetDataArchive(stream, WarmPad());
    EXPECT_EQ(stream.str(), JoinTokens(kWarmPadTokens));
    EXPECT_EQ(EncodePresetDataArchive(WarmPad()), stream.str());
}

TEST(PresetArchive, WorkedExampleReadsBackEqual)
{
    std::istringstream stream(JoinTokens(kWarmPadTokens));
    PresetData preset;
    ReadPresetDataArchive(preset, stream);
    EXPECT_TRUE(preset == WarmPad());
    EXPECT_EQ(preset.id, WarmPad().id);
}

TEST(PresetArchive, RichPresetRoundTrips)
{
    const PresetData original = RichPreset();
    PresetData read;
    // Old content that the read must replace: a key the original lacks, and four groups where the
    // original has three. A reader that merged or only grew its containers would leave some of it
    // behind.
    read.values["stale"] = 1.0f;
    read.groups = {{PresetDataId()}, {PresetDataId()}, {PresetDataId()}, {PresetDataId()}};
    DecodePresetDataArchive(read, EncodePresetDataArchive(original));
    EXPECT_TRUE(read == original);
    EXPECT_EQ(read.id.timestamp, 18446744073709551615ull);
    EXPECT_EQ(read.stringValues.at("blob"), std::string("\0\n \x01\xff", 6));
}

// The default preset is included so that empty containers and texts are checked against Boost's
// reader as well.
TEST(PresetArchive, TheLibraryReaderReadsOurArchives)
{
    for (const PresetData& preset : {WarmPad(), RichPreset(), PresetData()})
    {
        const BoostMirror::Preset mirror = ReadWithBoost(EncodePresetDataArchive(preset));
        EXPECT_TRUE(mirror == BoostMirror::ToMirror(preset)) << preset.id.name;
    }
}

// Class information is written once per class, at its first use, and preset.id has already used it
// for PresetDataId and its list of texts. So after the vector's "0 0", count 2 and item version 3,
// the first child starts directly with "5 First", and its empty characteristics are just "0 0", a
// count and an item version.
TEST(PresetArchive, ChildrenCarryNoClassInformation)
{
    PresetData preset;
    preset.id.name = "M";
    preset.id.bank = "B";
    preset.children.resize(2);
    preset.children[0].name = "First";
    preset.children[1].name = "Second";
    const std::string text = EncodePresetDataArchive(preset);
    EXPECT_NE(text.find(" 0 0 2 3 5 First 0  0 0  7 Unknown 0 0 0 0 0  0 0  0 0 0 0 6 Second "), std::string::npos)
        << text;
}

TEST(PresetArchive, FloatsUseEightSignificantDigits)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // Eight digits with trailing zeros dropped: 0.3f is stored as about 0.300000012 and gives
    // 0.30000001. Exponent form starts at 1e+08 and below 1e-04, so 16777216 stays plain while
    // 123456789.0f, stored as 123456792, gives 1.2345679e+08.
    const Case cases[] = {
        {0.5f, "0.5"},           {0.3f, "0.30000001"},       {0.123456789f, "0.12345679"},
        {0.00001f, "9.9999997e-06"}, {1234567.5f, "1234567.5"}, {1.0f, "1"},
        {0.1f, "0.1"},           {123456789.0f, "1.2345679e+08"}, {-2.5f, "-2.5"},
        {0.0f, "0"},             {1e-30f, "1e-30"},            {16777216.0f, "16777216"},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.values["V"] = c.value;
        const std::string text = EncodePresetDataArchive(preset);
        // The key as it stands in the archive, length 1 and then V. The value runs from there to
        // the next space.
        const std::string marker = " 1 V ";
        const auto start = text.find(marker) + marker.size();
        EXPECT_EQ(text.substr(start, text.find(' ', start) - start), c.text);

        PresetData read;
        DecodePresetDataArchive(read, text);
        // The comparison is exact. Some floats need nine digits to come back unchanged, so a case
        // added here must be one that eight digits restore.
        EXPECT_EQ(read.values.at("V"), c.value) << c.text;
    }
}

TEST(PresetArchive, OlderClassVersionsKeepWhatTheyDoNotHold)
{
    // PresetData version 2 (no groups) holding a PresetDataId of version 1 (no extras, no mode).
    const std::string version2 = JoinTokens({"22 serialization::archive", "10", "0 2", "0 1", "4 Lead", "4 Bass", "5",
                                             "3 Ann", "3 Pad", "0 0", "0 0", "0", "1", "0 ", "7", "1 3", "0 0", "0 3",
                                             "0 0", "1 0", "0 0", "1 A", "0.25", "0 0", "0 0"});
    // These fields are absent from the version 2 archive, so the values set here must still be
    // there after the read.
    PresetData preset;
    preset.id.extra0 = 9;
    preset.id.extra2 = 4;
    preset.id.mode = Multi;
    preset.groups = {{PresetDataId()}};
    DecodePresetDataArchive(preset, version2);
    EXPECT_EQ(preset.id.name, "Lead");
    EXPECT_EQ(preset.id.bank, "Bass");
    EXPECT_EQ(preset.id.instrument, 5u);
    EXPECT_EQ(preset.id.soundDesigner, "Ann");
    EXPECT_TRUE(preset.id.favorite);
    EXPECT_EQ(preset.id.timestamp, 7u);
    EXPECT_EQ(preset.id.version, "3");
    EXPECT_EQ(preset.id.extra0, 9);
    EXPECT_EQ(preset.id.extra2, 4);
    EXPECT_EQ(preset.id.mode, Multi);
    EXPECT_EQ(preset.groups.size(), 1u);
    EXPECT_EQ(preset.values, (std::map<std::string, float>{{"A", 0.25f}}));

    // PresetData version 1 with a PresetDataId of version 2.
    const std::string version1 = JoinTokens({"22 serialization::archive", "10", "0 1", "0 2", "1 X", "1 Y", "3", "0 ",
                                             "1 T", "0 0", "0 0", "1", "0", "0 ", "0", "0 ", "1 2 3", "1", "0 0", "0 3",
                                             "0 0", "0 0", "0 0", "0 0"});
    // Version 2 of PresetDataId does hold the three extras and the mode, "1 2 3" and "1", while
    // version 1 of PresetData still has no groups.
    PresetData second;
    DecodePresetDataArchive(second, version1);
    EXPECT_EQ(second.id.extra0, 1);
    EXPECT_EQ(second.id.extra1, 2);
    EXPECT_EQ(second.id.extra2, 3);
    EXPECT_EQ(second.id.mode, Multi);
    EXPECT_TRUE(second.id.factory);
}

TEST(PresetArchive, VersionZeroMovesNumbersOutOfTheStringValues)
{
    struct Case
    {
        std::string leading; // a b c mode flag
        std::string factory;
        unsigned char extra0, extra1, extra2;
        PresetMode mode;
        const char* bank;
    };
    // The first two leading numbers change places: "3 4 5" becomes extra0 4, extra1 3, extra2 5. A
    // mode other than 0 becomes Multi, be it 7 or 1. The archive holds no bank name, so the
    // expected one is Factory or User.
    const Case cases[] = {
        {"3 4 5 7 1", "1", 4, 3, 5, Multi, "Factory"},
        {"0 0 0 0 0", "0", 0, 0, 0, Single, "User"},
        {"1 2 3 1 0", "0", 2, 1, 3, Multi, "User"},
    };
    for (const auto& c : cases)
    {
        // A string value that starts with a number becomes a float value, and the rest of its text
        // is dropped: the seven bytes " 1.5xyz" give Other = 1.5. "abc" has no number and stays a
        // text.
        const std::string text =
            JoinTokens({"22 serialization::archive", "10", "0 0", c.leading, "0 0", "4 Lead", "3 Ann", "3 Pad",
                        c.factory, "0 0", "0 3", "0 0", "1 0", "0 0", "1 A", "0.5", "0 0", "7 0", "0 0", "6 Cutoff",
                        "4 0.25", "4 Name", "3 abc", "5 Other", "7  1.5xyz", "4 Zero", "3 1e9", "5 Words", "5 Nancy", "6 Words2",
                        "8 Infinite", "6 Words3", "3 nan"});
        PresetData preset;
        // Must be gone before numbers are moved out, or it would turn up among the values as Stale
        // = 1.
        preset.stringValues["Stale"] = "1";
        DecodePresetDataArchive(preset, text);
        SCOPED_TRACE(c.leading);
        EXPECT_EQ(preset.id.name, "Lead");
        EXPECT_EQ(preset.id.soundDesigner, "Ann");
        EXPECT_EQ(preset.id.type, "Pad");
        EXPECT_EQ(preset.id.bank, c.bank);
        EXPECT_EQ(preset.id.extra0, c.extra0);
        EXPECT_EQ(preset.id.extra1, c.extra1);
        EXPECT_EQ(preset.id.extra2, c.extra2);
        EXPECT_EQ(preset.id.mode, c.mode);
        EXPECT_EQ(preset.values,
                  (std::map<std::string, float>{{"A", 0.5f}, {"Cutoff", 0.25f}, {"Other", 1.5f}, {"Zero", 1e9f}}));
        // Texts are kept, those that the standard conversion takes for a not-a-number or an infinity too.
        EXPECT_EQ(preset.stringValues, (std::map<std::string, std::string>{
                                           {"Name", "abc"}, {"Words", "Nancy"}, {"Words2", "Infinite"}, {"Words3", "nan"}}));
    }
}

TEST(PresetArchive, ParseHelperReadsOnlyTheIdentity)
{
    std::string text = JoinTokens(kWarmPadTokens);
    // Timestamp, version text, three extras and the mode, the last fields of the identity. The
    // full reader would fail on a text cut here, so success shows that the helper stops in time.
    const std::string identityEnd = "1514764800 1 3 0 0 0 0";
    text.resize(text.find(identityEnd) + identityEnd.size()); // everything after the identity is gone
    PresetDataParseHelper helper;
    DecodePresetDataArchive(helper, text);
    EXPECT_EQ(helper.id, WarmPad().id);
    EXPECT_TRUE(helper.values.empty());
}

TEST(PresetArchive, MalformedArchivesRaiseTheRightError)
{
    const std::string good = JoinTokens(kWarmPadTokens);
    // Changes the first occurrence in a fresh copy. The searched text must occur in the good
    // archive: otherwise find returns npos and replace throws std::out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case
    {
        std::string text;
        archive_exception::exception_code code;
    };
    // "garbage" is a stream error and not a bad signature because its length cannot be read as a
    // number. The shortened signature has a matching length of 21, so it is read whole and fails
    // on comparison. The count 9999999999 must end in the same archive error, with no such number
    // of items behind it.
    const Case cases[] = {
        {"", archive_exception::input_stream_error},
        {"garbage", archive_exception::input_stream_error},
        {replaced("serialization::archive", "serialization::archivX"), archive_exception::invalid_signature},
        {replaced("22 serialization::archive", "21 serialization::archiv"), archive_exception::invalid_signature},
        {replaced("archive 10", "archive 11"), archive_exception::unsupported_version},
        {replaced("4 Soft 0 1", "4 Soft 2 1"), archive_exception::input_stream_error},     // boolean 2
        {replaced("4 Soft 0 1", "4 Soft x 1"), archive_exception::input_stream_error},     // not a number
        {replaced("1 3 0 0 0", "1 3 256 0 0"), archive_exception::input_stream_error},     // byte past 255
        {replaced("3 Saw", "99 Saw"), archive_exception::input_stream_error},              // text past the end
        {replaced("0.75", "0.75x"), archive_exception::input_stream_error},                // float with junk
        {replaced("0.75", "1e99"), archive_exception::input_stream_error},                 // float out of range
        {replaced("2 0 0 0 6 Cutoff", "9999999999 0 0 0 6 Cutoff"), archive_exception::input_stream_error},
        {replaced("archive 10 0 3", "archive 10 1 3"), archive_exception::input_stream_error}, // tracked object
    };
    // The cut archives below stop one byte short of the data's end: the longest ends in "3 Sa".
    // Losing only the final newline is left out, as all the data is then present.
    for (const auto& c : cases)
        EXPECT_EQ(DecodeError(c.text), c.code) << c.text;

    // An archive cut anywhere before its last byte of data fails to read.
    for (std::size_t length = 0; length + 1 < good.size(); ++length)
        EXPECT_EQ(DecodeError(good.substr(0, length)), archive_exception::input_stream_error) << length;
}

TEST(PresetArchive, OlderLibraryVersionsAreRead)
{
    for (const char* version : {"archive 3", "archive 9"})
    {
        std::string text = JoinTokens(kWarmPadTokens);
        // The 10 is the length of "archive 10", so only the library version changes and the rest
        // of the layout stays the same.
        text.replace(text.find("archive 10"), 10, version);
        PresetData preset;
        DecodePresetDataArchive(preset, text);
        EXPECT_TRUE(preset == WarmPad());
    }
}

TEST(PresetArchive, StreamsInAFailedStateRaise)
{
    std::ostringstream output;
    output.setstate(std::ios::badbit);
    try
    {
        WritePresetDataArchive(output, WarmPad());
        // Reached only if the write did not throw. It returns from the test, so the input half is
        // then not run.
        FAIL();
    }
    catch (const archive_exception& error)
    {
        EXPECT_EQ(error.code, archive_exception::output_stream_error);
        EXPECT_STREQ(error.what(), "output stream error");
    }

    std::istringstream input(JoinTokens(kWarmPadTokens));
    // The text itself is valid, so the exception can come only from the stream's state.
    input.setstate(std::ios::failbit);
    PresetData preset;
    EXPECT_THROW(ReadPresetDataArchive(preset, input), archive_exception);
}

TEST(PresetArchive, SideFileAndManagerStateRecords)
{
    PresetDataFactoryModified favourite;
    favourite.favorite = true;
    EXPECT_EQ(EncodeFactoryModifiedArchive(favourite), "22 serialization::archive 10 0 3 1\n");
    PresetDataFactoryModified read;
    DecodeFactoryModifiedArchive(read, "22 serialization::archive 10 0 3 1\n");
    EXPECT_TRUE(read.favorite);
    // read.favorite is true from the step before, so false here proves that the class version 1
    // record was really read.
    DecodeFactoryModifiedArchive(read, "22 serialization::archive 10 0 1 0\n");
    EXPECT_FALSE(read.favorite);

    PresetManagerState state;
    state.preset = RichPreset();
    state.modified = true;
    const std::string text = EncodePresetManagerArchive(state);
    // rfind from position 0 tests for a prefix. The prefix ends with the class pairs "0 3" of the
    // preset and its identity, then the name "1 2 3" with its length 5. The modified flag is the
    // archive's last field, as the next check shows.
    EXPECT_EQ(text.rfind("22 serialization::archive 10 0 0 0 0 0 3 0 3 5 1 2 3 ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " 1\n");
    PresetManagerState back;
    DecodePresetManagerArchive(back, text);
    EXPECT_TRUE(back.preset == state.preset);
    EXPECT_TRUE(back.modified);
}
