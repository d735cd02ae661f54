// The playlists that several programs share through one playlist file and one catalogue: the file
// holds every change as it is made, in the order the changes were made, whatever rebuild runs; the
// catalogue follows the file; what a reading of the file misses (a damaged part, a bank away) is
// kept; and a rebuild that runs holds its claim.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CatalogueFilesFixture.h"
#include "presets/browser/CatalogueRebuild.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "testmain/ChildProcess.h"
#include "logcapture/LogCapture.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::Testing::CatalogueFilesFixture;
using Brivant::Testing::ChildProcess;
using Brivant::Testing::LogCapture;

namespace
{
class SharedPlaylists : public CatalogueFiles
{
protected:
    /** Pumps the controller's rebuild timer until its own rebuild has ended and been collected. */
    static bool CollectRebuild(PresetBrowserController& controller)
    {
        return WaitFor([&] {
            controller.timerCallback(0);
            return controller.isBackgroundRebuildIdle();
        });
    }
};

/** A program's change of the shared playlists, given the presets' paths. */
struct Change
{
    int program;
    std::function<void(PresetBrowserController&, const std::vector<std::string>& paths)> make;
};

Change Rename(int program, int number, const char* name)
{
    return {program, [=](PresetBrowserController& controller, const std::vector<std::string>&) {
                controller.savePlaylist(name, number, false);
            }};
}

Change Fill(int program, int number, int slot, int preset)
{
    return {program, [=](PresetBrowserController& controller, const std::vector<std::string>& paths) {
                controller.setPlaylistPreset(paths[static_cast<std::size_t>(preset)], number, slot);
            }};
}

Change Delete(int program, int number)
{
    return {program, [=](PresetBrowserController& controller, const std::vector<std::string>&) {
                controller.deletePlaylist(number);
            }};
}

/** A playlist created as a panel creates one: at the number after the highest that its program shows. */
Change Create(int program, const char* name)
{
    return {program, [=](PresetBrowserController& controller, const std::vector<std::string>&) {
                const std::vector<PlaylistInfo> playlists = controller.listPlaylists();
                controller.savePlaylist(name, playlists.empty() ? 0 : playlists.back().idx + 1, false);
            }};
}
} // namespace

// Two and three programs on one catalogue and one playlist file change the same playlists, one
// after the other, while none rebuilds or while the first one's rebuild runs (the others then only
// poll): the later change wins, in the file, in the catalogue and after a restart, and no change
// undoes another.
TEST_F(SharedPlaylists, TheLaterChangeWinsInTheFileTheCatalogueAndAfterARestart)
{
    struct Case
    {
        const char* name;
        int programs;
        std::vector<Change> changes;
        /** The playlists expected of the starting ones (given the presets' paths). */
        std::function<void(std::vector<PlaylistFileEntry>&, const std::vector<std::string>&)> expect;
    };
    const Case cases[] = {
        {"a rename, then another program's rename", 2, {Rename(0, 0, "By the first"), Rename(1, 0, "By the second")},
         [](auto& playlists, const auto&) { playlists[0].name = "By the second"; }},
        {"a slot filled, then filled by another program", 2, {Fill(0, 2, 3, 3), Fill(1, 2, 3, 4)},
         [](auto& playlists, const auto& paths) { playlists[2].items = {{paths[4], 3}}; }},
        {"a deletion, then another program's rename", 2, {Delete(0, 1), Rename(1, 1, "One again")},
         [](auto& playlists, const auto&) { playlists[1] = {"One again", 1, false, {}}; }},
        {"a rename, then another program's deletion", 2, {Rename(0, 1, "One renamed"), Delete(1, 1)},
         [](auto& playlists, const auto&) { playlists.erase(playlists.begin() + 1); }},
        {"a new playlist at a number that another program deleted", 2, {Delete(0, 2), Create(1, "New")},
         [](auto& playlists, const auto&) { playlists[2] = {"New", 2, false, {}}; }},
        {"three programs: two renames and two slots, the third program's last", 3,
         {Rename(1, 0, "Second's"), Fill(1, 0, 5, 3), Rename(2, 0, "Third's"), Fill(2, 0, 5, 4)},
         [](auto& playlists, const auto& paths) {
             playlists[0].name = "Third's";
             playlists[0].items.push_back({paths[4], 5});
         }},
        {"three programs: a deletion between two renames", 3,
         {Rename(0, 1, "First's"), Delete(1, 1), Rename(2, 1, "Third's")},
         [](auto& playlists, const auto&) { playlists[1] = {"Third's", 1, false, {}}; }},
    };
    for (const bool rebuild : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (rebuild ? ", during the first program's rebuild" : ""));
            const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
            const std::vector<PlaylistFileEntry> start{{"Zero", 0, false, {{paths[0], 0}}},
                                                       {"One", 1, false, {{paths[1], 1}}},
                                                       {"Two", 2, false, {{paths[2], 3}}}};
            WritePlaylistFile(start);
            Open(true).reset();
            std::vector<std::unique_ptr<PresetBrowserController>> programs;
            if (rebuild)
            {
                // Every preset changed since: the first program's rebuild waits after its first folder.
                for (const std::string& path : paths)
                    fs::last_write_time(path, fs::last_write_time(path) + 10);
                for (int program = 0; program < c.programs; ++program)
                    programs.push_back(Open(true, true));
                ASSERT_FALSE(programs[0]->isBackgroundRebuildIdle());
                for (int program = 1; program < c.programs; ++program)
                    ASSERT_TRUE(programs[static_cast<std::size_t>(program)]->isBackgroundRebuildIdle()) << "it polls";
            }
            else
                for (int program = 0; program < c.programs; ++program)
                    programs.push_back(Open(false));

            for (const Change& change : c.changes)
            {
                PresetBrowserController& program = *programs[static_cast<std::size_t>(change.program)];
                change.make(program, paths);
                EXPECT_EQ(program.takePlaylistSaveError(), "");
            }
            if (rebuild)
            {
                ASSERT_TRUE(CollectRebuild(*programs[0]));
            }
            std::vector<PlaylistFileEntry> expected = start;
            c.expect(expected, paths);
            const std::string wanted = Expected(expected);
            EXPECT_EQ(PlaylistFileText(), wanted) << "the file";
            for (auto& program : programs)
            {
                program->timerCallback(0);
                EXPECT_EQ(CatalogueText(*program), wanted) << "the catalogue";
            }
            programs.clear();
            EXPECT_EQ(PlaylistFileText(), wanted) << "after the programs closed";
            auto restarted = Open(true);
            EXPECT_EQ(CatalogueText(*restarted), wanted) << "after a restart";
            restarted.reset();
            EXPECT_EQ(PlaylistFileText(), wanted) << "after a restart";
        }
}

// A rebuild that runs longer than a claim's lifetime renews its claim: a program started past
// that lifetime (the claim dated back as if it had been made long before) finds it fresh again,
// leaves it to its live owner and only polls.
TEST_F(SharedPlaylists, ALiveRebuildPastTheClaimsLifetimeIsNotTakenOver)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    WritePlaylistFile(APlaylistOf(paths));
    // The child's rebuild of the new catalogue records one folder and then waits, its claim held.
    const std::string output = (mTemp.Path() / "rebuild.txt").string();
    ChildProcess first(ChildStart({}, "rebuild"), {}, output);
    ASSERT_TRUE(WaitForLine(output, "rebuilding"));
    ASSERT_TRUE(WaitFor([&] { return Query("SELECT COUNT(*) FROM Preset_Id") == "3"; }));
    const std::string owner = Query("SELECT value FROM Status WHERE name = 'DBUpdateProcess'");
    ASSERT_FALSE(owner.empty());

    const std::int64_t now = Database::getTimestamp();
    const std::int64_t lifetime = static_cast<std::int64_t>(CatalogueRebuild::kClaimLifetimeSeconds);
    {
        Database database(mCatalogue, 1000);
        ASSERT_EQ(database.execute("UPDATE Status SET timestamp = ? WHERE name = 'DBUpdate'",
                                   {std::to_string(now - 10 * lifetime)}),
                  0);
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadDecimalInteger(Query("SELECT timestamp FROM Status WHERE name = 'DBUpdate'").c_str()) >
                   now - lifetime / 2;
        },
        std::chrono::seconds(4 * CatalogueRebuild::kClaimRenewalSeconds)))
        << "the running rebuild renewed its claim";

    auto second = Open(true, true);
    for (int poll = 0; poll < 5; ++poll)
        second->timerCallback(0);
    EXPECT_TRUE(second->isBackgroundRebuildIdle()) << "it only polls";
    EXPECT_EQ(Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "1");
    EXPECT_EQ(Query("SELECT value FROM Status WHERE name = 'DBUpdateProcess'"), owner) << "the claim is the first's";
    first.Signal(SIGTERM);
    ASSERT_TRUE(first.Wait(std::chrono::minutes(1)));
}

namespace
{
/**
    A disk on which each status query of a recorded preset takes 30 s: the steady clock moves on by
    that much, and the claim's time (the wall clock of the catalogue) falls that much behind. A
    handler runs at each query; the queries of a rebuild that it runs are counted apart, and take
    no time.
*/
struct SlowDisk
{
    static constexpr std::int64_t kSecondsAQuery = 30;
    static inline CatalogueRebuild::SystemCalls sDisk{};
    static inline std::chrono::steady_clock::duration sPassed{};
    static inline std::function<void()> sAtQuery;
    static inline bool sInQuery = false;
    static inline int sQueriesInHandler = 0;

    static bool PresetFileIsThere(const std::string& path)
    {
        if (sInQuery)
            ++sQueriesInHandler;
        else if (sAtQuery)
        {
            sInQuery = true;
            sPassed += std::chrono::seconds(kSecondsAQuery);
            sAtQuery();
            sInQuery = false;
        }
        return sDisk.presetFileIsThere(path);
    }
    static std::chrono::steady_clock::time_point Now() { return sDisk.now() + sPassed; }
};

/** The slow disk while it lives. */
class SlowDiskInPlace
{
public:
    explicit SlowDiskInPlace(std::function<void()> atQuery)
    {
        SlowDisk::sPassed = {};
        SlowDisk::sQueriesInHandler = 0;
        SlowDisk::sAtQuery = std::move(atQuery);
        SlowDisk::sDisk = CatalogueRebuild::SetSystemCalls({&SlowDisk::PresetFileIsThere, &SlowDisk::Now});
    }
    ~SlowDiskInPlace()
    {
        CatalogueRebuild::SetSystemCalls(SlowDisk::sDisk);
        SlowDisk::sAtQuery = nullptr;
    }
    SlowDiskInPlace(const SlowDiskInPlace&) = delete;
    SlowDiskInPlace& operator=(const SlowDiskInPlace&) = delete;
};
} // namespace

// The first phase of a rebuild, which looks up every recorded preset, outlasts a claim's lifetime on
// a slow disk: it renews its claim as it goes, so that a program started meanwhile finds the claim
// fresh, leaves the rebuild to its owner and only polls.
TEST_F(SharedPlaylists, ARebuildsFirstPhaseOnASlowDiskRenewsItsClaim)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    WritePlaylistFile(APlaylistOf(paths));
    Open(true).reset();
    const std::int64_t lifetime = static_cast<std::int64_t>(CatalogueRebuild::kClaimLifetimeSeconds);
    // Past the lifetime before the last look-up.
    ASSERT_GT(static_cast<std::int64_t>(paths.size() - 1) * SlowDisk::kSecondsAQuery, lifetime);

    int queries = 0;
    int secondsRebuilds = -1;
    std::string claimAfterSecond;
    std::string oldestClaimAge;
    const SlowDiskInPlace disk([&] {
        ++queries;
        Database database(mCatalogue, 1000);
        database.execute("UPDATE Status SET timestamp = CAST(timestamp AS INTEGER) - ? WHERE name = 'DBUpdate'",
                         {SlowDisk::kSecondsAQuery});
        std::string age;
        database.execute("SELECT ? - CAST(timestamp AS INTEGER) FROM Status WHERE name = 'DBUpdate'",
                         {Database::getTimestamp()}, textCallback, &age);
        if (ReadDecimalInteger(age.c_str()) > ReadDecimalInteger(oldestClaimAge.c_str()))
            oldestClaimAge = age;
        if (queries != static_cast<int>(paths.size()) - 1)
            return;
        // A program starts now, past the lifetime of a claim made at the rebuild's start.
        auto second = Open(true);
        secondsRebuilds = SlowDisk::sQueriesInHandler;
        second.reset();
        database.execute("SELECT value FROM Status WHERE name = 'DBUpdate'", textCallback, &claimAfterSecond);
    });
    auto first = Open(true);
    EXPECT_EQ(queries, static_cast<int>(paths.size())) << "one look-up a recorded preset";
    EXPECT_EQ(secondsRebuilds, 0) << "the program started meanwhile looked up no preset: it did not rebuild";
    EXPECT_EQ(claimAfterSecond, "1") << "the claim stayed the first program's";
    EXPECT_LE(ReadDecimalInteger(oldestClaimAge.c_str()), lifetime) << "the claim was never older than its lifetime";
    EXPECT_EQ(Query("SELECT value FROM Status WHERE name = 'DBUpdate'"), "0") << "released at the end";
    EXPECT_EQ(CatalogueText(*first), Expected(APlaylistOf(paths)));
}

// The user changes playlists while a batch of the rebuild fails for good (as on a full disk:
// every attempt at the batch is refused and rolled back): the changes are not rolled back with it.
// The batch is slow, so that the changes come while it is open.
TEST_F(SharedPlaylists, ChangesWhileARebuildBatchFailsAreKept)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    const std::vector<PlaylistFileEntry> start{{"Zero", 0, false, {{paths[0], 0}}}, {"One", 1, false, {}},
                                               {"Two", 2, false, {{paths[3], 4}}}};
    WritePlaylistFile(start);
    Open(true).reset();
    // One batch of new presets, one of which the catalogue refuses.
    for (int index = 0; index < 30; ++index)
        WritePreset("New " + std::to_string(index), 2);
    WritePreset("Poison", 2);
    {
        Database database(mCatalogue, 1000);
        database.execute("CREATE TABLE Slow (x INTEGER)");
        database.execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) INSERT INTO "
                         "Slow SELECT x FROM c");
        ASSERT_EQ(database.execute("CREATE TRIGGER Refused BEFORE INSERT ON Preset_Id WHEN NEW.name LIKE 'Poison%' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full') FROM (SELECT COUNT(*) FROM Slow a, Slow b); "
                                   "END"),
                  0);
    }
    LogCapture log({"preset"});
    auto controller = Open(true, true);
    Database& database = controller->getModel().getDatabase();
    // Within an attempt at the failing batch: a transaction open longer than any other batch takes.
    auto openSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] {
        if (!database.IsInTransaction())
            openSince = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - openSince > std::chrono::milliseconds(100) ||
               controller->isBackgroundRebuildIdle();
    }));
    ASSERT_FALSE(controller->isBackgroundRebuildIdle());
    controller->savePlaylist("Renamed", 0, false);
    controller->setPlaylistPreset(paths[4], 1, 2);
    controller->deletePlaylist(2);
    std::vector<PlaylistFileEntry> expected = start;
    expected[0].name = "Renamed";
    expected[1].items = {{paths[4], 2}};
    expected.pop_back();
    const std::string wanted = Expected(expected);
    EXPECT_EQ(CatalogueText(*controller), wanted) << "shown as made";

    ASSERT_TRUE(CollectRebuild(*controller));
    EXPECT_TRUE(log.Contains("Catalogue update incomplete")) << "the batch did fail";
    EXPECT_EQ(CatalogueText(*controller), wanted) << "once the rebuild ended";
    EXPECT_EQ(PlaylistFileText(), wanted);
    controller.reset();
    {
        Database writable(mCatalogue, 1000);
        writable.execute("DROP TRIGGER Refused");
    }
    controller = Open(true);
    EXPECT_EQ(CatalogueText(*controller), wanted) << "after a restart";
    EXPECT_EQ(PlaylistFileText(), wanted);
}

// A new catalogue beside a playlist file damaged by hand (an item without its path, a factory flag
// "true", no closing tag): the start shows what can be read of it, and the first change writes the
// file again with all of that, once the file as it was is kept beside it and the user is told.
TEST_F(SharedPlaylists, ADamagedFileWithANewCatalogueIsKeptAndWrittenAgainWithWhatItHolds)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    const std::string root = Root();
    const auto stored = [&](int preset) { return paths[static_cast<std::size_t>(preset)].substr(root.size()); };
    {
        std::ofstream file(mPlaylistFile, std::ios::trunc);
        file << R"(<?xml version="1.0" encoding="utf-8"?>)"
             << "\n<rootnode>\n  <playlist idx=\"0\" name=\"Mine\" factory=\"0\">\n    <item idx=\"0\" path=\""
             << stored(0) << "\"/>\n    <item idx=\"1\" path=\"" << stored(1) << "\"/>\n    <item idx=\"2\"/>\n"
             << "  </playlist>\n  <playlist idx=\"1\" name=\"Shipped\" factory=\"true\">\n    <item idx=\"0\" path=\""
             << stored(3) << "\"/>\n    <item idx=\"1\" path=\"" << stored(4) << "\"/>\n    <item idx=\"5\" path=\""
             << stored(5) << "\"/>\n  </playlist>\n";
    }
    const std::string damaged = ReadBytes(mPlaylistFile);
    ASSERT_EQ(PlaylistFileText(), "unreadable");
    const std::vector<PlaylistFileEntry> read{
        {"Mine", 0, false, {{paths[0], 0}, {paths[1], 1}}},
        {"Shipped", 1, true, {{paths[3], 0}, {paths[4], 1}, {paths[5], 5}}}};

    LogCapture log({"preset"});
    auto controller = Open(true);
    EXPECT_EQ(CatalogueText(*controller), Expected(read)) << "what can be read of the file";
    EXPECT_TRUE(ReadBytes(mPlaylistFile) == damaged) << "a start only reads it";
    controller->savePlaylist("Added", 2, false);

    std::vector<PlaylistFileEntry> expected = read;
    expected.push_back({"Added", 2, false, {}});
    EXPECT_EQ(PlaylistFileText(), Expected(expected));
    const std::vector<fs::path> copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u) << "a copy named with the time";
    EXPECT_TRUE(ReadBytes(copies[0].string()) == damaged);
    const std::string told = controller->takePlaylistSaveError();
    EXPECT_NE(told.find(copies[0].string()), std::string::npos) << told;
    EXPECT_TRUE(log.Contains("[Playlist] " + told));

    controller->savePlaylist("Renamed", 2, false);
    expected.back().name = "Renamed";
    EXPECT_EQ(PlaylistFileText(), Expected(expected));
    EXPECT_EQ(controller->takePlaylistSaveError(), "") << "the file read whole since";
    controller.reset();
    controller = Open(true);
    EXPECT_EQ(CatalogueText(*controller), Expected(expected)) << "after a restart";
}

// A bank folder away for one start (a drive not mounted): its presets' items stay in the file and
// are shown as missing, a change of the playlist keeps them, and once the bank is back they play
// again.
TEST_F(SharedPlaylists, TheItemsOfABankAwayForOneStartStayAndPlayAgainOnceItIsBack)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    const std::vector<PlaylistFileEntry> start{{"Mine", 0, false, {{paths[0], 0}, {paths[3], 1}, {paths[1], 2}}}};
    WritePlaylistFile(start);
    Open(true).reset();
    const fs::path bank = fs::path(paths[3]).parent_path();
    const fs::path away = mTemp.Path() / "away";
    fs::rename(bank, away);

    LogCapture log({"preset"});
    auto controller = Open(true);
    EXPECT_EQ(CatalogueText(*controller), Expected({{"Mine", 0, false, {{paths[0], 0}, {paths[1], 2}}}}));
    const std::vector<PlaylistSlot> missing = controller->getMissingPlaylistItems(0);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].idx, 1);
    EXPECT_EQ(missing[0].name, paths[3]);
    EXPECT_TRUE(log.HasPrefix("[Playlist] 1 playlist items name presets that are not found"));
    controller->filterPlaylist(0);
    const std::vector<PresetResultRow>& rows = controller->getResultRows();
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(rows[1].missingPath, paths[3]) << "the list shows it as missing";
    EXPECT_EQ(rows[1].preset.name, fs::path(paths[3]).filename().string());
    EXPECT_EQ(rows[0].missingPath, "");

    controller->savePlaylist("Renamed", 0, false);
    controller->setPlaylistPreset(paths[2], 0, 5);
    std::vector<PlaylistFileEntry> expected = start;
    expected[0].name = "Renamed";
    expected[0].items.push_back({paths[2], 5});
    EXPECT_EQ(PlaylistFileText(), Expected(expected)) << "the change keeps the missing item";
    controller.reset();

    fs::rename(away, bank);
    controller = Open(true);
    EXPECT_EQ(CatalogueText(*controller), Expected(expected)) << "back, it plays again";
    EXPECT_TRUE(controller->getMissingPlaylistItems(0).empty());
}

// Another program holds the catalogue's write lock longer than the busy time-out allows: a change
// of the playlists goes to the file, the user is told that the catalogue shows it later, and the
// next poll after the lock is free brings it in.
TEST_F(SharedPlaylists, AChangeThatABusyCatalogueCannotTakeIsInTheFileAndShownOnceItCan)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    WritePlaylistFile({{"Mine", 0, false, {}}});
    Open(true).reset();
    auto controller = Open(false);
    const std::string output = (mTemp.Path() / "hold.txt").string();
    ChildProcess holder(Child({"hold", mCatalogue}), {}, output);
    ASSERT_TRUE(WaitForLine(output, "holding"));

    controller->savePlaylist("Renamed", 0, false);
    const std::string wanted = Expected({{"Renamed", 0, false, {}}});
    EXPECT_EQ(PlaylistFileText(), wanted);
    const std::string told = controller->takePlaylistSaveError();
    EXPECT_NE(told.find("the catalogue is busy"), std::string::npos) << told;

    holder.Signal(SIGKILL);
    holder.Wait();
    controller->timerCallback(0);
    EXPECT_EQ(CatalogueText(*controller), wanted) << "the poll brought it in";
}

// A change waits for another program's change of the file (which holds the file's lock while it
// puts its new file in place) and applies to what that one wrote; a lock that is not let go in
// time leaves the change unmade, and says so.
TEST_F(SharedPlaylists, AChangeWaitsForAnotherProgramsChangeAndAppliesToWhatItWrote)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    WritePlaylistFile({{"Mine", 0, false, {}}});
    auto controller = Open(true);

    // The other program: holds the lock, puts a file with its own playlist in place, lets go.
    const int locked = ::open(mPlaylistFile.c_str(), O_RDONLY);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX), 0);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string next = mPlaylistFile + ".other";
        std::ofstream(next) << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist idx="0" name="Mine" )"
                            << R"(factory="0"/><playlist idx="3" name="Theirs" factory="0"/></rootnode>)";
        fs::rename(next, mPlaylistFile);
        ::close(locked);
    });
    controller->savePlaylist("Ours", 1, false);
    other.join();
    EXPECT_EQ(controller->takePlaylistSaveError(), "");
    EXPECT_EQ(PlaylistFileText(), "0 Mine:\n1 Ours:\n3 Theirs:\n");
    EXPECT_EQ(CatalogueText(*controller), "0 Mine:\n1 Ours:\n3 Theirs:\n");

    const std::string before = ReadBytes(mPlaylistFile);
    const int held = ::open(mPlaylistFile.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    controller->deletePlaylist(3);
    ::close(held);
    EXPECT_EQ(controller->takePlaylistSaveError(),
              "The playlists cannot be saved to " + mPlaylistFile +
                  " : another program is changing the file and did not end in time");
    EXPECT_TRUE(ReadBytes(mPlaylistFile) == before);
    EXPECT_EQ(CatalogueText(*controller), "0 Mine:\n1 Ours:\n3 Theirs:\n") << "not made";
}

// A save of a playlist file of another user (the saving user root) gives the new file that user's
// owner, group and mode.
TEST_F(SharedPlaylists, ASaveKeepsTheFilesOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    WritePlaylistFile({{"Mine", 0, false, {}}});
    ASSERT_EQ(::chown(mPlaylistFile.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(mPlaylistFile.c_str(), 0640), 0);
    auto controller = Open(true);
    controller->savePlaylist("Added", 1, false);
    ASSERT_EQ(PlaylistFileText(), "0 Mine:\n1 Added:\n");
    struct stat status{};
    ASSERT_EQ(::stat(mPlaylistFile.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}
