// The catalogue and the playlist file where the user's data is at stake: a program killed during a
// rebuild, another program writing or rebuilding meanwhile, a read-only catalogue, a full disk, a
// first-use copy that cannot be written.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "CatalogueFilesFixture.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "testmain/ChildProcess.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "ui_testsupport/FileSizeLimit.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::ChildProcess;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
using namespace Brivant::Testing::CatalogueFilesFixture;

class CatalogueEdges : public CatalogueFiles
{
};
} // namespace

TEST_F(CatalogueEdges, AProgramKilledDuringAFirstRebuildLosesNoPlaylistItem)
{
    std::vector<std::string> paths;
    for (const InstrumentIndex instrument : {InstrumentIndex{2}, InstrumentIndex{3}})
        for (const char* name : {"One", "Two", "Three"})
            paths.push_back(WritePreset(name + std::to_string(instrument), instrument));
    WritePlaylistFile(APlaylistOf(paths));
    const std::string playlists = PlaylistFileText();
    ASSERT_NE(playlists.find(" 5="), std::string::npos) << playlists;

    // The child's rebuild records the first instrument folder and then waits, with its claim held.
    const std::string output = (mTemp.Path() / "rebuild.txt").string();
    ChildProcess rebuilding(ChildStart({}, "rebuild"), {}, output);
    ASSERT_TRUE(WaitForLine(output, "rebuilding"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (Query("SELECT COUNT(*) FROM Preset_Id") == "0" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(Query("SELECT COUNT(*) FROM Preset_Id"), "3");

    // A second program meanwhile only polls, and leaves the file as it is.
    Open(true).reset();
    EXPECT_EQ(PlaylistFileText(), playlists) << "a program started during another one's rebuild";

    // Killed, and started again at once: the claim of a program that is gone holds nobody off.
    rebuilding.Signal(SIGKILL);
    rebuilding.Wait();
    auto restarted = Open(true);
    EXPECT_EQ(Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Preset_Id"), "6");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key != -1"), "6");
    restarted.reset();
    EXPECT_EQ(PlaylistFileText(), playlists) << "the restart";
}

TEST_F(CatalogueEdges, AReadOnlyCatalogueIsKeptAndLeavesThePlaylistFileAlone)
{
    std::string playlists;
    std::string catalogue;
    ASSERT_NO_FATAL_FAILURE(RecordAPlaylist(playlists, catalogue));

    // The catalogue is another user's (or on a read-only mount); the playlist file the program's own.
    const fs::path userFolder = fs::path(mPlaylistFile).parent_path();
    if (::geteuid() == 0)
    {
        for (const fs::path& path : {userFolder, fs::path(mPlaylistFile)})
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(mCatalogue, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(mRoot, fs::perms::owner_read | fs::perms::owner_exe | fs::perms::group_read | fs::perms::group_exe |
                               fs::perms::others_read | fs::perms::others_exe);
    const int exit = RunChild(ChildStart({"--unprivileged"}, "open"));
    fs::permissions(mRoot, fs::perms::owner_all);
    fs::permissions(mCatalogue, fs::perms::owner_read | fs::perms::owner_write);
    if (exit == kCannotDropRights)
        GTEST_SKIP() << "running as root without the means to drop to the user nobody: permissions cannot be tested";

    EXPECT_EQ(exit, 0);
    EXPECT_TRUE(ReadBytes(mCatalogue) == catalogue) << "the catalogue is kept as it is";
    EXPECT_EQ(PlaylistFileText(), playlists);
}

TEST_F(CatalogueEdges, AFullDiskAtStartKeepsTheCatalogueAndThePlaylistFile)
{
    std::string playlists;
    std::string catalogue;
    ASSERT_NO_FATAL_FAILURE(RecordAPlaylist(playlists, catalogue));

    // Every write past 8 KiB fails, as on a full disk: SQLite cannot even set up its shared memory file.
    EXPECT_EQ(RunChild(ChildStart({"--file-limit", "8192"}, "open")), 0);
    EXPECT_TRUE(ReadBytes(mCatalogue) == catalogue) << "the catalogue is kept as it is";
    EXPECT_EQ(PlaylistFileText(), playlists);

    // Room again: the catalogue is the one it was.
    Open(true).reset();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Preset_Id"), "2");
    EXPECT_EQ(PlaylistFileText(), playlists);
}

TEST_F(CatalogueEdges, AFavouriteThatTheFileCannotTakeIsNotRecorded)
{
    // A preset file larger than what the disk still takes.
    const std::string path = WritePreset("Large", 2, 2000);
    ASSERT_GT(fs::file_size(path), 65536u);
    std::string key;
    {
        auto controller = Open(false);
        PresetDataId id;
        ASSERT_TRUE(ReadPresetDataId(path, id));
        key = std::to_string(controller->addOrUpdatePreset(id, path, 0, true));
    }
    RunChild(Child({"--file-limit", "65536", "favourite", mCatalogue, key}));
    PresetDataId id;
    ASSERT_TRUE(ReadPresetDataId(path, id));
    EXPECT_FALSE(id.favorite);
    EXPECT_EQ(Query("SELECT favorite FROM Preset_Id WHERE key_id = " + key), "0")
        << "the catalogue agrees with the file";

    RunChild(Child({"favourite", mCatalogue, key}));
    ASSERT_TRUE(ReadPresetDataId(path, id));
    EXPECT_TRUE(id.favorite);
    EXPECT_EQ(Query("SELECT favorite FROM Preset_Id WHERE key_id = " + key), "1");
}

TEST_F(CatalogueEdges, AnotherProgramWritingDuringARebuildLeavesNoPresetUnrecorded)
{
    constexpr int kPresets = 600;
    std::vector<std::string> paths;
    for (int index = 0; index < kPresets; ++index)
        paths.push_back(WritePreset("P" + std::to_string(index), 2));
    Open(true).reset();
    ASSERT_EQ(Query("SELECT COUNT(*) FROM Preset_Id"), std::to_string(kPresets));

    // Every preset changed, and new ones beside them, while another program commits every millisecond.
    const std::time_t changed = fs::last_write_time(paths[0]) + 100;
    for (const std::string& path : paths)
        fs::last_write_time(path, changed);
    for (int index = 0; index < kPresets; ++index)
        WritePreset("N" + std::to_string(index), 3);
    const std::string output = (mTemp.Path() / "writer.txt").string();
    ChildProcess writer(Child({"write", mCatalogue}), {}, output);
    ASSERT_TRUE(WaitForLine(output, "writing"));
    LogCapture log({"preset"});
    Open(true).reset();
    writer.Signal(SIGKILL);
    writer.Wait();

    const std::string recorded = Query("SELECT COUNT(*) FROM Preset_Id");
    const std::string updated =
        Query("SELECT COUNT(*) FROM Preset_Id WHERE time_last_save = '" + std::to_string(changed) + "'");
    const bool reported = log.Contains("Catalogue update incomplete") &&
                          Query("SELECT value FROM Status WHERE name = 'DBUpdateComplete'") == "0";
    EXPECT_TRUE((recorded == std::to_string(2 * kPresets) && updated == std::to_string(kPresets)) || reported)
        << recorded << " presets recorded, " << updated
        << " changed ones updated, and the rebuild did not say it was incomplete";
    EXPECT_FALSE(log.Contains("Catalogue update incomplete")) << "the retried batches got through";
}

TEST_F(CatalogueEdges, AFirstUseCopyThatCannotBeWrittenLeavesNoFileAndIsTriedAgain)
{
    // A factory file larger than what the disk still takes.
    const fs::path resources = mTemp.Path() / "Resources";
    fs::create_directories(resources);
    {
        std::ofstream factory((resources / "plugin.playlist.xml").string());
        factory << R"(<?xml version="1.0" encoding="utf-8"?>)"
                << "\n<rootnode>\n";
        for (int index = 0; index < 128; ++index)
        {
            factory << "<playlist idx=\"" << index << "\" name=\"Factory " << index << "\">";
            for (int slot = 0; slot < 8; ++slot)
                factory << "<item idx=\"" << slot << "\" path=\"/Instrument/Factory/A bank of sounds/Sound " << slot
                        << "\"/>";
            factory << "</playlist>\n";
        }
        factory << "</rootnode>\n";
    }
    ASSERT_GT(fs::file_size(resources / "plugin.playlist.xml"), 65536u);
    const fs::path userFolder = mTemp.Path() / "User";
    fs::remove_all(userFolder);

    RunChild(Child({"--file-limit", "65536", "first-use", resources.string()}));
    EXPECT_FALSE(fs::exists(userFolder / "plugin.playlist.xml")) << "no copy cut short";
    EXPECT_TRUE(fs::is_empty(userFolder)) << "no temporary file left";

    RunChild(Child({"first-use", resources.string()}));
    std::vector<PlaylistFileEntry> playlists;
    ASSERT_TRUE((PlaylistComponent::sPlaylistConfFile = (userFolder / "plugin.playlist.xml").string(),
                 PlaylistComponent::ParseFromFile(playlists, false)));
    ASSERT_EQ(playlists.size(), 128u);
    EXPECT_TRUE(playlists.back().factory);
    EXPECT_EQ(playlists.back().items.size(), 8u);
}

TEST_F(CatalogueEdges, ARebuildBeforeThePlaylistFileIsSetUpLeavesThePlaylistsAlone)
{
    const std::string path = WritePreset("One", 2);
    auto controller = Open(true);
    controller->savePlaylist("Mine", 0, false);
    controller->setPlaylistPreset(path, 0, 3);
    const std::string playlists = PlaylistFileText();
    ASSERT_EQ(playlists, "0 Mine: 3=" + path.substr(fs::canonical(mRoot).string().size()) + "\n");

    // A rebuild while the playlist file is not known (yet) has nothing to reconcile with.
    PlaylistComponent::sPlaylistConfFile.clear();
    PlaylistComponent::sPlaylistPresetsRoot.clear();
    controller->completeDatabaseUpdate(true);
    const std::vector<PlaylistInfo> kept = controller->listPlaylists();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "Mine");
    EXPECT_EQ(controller->getPlaylistContent(0)[3].name, path);
    EXPECT_EQ(Query("SELECT value FROM Status WHERE name = 'DBUpdateComplete'"), "0");
    EXPECT_EQ(PlaylistFileText(), playlists);
}

// A change while this program's rebuild runs is in the file at once, and the rebuild, which only
// reads the file, takes it into the catalogue as it ends.
TEST_F(CatalogueEdges, PlaylistChangesDuringABackgroundRebuildReachTheFileAtOnce)
{
    for (const InstrumentIndex instrument : {InstrumentIndex{2}, InstrumentIndex{3}})
        for (int index = 0; index < 40; ++index)
            WritePreset("P" + std::to_string(index), instrument);
    WritePlaylistFile({{"Kept", 0, false, {}}});
    auto controller = Open(true, true);
    // Past the rebuild's first reading of the file: the walk has recorded its first folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (controller->getModel().getDatabase().queryNumber("SELECT COUNT(*) FROM Preset_Id") == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(controller->isBackgroundRebuildIdle());
    controller->savePlaylist("Added", 1, false);
    EXPECT_EQ(PlaylistFileText(), "0 Kept:\n1 Added:\n") << "written while the rebuild runs";
    EXPECT_EQ(controller->listPlaylists().size(), 2u);

    while (!controller->isBackgroundRebuildIdle() && std::chrono::steady_clock::now() < deadline)
    {
        controller->timerCallback(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(controller->isBackgroundRebuildIdle());
    EXPECT_EQ(PlaylistFileText(), "0 Kept:\n1 Added:\n") << "once the rebuild was collected";
    EXPECT_EQ(controller->listPlaylists().size(), 2u);
}

TEST_F(CatalogueEdges, MessageThreadTransactionsDuringABackgroundRebuildStayTheirOwn)
{
    for (const InstrumentIndex instrument : {InstrumentIndex{2}, InstrumentIndex{3}})
        for (int index = 0; index < 150; ++index)
            WritePreset("P" + std::to_string(index), instrument);
    LogCapture log({"database"});
    auto controller = Open(true, true);
    // The panel creates and deletes playlists while the rebuild records its batches.
    int round = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!controller->isBackgroundRebuildIdle() && std::chrono::steady_clock::now() < deadline)
    {
        controller->savePlaylist("Passing " + std::to_string(round), 10, false);
        controller->deletePlaylist(10);
        controller->savePlaylist("Staying", 20 + round % 5, false);
        controller->timerCallback(0);
        ++round;
    }
    ASSERT_TRUE(controller->isBackgroundRebuildIdle());
    EXPECT_GT(round, 1);
    EXPECT_EQ(log.Count("query failed"), 0)
        << (log.Matching("query failed").empty() ? "" : log.Matching("query failed")[0]);
    EXPECT_EQ(controller->getModel().getDatabase().queryNumber("SELECT COUNT(*) FROM Preset_Id"), 300u);
    std::vector<int> numbers;
    for (const PlaylistInfo& playlist : controller->listPlaylists())
        numbers.push_back(playlist.idx);
    std::vector<int> expected;
    for (int number = 20; number < 20 + std::min(round, 5); ++number)
        expected.push_back(number);
    EXPECT_EQ(numbers, expected) << "the passing playlist is gone, the staying ones are there";
    EXPECT_EQ(controller->getModel().getDatabase().queryNumber("SELECT COUNT(*) FROM Preset_Playlists"),
              128u * expected.size())
        << "every playlist with its slots, once";
}

TEST_F(CatalogueEdges, APlaylistEnteredByTheRebuildAndThePanelAtOnceIsOneRow)
{
    auto controller = Open(false);
    for (int number = 0; number < 40; ++number)
    {
        // The rebuild's task brings the catalogue to the file while the panel creates a playlist in it.
        std::atomic<int> ready{0};
        std::thread rebuild(
            [&]
            {
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                controller->followPlaylistFile();
            });
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        controller->savePlaylist("From the panel", number, false);
        rebuild.join();
    }
    Database& database = controller->getModel().getDatabase();
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM Playlists"), 40u);
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM Preset_Playlists"), 40u * 128u);
}

// The user's changes while a background rebuild runs (after it has recorded its first folder and
// waits for the lists to be read again): a playlist renamed, a slot emptied and one replaced, a
// playlist deleted, one created and filled, one moved to another number. Whether the rebuild ends or the program closes during
// it, on a catalogue recorded before or a new one, the file and a later start hold them.
TEST_F(CatalogueEdges, PlaylistEditsDuringABackgroundRebuildAreKeptWhenItEndsAndWhenTheProgramClosesDuringIt)
{
    struct Case
    {
        const char* name;
        bool recordedBefore;
        bool closeDuringRebuild;
    };
    const Case cases[] = {{"recorded, the rebuild ends", true, false},
                          {"recorded, closed during the rebuild", true, true},
                          {"new catalogue, the rebuild ends", false, false},
                          {"new catalogue, closed during its first rebuild", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
        std::vector<PlaylistFileEntry> playlists = APlaylistOf(paths);
        playlists[0].name = "First";
        playlists.push_back({"Second", 1, false, {{paths[0], 0}}});
        playlists.push_back({"Third", 2, false, {{paths[4], 0}}});
        WritePlaylistFile(playlists);
        if (c.recordedBefore)
        {
            Open(true).reset();
            ASSERT_EQ(PlaylistFileText(), Describe(AsStored(playlists, fs::canonical(mRoot).string())));
            // Every preset changed since: both folders hold changes, so the rebuild waits after the first.
            for (const std::string& path : paths)
                fs::last_write_time(path, fs::last_write_time(path) + 10);
        }

        auto controller = Open(true, true);
        Database& database = controller->getModel().getDatabase();
        // Past the reconciliation and the first folder: the rebuild waits until the lists are read again.
        ASSERT_TRUE(WaitFor([&] { return RecordedAsTheyAre(database) == 3; }));
        ASSERT_FALSE(controller->isBackgroundRebuildIdle());
        std::string recorded;
        database.queryText("SELECT file_path FROM Preset_Id ORDER BY key_id LIMIT 1", recorded);
        ASSERT_FALSE(recorded.empty());

        controller->savePlaylist("Renamed", 0, false);
        controller->setPlaylistPreset("", 0, 1);
        controller->setPlaylistPreset(recorded, 0, 2);
        controller->deletePlaylist(1);
        controller->savePlaylist("Added", 3, false);
        controller->setPlaylistPreset(recorded, 3, 0);
        controller->setPlaylistIndex("Third", 2, 5);

        std::vector<PlaylistFileEntry> expected = playlists;
        expected[0].name = "Renamed";
        expected[0].items.erase(expected[0].items.begin() + 1);
        expected[0].items[1].path = recorded;
        expected[2].idx = 5;
        expected.push_back({"Added", 3, false, {{recorded, 0}}});
        std::swap(expected[2], expected[3]);
        expected.erase(expected.begin() + 1);
        const std::string wanted = Describe(AsStored(expected, fs::canonical(mRoot).string()));

        if (c.closeDuringRebuild)
            controller.reset();
        else
        {
            ASSERT_TRUE(WaitFor([&] {
                controller->timerCallback(0);
                return controller->isBackgroundRebuildIdle();
            }));
            EXPECT_EQ(PlaylistFileText(), wanted) << "when the rebuild was collected";
            EXPECT_EQ(controller->listPlaylists().size(), 3u);
            controller.reset();
        }
        EXPECT_EQ(PlaylistFileText(), wanted) << "after the close";
        Open(true).reset();
        EXPECT_EQ(PlaylistFileText(), wanted) << "after a start that rebuilt the catalogue";
        EXPECT_EQ(Query("SELECT group_concat(idx || ' ' || name, ',') FROM (SELECT idx, name FROM Playlists ORDER BY "
                        "idx)"),
                  "0 Renamed,3 Added,5 Third");
    }
}

// A program started while another rebuilds only polls; its user adds a playlist and renames one.
// The first program is then killed, or closed, during its rebuild: the second one writes its
// changes (rebuilding in place of the killed one), and they are there after a restart.
TEST_F(CatalogueEdges, ASecondProgramBesideAFirstOneKilledOrClosedDuringItsRebuildKeepsItsEdits)
{
    struct Case
    {
        const char* name;
        int signal;
    };
    for (const Case& c : {Case{"the first program killed", SIGKILL}, Case{"the first program closed", SIGTERM}})
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
        std::vector<PlaylistFileEntry> playlists = APlaylistOf(paths);
        playlists.push_back({"Second", 1, false, {{paths[5], 3}}});
        WritePlaylistFile(playlists);

        // The first program's rebuild of the new catalogue records one folder and waits, its claim held.
        const std::string output = (mTemp.Path() / "rebuild.txt").string();
        ChildProcess first(ChildStart({}, "rebuild"), {}, output);
        ASSERT_TRUE(WaitForLine(output, "rebuilding"));
        ASSERT_TRUE(WaitFor([&] {
            Database database(mCatalogue, 1000);
            return RecordedAsTheyAre(database) == 3;
        }));

        auto second = Open(true, true);
        ASSERT_TRUE(second->isBackgroundRebuildIdle()) << "it only polls";
        second->savePlaylist("Added", 2, false);
        second->savePlaylist("Renamed", 0, false);
        std::vector<PlaylistFileEntry> expected = playlists;
        expected[0].name = "Renamed";
        expected.push_back({"Added", 2, false, {}});
        const std::string wanted = Describe(AsStored(expected, fs::canonical(mRoot).string()));
        EXPECT_EQ(PlaylistFileText(), wanted) << "the changes are in the file while the first program rebuilds";

        first.Signal(c.signal);
        ASSERT_TRUE(first.Wait(std::chrono::minutes(1)));
        // The second program's polls see the claim end (or its holder gone); nothing undoes the changes.
        EXPECT_TRUE(WaitFor([&] {
            second->timerCallback(0);
            return second->isBackgroundRebuildIdle() && PlaylistFileText() == wanted;
        })) << PlaylistFileText();
        second.reset();
        EXPECT_EQ(PlaylistFileText(), wanted);
        Open(true).reset();
        EXPECT_EQ(PlaylistFileText(), wanted) << "after a restart";
        EXPECT_EQ(Query("SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key != -1"), "7");
    }
}

// A save of the playlists when no file can be made beside the playlist file (a read-only folder
// holding a writable file), with the disk full or not, and when the disk is full: the save fails
// and says so, the file stays byte for byte, and the change is not made: the catalogue holds the
// playlists as the file does.
TEST_F(CatalogueEdges, ASaveWithNoRoomForANewFileLeavesTheOldFileWholeAndThePlaylistsInTheCatalogue)
{
    struct Case
    {
        const char* name;
        bool folderReadOnly;
        const char* fileLimit;
    };
    // The limit leaves the catalogue's files room to work, and none for a whole playlist file.
    const Case cases[] = {{"a read-only folder holding a writable file", true, nullptr},
                          {"a read-only folder holding a writable file, the disk full", true, "40000"},
                          {"the disk full", false, "40000"}};
    std::vector<std::string> paths;
    for (int index = 0; index < 12; ++index)
        paths.push_back(WritePreset("A preset with a long name, number " + std::to_string(index), 2));
    std::vector<PlaylistFileEntry> playlists;
    for (int number = 0; number < 4; ++number)
    {
        playlists.push_back({"Playlist " + std::to_string(number), number, false, {}});
        for (int slot = 0; slot < 128; ++slot)
            playlists.back().items.push_back({paths[static_cast<std::size_t>((slot + number) % 12)], slot});
    }
    WritePlaylistFile(playlists);
    Open(true).reset();
    const std::string file = ReadBytes(mPlaylistFile);
    ASSERT_GT(file.size(), 40000u);
    const std::string described = PlaylistFileText();

    // The catalogue and its folder are the unprivileged user's; the playlist file too, not its folder.
    const fs::path userFolder = fs::path(mPlaylistFile).parent_path();
    ASSERT_NO_FATAL_FAILURE(GiveEverythingToTheUnprivilegedUser());
    ASSERT_EQ(::chmod(mPlaylistFile.c_str(), 0666), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (::geteuid() == 0)
        {
            ASSERT_EQ(::chown(userFolder.c_str(), c.folderReadOnly ? 0 : kNobody, 0), 0);
        }
        ASSERT_EQ(::chmod(userFolder.c_str(), c.folderReadOnly ? 0555 : 0755), 0);
        std::vector<std::string> options{"--unprivileged"};
        if (c.fileLimit != nullptr)
            options.insert(options.end(), {"--file-limit", c.fileLimit});
        // Its output goes where the file-size limit leaves room for it.
        const std::string output = (mTemp.Path() / (std::string("edit ") + c.name + ".txt")).string();
        ChildProcess child(ChildStart(options, "edit"), {}, output);
        ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
        ::chmod(userFolder.c_str(), 0755);
        if (child.ExitCode() == kCannotDropRights)
            GTEST_SKIP() << "running as root without the means to drop to the user nobody";

        const std::string told = ReadBytes(output);
        EXPECT_EQ(child.ExitCode(), 3) << told;
        EXPECT_NE(told.find("The playlists cannot be saved to " + mPlaylistFile + " : "), std::string::npos)
            << "the user is told: " << told;
        EXPECT_TRUE(ReadBytes(mPlaylistFile) == file) << "the file is kept byte for byte";
        EXPECT_EQ(std::distance(fs::directory_iterator(userFolder), fs::directory_iterator()), 1)
            << "no temporary file is left";
        EXPECT_EQ(Query("SELECT group_concat(name || ':' || (SELECT COUNT(*) FROM Preset_Playlists pp WHERE "
                        "pp.playlist_key = p.key_id AND pp.preset_key != -1), ',') FROM (SELECT * FROM Playlists "
                        "ORDER BY idx) p"),
                  "Playlist 0:128,Playlist 1:128,Playlist 2:128,Playlist 3:128")
            << "the catalogue holds the file's playlists, without the changes";
        EXPECT_EQ(told.find("next save"), std::string::npos) << told;
    }
    Open(true).reset();
    EXPECT_EQ(PlaylistFileText(), described) << "a start reads the file";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Playlists"), "4");

    // With room again, a change writes the file whole.
    ChildProcess child(ChildStart({}, "edit"), {}, (mTemp.Path() / "edit.txt").string());
    ASSERT_TRUE(child.Wait(std::chrono::minutes(2)));
    EXPECT_EQ(child.ExitCode(), 0);
    std::vector<PlaylistFileEntry> read;
    ASSERT_TRUE((PlaylistComponent::sPlaylistConfFile = mPlaylistFile, PlaylistComponent::ParseFromFile(read, false)));
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].name, "Renamed");
    EXPECT_EQ(read[0].items.size(), 128u);
    EXPECT_EQ(read[4].name, "Added");
}

// A playlist file cut short (a copy interrupted, a file damaged by hand) is no reason to delete the
// catalogue's playlists: a start keeps them and says so, and the next change writes the file whole.
TEST_F(CatalogueEdges, APlaylistFileThatCannotBeParsedLeavesTheCatalogueItsPlaylists)
{
    std::vector<std::string> paths;
    for (const char* name : {"One", "Two", "Three"})
        paths.push_back(WritePreset(name, 2));
    std::vector<PlaylistFileEntry> playlists;
    for (int number = 0; number < 4; ++number)
        playlists.push_back(
            {"Playlist " + std::to_string(number), number, false, {{paths[number % 3], 0}, {paths[2], 5}}});
    WritePlaylistFile(playlists);
    Open(true).reset();
    const std::string described = PlaylistFileText();
    const std::string whole = ReadBytes(mPlaylistFile);
    std::ofstream(mPlaylistFile, std::ios::trunc | std::ios::binary) << whole.substr(0, whole.size() * 3 / 5);
    ASSERT_EQ(PlaylistFileText(), "unreadable");

    LogCapture log({"preset", "gui"});
    auto controller = Open(true);
    ASSERT_EQ(controller->listPlaylists().size(), 4u);
    const auto kept = controller->getPlaylistContent(3);
    ASSERT_GT(kept.size(), 5u);
    EXPECT_EQ(kept[5].name, paths[2]);
    EXPECT_TRUE(log.HasPrefix("[Playlist] The playlist file cannot be read whole: "));
    controller.reset();
    EXPECT_EQ(PlaylistFileText(), "unreadable") << "no change of the user's: the file is left as it is";
    const std::string cut = ReadBytes(mPlaylistFile);

    controller = Open(true);
    controller->savePlaylist("Added", 4, false);
    EXPECT_EQ(PlaylistFileText(), described + "4 Added:\n");
    // The file as it was is kept beside it, under a name that tells the time, and the user is told.
    std::vector<fs::path> copies;
    for (fs::directory_iterator entry(fs::path(mPlaylistFile).parent_path()), end; entry != end; ++entry)
        if (entry->path().filename().string().rfind("plugin.playlist.xml.damaged-", 0) == 0)
            copies.push_back(entry->path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ReadBytes(copies[0].string()) == cut);
    const std::string told = controller->takePlaylistSaveError();
    EXPECT_NE(told.find("it is kept as " + copies[0].string()), std::string::npos) << told;
    EXPECT_TRUE(log.Contains("[Playlist] " + told));
}

namespace
{
/** The growth of the process's peak resident memory since it was made (the peak reset then). */
class PeakMemoryGrowth
{
public:
    PeakMemoryGrowth()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        mStart = Read("VmRSS:");
    }
    /**
        A bound of bytes as it holds in this build: ThreadSanitizer's shadow memory counts in the
        resident size, some five times what the same work takes.
    */
    static constexpr std::uint64_t Bound(std::uint64_t bytes)
    {
#if defined(__SANITIZE_THREAD__)
        return 6 * bytes;
#else
        return bytes;
#endif
    }
    /** In bytes; 0 when the system does not tell. */
    std::uint64_t Bytes() const
    {
        const std::uint64_t peak = Read("VmHWM:");
        return peak > mStart ? peak - mStart : 0;
    }

private:
    static std::uint64_t Read(const std::string& field)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0)
                return std::stoull(line.substr(field.size())) * 1024;
        return 0;
    }
    std::uint64_t mStart = 0;
};

/** A playlist file of count empty playlists: the first numbered ones with their numbers, the others with -1. */
void WriteEmptyPlaylists(const std::string& path, int count, int numbered)
{
    std::ofstream file(path, std::ios::trunc);
    file << R"(<?xml version="1.0" encoding="utf-8"?>)"
         << "\n<rootnode>\n";
    for (int index = 0; index < count; ++index)
        file << "<playlist idx=\"" << (index < numbered ? index % 128 : -1) << "\" name=\"P" << index
             << "\" factory=\"0\"/>\n";
    file << "</rootnode>\n";
}
} // namespace

// A playlist file of a million empty playlists is read as far as the bound on the number of
// playlists, in memory of the order of the file's own size (the playlists take no room for slots
// they do not use), and the cut is logged.
TEST_F(CatalogueEdges, AMillionEmptyPlaylistsAreReadAsFarAsTheirBound)
{
    WriteEmptyPlaylists(mPlaylistFile, 1000000, 1000000);
    const std::uintmax_t size = fs::file_size(mPlaylistFile);
    ASSERT_GT(size, 40000000u);
    PlaylistComponent::sPlaylistConfFile = mPlaylistFile;
    LogCapture log({"gui"});
    std::vector<PlaylistFileEntry> playlists;
    const PeakMemoryGrowth memory;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlaylistComponent::ReadPlaylistFile(playlists, false), PlaylistComponent::FileRead::Cut);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t grown = memory.Bytes();
    EXPECT_LT(grown, PeakMemoryGrowth::Bound(12 * size)) << "the read took " << seconds << " s";
    ASSERT_EQ(playlists.size(), PlaylistComponent::kMaxFilePlaylists);
    EXPECT_EQ(playlists.back().name, "P1023");
    std::cout << "a million empty playlists (" << size << " bytes) read in " << seconds << " s, the peak grown by "
              << grown / 1000000 << " MB" << std::endl;
    EXPECT_EQ(log.Count(" The file holds more than 1024 playlists, read as far as the last of them; the others are "
                        "kept as they are: " +
                        mPlaylistFile),
              1);
    EXPECT_FALSE(PlaylistComponent::ParseFromFile(playlists, false)) << "not the whole file";
}

// A file of more playlists than the reading's bound (1,100, each with a number of its own): the
// catalogue holds the first 1,024, a start and a close keep the file as it is, and a change of the
// user's writes it with every playlist it held, those past the bound as they were.
TEST_F(CatalogueEdges, APlaylistFileBeyondItsBoundKeepsEveryPlaylistThroughTheUsersChanges)
{
    constexpr int kPlaylists = 1100;
    {
        std::ofstream file(mPlaylistFile, std::ios::trunc);
        file << R"(<?xml version="1.0" encoding="utf-8"?>)"
             << "\n<rootnode>\n";
        for (int index = 0; index < kPlaylists; ++index)
            file << "<playlist idx=\"" << index << "\" name=\"P" << index << "\" factory=\"0\">"
                 << (index == kPlaylists - 1 ? R"(<item idx="3" path="/Far/User/Bank/Sound"/>)" : "")
                 << "</playlist>\n";
        file << "</rootnode>\n";
    }
    const std::string file = ReadBytes(mPlaylistFile);
    auto controller = Open(true);
    EXPECT_EQ(controller->listPlaylists().size(), PlaylistComponent::kMaxFilePlaylists)
        << "the playlists read are in the catalogue";
    controller.reset();
    EXPECT_TRUE(ReadBytes(mPlaylistFile) == file) << "a start and a close keep it";

    controller = Open(true);
    controller->savePlaylist("Renamed", 0, false);
    EXPECT_EQ(controller->takePlaylistSaveError(), "");
    const std::string written = ReadBytes(mPlaylistFile);
    int missing = 0;
    for (int index = 1; index < kPlaylists; ++index)
        missing += written.find("name=\"P" + std::to_string(index) + "\"") == std::string::npos ? 1 : 0;
    EXPECT_EQ(missing, 0) << "every playlist of the file is in it still";
    EXPECT_NE(written.find("name=\"Renamed\""), std::string::npos);
    EXPECT_EQ(written.find("name=\"P0\""), std::string::npos);
    EXPECT_NE(written.find(R"(path="/Far/User/Bank/Sound")"), std::string::npos) << "with its items";
    std::vector<PlaylistFileEntry> read;
    EXPECT_EQ(PlaylistComponent::ReadPlaylistFile(read, false), PlaylistComponent::FileRead::Cut);
    ASSERT_EQ(read.size(), PlaylistComponent::kMaxFilePlaylists);
    EXPECT_EQ(read.front().name, "Renamed");
    controller.reset();

    controller = Open(true);
    const std::vector<PlaylistInfo> playlists = controller->listPlaylists();
    ASSERT_EQ(playlists.size(), PlaylistComponent::kMaxFilePlaylists);
    EXPECT_EQ(playlists.front().name, "Renamed") << "after a restart";
    EXPECT_EQ(playlists.back().name, "P1023");
}

// A full disk fails the rebuild's commits, which SQLite rolls back by itself: nothing more is rolled
// back (the log holds no "cannot rollback"), and the rebuild says what it could not record.
TEST_F(CatalogueEdges, CommitsThatAFullDiskFailsAreNotRolledBackAgain)
{
    for (int index = 0; index < 40; ++index)
        WritePreset("P" + std::to_string(index), 2);
    auto controller = Open(false);
    Database& database = controller->getModel().getDatabase();
    // An empty log file: every commit has to make it grow.
    database.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(fs::file_size(mCatalogue + "-wal"), 0u);
    LogCapture log({"database", "preset"});
    ASSERT_TRUE(Brivant::Testing::WithFileSizeLimit(
        1, [&] { controller->processPresetsFiles((mRoot / GetInstrumentFullName(2)).string(), true, {}); }));
    EXPECT_GT(log.Count("): COMMIT"), 0) << "the commits failed";
    EXPECT_EQ(log.Count("cannot rollback"), 0) << log.Matching("cannot rollback").front();
    EXPECT_TRUE(log.Contains("[Catalogue] 40 preset files of " + (mRoot / GetInstrumentFullName(2)).string() +
                             " could not be recorded"));
    EXPECT_FALSE(database.IsInTransaction());
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM Preset_Id"), 0u);
}

// SQLite makes the log files of a catalogue it opens with the catalogue's permissions: a start on a
// catalogue made read-only leaves them read-only. Once the catalogue is writable again, the next
// start's changes are recorded all the same.
TEST_F(CatalogueEdges, LogFilesThatAReadOnlyStartLeftTakeTheChangesOnceTheCatalogueIsWritable)
{
    WritePlaylistFile({{"Mine", 0, false, {}}});
    Open(true).reset();
    // Everything the unprivileged user's, the catalogue made read-only.
    ASSERT_NO_FATAL_FAILURE(GiveEverythingToTheUnprivilegedUser());
    ASSERT_EQ(::chmod(mCatalogue.c_str(), 0444), 0);
    const int exit = RunChild(ChildStart({"--unprivileged"}, "open"));
    if (exit == kCannotDropRights)
        GTEST_SKIP() << "running as root without the means to drop to the user nobody";
    ASSERT_EQ(exit, 0);
    struct stat log = {};
    ASSERT_EQ(::stat((mCatalogue + "-shm").c_str(), &log), 0) << "the read-only start left its log files";
    ASSERT_EQ(log.st_mode & 0222, 0u);

    ASSERT_EQ(::chmod(mCatalogue.c_str(), 0644), 0);
    EXPECT_EQ(RunChild(ChildStart({"--unprivileged"}, "edit")), 0);
    EXPECT_EQ(Query("SELECT group_concat(name, ',') FROM (SELECT name FROM Playlists ORDER BY idx)"), "Renamed,Added");
}

// The user marks favourites while a background rebuild records the folder that holds them, read
// before the marks: the rebuild leaves the user's rows as they are, and every mark is shown.
TEST_F(CatalogueEdges, FavouritesSetDuringABackgroundRebuildAreKept)
{
    constexpr int kPresets = 1500;
    std::vector<std::string> paths;
    for (int index = 0; index < kPresets; ++index)
        paths.push_back(WritePreset("P" + std::to_string(index), 2));
    Open(true).reset();
    // Every file changed since: the rebuild reads them all, then records them batch after batch.
    const std::time_t changed = fs::last_write_time(paths[0]) + 100;
    for (const std::string& path : paths)
        fs::last_write_time(path, changed);

    auto controller = Open(true, true);
    Database& database = controller->getModel().getDatabase();
    const std::string recorded =
        "SELECT COUNT(*) FROM Preset_Id WHERE time_last_save = '" + std::to_string(changed) + "'";
    ASSERT_TRUE(WaitFor([&] { return database.queryNumber(recorded) > 0 || controller->isBackgroundRebuildIdle(); }));
    // Fifty of those the rebuild has not recorded yet, as far as can be seen now.
    std::vector<std::string> keys;
    database.execute("SELECT key_id FROM Preset_Id WHERE time_last_save != '" + std::to_string(changed) +
                         "' ORDER BY key_id DESC LIMIT 50",
                     textListCallback, &keys);
    ASSERT_FALSE(keys.empty());
    ASSERT_TRUE(controller->setFavorite(keys, true));
    ASSERT_TRUE(WaitFor([&] {
        controller->timerCallback(0);
        return controller->isBackgroundRebuildIdle();
    }));
    EXPECT_EQ(database.queryNumber("SELECT COUNT(*) FROM Preset_Id WHERE favorite = 1"), keys.size());
    controller.reset();
    // The files took the marks; a later rebuild reads them again.
    Open(true).reset();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Preset_Id WHERE favorite = 1"), std::to_string(keys.size()));
}
