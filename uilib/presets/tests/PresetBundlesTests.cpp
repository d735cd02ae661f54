/*
 * Checks how presets go out to zip bundles and come back: the pack and preset names they take, the
 * files they leave, and what happens when a bundle, a file system or a process fails midway. The
 * usual path builds presets with the fixture's helpers, writes a bundle, imports it through
 * mManager and compares the returned presets, the files below the root and the log. File lists are
 * compared whole, so a file too many fails a test as much as a missing one. The last tests also
 * run a child program, held at a named pipe or killed at a chosen save, and examine the store it
 * leaves.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "presets/IPresetParamWrapper.h"
#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetBundles.h"
#include "presetfiles/PresetFiles.h"
#include "presetfiles_testsupport/FileSystemWithoutLinks.h"
#include "presetfiles/ReplacementFile.h"
#include "PresetStoreFixture.h"
#include "presetfiles_testsupport/PresetTestFiles.h"
#include "barrier/Barrier.h"
#include "testmain/ChildProcess.h"
#include "testmain/HostileFiles.h"
#include "testmain/RunCommand.h"
#include "ziptool/ZipFile.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::ZipFile;
using Brivant::Testing::ChildProcess;
using Brivant::Testing::FilesBelow;
using Brivant::Testing::FileSystemWithoutLinks;
using Brivant::Testing::PresetStoreFixture;
using Brivant::Testing::ReadAll;
using Brivant::Testing::RunCommand;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
// A bundle made entry by entry, names as given.
void WriteBundle(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Goes round the exporter, so a test can pack entries of its own making, such as a folder
    // entry or junk. A failed ASSERT_TRUE returns from this helper alone, which is why it has to
    // be void.
    ZipFile zip;
    for (const auto& [name, bytes] : entries)
    {
        std::istringstream stream(bytes);
        ASSERT_TRUE(zip.AddFile(name, stream));
    }
    fs::ofstream file(path, std::ios::binary);
    file << zip;
}

// Extends the store fixture so that a test can choose separately what clashes by name and what
// clashes by file: Preset makes only the data, Known fills only the catalogue, and a save through
// mManager makes a file.
class PresetBundles : public PresetStoreFixture
{
protected:
    PresetData Preset(const std::string& name, const std::string& bank, InstrumentIndex instrument = 2)
    {
        PresetData preset = MakePreset(name, bank, instrument);
        // One fixed value, 0.5, gives each preset a known content; tests replace it where two
        // presets of the same name must be told apart.
        preset.values = {{"Cutoff", 0.5f}};
        return preset;
    }

    // Records a preset of that name, pack and instrument in the catalogue, without a file.
    void Known(const std::string& name, const std::string& bank, InstrumentIndex instrument = 2)
    {
        const PresetDataId id = MakePreset(name, bank, instrument).id;
        // The recorded path lies below /catalogue and not below the presets root, so these entries
        // do not appear in the file lists that tests compare.
        mManager.GetPresetBrowserController().addOrUpdatePreset(id, "/catalogue/" + bank + "/" + name, 0, true);
    }

    std::string Bundle(const std::string& name = "bundle.zip") const { return (mTemp.Path() / name).string(); }

    static std::vector<std::string> Names(const std::vector<PresetData>& presets)
    {
        // Joined as pack/name in the order given, so a comparison with an import's result checks
        // the order of the presets too.
        std::vector<std::string> names;
        for (const PresetData& preset : presets)
            names.push_back(preset.id.bank + "/" + preset.id.name);
        return names;
    }
};
} // namespace

TEST(PresetBundleNames, StripNumericSuffix)
{
    // The expected results fit a number read after the last underscore in the manner of strtol: a
    // leading space, a sign and trailing characters pass, so "Bass_ 7", "Bass_-2" and "Bass_3x"
    // all give Bass. A suffix without digits stays, and so does 2147483648, one more than a 32-bit
    // int holds. Only the last suffix goes, so A_B_12 gives A_B, and _5 leaves an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"Bass_3", "Bass"},      {"Bass", "Bass"},   {"Bass_", "Bass_"},   {"Bass_x", "Bass_x"},
        {"Bass_3x", "Bass"},     {"Bass_ 7", "Bass"}, {"Bass_-2", "Bass"}, {"Bass_2147483647", "Bass"},
        {"Bass_2147483648", "Bass_2147483648"},       {"A_B_12", "A_B"},    {"_5", ""},
        {"12", "12"},            {"", ""},
    };
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(StripNumericSuffix(text), stripped) << text;
}

TEST_F(PresetBundles, UniqueNamesTryNumberedVariantsOfTheGivenText)
{
    // With no catalogue attached nothing counts as taken, yet the suffix is still stripped.
    EXPECT_EQ(mManager.MakeUniquePackName("Bass_3"), "Bass");
    AttachCatalogue();
    Known("One", "Bass");
    Known("Two", "Bass_1");
    Known("Deep", "Bass_3");
    Known("Deep_1", "Other", 9);

    // The stripped text is tried first, then numbered variants of the text as given. For pack
    // Bass_3, Bass is taken, so the result is Bass_3_1 and not Bass_2; for pack Bass, both Bass
    // and Bass_1 are taken, which gives Bass_2. Preset Deep passes over Deep_1 although that one
    // belongs to instrument 9 and another pack, so preset names are compared across both. Packs
    // and presets are looked up apart: Deep is taken as a preset but free as a pack.
    const struct
    {
        std::string text;
        std::string pack;
        std::string preset;
    } cases[] = {
        {"Bass", "Bass_2", "Bass"},
        {"Bass_3", "Bass_3_1", "Bass"},
        {"Keys", "Keys", "Keys"},
        {"Deep", "Deep", "Deep_2"},
        {"Deep_1", "Deep", "Deep_1_1"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mManager.MakeUniquePackName(c.text), c.pack) << c.text;
        EXPECT_EQ(mManager.MakeUniquePresetName(c.text), c.preset) << c.text;
    }
}

TEST_F(PresetBundles, ExportThenImportRenamesTheClashingPack)
{
    AttachCatalogue();
    // Saving takes the live value of the registered parameter: Deep is stored with 0.25 and, after
    // SetValue, Sub with 0.75, instead of the 0.5 that Preset fills in.
    Register(1, "Cutoff", 0.25f);
    PresetData deep = Preset("Deep", "Bass");
    deep.id.factory = true;
    ASSERT_TRUE(mManager.SavePreset(deep, 0));
    SetValue(1, 0.75f);
    ASSERT_TRUE(mManager.SavePreset(Preset("Sub", "Bass"), 0));
    // Bass already holds the two saved presets and Bass_1 is now known, so the first free pack for
    // the import is Bass_2.
    Known("Other", "Bass_1");

    const std::vector<PresetData> exported = {Preset("Deep", "Bass"), Preset("Sub", "Bass")};
    PresetData stored;
    ASSERT_TRUE(LoadPresetFile(StoredPath(exported[0].id), stored, false));
    // Deep is passed as read back from its file and Sub as the current preset. Passing exported[0]
    // for Deep would put the 0.5 of Preset into the bundle, and the check for 0.25 at the end
    // would fail.
    ASSERT_TRUE(mManager.ExportPresets(Bundle(), {stored, mManager.mState.preset}));

    const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
    EXPECT_EQ(Names(imported), (std::vector<std::string>{"Bass_2/Deep", "Bass_2/Sub"}));
    for (const PresetData& preset : imported)
    {
        SCOPED_TRACE(preset.id.name);
        // Deep was marked as a factory preset before it was saved; what comes in through a bundle
        // has to be a user preset.
        EXPECT_FALSE(preset.id.factory);
        PresetData back;
        ASSERT_TRUE(LoadPresetFile(StoredPath(preset.id), back, false));
        EXPECT_EQ(back, preset);
        // The import must also enter each preset in the catalogue, with the path of its new file.
        EXPECT_EQ(mManager.GetPresetBrowserController().findPresetFile(preset.id), StoredPath(preset.id));
    }
    EXPECT_FLOAT_EQ(imported[0].values.at("Cutoff"), 0.25f);
    EXPECT_FLOAT_EQ(imported[1].values.at("Cutoff"), 0.75f);
}

TEST_F(PresetBundles, PackAndPresetNamesOnImport)
{
    // Catalogue and bundle rows hold the pack first and the name second. The pack changes only if
    // one of the bundle's own presets is known: with just Bass/X known, Bass/Deep stays in Bass. A
    // change strips the suffix first, so Bass_3 becomes Bass where that is free and Bass_3_1 where
    // it is not. In the last case the first preset uses Deep and pack Elsewhere has Deep_1, which
    // leaves Deep_2 for the second.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> catalogue;
        std::vector<std::pair<std::string, std::string>> bundle;
        std::vector<std::string> imported;
    } cases[] = {
        {"one preset known, Bass and Bass_1 taken", {{"Bass", "Deep"}, {"Bass_1", "X"}},
         {{"Bass", "Deep"}, {"Bass", "Sub"}}, {"Bass_2/Deep", "Bass_2/Sub"}},
        {"pack Bass_3 known, Bass taken", {{"Bass_3", "Deep"}, {"Bass", "X"}}, {{"Bass_3", "Deep"}, {"Bass_3", "Sub"}},
         {"Bass_3_1/Deep", "Bass_3_1/Sub"}},
        {"pack Bass_3 known, no Bass", {{"Bass_3", "Deep"}}, {{"Bass_3", "Deep"}, {"Bass_3", "Sub"}},
         {"Bass/Deep", "Bass/Sub"}},
        {"nothing known keeps a taken pack", {{"Bass", "X"}}, {{"Bass", "Deep"}}, {"Bass/Deep"}},
        {"the first pack takes them all", {}, {{"Bass", "Deep"}, {"Keys", "Lead"}}, {"Bass/Deep", "Bass/Lead"}},
        {"a name met twice is renamed past every known name", {{"Elsewhere", "Deep_1"}},
         {{"Bass", "Deep"}, {"Keys", "Deep"}}, {"Bass/Deep", "Bass/Deep_2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A root for each case keeps the files of the case before from showing up in the list or
        // counting as taken.
        TempFolder root;
        mManager.SetPresetsRoot(root.Path().string());
        AttachCatalogue();
        for (const auto& [bank, name] : c.catalogue)
            Known(name, bank);
        std::vector<PresetData> presets;
        for (const auto& [bank, name] : c.bundle)
            presets.push_back(Preset(name, bank));
        ASSERT_TRUE(WriteExportBundle(Bundle(), presets));

        EXPECT_EQ(Names(mManager.ImportPresets(Bundle())), c.imported);
        std::vector<std::string> files;
        for (const std::string& name : c.imported)
            files.push_back("Castrel V3/User/" + name);
        // Only the imported presets have files, since the entries made by Known exist in the
        // catalogue alone.
        EXPECT_EQ(FilesBelow(root.Path()), files);
    }
}

TEST_F(PresetBundles, WithoutACatalogueNamesStayAndEveryPresetIsAUserPreset)
{
    PresetData factory = Preset("Deep", "Bass_3");
    factory.id.factory = true;
    PresetData other = Preset("Lead", "Keys", 5);
    ASSERT_TRUE(WriteExportBundle(Bundle(), {factory, other}));

    const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
    // Bass_3 keeps its suffix because nothing clashes, and Lead leaves Keys for the pack of the
    // first preset. The instrument picks the top folder, 2 giving Castrel V3 and 5 giving Dorvik
    // V3, and Deep lands below User in spite of its factory flag.
    EXPECT_EQ(Names(imported), (std::vector<std::string>{"Bass_3/Deep", "Bass_3/Lead"}));
    EXPECT_EQ(FilesBelow(mRoot), (std::vector<std::string>{"Castrel V3/User/Bass_3/Deep", "Dorvik V3/User/Bass_3/Lead"}));
}

TEST_F(PresetBundles, ImportKeepsEveryPresetAlreadyInTheStoreWithOrWithoutACatalogue)
{
    const auto preset = [this](const std::string& name, const std::string& bank, float cutoff) {
        PresetData made = Preset(name, bank);
        made.values["Cutoff"] = cutoff;
        return made;
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> stored;
        std::vector<std::string> imported;
    } cases[] = {
        // Deep is the user's: the bundle goes to a free pack, and its second Deep (of pack Keys) to a free name there.
        {"one of its presets is in the store", {{"Bass", "Deep"}}, {"Bass_1/Deep", "Bass_1/Sub", "Bass_1/Deep_1"}},
        {"only its pack is in the store", {{"Bass", "Other"}}, {"Bass/Deep", "Bass/Sub", "Bass/Deep_1"}},
    };
    // The rounds without a catalogue show that a file on disk is enough to make a name count as
    // taken.
    for (const bool catalogue : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (catalogue ? ", with a catalogue" : ", without a catalogue"));
            TempFolder root;
            mManager.SetPresetsRoot(root.Path().string());
            mManager.SetPresetBrowserController(nullptr);
            if (catalogue)
                AttachCatalogue();
            std::vector<std::string> files;
            std::vector<std::pair<fs::path, std::string>> storedBytes;
            for (const auto& [bank, name] : c.stored)
            {
                ASSERT_TRUE(mManager.SavePresetToStore(preset(name, bank, 0.1f), 0));
                files.push_back("Castrel V3/User/" + bank + "/" + name);
                // The bytes are kept from before the import, because a list of files would not
                // reveal a preset overwritten in place.
                storedBytes.emplace_back(root.Path() / files.back(), ReadAll(root.Path() / files.back()));
            }
            ASSERT_TRUE(WriteExportBundle(Bundle(), {preset("Deep", "Bass", 0.5f), preset("Sub", "Bass", 0.6f),
                                                      preset("Deep", "Keys", 0.7f)}));

            // Drops what the saves above logged, so the checks below see messages of the import
            // alone.
            mLog.Clear();
            const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
            EXPECT_EQ(Names(imported), c.imported);
            for (const std::string& name : c.imported)
                files.push_back("Castrel V3/User/" + name);
            // The stored and imported names were appended in two runs, while FilesBelow is
            // compared as a sorted list.
            std::sort(files.begin(), files.end());
            EXPECT_EQ(FilesBelow(root.Path()), files);
            for (const auto& [file, bytes] : storedBytes)
                EXPECT_EQ(ReadAll(file), bytes) << "the user's preset stays as it was";
            for (const PresetData& saved : imported)
            {
                PresetData back;
                const fs::path file = root.Path() / "Castrel V3/User" / saved.id.bank / saved.id.name;
                ASSERT_TRUE(LoadPresetFile(file.string(), back, false));
                EXPECT_EQ(back, saved);
            }
            EXPECT_FALSE(mLog.HasPrefix("The file exist but will be erased "));
            // Deep_1 comes from the second Deep inside the bundle, not from the user's file, so
            // the message must name the pack finally chosen: Bass_1 in the first case, Bass in the
            // second.
            EXPECT_TRUE(mLog.Has("Import : a preset Deep is already in pack " + imported.back().id.bank +
                                 ", the imported one is saved as Deep_1"));
        }
}

TEST_F(PresetBundles, ExportWritesOneEntryPerNameAndTheLiveCurrentPreset)
{
    // Bass/Deep has three candidate values: 0.8 live, 0.1 in the current preset's data and 0.3 in
    // the list passed in. The live one must win, because the listed preset has the id of the
    // current one.
    Register(1, "Cutoff", 0.8f);
    mManager.mState.preset = Preset("Deep", "Bass");
    mManager.mState.preset.values = {{"Cutoff", 0.1f}};
    PresetData first = Preset("Deep", "Bass");
    first.values = {{"Cutoff", 0.3f}};
    // Sub is passed twice, first with 0.5 and then with 0.9. The first of a name is kept, so 0.5
    // is read back.
    PresetData duplicate = Preset("Sub", "Bass");
    PresetData second = duplicate;
    second.values = {{"Cutoff", 0.9f}};
    ASSERT_TRUE(mManager.ExportPresets(Bundle(), {first, duplicate, second}));

    std::string output;
    ASSERT_EQ(RunCommand("unzip -t '" + Bundle() + "'", output), 0) << output;
    // zipinfo -1 prints bare entry names, one to a line, so this output also shows that the
    // exporter adds no entry for the folder Bass/.
    ASSERT_EQ(RunCommand("zipinfo -1 '" + Bundle() + "'", output), 0) << output;
    EXPECT_EQ(output, "Bass/Deep\nBass/Sub\n");

    const std::vector<PresetData> read = ReadImportBundle(Bundle());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FLOAT_EQ(read[0].values.at("Cutoff"), 0.8f);
    EXPECT_FLOAT_EQ(read[1].values.at("Cutoff"), 0.5f);
    // An entry holds the same bytes as the preset's own file.
    ASSERT_TRUE(mManager.SavePresetToStore(duplicate, 0));
    const fs::path out = mTemp.Path() / "out";
    ASSERT_EQ(RunCommand("unzip -q '" + Bundle() + "' -d '" + out.string() + "'", output), 0) << output;
    EXPECT_EQ(ReadAll(out / "Bass" / "Sub"), ReadAll(StoredPath(duplicate.id)));
}

TEST_F(PresetBundles, ArchiveStoredByZipImports)
{
    // The archive comes from the zip program instead of the exporter: -0 stores the entries
    // uncompressed, and -r also adds an entry for the folder Pads/, which the import has to pass
    // over. Instrument 7 is filed below Talvex V3.
    const fs::path source = mTemp.Path() / "source";
    for (const auto& [bank, name] : {std::pair<std::string, std::string>{"Pads", "Warm"}, {"Pads", "Cold"}})
    {
        fs::create_directories(source / bank);
        fs::ofstream file(source / bank / name, std::ios::binary);
        WritePresetDataArchive(file, Preset(name, bank, 7));
    }
    std::string output;
    ASSERT_EQ(RunCommand("cd '" + source.string() + "' && zip -0 -q -r '" + Bundle("stored.zip") + "' Pads", output), 0)
        << output;

    const std::vector<PresetData> imported = mManager.ImportPresets(Bundle("stored.zip"));
    EXPECT_EQ(Names(imported), (std::vector<std::string>{"Pads/Cold", "Pads/Warm"}));
    EXPECT_EQ(FilesBelow(mRoot), (std::vector<std::string>{"Talvex V3/User/Pads/Cold", "Talvex V3/User/Pads/Warm"}));
}

TEST_F(PresetBundles, ImportNeverWritesOutsideThePresetsRoot)
{
    // The path characters stand both in the preset's own id and in its entry name, so the test
    // holds whichever of them the import uses. Separators and leading dots go: ../../outside
    // becomes outside, /etc/passwd becomes etcpasswd and ..\..\win becomes win. The first preset's
    // pack, outside, then takes them all, while the name made only of dots has nothing left and is
    // not saved.
    PresetData escaping = Preset("../evil", "../../outside");
    PresetData absolute = Preset("/etc/passwd", "/tmp/abs");
    PresetData backslashes = Preset("..\\..\\win", "Bass");
    PresetData nothingLeft = Preset("....", "Bass");
    std::vector<std::pair<std::string, std::string>> entries;
    for (const PresetData* preset : {&escaping, &absolute, &backslashes, &nothingLeft})
        entries.emplace_back(preset->id.bank + "/" + preset->id.name, EncodePresetDataArchive(*preset));
    WriteBundle(Bundle(), entries);

    const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
    EXPECT_EQ(Names(imported), (std::vector<std::string>{"outside/evil", "outside/etcpasswd", "outside/win"}));
    EXPECT_EQ(FilesBelow(mRoot), (std::vector<std::string>{"Castrel V3/User/outside/etcpasswd",
                                                            "Castrel V3/User/outside/evil",
                                                            "Castrel V3/User/outside/win"}));
    // Beside the root only the bundle itself.
    std::vector<std::string> everything = FilesBelow(mTemp.Path());
    // The root is the folder presets in mTemp and its files were compared above, so they are taken
    // out here. Anything that remains besides the bundle would have been written outside the root.
    everything.erase(std::remove_if(everything.begin(), everything.end(),
                                    [](const std::string& file) { return file.rfind("presets/", 0) == 0; }),
                     everything.end());
    EXPECT_EQ(everything, std::vector<std::string>{"bundle.zip"});
    // Nothing stands between "p :" and "sd :" because the name of four dots has become empty.
    EXPECT_TRUE(mLog.HasPrefix("Import : could not save to file p :  sd :  pk : outside"));
}

TEST_F(PresetBundles, APresetTheSystemRefusesIsLeftOutAndTheImportGoesOn)
{
    // At 301 characters the name exceeds the 255 bytes that common Linux file systems allow, so
    // the refusal comes from the system and its own text, File name too long, ends up in the log.
    const std::string tooLong = "L" + std::string(300, 'n');
    ASSERT_TRUE(WriteExportBundle(Bundle(), {Preset("Deep", "Bass"), Preset(tooLong, "Bass"), Preset("Sub", "Bass")}));

    // Only the presets saved are imported.
    EXPECT_EQ(Names(mManager.ImportPresets(Bundle())), (std::vector<std::string>{"Bass/Deep", "Bass/Sub"}));
    // Sub follows the refused preset in the bundle, so its file shows that one failure does not
    // end the loop.
    EXPECT_EQ(FilesBelow(mRoot), (std::vector<std::string>{"Castrel V3/User/Bass/Deep", "Castrel V3/User/Bass/Sub"}));
    EXPECT_TRUE(mLog.Has("Failed to write data to " + StoredPath(Preset(tooLong, "Bass").id) +
                         " with error : File name too long"));
    EXPECT_TRUE(mLog.HasPrefix("Import : could not save to file p : " + tooLong));
}

TEST_F(PresetBundles, BundlesThatCannotBeImported)
{
    // A folder and a missing path give the same message, as neither is a regular file.
    fs::create_directories(mTemp.Path() / "folder.zip");
    for (const std::string& path : {(mTemp.Path() / "folder.zip").string(), Bundle("missing.zip")})
    {
        mLog.Clear();
        EXPECT_TRUE(mManager.ImportPresets(path).empty());
        EXPECT_TRUE(mLog.Has("can only import regular files : " + path));
    }

    mTemp.WriteFile("text.zip", "not an archive");
    EXPECT_TRUE(mManager.ImportPresets(Bundle("text.zip")).empty());

    // A local header followed by nothing that leads to a central directory.
    mTemp.WriteFile("broken.zip", std::string("PK\3\4", 4) + std::string(40, '\0'));
    mLog.Clear();
    EXPECT_TRUE(mManager.ImportPresets(Bundle("broken.zip")).empty());
    EXPECT_TRUE(mLog.HasPrefix("Import : could not read the bundle " + Bundle("broken.zip") +
                               " : incorrect file format, signature of end dir central in zip file is 0"));

    // A temporary file of an interrupted save, zipped with its folder, holds a whole preset but is none.
    WriteBundle(Bundle("mixed.zip"), {{"Bass/Deep", EncodePresetDataArchive(Preset("Deep", "Bass"))},
                                      {"Bass/Junk", "no preset here"},
                                      {"Bass/", ""},
                                      {"Bass/.0123-4567-89ab-cdef.tmp",
                                       EncodePresetDataArchive(Preset("Deep", "Bass"))}});
    mLog.Clear();
    // The temporary file carries a whole Bass/Deep, so taking it in would add a second Deep under
    // a free name; the result must hold just one.
    EXPECT_EQ(Names(mManager.ImportPresets(Bundle("mixed.zip"))), std::vector<std::string>{"Bass/Deep"});
    EXPECT_TRUE(mLog.HasPrefix("Import : the bundle entry Bass/Junk is not a preset : "));
    // The folder entry is skipped without a complaint. The space after Bass/ keeps this prefix
    // from matching the message about Bass/Junk.
    EXPECT_FALSE(mLog.HasPrefix("Import : the bundle entry Bass/ "));
    EXPECT_TRUE(mLog.Has("Import : the bundle entry Bass/.0123-4567-89ab-cdef.tmp is the temporary file of an "
                         "interrupted save and is left out"));
    EXPECT_EQ(FilesBelow(mRoot), std::vector<std::string>{"Castrel V3/User/Bass/Deep"});

    // A second record whose entry lies inside the first one's bytes: the bundle is refused before anything is read.
    const std::string inner = EncodePresetDataArchive(Preset("Sub", "Bass"));
    // A zip local file header made by hand, 30 bytes long, with its numbers low byte first: the
    // name length 8 of Bass/Sub is stored as 08 00 at offset 26, after the checksum at 14 and the
    // two equal sizes at 18 and 22. Followed by its name and the preset's bytes, it forms a
    // complete entry inside the contents of Bass/Dee.
    std::string header(30, '\0');
    const auto put = [&header](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(0, 0x04034B50u, 4);
    put(14, Brivant::ComputeCrc32(inner.data(), inner.size()), 4);
    put(18, static_cast<std::uint32_t>(inner.size()), 4);
    put(22, static_cast<std::uint32_t>(inner.size()), 4);
    put(26, 8, 2);
    ZipFile nested;
    std::istringstream outer(header + "Bass/Sub" + inner);
    ASSERT_TRUE(nested.AddFile("Bass/Dee", outer));
    std::istringstream sub(inner);
    ASSERT_TRUE(nested.AddFile("Bass/Sub", sub));
    // Points the second directory record at that inner header. The contents of Bass/Dee begin
    // after its own 30-byte header and 8-character name, so at offset 38, and both records now
    // claim the same bytes.
    nested.mDirectoryEntries[1].localHeaderOffset = 30 + 8;
    {
        fs::ofstream file(Bundle("nested.zip"), std::ios::binary);
        file << nested;
    }
    mLog.Clear();
    EXPECT_TRUE(mManager.ImportPresets(Bundle("nested.zip")).empty());
    EXPECT_TRUE(mLog.HasPrefix("Import : could not read the bundle " + Bundle("nested.zip") +
                               " : incorrect file format, the entries Bass/Dee and Bass/Sub overlap in the zip file"));
    // This is still the one file from mixed.zip, so the refused bundle has left nothing behind.
    EXPECT_EQ(FilesBelow(mRoot), std::vector<std::string>{"Castrel V3/User/Bass/Deep"});
}

namespace
{
/** The bytes this process has read from files and pipes so far. */
long long BytesReadSoFar()
{
    // Linux lists names and values in pairs here. rchar counts what read calls returned, including
    // bytes served from the page cache, so a second reading of a cached file is not hidden. A
    // result of -1 means the counter was not found, which the test rules out before it trusts the
    // difference.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

/**
    A bundle of the preset entry, then an entry named hugeName of hugeSize bytes that the file holds
    as a hole, written as a zip archive of stored entries by hand.
*/
void WriteBundleWithHugeEntry(const fs::path& path, const std::string& presetName, const std::string& preset,
                              const std::string& hugeName, std::uint64_t hugeSize)
{
    // Writes a number low byte first in the given width: field(10, 2) gives the bytes 0A 00. Bits
    // beyond the width are dropped, so sizes and offsets written in 4 bytes must stay below 4 GiB;
    // the largest case here, 1 GiB, does.
    const auto field = [](std::uint64_t value, int bytes) {
        std::string text(static_cast<std::size_t>(bytes), '\0');
        for (int i = 0; i < bytes; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    // The 26 bytes that a local header and a directory record have in common; with the 4-byte
    // signature they make up the 30 bytes of a local header. The size appears twice because a
    // stored entry is as long packed as unpacked.
    const auto shared = [&](const std::string& name, const std::string& bytes, std::uint64_t size) {
        return field(10, 2) + field(0, 2) + field(0, 2) + field(0, 2) + field(0, 2) +
               field(Brivant::ComputeCrc32(bytes.data(), bytes.size()), 4) + field(size, 4) + field(size, 4) +
               field(name.size(), 2) + field(0, 2);
    };
    const std::string firstLocal = field(0x04034B50u, 4) + shared(presetName, preset, preset.size()) + presetName;
    const std::string hugeLocal = field(0x04034B50u, 4) + shared(hugeName, "", hugeSize) + hugeName;
    // Offsets add up from the start of the file: the huge entry follows the first one's header,
    // name and contents, and the directory follows the hole. They have to match what is written
    // below, since a reader finds the entries through them.
    const std::uint64_t hugeOffset = firstLocal.size() + preset.size();
    const std::uint64_t centralOffset = hugeOffset + hugeLocal.size() + hugeSize;
    const auto central = [&](const std::string& name, const std::string& bytes, std::uint64_t size, std::uint64_t at) {
        return field(0x02014B50u, 4) + field(20, 2) + shared(name, bytes, size) + field(0, 2) + field(0, 2) +
               field(0, 2) + field(0, 4) + field(at, 4) + name;
    };
    const std::string directory = central(presetName, preset, preset.size(), 0) + central(hugeName, "", hugeSize, hugeOffset);
    const std::string end = field(0x06054B50u, 4) + field(0, 2) + field(0, 2) + field(2, 2) + field(2, 2) +
                            field(directory.size(), 4) + field(centralOffset, 4) + field(0, 2);
    fs::ofstream file(path, std::ios::binary);
    file << firstLocal << preset << hugeLocal;
    // Seeking beyond the end and writing there leaves a gap that reads as zeros, so on a file
    // system with sparse files even the 1 GiB entry takes hardly any disk space.
    file.seekp(static_cast<std::streamoff>(centralOffset));
    file << directory << end;
}
} // namespace

// A bundle whose entry claimed 1 GiB took 1,035 MB to import no preset: every entry was read whole
// first. Entries are read one at a time, none beyond the bound of a preset file.
TEST_F(PresetBundles, EntriesAreReadOneAtATimeWithinTheBoundOfAPresetFile)
{
    const std::string preset = EncodePresetDataArchive(Preset("Deep", "Bass"));
    // One byte above the bound is refused for its size just as 1 GiB is. An entry of exactly the
    // bound passes that check and fails only when its zeros are read as a preset, hence the
    // different message.
    const struct
    {
        std::uint64_t size;
        std::string refusal;
    } cases[] = {
        {std::uint64_t(1) << 30, "Import : the bundle entry Bass/Huge is not a preset : more than 16 MiB"},
        {kMaxPresetFileBytes + 1, "Import : the bundle entry Bass/Huge is not a preset : more than 16 MiB"},
        {kMaxPresetFileBytes, "Import : the bundle entry Bass/Huge is not a preset : input stream error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        WriteBundleWithHugeEntry(Bundle("huge.zip"), "Bass/Deep", preset, "Bass/Huge", c.size);
        mLog.Clear();
        std::vector<PresetData> imported;
        // Read directly before and after the import, so that the difference belongs to the import,
        // apart from the few bytes of the counter file itself.
        const long long before = BytesReadSoFar();
        const long long growth =
            Brivant::Testing::PeakGrowthBytes([&] { imported = mManager.ImportPresets(Bundle("huge.zip")); });
        const long long read = BytesReadSoFar() - before;
        // Refusing Bass/Huge must not cost the good preset that shares its bundle.
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(imported[0].id.name, "Deep");
        EXPECT_TRUE(mLog.Has(c.refusal));
        // Each entry is read once, and only one within the bound.
        EXPECT_LT(growth, 3 * static_cast<long long>(kMaxPresetFileBytes)) << "the import took " << growth << " bytes";
        ASSERT_GE(before, 0);
        // The limit is the 16 MiB bound plus 1 MiB of room. Reading an entry at the bound twice
        // would come to 32 MiB and fail here, as would reading the 1 GiB entry to its end.
        EXPECT_LT(read, static_cast<long long>(kMaxPresetFileBytes + (std::size_t(1) << 20)))
            << "the import read " << read << " bytes";
    }
}

TEST_F(PresetBundles, SettingThePresetsRootRemovesWhatInterruptedSavesLeft)
{
    // The same leftover name is placed in the user tree and in the deeper FactoryEdit tree, so the
    // clean-up has to search the whole root. The third file differs from it only in its ending,
    // .txt, and has to stay.
    const std::string leftover = ".0123-4567-89ab-cdef.tmp";
    const fs::path stale =
        mTemp.WriteFile("presets/Castrel V3/User/Bass/" + leftover, EncodePresetDataArchive(Preset("Deep", "Bass")));
    const fs::path deeper = mTemp.WriteFile("presets/FactoryEdit/Castrel V3/Factory/Bass/" + leftover, "0");
    const fs::path foreign = mTemp.WriteFile("presets/Castrel V3/User/Bass/.0123-4567-89ab-cdef.txt", "kept");
    // At this point the data is in a temporary file and not yet under its final name. The clean-up
    // has to tell this file from a dead leftover, or the Commit below would have nothing to put in
    // place.
    ReplacementFile live((mRoot / "Castrel V3" / "User" / "Bass" / "Live").string());
    ASSERT_TRUE(live.Write("being written"));

    mManager.SetPresetsRoot(mRoot.string());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(deeper));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(live.TemporaryPath())) << "a save under way keeps its file";
    EXPECT_TRUE(live.Commit());
    EXPECT_EQ(ReadAll(mRoot / "Castrel V3" / "User" / "Bass" / "Live"), "being written");
}

TEST_F(PresetBundles, ExportReplacesTheTargetOnlyWhenTheBundleIsWhole)
{
    const fs::path target = mTemp.WriteFile("target.zip", "old bundle");
    const std::string path = target.string();

    // An entry the zip format cannot hold: nothing is written, the old file stays.
    EXPECT_FALSE(mManager.ExportPresets(path, {Preset("Deep", "Bass"), Preset(std::string(70000, 'n'), "Bass")}));
    // A zip entry stores the length of its name in 16 bits, at most 65535, so the name of 70000
    // characters fails the whole export. Deep would have fitted, but a bundle with only part of
    // the presets must not take the target's place, nor may a temporary file stay beside it.
    EXPECT_EQ(ReadAll(target), "old bundle");
    EXPECT_EQ(FilesBelow(mTemp.Path()), std::vector<std::string>{"target.zip"});

    mLog.Clear();
    EXPECT_TRUE(mManager.ExportPresets(path, {Preset("Deep", "Bass")}));
    EXPECT_TRUE(mLog.Has("This file is already existing, delete it before exporting: " + path));
    EXPECT_EQ(Names(ReadImportBundle(path)), std::vector<std::string>{"Bass/Deep"});
    EXPECT_EQ(FilesBelow(mTemp.Path()), std::vector<std::string>{"target.zip"});

    // A folder that cannot be created into, and a folder in the way that holds files.
    EXPECT_FALSE(mManager.ExportPresets((mTemp.Path() / "no" / "such" / "bundle.zip").string(), {Preset("A", "B")}));
    mTemp.WriteFile("busy.zip/keep", "kept");
    EXPECT_FALSE(mManager.ExportPresets(Bundle("busy.zip"), {Preset("A", "B")}));
    EXPECT_EQ(ReadAll(mTemp.Path() / "busy.zip" / "keep"), "kept");
    // An empty folder in the way gives place to the bundle, whereas busy.zip, which holds a file,
    // makes the export fail and keeps its contents.
    fs::create_directories(mTemp.Path() / "empty.zip");
    EXPECT_TRUE(mManager.ExportPresets(Bundle("empty.zip"), {Preset("A", "B")}));
    EXPECT_TRUE(fs::is_regular_file(Bundle("empty.zip")));
    EXPECT_EQ(FilesBelow(mTemp.Path()),
              (std::vector<std::string>{"busy.zip/keep", "empty.zip", "target.zip"}));
}

namespace
{
/** Opens every named pipe of barriers for writing, once its reader waits on it; false after a minute. */
bool OpenBarriers(const std::vector<std::string>& barriers, std::vector<int>& descriptors)
{
    // The minute covers all pipes together: each wait gets only what the ones before it have left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (const std::string& barrier : barriers)
    {
        const int descriptor =
            Brivant::Testing::OpenBarrierOnceReached(barrier, deadline - std::chrono::steady_clock::now());
        // Descriptors opened so far stay in the list after a failure, because the caller has to
        // let those children go as well.
        if (descriptor < 0)
            return false;
        descriptors.push_back(descriptor);
    }
    return true;
}
} // namespace

TEST_F(PresetBundles, TwoProgramsImportingBundlesOfOnePackAtOnceKeepEveryPreset)
{
    // Two bundles of pack Imp with the same preset names; each preset is told apart by its values.
    constexpr int kPresets = 100;
    // Whether two imports collide depends on timing, so the race is repeated, each round with an
    // empty root and 200 presets to save.
    constexpr int kRounds = 25;
    const auto name = [](int index) {
        char text[16];
        std::snprintf(text, sizeof text, "Pad %03d", index);
        return std::string(text);
    };
    for (const int origin : {1, 2})
    {
        std::vector<PresetData> presets;
        for (int index = 0; index < kPresets; ++index)
        {
            PresetData preset = Preset(name(index), "Imp");
            // Both bundles use the same names, and an import may change them, so the values
            // identify a preset: origin 1 or 2, index 0 to 99. Whole numbers this small are exact
            // as floats and can be cast back to int for the map below.
            preset.values = {{"Origin", static_cast<float>(origin)}, {"Index", static_cast<float>(index)}};
            presets.push_back(preset);
        }
        ASSERT_TRUE(WriteExportBundle(Bundle("bundle" + std::to_string(origin) + ".zip"), presets));
    }

    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder root;
        std::vector<std::string> barriers;
        std::vector<std::unique_ptr<ChildProcess>> children;
        for (const int origin : {1, 2})
        {
            barriers.push_back((root.Path() / ("barrier" + std::to_string(origin))).string());
            // The pipe has to exist before the child starts, since the child is given its path to
            // wait on.
            ASSERT_EQ(::mkfifo(barriers.back().c_str(), 0600), 0) << std::strerror(errno);
            children.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{PRESET_STORE_CHILD_PATH, "import", (root.Path() / "presets").string(),
                                         Bundle("bundle" + std::to_string(origin) + ".zip"), barriers.back()},
                Brivant::Testing::ChildEnvironment{},
                (root.Path() / ("output" + std::to_string(origin))).string()));
            ASSERT_TRUE(children.back()->IsStarted());
        }
        // Both wait at their barriers: they are let go together.
        std::vector<int> descriptors;
        const bool opened = OpenBarriers(barriers, descriptors);
        // The children are let go before opened is asserted; otherwise a test that ends early
        // would leave a child waiting at its barrier.
        for (const int descriptor : descriptors)
            EXPECT_TRUE(Brivant::Testing::LetGo(descriptor));
        ASSERT_TRUE(opened) << "a child did not reach its barrier";
        for (const auto& child : children)
        {
            ASSERT_TRUE(child->Wait(std::chrono::minutes(2)));
            EXPECT_EQ(child->ExitCode(), 0);
        }

        // Every preset of both bundles is in the store once, where its import says it saved it.
        std::map<std::pair<int, int>, std::string> found;
        const fs::path presets = root.Path() / "presets";
        for (const std::string& file : FilesBelow(presets))
        {
            PresetData stored;
            ASSERT_TRUE(LoadPresetFile((presets / file).string(), stored, false)) << file;
            const auto key = std::make_pair(static_cast<int>(stored.values.at("Origin")),
                                            static_cast<int>(stored.values.at("Index")));
            // emplace refuses a key that is already there, so one preset stored under two names is
            // caught here. A preset overwritten by the other program is caught by the count below
            // instead.
            EXPECT_TRUE(found.emplace(key, file).second) << file << " and " << found[key] << " hold one preset";
        }
        // The count has to come before the look-ups below, because operator[] adds a missing key
        // to the map and would raise it.
        EXPECT_EQ(found.size(), static_cast<std::size_t>(2 * kPresets)) << "presets were replaced";
        for (const int origin : {1, 2})
        {
            std::vector<std::string> reported;
            std::istringstream output(ReadAll(root.Path() / ("output" + std::to_string(origin))));
            // The nine characters cut off are the word imported and its space: "imported Imp/Pad
            // 007" becomes "Castrel V3/User/Imp/Pad 007". The lines must come in bundle order, as
            // their position serves as the preset's index in the loop below.
            for (std::string line; std::getline(output, line);)
                if (line.rfind("imported ", 0) == 0)
                    reported.push_back("Castrel V3/User/" + line.substr(9));
            ASSERT_EQ(reported.size(), static_cast<std::size_t>(kPresets));
            for (int index = 0; index < kPresets; ++index)
                EXPECT_EQ(found[std::make_pair(origin, index)], reported[index])
                    << "as the import of bundle " << origin << " says";
        }
    }
}

TEST_F(PresetBundles, AnImportSavesEveryPresetWhereTheFileSystemCanNeitherRenameWithoutReplacingNorLink)
{
    // The user's own Deep 05 holds a name of the bundle's pack: the bundle goes to pack Imp_1.
    ASSERT_TRUE(mManager.SavePresetToStore(Preset("Deep 05", "Imp"), 0));
    std::vector<PresetData> presets;
    std::vector<std::string> expected{"Castrel V3/User/Imp/Deep 05"};
    for (int index = 0; index < 30; ++index)
    {
        presets.push_back(Preset("Deep " + std::string(index < 10 ? "0" : "") + std::to_string(index), "Imp"));
        presets.back().values["Index"] = static_cast<float>(index);
        expected.push_back("Castrel V3/User/Imp_1/" + presets.back().id.name);
    }
    // And one preset whose name appears twice in it takes a free name there.
    presets.push_back(Preset("Deep 07", "Other"));
    expected.push_back("Castrel V3/User/Imp_1/Deep 07_1");
    // Sorting moves Deep 07_1, appended last, to its place between Deep 07 and Deep 08.
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(WriteExportBundle(Bundle(), presets));

    // Created after the user's preset and the bundle are written, so those are not saved under it.
    // The expected 31 links match the 31 presets of the bundle: Deep 00 to Deep 29 and the second
    // Deep 07.
    const FileSystemWithoutLinks layer;
    const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
    EXPECT_EQ(imported.size(), 31u);
    EXPECT_EQ(FilesBelow(mRoot), expected);
    EXPECT_EQ(FileSystemWithoutLinks::Links(), 31);
    for (const PresetData& preset : imported)
    {
        PresetData back;
        ASSERT_TRUE(LoadPresetFile(StoredPath(preset.id), back, false)) << preset.id.name;
        EXPECT_EQ(back, preset);
    }
}

TEST_F(PresetBundles, AnImportRunAgainAfterAKilledOneCompletesItsPack)
{
    constexpr int kPresets = 40;
    std::vector<PresetData> presets;
    for (int index = 0; index < kPresets; ++index)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Deep %02d", index);
        presets.push_back(Preset(name, "Imp"));
        presets.back().values["Index"] = static_cast<float>(index);
    }
    ASSERT_TRUE(WriteExportBundle(Bundle(), presets));
    // Index 99 lies outside the bundle's range of 0 to 39, so a user's preset cannot pass for the
    // bundle's preset of the same name.
    const auto userPreset = [this](const std::string& name) {
        PresetData preset = Preset(name, "Imp");
        preset.values["Index"] = 99.0f;
        return preset;
    };

    // Killed at save 1, the first run has stored nothing; killed at save 21, it has stored twenty
    // presets. In the second case the user's Deep 20 sends the bundle to Imp_1, and the second run
    // must finish there instead of moving on to Imp_2. In the third, Deep 30 appears after the
    // kill under a name the import had not reached, so the pack remains Imp and only that preset
    // moves, to Deep 30_1.
    const struct
    {
        const char* what;
        std::vector<int> killedAt;
        const char* userBefore;  ///< a preset of the user's in pack Imp before the import: the bundle goes to Imp_1
        const char* userBetween; ///< a preset of the user's saved into pack Imp between the two imports
        const char* pack;
        std::vector<std::string> moved; ///< presets of the bundle saved under a free name
    } cases[] = {
        {"into the bundle's pack", {1, 21}, nullptr, nullptr, "Imp", {}},
        {"into a free pack", {1, 21}, "Deep 20", nullptr, "Imp_1", {}},
        // The import saved Deep 00 to Deep 19 before it was killed.
        {"where another preset took a name meanwhile", {21}, nullptr, "Deep 30", "Imp", {"Deep 30"}},
    };
    for (const auto& c : cases)
        for (const int save : c.killedAt)
        {
            SCOPED_TRACE(std::string(c.what) + ", killed at save " + std::to_string(save));
            TempFolder root;
            const fs::path presetsRoot = root.Path() / "presets";
            const fs::path userFolder = presetsRoot / "Castrel V3/User/Imp";
            if (c.userBefore != nullptr)
            {
                // Written straight to its path, because mManager is pointed at this root only
                // after the child has been killed.
                ASSERT_TRUE(WritePresetFile((userFolder / c.userBefore).string(), userPreset(c.userBefore)));
            }
            ChildProcess child({PRESET_STORE_CHILD_PATH, "import-killed", presetsRoot.string(), Bundle(),
                                std::to_string(save)},
                               {}, (root.Path() / "child.txt").string());
            ASSERT_TRUE(child.IsStarted());
            ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
            // A child that ended in any other way would leave a finished import or none, and the
            // second run would have nothing to complete.
            ASSERT_EQ(child.TermSignal(), SIGKILL) << "the import ended before its save " << save;
            if (c.userBetween != nullptr)
            {
                ASSERT_TRUE(WritePresetFile((userFolder / c.userBetween).string(), userPreset(c.userBetween)));
            }
            const char* user = c.userBefore != nullptr ? c.userBefore : c.userBetween;
            const std::string userBytes = user != nullptr ? ReadAll(userFolder / user) : std::string();

            // The second run happens in this process, so what it learns about the killed one must
            // come from disk.
            mManager.SetPresetsRoot(presetsRoot.string());
            const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
            // All 40 are returned, including those the killed run had already stored.
            EXPECT_EQ(imported.size(), static_cast<std::size_t>(kPresets));
            std::vector<std::string> expected;
            for (const PresetData& preset : presets)
            {
                const bool moved = std::find(c.moved.begin(), c.moved.end(), preset.id.name) != c.moved.end();
                expected.push_back("Castrel V3/User/" + std::string(c.pack) + "/" + preset.id.name + (moved ? "_1" : ""));
            }
            if (user != nullptr)
                expected.push_back("Castrel V3/User/Imp/" + std::string(user));
            std::sort(expected.begin(), expected.end());
            // The list is exact, so a second pack, a preset stored twice or a leftover temporary
            // file would fail here.
            EXPECT_EQ(FilesBelow(presetsRoot), expected);
            if (user != nullptr)
            {
                EXPECT_EQ(ReadAll(userFolder / user), userBytes) << "the user's preset stays as it was";
            }
            for (const PresetData& preset : imported)
            {
                PresetData back;
                const fs::path file = presetsRoot / "Castrel V3/User" / preset.id.bank / preset.id.name;
                ASSERT_TRUE(LoadPresetFile(file.string(), back, false)) << file;
                EXPECT_EQ(back, preset);
            }
        }
}

// An import is marked as under way until it ends. Killed just after its last save, or between the
// placeholder that claims a new file's name (where the file system has neither a rename that
// replaces nothing nor links) and the rename over it, and run again, it completes its pack: no
// second pack, no empty file, no preset under a free name.
TEST_F(PresetBundles, AnImportKilledAfterItsLastSaveOrAtAPlaceholderIsCompletedWithoutASecondPack)
{
    constexpr int kPresets = 30;
    std::vector<PresetData> presets;
    for (int index = 0; index < kPresets; ++index)
    {
        char name[16];
        std::snprintf(name, sizeof name, "Deep %02d", index);
        presets.push_back(Preset(name, "Imp"));
        presets.back().values["Index"] = static_cast<float>(index);
    }
    ASSERT_TRUE(WriteExportBundle(Bundle(), presets));
    // The moment says where the child is killed, and file at which preset. In the first case all
    // 30 presets are stored but the import has not ended, so no missing file hints that it was cut
    // short. The placeholder cases cover both ends: a pack with no preset stored yet, and one that
    // lacks only its last.
    const struct
    {
        const char* what;
        const char* moment;
        int file;
    } cases[] = {
        {"just after its last save", "after", kPresets},
        {"at the placeholder of its first new file", "placeholder", 1},
        {"at the placeholder of its last new file", "placeholder", kPresets},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const fs::path presetsRoot = root.Path() / "presets";
        ChildProcess child({PRESET_STORE_CHILD_PATH, "import-killed", presetsRoot.string(), Bundle(),
                            std::to_string(c.file), c.moment},
                           {}, (root.Path() / "child.txt").string());
        ASSERT_TRUE(child.IsStarted());
        ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
        ASSERT_EQ(child.TermSignal(), SIGKILL) << "the import ended before";

        mManager.SetPresetsRoot(presetsRoot.string());
        const std::vector<PresetData> imported = mManager.ImportPresets(Bundle());
        EXPECT_EQ(imported.size(), static_cast<std::size_t>(kPresets));
        std::vector<std::string> expected;
        for (const PresetData& preset : presets)
            expected.push_back("Castrel V3/User/Imp/" + preset.id.name);
        // No sorting is needed: the two-digit numbers already put the bundle's presets in the
        // order of their names.
        EXPECT_EQ(FilesBelow(presetsRoot), expected);
        // Loading each file shows that none is a placeholder left empty under a preset's name,
        // which the list of files could not reveal.
        for (const PresetData& preset : presets)
        {
            PresetData back;
            EXPECT_TRUE(LoadPresetFile((presetsRoot / "Castrel V3/User/Imp" / preset.id.name).string(), back, false))
                << preset.id.name;
        }
        // Once it ended, the bundle imported again goes to a pack of its own.
        EXPECT_EQ(Names(mManager.ImportPresets(Bundle())).front(), "Imp_1/Deep 00");
    }
}
