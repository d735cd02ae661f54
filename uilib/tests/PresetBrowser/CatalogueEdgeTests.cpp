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
#include <sstream>
#include <thread>

#include "Preset/files/InstrumentTable.h"
#include "Preset/files/PresetFiles.h"
#include "PresetBrowser/PlaylistComponent.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "testing/ChildProcess.h"
#include "testing/LogCapture.h"
#include "testing/TempFolder.h"

using namespace Brivant::JuceBrivantLib;
using Brivant::Testing::ChildProcess;
using Brivant::Testing::LogCapture;
using Brivant::Testing::TempFolder;
namespace fs = boost::filesystem;

namespace
{
constexpr int kCannotDropRights = 77;
constexpr uid_t kNobody = 65534;

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

/** Playlists as one text, a line each: number, name, factory flag and every item's slot and path. */
std::string Describe(const std::vector<PlaylistFileEntry>& playlists)
{
    std::string text;
    for (const PlaylistFileEntry& playlist : playlists)
    {
        text += std::to_string(playlist.idx) + " " + playlist.name + (playlist.factory ? " factory" : "") + ":";
        for (const PlaylistFileItem& item : playlist.items)
            text += " " + std::to_string(item.idx) + "=" + item.path;
        text += "\n";
    }
    return text;
}

/** One user playlist holding the presets in its first slots. */
std::vector<PlaylistFileEntry> APlaylistOf(const std::vector<std::string>& paths)
{
    PlaylistFileEntry playlist{"Mine", 0, false, {}};
    for (std::size_t index = 0; index < paths.size(); ++index)
        playlist.items.push_back({paths[index], static_cast<int>(index)});
    return {playlist};
}

class CatalogueEdges : public ::testing::Test
{
protected:
    CatalogueEdges()
    {
        // Other users reach the files below (the unprivileged child among them).
        fs::permissions(mTemp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                                          fs::perms::others_read | fs::perms::others_exe);
        fs::create_directories(mRoot);
        fs::create_directories(fs::path(mPlaylistFile).parent_path());
    }
    ~CatalogueEdges() override
    {
        PlaylistComponent::sPlaylistConfFile.clear();
        PlaylistComponent::sPlaylistPresetsRoot.clear();
    }

    /** Writes a user preset of an instrument (values makes it larger) and returns its canonical path. */
    std::string WritePreset(const std::string& name, InstrumentIndex instrument, int values = 1)
    {
        PresetData preset;
        preset.id.name = name;
        preset.id.bank = "Bank";
        preset.id.instrument = instrument;
        preset.id.type = "Bass";
        preset.id.soundDesigner = "Ann";
        for (int index = 0; index < values; ++index)
            preset.values["A parameter with a name as long as some are, number " + std::to_string(index)] = 0.5f;
        const std::string path = GetPresetFilePath(preset.id, (mRoot / GetInstrumentFullName(instrument)).string());
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WritePresetFile(path, preset));
        return canonicalPresetPath(path);
    }

    /** The playlist file, as a program writes it: items under the presets root relative to it. */
    void WritePlaylistFile(const std::vector<PlaylistFileEntry>& playlists) const
    {
        const std::string root = fs::canonical(mRoot).string();
        std::ofstream file(mPlaylistFile, std::ios::trunc);
        file << R"(<?xml version="1.0" encoding="utf-8"?>)"
             << "\n<rootnode>\n";
        for (const PlaylistFileEntry& playlist : playlists)
        {
            file << "  <playlist idx=\"" << playlist.idx << "\" name=\"" << playlist.name << "\" factory=\""
                 << (playlist.factory ? 1 : 0) << "\">\n";
            for (const PlaylistFileItem& item : playlist.items)
                file << "    <item idx=\"" << item.idx << "\" path=\"" << item.path.substr(root.size()) << "\"/>\n";
            file << "  </playlist>\n";
        }
        file << "</rootnode>\n";
    }

    /** The playlist file as read back; "unreadable" when it does not read. */
    std::string PlaylistFileText() const
    {
        std::vector<PlaylistFileEntry> playlists;
        if (!(PlaylistComponent::sPlaylistConfFile = mPlaylistFile, PlaylistComponent::ParseFromFile(playlists, false)))
            return "unreadable";
        return Describe(playlists);
    }

    /** A catalogue recorded with a playlist of two presets: the playlist file as read back, the catalogue's bytes. */
    void RecordAPlaylist(std::string& playlists, std::string& catalogue)
    {
        WritePlaylistFile(APlaylistOf({WritePreset("One", 2), WritePreset("Two", 3)}));
        Open(true).reset();
        playlists = PlaylistFileText();
        catalogue = ReadBytes(mCatalogue);
        ASSERT_FALSE(catalogue.empty());
    }

    /** A program of this process on the catalogue; update rebuilds it at once. */
    std::unique_ptr<PresetBrowserController> Open(bool update, bool asynchronous = false)
    {
        PlaylistComponent::sPlaylistConfFile = mPlaylistFile;
        PlaylistComponent::sPlaylistPresetsRoot = mRoot.string();
        return std::make_unique<PresetBrowserController>(mCatalogue, mInstruments, "", update, asynchronous);
    }

    /** The child program's command line: options, the scenario and its arguments. */
    std::vector<std::string> Child(const std::vector<std::string>& words) const
    {
        std::vector<std::string> command{CATALOGUE_CHILD_PATH};
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
    /** The child's command line of a program start on this catalogue. */
    std::vector<std::string> ChildStart(const std::vector<std::string>& options, const std::string& scenario) const
    {
        std::vector<std::string> words = options;
        words.insert(words.end(), {scenario, mCatalogue, mPlaylistFile, mRoot.string()});
        words.insert(words.end(), mInstruments.begin(), mInstruments.end());
        return Child(words);
    }
    /** Runs the child to its end; its exit code. */
    int RunChild(const std::vector<std::string>& command) const
    {
        ChildProcess child(command, {}, (mTemp.Path() / "child.txt").string());
        EXPECT_TRUE(child.IsStarted());
        EXPECT_TRUE(child.Wait(std::chrono::minutes(2)));
        return child.ExitCode();
    }

    /** Waits until the child's output holds line (a minute at the most). */
    bool WaitForLine(const std::string& output, const std::string& line) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::istringstream lines(ReadBytes(output));
            for (std::string text; std::getline(lines, text);)
                if (text == line)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    /** A value of the catalogue, read through a connection of its own. */
    std::string Query(const std::string& sql) const
    {
        Database database(mCatalogue, 1000);
        std::string value;
        database.execute(sql, textCallback, &value);
        return value;
    }

    TempFolder mTemp;
    fs::path mRoot = mTemp.Path() / "presets";
    std::string mCatalogue = (mRoot / "presets.db").string();
    std::string mPlaylistFile = (mTemp.Path() / "User" / "plugin.playlist.xml").string();
    std::vector<std::string> mInstruments{GetInstrumentName(2), GetInstrumentName(3)};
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

TEST_F(CatalogueEdges, PlaylistChangesDuringABackgroundRebuildReachTheFileWhenItEnds)
{
    for (const InstrumentIndex instrument : {InstrumentIndex{2}, InstrumentIndex{3}})
        for (int index = 0; index < 40; ++index)
            WritePreset("P" + std::to_string(index), instrument);
    WritePlaylistFile({{"Kept", 0, false, {}}});
    auto controller = Open(true, true);
    // Past the reconciliation with the file: the walk has recorded its first folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (controller->getModel().getDatabase().queryNumber("SELECT COUNT(*) FROM Preset_Id") == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(controller->isBackgroundRebuildIdle());
    controller->savePlaylist("Added", 1, false);
    EXPECT_EQ(PlaylistFileText(), "0 Kept:\n") << "left alone while the rebuild runs";

    while (!controller->isBackgroundRebuildIdle() && std::chrono::steady_clock::now() < deadline)
    {
        controller->timerCallback(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(controller->isBackgroundRebuildIdle());
    EXPECT_EQ(PlaylistFileText(), "0 Kept:\n1 Added:\n") << "written once the rebuild was collected";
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
        // The rebuild's task enters the file's playlist while the panel creates one at the same number.
        std::atomic<int> ready{0};
        std::thread rebuild(
            [&]
            {
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                controller->loadPlaylists({{"From the file", number, false, {}}}, false);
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
