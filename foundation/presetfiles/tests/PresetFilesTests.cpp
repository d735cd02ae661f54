#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetArchive.h"
#include "presetfiles/PresetFiles.h"
#include "PresetFolderMigration.h"
#include "presetfiles/ReplacementFile.h"
#include "foundation/Resources.h"
#include "testmain/ChildProcess.h"
#include "testmain/FileSizeLimit.h"
#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"
#include "presetfiles_testsupport/PresetTestFiles.h"
#include "presetfiles_testsupport/FileSystemWithoutLinks.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::FilesBelow;
using Brivant::Testing::FileSystemWithoutLinks;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ReadAll;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
PresetData MakePreset(const std::string& name, const std::string& bank, bool factory = false)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.bank = bank;
    preset.id.instrument = 2;
    preset.id.factory = factory;
    preset.id.type = "Pad";
    preset.values = {{"Cutoff", 0.5f}, {"Volume", 0.75f}};
    preset.stringValues = {{"Wave", "Saw"}};
    return preset;
}

class PresetFiles : public ::testing::Test
{
protected:
    TempFolder mTemp;
    std::string mRoot = mTemp.Path().string();
    std::string mFolder = AppendPath(mRoot, GetInstrumentFullName(2));
    LogCapture mLog{{"preset", "description", "common"}};

    /** What read adds to the outcome of a hostile file's case, run guarded, then the preset refusals logged. */
    std::string GuardedOutcome(const std::string& what, const std::function<void(std::string&)>& read)
    {
        std::string outcome;
        mLog.Clear();
        Brivant::Testing::RunGuarded(what, [&] { read(outcome); }, std::chrono::seconds(20));
        for (const std::string& line : mLog.Messages())
            if (line.rfind("Invalid preset", 0) == 0)
                outcome += line + "\n";
        return outcome;
    }
};
} // namespace

TEST(PresetPaths, JoinAndLayout)
{
    struct JoinCase
    {
        const char* left;
        const char* right;
        const char* joined;
    };
    const JoinCase joins[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}, {"", "", ""}, {"/", "b", "/b"},
    };
    for (const auto& c : joins)
        EXPECT_EQ(AppendPath(c.left, c.right), c.joined) << c.left << " + " << c.right;

    PresetDataId id;
    id.name = "Lead";
    id.bank = "Bass";
    id.factory = true;
    EXPECT_EQ(GetPresetFilePath(id, "root/Castrel V3"), "root/Castrel V3/Factory/Bass/Lead");
    id.factory = false;
    EXPECT_EQ(GetPresetFilePath(id, "root/Castrel V3"), "root/Castrel V3/User/Bass/Lead");
    EXPECT_EQ(GetPresetFilePath(id, "root/"), "root/User/Bass/Lead");
    EXPECT_EQ(GetPresetFilePath(id, ""), "User/Bass/Lead");
}

TEST_F(PresetFiles, SaveLandsAtThePresetPathWithNothingBeside)
{
    const PresetData preset = MakePreset("Warm Pad", "My Bank");
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string path = mRoot + "/Castrel V3/User/My Bank/Warm Pad";
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(preset));
    EXPECT_EQ(FilesBelow(mRoot), std::vector<std::string>{"Castrel V3/User/My Bank/Warm Pad"});
    EXPECT_TRUE(mLog.Has("save preset to file : " + path));
    EXPECT_FALSE(mLog.HasPrefix("The file exist but will be erased "));

    PresetData saved = MakePreset("Warm Pad", "My Bank");
    saved.values["Cutoff"] = 0.25f;
    ASSERT_TRUE(SavePresetData(saved, mFolder));
    EXPECT_TRUE(mLog.Has("The file exist but will be erased " + path));
    PresetData read;
    ASSERT_TRUE(LoadPresetFile(path, read, false));
    EXPECT_TRUE(read == saved);
    EXPECT_TRUE(mLog.Has("+ preset Warm Pad in bank My Bank from file " + path));
    EXPECT_EQ(FilesBelow(mRoot).size(), 1u);
}

TEST_F(PresetFiles, SaveRefusesNamesThatAreNoFileNames)
{
    struct Case
    {
        const char* name;
        const char* bank;
        const char* line;
    };
    const char* const missing = "can not save a preset that has no pack nor preset name : ";
    const char* const invalid = "can not save a preset whose pack or preset name is not a file name : ";
    const Case cases[] = {
        {"Lead", "", missing}, {"", "Bass", missing}, {"", "", missing},   {"..", "Bass", invalid},
        {".", "Bass", invalid}, {"Lead", "..", invalid}, {"a/b", "Bass", invalid}, {"Lead", "../../x", invalid},
    };
    for (const auto& c : cases)
    {
        const PresetData preset = MakePreset(c.name, c.bank);
        EXPECT_FALSE(SavePresetData(preset, mFolder)) << c.name << "/" << c.bank;
        EXPECT_TRUE(mLog.Has(c.line + PresetDataIdToString(preset.id))) << c.name << "/" << c.bank;
        EXPECT_FALSE(DeletePresetFile(preset, mFolder));
    }
    EXPECT_TRUE(FilesBelow(mTemp.Path()).empty());
    EXPECT_FALSE(fs::exists(mFolder));
}

TEST_F(PresetFiles, FailedSaveKeepsTheEarlierFile)
{
    const PresetData preset = MakePreset("Lead", "Bass");
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string path = GetPresetFilePath(preset.id, mFolder);
    const std::string before = ReadAll(path);

    // A NaN never compares equal, so the read-back check refuses the save.
    PresetData broken = preset;
    broken.values["Cutoff"] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(SavePresetData(broken, mFolder));
    EXPECT_TRUE(mLog.Has("error while writing preset " + PresetDataIdToString(broken.id)));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesBelow(mRoot).size(), 1u);
}

TEST_F(PresetFiles, AFailedWriteNamesTheSystemsReason)
{
    const PresetData preset = MakePreset("Lead", "Bass");
    const std::string path = GetPresetFilePath(preset.id, mFolder);
    fs::create_directories(fs::path(path).parent_path());
    bool saved = true;
    {
        // No file of the process grows past a few bytes: a write fails as on a full disk.
        const Brivant::Testing::FileSizeLimit limit(16);
        saved = SavePresetData(preset, mFolder);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(mLog.Has("Failed to write data to " + path + " with error : " + std::strerror(EFBIG)))
        << ::testing::PrintToString(mLog.Messages());
    EXPECT_TRUE(FilesBelow(mRoot).empty());
}

TEST_F(PresetFiles, PathsTheSystemRefusesFailOnePresetWithTheSystemsReason)
{
    const std::string tooLong(300, 'n');
    mTemp.WriteFile("Castrel V3/User/Clash", "a file where the bank folder should be");
    const std::string locked = AppendPath(mFolder, "Locked");
    const PresetData earlier = MakePreset("Lead", "Bass");
    ASSERT_TRUE(SavePresetData(earlier, locked));
    const std::string earlierPath = GetPresetFilePath(earlier.id, locked);
    const std::string earlierBytes = ReadAll(earlierPath);

    const struct
    {
        std::string folder;
        PresetData preset;
        std::string reason;
    } cases[] = {
        {mFolder, MakePreset("Lead", tooLong), "File name too long"},
        {mFolder, MakePreset(tooLong, "Bass"), "File name too long"},
        {mFolder, MakePreset("Lead", "Clash"), "File exists"},
        // A folder the user cannot write: a new bank in it, a new preset and a changed one in its bank.
        {locked, MakePreset("Lead", "New Bank"), "Permission denied"},
        {locked, MakePreset("Pad", "Bass"), "Permission denied"},
        {locked, MakePreset("Lead", "Bass", false), "Permission denied"},
    };
    // Everyone may write into the open bank; nobody but the owner into the locked folder's.
    const std::string open = AppendPath(mFolder, "User/Bass");
    fs::create_directories(open);
    fs::permissions(open, fs::all_all);
    Brivant::Testing::OpenToOtherUsers(open);
    Brivant::Testing::OpenToOtherUsers(AppendPath(locked, "User/Bass"));
    for (const char* folder : {"User/Bass", "User"})
        fs::permissions(AppendPath(locked, folder), fs::owner_read | fs::owner_exe | fs::others_read | fs::others_exe);

    // Each save ends in false with its reason, whoever runs the tests; the saves after it go on.
    const std::optional<std::string> outcome = Brivant::Testing::RunUnprivileged([&] {
        std::string lines;
        for (const auto& c : cases)
        {
            PresetData preset = c.preset;
            preset.values["Cutoff"] = 0.125f;
            mLog.Clear();
            const bool saved = SavePresetData(preset, c.folder);
            const std::string prefix =
                "Failed to write data to " + GetPresetFilePath(preset.id, c.folder) + " with error : ";
            std::string reason = "(no line)";
            for (const std::string& line : mLog.Messages())
                if (line.rfind(prefix, 0) == 0)
                    reason = line.substr(prefix.size());
            lines += (saved ? "saved: " : "refused: ") + reason + "\n";
        }
        return lines;
    });
    for (const char* folder : {"User", "User/Bass"})
        fs::permissions(AppendPath(locked, folder), fs::owner_all);
    if (!outcome)
        GTEST_SKIP() << "running as root without the means to drop to the user nobody: permissions cannot be tested";

    std::string expected;
    for (const auto& c : cases)
        expected += "refused: " + c.reason + "\n";
    EXPECT_EQ(*outcome, expected);
    EXPECT_EQ(ReadAll(earlierPath), earlierBytes);
    EXPECT_EQ(FilesBelow(mRoot),
              (std::vector<std::string>{"Castrel V3/Locked/User/Bass/Lead", "Castrel V3/User/Clash"}));
}

TEST_F(PresetFiles, LoadWithReconcileFollowsTheFileToItsNewBank)
{
    const PresetData preset = MakePreset("Lead", "A");
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const fs::path moved = fs::path(mFolder) / "User" / "B" / "Lead";
    fs::create_directories(moved.parent_path());
    fs::rename(GetPresetFilePath(preset.id, mFolder), moved);
    const std::string bytes = ReadAll(moved);

    PresetData kept;
    ASSERT_TRUE(LoadPresetFile(moved.string(), kept, false));
    EXPECT_EQ(kept.id.bank, "A");
    EXPECT_EQ(ReadAll(moved), bytes);

    PresetData reconciled;
    ASSERT_TRUE(LoadPresetFile(moved.string(), reconciled, true));
    EXPECT_EQ(reconciled.id.bank, "B");
    EXPECT_EQ(reconciled.values, preset.values);
    PresetData onDisk;
    ASSERT_TRUE(LoadPresetFile(moved.string(), onDisk, false));
    EXPECT_EQ(onDisk.id.bank, "B");
    EXPECT_EQ(onDisk.id.name, "Lead");
    EXPECT_EQ(FilesBelow(mFolder), std::vector<std::string>{"User/B/Lead"});
}

TEST_F(PresetFiles, ReadingTheIdentityRenamesAfterTheFile)
{
    const PresetData preset = MakePreset("Lead", "Bass");
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string renamed = AppendPath(mFolder, "User/Bass/Lead 2");
    fs::rename(GetPresetFilePath(preset.id, mFolder), renamed);

    PresetDataId id;
    ASSERT_TRUE(ReadPresetDataId(renamed, id));
    EXPECT_EQ(id.name, "Lead 2");
    EXPECT_EQ(id.type, "Pad");
    PresetData onDisk;
    ASSERT_TRUE(LoadPresetFile(renamed, onDisk, false));
    EXPECT_EQ(onDisk.id.name, "Lead 2");
    EXPECT_EQ(onDisk.values, preset.values);

    PresetDataId missing;
    EXPECT_FALSE(ReadPresetDataId(AppendPath(mFolder, "User/Bass/None"), missing));
}

TEST_F(PresetFiles, FactoryFavouriteLivesInTheSideFile)
{
    PresetData preset = MakePreset("Lead", "Bass", true);
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string path = GetPresetFilePath(preset.id, mFolder);

    PresetData read;
    ASSERT_TRUE(LoadPresetFile(path, read, false));
    EXPECT_FALSE(read.id.favorite);

    PresetDataId id = preset.id;
    id.favorite = true;
    ASSERT_TRUE(WritePresetInfoFile(path, id));
    const fs::path info = mTemp.Path() / "FactoryEdit" / "Castrel V3" / "Factory" / "Bass" / "Lead.info";
    EXPECT_EQ(ReadAll(info), "22 serialization::archive 10 0 3 1\n");
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(preset)); // the preset file is untouched

    ASSERT_TRUE(LoadPresetFile(path, read, false));
    EXPECT_TRUE(read.id.favorite);
    PresetDataId identity;
    ASSERT_TRUE(ReadPresetDataId(path, identity));
    EXPECT_TRUE(identity.favorite);

    // A user preset ignores a side file.
    PresetData user = MakePreset("Lead", "Bass");
    ASSERT_TRUE(SavePresetData(user, mFolder));
    PresetDataId userId = user.id;
    userId.favorite = true;
    ASSERT_TRUE(WritePresetInfoFile(GetPresetFilePath(user.id, mFolder), userId));
    ASSERT_TRUE(LoadPresetFile(GetPresetFilePath(user.id, mFolder), read, false));
    EXPECT_FALSE(read.id.favorite);

    EXPECT_FALSE(WritePresetInfoFile("Bass/Lead", id)); // too shallow to have a root
}

TEST_F(PresetFiles, UnreadableFilesAreInvalidPresets)
{
    const std::string missing = AppendPath(mFolder, "User/Bass/Lead");
    PresetData preset;
    EXPECT_FALSE(LoadPresetFile(missing, preset, true));
    EXPECT_TRUE(mLog.Has("Invalid preset : could not read data Bass Lead"));

    const fs::path corrupt = mTemp.WriteFile("Castrel V3/User/Bass/Broken", "22 serialization::archive 10 0 3 0 3 99");
    EXPECT_FALSE(LoadPresetFile(corrupt.string(), preset, false));
    EXPECT_TRUE(mLog.Has("Invalid preset : could not read data Bass Broken"));
}

TEST_F(PresetFiles, DeleteRemovesOnlyThePresetFile)
{
    PresetData preset = MakePreset("Lead", "Bass", true);
    EXPECT_FALSE(DeletePresetFile(preset, mFolder));
    EXPECT_TRUE(mLog.Has("The file does not exist : " + PresetDataIdToString(preset.id)));

    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string path = GetPresetFilePath(preset.id, mFolder);
    ASSERT_TRUE(WritePresetInfoFile(path, preset.id));
    EXPECT_TRUE(DeletePresetFile(preset, mFolder));
    EXPECT_TRUE(mLog.Has("File deleted : " + path));
    EXPECT_EQ(FilesBelow(mTemp.Path()), std::vector<std::string>{"FactoryEdit/Castrel V3/Factory/Bass/Lead.info"});

    preset.id.bank.clear();
    EXPECT_FALSE(DeletePresetFile(preset, mFolder));
    EXPECT_TRUE(mLog.Has("can not delete a preset that has no bank nor preset name : " + PresetDataIdToString(preset.id)));
}

TEST_F(PresetFiles, PresetsRootFallsBackBesideTheResources)
{
    auto* resources = CSingleton<Brivant::Resources>::getInstance();
    const fs::path programData = fs::path(resources->GetProgramDataPath()) / "Brivant" / "Presets";
    fs::remove_all(programData);

    resources->SetResourcesFolder((mTemp.Path() / "x" / "y" / "resources").string() + "/");
    const std::string expected = (mTemp.Path() / "x" / "y" / "preset").string();
    EXPECT_EQ(GetPresetsRootFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(mLog.Has("[CONF] Presets located on " + expected));

    fs::create_directories(programData);
    EXPECT_EQ(GetPresetsRootFolder(), resources->GetProgramDataPath() + "/Brivant/Presets");
    fs::remove_all(programData);
}

TEST_F(PresetFiles, MigrationRenamesPacksAndTypesIntoTheFactoryFolder)
{
    const std::string factory = AppendPath(mFolder, "Factory");
    PresetData kept = MakePreset("Keep", "Same", true);
    kept.id.type = "Lead";
    PresetData moved = MakePreset("Move", "Old", true);
    moved.children.resize(2);
    moved.children[0].bank = "Old";
    moved.children[1].bank = "Other";
    ASSERT_TRUE(SavePresetData(kept, mFolder));
    ASSERT_TRUE(SavePresetData(moved, mFolder));
    mTemp.WriteFile("Castrel V3/Factory/Old/Junk", "not a preset");

    ConvertPresetFolder(factory, {{"Pad", "Pads"}}, {{"Old", "New"}, {"Unused", "X"}});

    EXPECT_EQ(FilesBelow(factory), (std::vector<std::string>{"New/Move", "Old/Junk", "Old/Move", "Same/Keep"}));
    PresetData read;
    ASSERT_TRUE(LoadPresetFile(AppendPath(factory, "New/Move"), read, false));
    EXPECT_EQ(read.id.bank, "New");
    EXPECT_EQ(read.id.type, "Pads");
    EXPECT_TRUE(read.id.factory);
    EXPECT_EQ(read.children[0].bank, "New");
    EXPECT_EQ(read.children[1].bank, "Other");
    EXPECT_TRUE(read.children[0].factory && read.children[1].factory);
    ASSERT_TRUE(LoadPresetFile(AppendPath(factory, "Same/Keep"), read, false));
    EXPECT_EQ(read.id.type, "Lead"); // no alias matched
    EXPECT_TRUE(mLog.HasPrefix("Convert file " + PresetDataIdToString(moved.id) + " to  p : Move"));
    EXPECT_TRUE(mLog.Has("Invalid preset : could not read data Old Junk"));
}

TEST_F(PresetFiles, MigrationOntoATakenNameKeepsEveryPreset)
{
    const std::string factory = AppendPath(mFolder, "Factory");
    const std::string user = AppendPath(mFolder, "User");
    const auto preset = [](const std::string& bank, bool isFactory, const std::string& type, float cutoff) {
        PresetData made = MakePreset("Lead", bank, isFactory);
        made.id.type = type;
        made.values["Cutoff"] = cutoff;
        return made;
    };
    // Factory presets that the pack aliases map onto B/Lead, and a user one onto the factory B/Lead.
    // D's is of B's identity (type, pack, name, kind): B/Lead is taken for its preset already.
    for (const PresetData& made : {preset("A", true, "Bass", 0.1f), preset("B", true, "Pad", 0.2f),
                                   preset("C", true, "Keys", 0.3f), preset("D", true, "Pad", 0.5f),
                                   preset("B", false, "Lead", 0.4f)})
        ASSERT_TRUE(SavePresetData(made, mFolder));

    ConvertPresetFolder(factory, {}, {{"A", "B"}, {"C", "B"}, {"D", "B"}});
    ConvertPresetFolder(user, {}, {});

    // B/Lead is rewritten in place; the others take the next free names, in the order of their files.
    EXPECT_EQ(FilesBelow(factory), (std::vector<std::string>{"A/Lead", "B/Lead", "B/Lead_1", "B/Lead_2", "B/Lead_3",
                                                             "C/Lead", "D/Lead"}));
    const std::pair<const char*, float> cutoffs[] = {
        {"B/Lead", 0.2f}, {"B/Lead_1", 0.1f}, {"B/Lead_2", 0.3f}, {"B/Lead_3", 0.4f}};
    for (const auto& [file, cutoff] : cutoffs)
    {
        PresetData read;
        ASSERT_TRUE(LoadPresetFile(AppendPath(factory, file), read, false)) << file;
        EXPECT_FLOAT_EQ(read.values.at("Cutoff"), cutoff) << file;
    }
    EXPECT_TRUE(mLog.Has("Migration : " + AppendPath(factory, "B/Lead") + " is taken, the preset of " +
                         AppendPath(factory, "A/Lead") + " is saved as " + AppendPath(factory, "B/Lead_1")));
    EXPECT_TRUE(mLog.Has("Migration : " + AppendPath(factory, "B/Lead") + " is taken, the preset of " +
                         AppendPath(user, "B/Lead") + " is saved as " + AppendPath(factory, "B/Lead_3")));
    EXPECT_TRUE(mLog.Has("Migration : " + AppendPath(factory, "B/Lead") + " holds the preset of " +
                         AppendPath(factory, "D/Lead") + " already"));
}

TEST_F(PresetFiles, MigrationWithTheEmptyKeyMovesEveryPresetAndChild)
{
    PresetData user = MakePreset("Solo", "Mine");
    user.children.resize(1);
    user.children[0].bank = "Mine";
    ASSERT_TRUE(SavePresetData(user, mFolder));

    ConvertPresetFolder(AppendPath(mFolder, "User"), {}, {{"", "Ambient"}});

    PresetData read;
    ASSERT_TRUE(LoadPresetFile(AppendPath(mFolder, "Factory/Ambient/Solo"), read, false));
    EXPECT_EQ(read.id.bank, "Ambient");
    EXPECT_EQ(read.children[0].bank, "Ambient");
    EXPECT_TRUE(fs::exists(AppendPath(mFolder, "User/Mine/Solo")));

    ConvertPresetFolder(AppendPath(mFolder, "Missing"), {}, {});
    EXPECT_TRUE(mLog.HasPrefix("Could not walk the preset folder " + AppendPath(mFolder, "Missing")));
}

namespace
{
/*
    A save in a child process that has written its temporary file whole and waits before the
    rename, until Kill ends it by SIGKILL, as a user or the system ends a program mid-save.
*/
class ChildSave
{
public:
    ChildSave(const std::string& target, const PresetData& preset)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0)
        {
            ::close(channel[0]);
            ReplacementFile file(target);
            const std::string line = (file.Write(EncodePresetDataArchive(preset)) ? file.TemporaryPath() : "") + "\n";
            if (::write(channel[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        char c = 0;
        while (::read(channel[0], &c, 1) == 1 && c != '\n')
            mTemporary += c;
        ::close(channel[0]);
    }

    ~ChildSave() { Kill(); }

    /** The temporary file the child is writing; empty when it could not write one. */
    const std::string& TemporaryPath() const { return mTemporary; }

    /** Ends the child by SIGKILL; true when that is how it ended. */
    bool Kill()
    {
        if (mPid <= 0)
            return false;
        ::kill(mPid, SIGKILL);
        int status = 0;
        ::waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t mPid = -1;
    std::string mTemporary;
};
} // namespace

TEST_F(PresetFiles, TemporaryFileOfAKilledSaveGoesAtTheNextSaveAndIsTakenForNoPreset)
{
    const PresetData stored = MakePreset("Lead", "Bass");
    ASSERT_TRUE(SavePresetData(stored, mFolder));
    const std::string path = GetPresetFilePath(stored.id, mFolder);
    PresetData newer = stored;
    newer.values["Cutoff"] = 0.25f;

    ChildSave child(path, newer);
    const std::string temporary = child.TemporaryPath();
    ASSERT_FALSE(temporary.empty());
    EXPECT_TRUE(IsTemporaryFileName(fs::path(temporary).filename().string())) << temporary;
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(path).parent_path());
    EXPECT_EQ(ReadAll(temporary), EncodePresetDataArchive(newer)) << "a complete preset";

    // While its writer lives, a save beside it leaves it alone.
    ASSERT_TRUE(SavePresetData(MakePreset("Pad", "Bass"), mFolder));
    EXPECT_TRUE(fs::exists(temporary));
    ASSERT_TRUE(child.Kill());
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(stored)) << "the earlier preset stays whole";

    // No walk takes it for a preset.
    ConvertPresetFolder(AppendPath(mFolder, "User"), {}, {});
    EXPECT_EQ(FilesBelow(AppendPath(mFolder, "Factory")), (std::vector<std::string>{"Bass/Lead", "Bass/Pad"}));

    // The next save into its folder removes it.
    ASSERT_TRUE(SavePresetData(MakePreset("Keys", "Bass"), mFolder));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(mLog.Has("Removed the temporary file of an interrupted save : " + temporary));
    EXPECT_EQ(FilesBelow(AppendPath(mFolder, "User")),
              (std::vector<std::string>{"Bass/Keys", "Bass/Lead", "Bass/Pad"}));
}

TEST_F(PresetFiles, AStaleTemporaryFileInALargeBankGoesWithinAQuarterOfItsSizeInSaves)
{
    // Filling a bank reads its folder now and then, not at every save, yet a leftover still goes.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(SavePresetData(MakePreset("Pad " + std::to_string(i), "Big"), mFolder));
    const fs::path folder = fs::path(GetPresetFilePath(MakePreset("Pad 0", "Big").id, mFolder)).parent_path();
    const std::string stale = (folder / ".0123-4567-89ab-cdef.tmp").string();
    std::ofstream(stale) << "left by a writer that died";
    int saves = 0;
    while (fs::exists(stale) && saves < 100)
        ASSERT_TRUE(SavePresetData(MakePreset("Lead " + std::to_string(saves++), "Big"), mFolder));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_LE(saves, 26);
    EXPECT_EQ(FilesBelow(folder.string()).size(), 100u + saves);
}

TEST(PresetTemporaryFiles, OnlyTheStoresOwnNamesAreTemporaryFilesAndNoPresetTakesOne)
{
    const std::pair<const char*, bool> names[] = {
        {".0123-4567-89ab-cdef.tmp", true}, {".ffff-0000-a1b2-c3d4.tmp", true}, {".0123-4567-89ab-cdef.TMP", false},
        {".0123-4567-89AB-cdef.tmp", false}, {"0123-4567-89ab-cdef.tmp", false}, {".0123-4567-89ab-cdef.tmpx", false},
        {".0123_4567-89ab-cdef.tmp", false}, {".hidden", false},                  {"Lead", false},
    };
    for (const auto& [name, temporary] : names)
    {
        EXPECT_EQ(IsTemporaryFileName(name), temporary) << name;
        EXPECT_EQ(IsValidPresetFileName(name), !temporary) << name;
    }
}

TEST_F(PresetFiles, ANewFileNeverReplacesOneThatAppearedSinceItsNameWasChecked)
{
    const std::string path = AppendPath(mFolder, "User/Bass/Lead");
    const PresetData mine = MakePreset("Lead", "Bass");
    PresetData theirs = mine;
    theirs.values["Cutoff"] = 0.25f;

    // Another program saves the name between the check and the rename: its file stays, the new one goes.
    fs::create_directories(fs::path(path).parent_path());
    {
        ReplacementFile file(path);
        ASSERT_TRUE(file.Write(EncodePresetDataArchive(mine)));
        ASSERT_TRUE(WritePresetFile(path, theirs));
        EXPECT_FALSE(file.CommitNew());
        EXPECT_EQ(file.Error(), EEXIST);
    }
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(theirs));
    EXPECT_EQ(CreatePresetFile(path, mine), PresetCreation::kTaken);
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(theirs));

    // Where nothing is, the file is put in place whole, and nothing is left beside it.
    const std::string free = AppendPath(mFolder, "User/Bass/Pad");
    EXPECT_EQ(CreatePresetFile(free, mine), PresetCreation::kCreated);
    EXPECT_EQ(ReadAll(free), EncodePresetDataArchive(mine));
    fs::remove(path);
    ReplacementFile again(path);
    ASSERT_TRUE(again.Write(EncodePresetDataArchive(mine)));
    EXPECT_TRUE(again.CommitNew());
    EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(mine));
    EXPECT_EQ(FilesBelow(AppendPath(mFolder, "User")), (std::vector<std::string>{"Bass/Lead", "Bass/Pad"}));
}

TEST_F(PresetFiles, ANewFileIsPutInPlaceWhereTheFileSystemCanNeitherRenameWithoutReplacingNorLink)
{
    const PresetData mine = MakePreset("Lead", "Bass");
    PresetData theirs = mine;
    theirs.values["Cutoff"] = 0.25f;
    const struct
    {
        const char* what;
        bool takenBefore;
        bool takenMeanwhile; ///< by another program as the file is put in place
        PresetCreation result;
    } cases[] = {
        {"a free name", false, false, PresetCreation::kCreated},
        {"a name taken before", true, false, PresetCreation::kTaken},
        {"a name another program takes meanwhile", false, true, PresetCreation::kTaken},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string bank = AppendPath(mFolder, std::string("User/") + c.what);
        const std::string path = AppendPath(bank, "Lead");
        if (c.takenBefore)
        {
            ASSERT_TRUE(WritePresetFile(path, theirs));
        }
        FileSystemWithoutLinks layer;
        if (c.takenMeanwhile)
            FileSystemWithoutLinks::BeforeRename(
                [&](const std::string& target) { std::ofstream(target, std::ios::binary) << EncodePresetDataArchive(theirs); });

        EXPECT_EQ(CreatePresetFile(path, mine), c.result);
        EXPECT_EQ(ReadAll(path), EncodePresetDataArchive(c.result == PresetCreation::kCreated ? mine : theirs));
        // Neither its temporary file nor a placeholder is left.
        EXPECT_EQ(FilesBelow(bank), std::vector<std::string>{"Lead"});
        EXPECT_EQ(FileSystemWithoutLinks::Links(), c.takenBefore ? 0 : 1);
    }
}

namespace
{
/** Every file below folder but the store's temporary files, relative to it, with its bytes. */
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& file : FilesBelow(folder))
        if (!IsTemporaryFileName(fs::path(file).filename().string()))
            files[file] = ReadAll(AppendPath(folder, file));
    return files;
}

/**
    A folder to migrate, User or Factory of an instrument folder of root: packs A, B and C of the
    presets Lead 00 to Lead 39 (each told apart by its values) that the aliases map onto pack B, so
    that most take free names. Migrating User, a preset of the user's own holds one of the targets
    (Factory/B/Lead 05), and stays as it is.
*/
struct MigrationSources
{
    MigrationSources(const std::string& root, const std::string& walked)
        : instrument(AppendPath(root, "Castrel V3")), folder(AppendPath(instrument, walked))
    {
        for (const char* pack : {"A", "B", "C"})
            for (int index = 0; index < kPresets; ++index)
            {
                char name[16];
                std::snprintf(name, sizeof name, "Lead %02d", index);
                PresetData preset = MakePreset(name, pack, walked == "Factory");
                preset.values["Cutoff"] = static_cast<float>(index) / 100.0f + static_cast<float>(pack[0] - 'A');
                EXPECT_TRUE(SavePresetData(preset, instrument));
            }
        if (walked != "User")
            return;
        PresetData own = MakePreset("Lead 05", "B", true);
        own.values["Cutoff"] = 0.9f;
        EXPECT_TRUE(SavePresetData(own, instrument));
        ownPath = GetPresetFilePath(own.id, instrument);
        ownBytes = ReadAll(ownPath);
    }

    static constexpr int kPresets = 40;
    const PresetAliasTable types{{"Pad", "Pads"}};
    const PresetAliasTable packs{{"A", "B"}, {"C", "B"}};
    std::string instrument;
    std::string folder;
    std::string ownPath; ///< empty when there is none
    std::string ownBytes;
};
} // namespace

TEST_F(PresetFiles, AMigrationRunAgainSavesNoPresetASecondTime)
{
    const struct
    {
        const char* walked;
        std::size_t inPackB; ///< after the first run
        std::size_t created; ///< new files of the first run
        const char* lastFreeName;
    } cases[] = {
        // Into the folder's parent: A's presets take the names (Lead 05 its first free one), then B's and C's.
        {"User", 3 * MigrationSources::kPresets + 1, 3 * MigrationSources::kPresets, "B/Lead 05_3"},
        // Within the folder it walks: B's presets are rewritten in place, A's and C's take free names.
        {"Factory", 3 * MigrationSources::kPresets, 2 * MigrationSources::kPresets, "B/Lead 05_2"},
    };
    for (const bool withoutLinks : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.walked) + (withoutLinks ? ", on a file system without links" : ""));
            TempFolder root;
            const MigrationSources sources(root.Path().string(), c.walked);
            std::optional<FileSystemWithoutLinks> layer;
            if (withoutLinks)
                layer.emplace();
            ConvertPresetFolder(sources.folder, sources.types, sources.packs);
            const auto migrated = Snapshot(sources.instrument);
            const std::string factory = AppendPath(sources.instrument, "Factory");
            EXPECT_EQ(FilesBelow(AppendPath(factory, "B")).size(), c.inPackB);
            EXPECT_TRUE(IsPathTaken(AppendPath(factory, c.lastFreeName)));
            if (withoutLinks)
            {
                EXPECT_EQ(FileSystemWithoutLinks::Links(), static_cast<int>(c.created));
            }

            mLog.Clear();
            ConvertPresetFolder(sources.folder, sources.types, sources.packs);
            EXPECT_EQ(Snapshot(sources.instrument), migrated) << "the second run";
            EXPECT_FALSE(mLog.HasPrefix("Migration : " + AppendPath(factory, "B/Lead 00") + " is taken"));
            if (!sources.ownPath.empty())
            {
                EXPECT_EQ(ReadAll(sources.ownPath), sources.ownBytes);
            }
        }
}

TEST_F(PresetFiles, AMigrationRunAgainAfterTheUserEditedItsPresetsSavesNoSecondCopy)
{
    const struct
    {
        const char* what;
        const char* walked;
        std::vector<std::string> edited;  ///< migrated presets whose values the user changed
        std::vector<std::string> retyped; ///< migrated presets the user gave another type
        std::vector<std::string> added;   ///< by the second run
    } cases[] = {
        {"presets at their names and at free names", "User", {"B/Lead 00", "B/Lead 00_2", "B/Lead 05_1"}, {}, {}},
        {"presets of the folder it walks", "Factory", {"B/Lead 00_1", "B/Lead 03", "B/Lead 07_2"}, {}, {}},
        // Lead 10 is now of another identity: A's preset is the one at Lead 10_1, B's at _2 and C's takes a free name.
        {"a preset of another type", "User", {}, {"B/Lead 10"}, {"B/Lead 10_3"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const MigrationSources sources(root.Path().string(), c.walked);
        ConvertPresetFolder(sources.folder, sources.types, sources.packs);
        const std::string factory = AppendPath(sources.instrument, "Factory");
        const auto edit = [&](const std::string& name, const std::function<void(PresetData&)>& change) {
            const std::string path = AppendPath(factory, name);
            PresetData preset;
            ASSERT_TRUE(ReadStoredPresetData(path, preset)) << name;
            change(preset);
            ASSERT_TRUE(WritePresetFile(path, preset));
        };
        for (const std::string& name : c.edited)
            edit(name, [](PresetData& preset) { preset.values["Cutoff"] = 0.123f; });
        for (const std::string& name : c.retyped)
            edit(name, [](PresetData& preset) { preset.id.type = "Bass"; });
        auto expected = Snapshot(sources.instrument);

        ConvertPresetFolder(sources.folder, sources.types, sources.packs);
        auto after = Snapshot(sources.instrument);
        for (const std::string& name : c.added)
            EXPECT_EQ(after.erase("Factory/" + name), 1u) << name;
        EXPECT_EQ(after, expected) << "the edited presets stay as the user left them, and none has a copy";
    }
}

TEST_F(PresetFiles, MigratingManyPresetsOfOneNameTakesAboutAsLongAsOfDistinctNames)
{
    // Banks moved into one pack: presets of one name (one a bank) take Lead, Lead_1 ... Lead_1999.
    constexpr int kPresets = 2000;
    // Thousands of presets: their lines of every save are left out.
    for (const char* category : {"preset", "description", "common"})
        mLog.SetLevel(category, kLogExcept);
    const auto migrate = [](bool oneName) {
        TempFolder root;
        const std::string instrument = AppendPath(root.Path().string(), "Castrel V3");
        for (int n = 0; n < kPresets; ++n)
        {
            // Of distinct names, in fewer banks: removing thousands of folders takes long on a busy disk.
            PresetData preset = MakePreset(oneName ? "Lead" : "Lead " + std::to_string(n),
                                           "Bank " + std::to_string(oneName ? n : n % 40));
            preset.values["Cutoff"] = static_cast<float>(n) / kPresets;
            EXPECT_TRUE(SavePresetData(preset, instrument));
        }
        const PresetAliasTable packs{{"", "One"}};
        // The process's own processor time: neither other programs of a busy machine nor waits for
        // a disk that syncs are counted.
        const std::clock_t started = std::clock();
        ConvertPresetFolder(AppendPath(instrument, "User"), {}, packs);
        const double took = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
        const std::string pack = AppendPath(instrument, "Factory/One");
        EXPECT_EQ(FilesBelow(pack).size(), static_cast<std::size_t>(kPresets));
        if (oneName)
        {
            EXPECT_TRUE(IsPathTaken(AppendPath(pack, "Lead_1999")));
            // Run again, it finds every one of them where it is.
            const auto migrated = Snapshot(pack);
            ConvertPresetFolder(AppendPath(instrument, "User"), {}, packs);
            EXPECT_EQ(Snapshot(pack), migrated);
        }
        return took;
    };
    const double distinct = migrate(false);
    const double oneName = migrate(true);
    // Each preset looks at about two names, not at every name before its own.
    EXPECT_LT(oneName, 3 * distinct + 1.0)
        << "distinct names: " << distinct << " s, one name: " << oneName << " s of processor time";
}

TEST_F(PresetFiles, AMigrationKilledMidwayAndRunAgainSavesEveryPresetOnce)
{
    // What one whole migration makes of the folder.
    TempFolder whole;
    const MigrationSources reference(whole.Path().string(), "User");
    ConvertPresetFolder(reference.folder, reference.types, reference.packs);
    const auto expected = Snapshot(reference.instrument);
    ASSERT_EQ(expected.size(), 6u * MigrationSources::kPresets + 1);

    // Killed as its first, its 61st and its last save begins, then run again.
    for (const int save : {1, 61, 3 * MigrationSources::kPresets})
    {
        SCOPED_TRACE("killed at save " + std::to_string(save));
        TempFolder root;
        const MigrationSources sources(root.Path().string(), "User");
        Brivant::Testing::ChildProcess child({PRESETFILES_CHILD_PATH, "migrate", sources.folder, std::to_string(save),
                                              "--pack", "A=B", "--pack", "C=B", "--type", "Pad=Pads"},
                                             {}, (root.Path() / "child.txt").string());
        ASSERT_TRUE(child.IsStarted());
        ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
        ASSERT_EQ(child.TermSignal(), SIGKILL) << "the migration ended before its save " << save;
        auto killed = Snapshot(sources.instrument);
        EXPECT_EQ(killed.erase(".migration-under-way"), 1u) << "the migration is marked as under way";
        EXPECT_LT(killed.size(), expected.size());

        ConvertPresetFolder(sources.folder, sources.types, sources.packs);
        EXPECT_EQ(Snapshot(sources.instrument), expected);
        EXPECT_EQ(ReadAll(sources.ownPath), sources.ownBytes);
    }
}

// A preset file of the store that is no regular file, far larger than any preset or closed to its
// user: each reader ends at once within a preset's memory, reads nothing and names the file with
// why; the line the store always wrote for an invalid preset follows the reason.
TEST_F(PresetFiles, HostileFilesAreRefusedByNameAtOnce)
{
    for (const auto& kind : Brivant::Testing::HostileKinds())
    {
        SCOPED_TRACE(kind.what);
        const PresetData preset = MakePreset("Lead", "Bass");
        const std::string path = GetPresetFilePath(preset.id, mFolder);
        fs::remove_all(path);
        ASSERT_TRUE(WritePresetFile(path, preset));
        ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(path, kind.kind));
        Brivant::Testing::OpenToOtherUsers(fs::path(path).parent_path().string());

        const auto body = [&] {
            return GuardedOutcome(kind.what, [&](std::string& outcome) {
                PresetData loaded;
                PresetDataId identity;
                outcome += LoadPresetFile(path, loaded, true) ? "loaded " + loaded.id.name + "\n" : "not loaded\n";
                outcome += ReadPresetDataId(path, identity) ? "identity " + identity.name + "\n" : "no identity\n";
            });
        };
        const std::optional<std::string> outcome = Brivant::Testing::RunAsReaderOf(kind.kind, body);
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        const std::string refusal = "Invalid preset : " + Brivant::Testing::HostileRefusal(kind.kind, path, "16 MiB");
        EXPECT_EQ(*outcome, "not loaded\nno identity\n" + refusal + "\nInvalid preset : could not read data Bass Lead\n" +
                                refusal + "\n");
        fs::remove_all(path);
    }
}

// Texts written by another program in Latin-1 are read as their characters in UTF-8: the store and
// the catalogue hold valid UTF-8 alone.
TEST_F(PresetFiles, TextsInLatin1AreReadAsTheirCharacters)
{
    PresetData preset = MakePreset("Lead", "Bass");
    preset.id.soundDesigner = "Fran\xe7ois";
    preset.id.comment = "Cordes \xe0 vide";
    preset.id.characteristics = {"Sombre", "\xc9pais"};
    preset.values["Niveau \xe9lev\xe9"] = 0.5f;
    const std::string path = GetPresetFilePath(preset.id, mFolder);
    ASSERT_TRUE(WritePresetFile(path, preset));

    PresetData loaded;
    ASSERT_TRUE(LoadPresetFile(path, loaded, true));
    EXPECT_EQ(loaded.id.soundDesigner, "Fran\xc3\xa7ois");
    EXPECT_EQ(loaded.id.comment, "Cordes \xc3\xa0 vide");
    EXPECT_EQ(loaded.id.characteristics, (std::vector<std::string>{"Sombre", "\xc3\x89pais"}));
    EXPECT_EQ(loaded.values.count("Niveau \xc3\xa9lev\xc3\xa9"), 1u);
    EXPECT_EQ(loaded.values.at("Cutoff"), 0.5f);
    EXPECT_EQ(loaded.stringValues, preset.stringValues);
    PresetDataId identity;
    ASSERT_TRUE(ReadPresetDataId(path, identity));
    EXPECT_EQ(identity.soundDesigner, "Fran\xc3\xa7ois");
    EXPECT_EQ(identity.characteristics, loaded.id.characteristics);
}

// A factory preset's side file that is no regular file, far larger than any or closed to its user:
// the preset reads with the favourite stored in it, and the side file is named with why.
TEST_F(PresetFiles, AHostileSideFileLeavesTheFavouriteOfThePreset)
{
    PresetData preset = MakePreset("Lead", "Bass", true);
    preset.id.favorite = true;
    ASSERT_TRUE(SavePresetData(preset, mFolder));
    const std::string path = GetPresetFilePath(preset.id, mFolder);
    const std::string info = (mTemp.Path() / "FactoryEdit" / "Castrel V3" / "Factory" / "Bass" / "Lead.info").string();
    for (const auto& kind : Brivant::Testing::HostileKinds())
    {
        SCOPED_TRACE(kind.what);
        fs::remove_all(info);
        PresetDataId unmarked = preset.id;
        unmarked.favorite = false;
        ASSERT_TRUE(WritePresetInfoFile(path, unmarked));
        ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(info, kind.kind));
        Brivant::Testing::OpenToOtherUsers(fs::path(info).parent_path().string());
        Brivant::Testing::OpenToOtherUsers(fs::path(path).parent_path().string());
        const auto body = [&] {
            return GuardedOutcome(kind.what, [&](std::string& outcome) {
                PresetData loaded;
                outcome += LoadPresetFile(path, loaded, false) && loaded.id.favorite ? "favourite\n" : "not\n";
            });
        };
        const std::optional<std::string> outcome = Brivant::Testing::RunAsReaderOf(kind.kind, body);
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        EXPECT_EQ(*outcome, "favourite\nInvalid preset side file : " +
                                Brivant::Testing::HostileRefusal(kind.kind, info, "64 KiB") + "\n");
    }
}

// A preset that the user renamed after a migration is the one the migration saved: run again, it
// does not make that preset again under its first name, whether it was migrated under its own
// name or a free one; a preset the user copied under another name leaves the original where it is.
TEST_F(PresetFiles, AMigrationRunAgainMakesNoPresetAgainThatTheUserRenamed)
{
    TempFolder root;
    const MigrationSources sources(root.Path().string(), "User");
    ConvertPresetFolder(sources.folder, sources.types, sources.packs);
    const std::string factory = AppendPath(sources.instrument, "Factory");
    // Lead 02 at its own name, A's Lead 05 at its first free name (the user's own holds Lead 05).
    for (const char* name : {"B/Lead 02", "B/Lead 05_1"})
        fs::rename(AppendPath(factory, name), AppendPath(factory, std::string(name) + " mine"));
    fs::copy_file(AppendPath(factory, "B/Lead 03"), AppendPath(factory, "B/Lead 03 copy"));
    const auto expected = Snapshot(sources.instrument);

    ConvertPresetFolder(sources.folder, sources.types, sources.packs);
    EXPECT_EQ(Snapshot(sources.instrument), expected) << "no preset made again";
}

// Killed between the placeholder that claims a new file's name (where the file system has neither
// a rename that replaces nothing nor links) and the rename over it, a migration leaves an empty
// file; run again, it saves its preset there: no empty file is left, and none under a free name.
TEST_F(PresetFiles, AMigrationKilledAtAPlaceholderAndRunAgainLeavesNoEmptyFile)
{
    TempFolder whole;
    const MigrationSources reference(whole.Path().string(), "User");
    ConvertPresetFolder(reference.folder, reference.types, reference.packs);
    const auto expected = Snapshot(reference.instrument);

    for (const int file : {1, 61})
    {
        SCOPED_TRACE("killed at the placeholder of new file " + std::to_string(file));
        TempFolder root;
        const MigrationSources sources(root.Path().string(), "User");
        Brivant::Testing::ChildProcess child({PRESETFILES_CHILD_PATH, "migrate-placeholder", sources.folder,
                                              std::to_string(file), "--pack", "A=B", "--pack", "C=B", "--type",
                                              "Pad=Pads"},
                                             {}, (root.Path() / "child.txt").string());
        ASSERT_TRUE(child.IsStarted());
        ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
        ASSERT_EQ(child.TermSignal(), SIGKILL) << "the migration ended before";
        std::size_t empty = 0;
        for (const auto& [name, bytes] : Snapshot(sources.instrument))
            empty += bytes.empty() && name != ".migration-under-way" ? 1 : 0;
        EXPECT_EQ(empty, 1u) << "the killed save's placeholder";

        ConvertPresetFolder(sources.folder, sources.types, sources.packs);
        EXPECT_EQ(Snapshot(sources.instrument), expected);
    }
}
