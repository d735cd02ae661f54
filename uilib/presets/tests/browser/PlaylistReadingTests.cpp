// What the user's playlist file holds is trusted only as far as it was read: a reading that is not
// whole (an element not understood, a file cut short or emptied, a file that cannot be read) removes
// no playlist or item of the catalogue, the first change keeps the file as it was beside it before
// it writes it again, and the messages name the reason. Every playlist keeps a number of its own,
// whichever programs move playlists at once.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueFilesFixture.h"
#include "presets/browser/PlaylistComponent.h"
#include "catalogue/PlaylistFile.h"
#include "presets/browser/PresetBrowserController.h"
#include "description/xml/xml_tools.h"
#include "foundation/FileReading.h"
#include "foundation/Resources.h"
#include "logcapture/LogCapture.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::Testing::CatalogueFilesFixture;
using Brivant::Testing::LogCapture;

namespace
{
class PlaylistReadings : public CatalogueFiles
{
protected:
    /** Three user playlists over the presets, each with items, recorded in the catalogue and the file. */
    std::vector<PlaylistFileEntry> RecordThreePlaylists()
    {
        const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
        const std::vector<PlaylistFileEntry> playlists{{"Zero", 0, false, {{paths[0], 0}, {paths[1], 1}}},
                                                       {"One", 1, false, {{paths[2], 0}, {paths[4], 5}}},
                                                       {"Two", 2, false, {{paths[3], 3}}}};
        WritePlaylistFile(playlists);
        Open(true).reset();
        return playlists;
    }

    /** Replaces the playlist file by text, as a new file. */
    void ReplacePlaylistFile(const std::string& text) const
    {
        const std::string next = mPlaylistFile + ".next";
        std::ofstream(next, std::ios::binary | std::ios::trunc) << text;
        fs::rename(next, mPlaylistFile);
    }
};

std::string Replaced(std::string text, const std::string& what, const std::string& by)
{
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at == std::string::npos ? text : text.replace(at, what.size(), by);
}
} // namespace

// A file that is not read whole, started on with a catalogue that holds its playlists: the start
// keeps every playlist and item of the catalogue and leaves the file as it is, and says so; the
// first change keeps the file as it was beside it, tells the user, and writes it again with every
// playlist and item of the catalogue and the change.
TEST_F(PlaylistReadings, AReadingThatIsNotWholeRemovesNothingAndIsKeptBeforeTheFileIsWrittenAgain)
{
    const struct
    {
        const char* what;
        std::function<std::string(const std::string& whole)> damage;
    } cases[] = {
        {"a playlist tag misspelt", [](const std::string& whole) {
             return Replaced(whole, "<playlist idx=\"1\"", "<playlisu idx=\"1\"");
         }},
        {"a playlist tag with a doubled bracket", [](const std::string& whole) {
             return Replaced(whole, "<playlist idx=\"1\"", "<<playlist idx=\"1\"");
         }},
        {"an item tag misspelt", [](const std::string& whole) {
             return Replaced(whole, "<item idx=\"5\"", "<iten idx=\"5\"");
         }},
        {"an item tag with a doubled bracket", [](const std::string& whole) {
             return Replaced(whole, "<item idx=\"5\"", "<<item idx=\"5\"");
         }},
        {"text where an item should be", [](const std::string& whole) {
             return Replaced(whole, "<item idx=\"5\"", "item <item idx=\"5\"");
         }},
        {"the root tag misspelt", [](const std::string& whole) {
             return Replaced(Replaced(whole, "<rootnode>", "<rootnodf>"), "</rootnode>", "</rootnodf>");
         }},
        {"cut short in an item",
         [](const std::string& whole) { return whole.substr(0, whole.find("<item idx=\"5\"") + 9); }},
        {"emptied", [](const std::string&) { return std::string(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<PlaylistFileEntry> start = RecordThreePlaylists();
        const std::string wanted = Expected(start);
        ASSERT_EQ(CatalogueText(*Open(false)), wanted);
        ReplacePlaylistFile(c.damage(ReadBytes(mPlaylistFile)));
        const std::string damaged = ReadBytes(mPlaylistFile);

        LogCapture log({"preset"});
        auto controller = Open(true);
        EXPECT_EQ(CatalogueText(*controller), wanted) << "after the start";
        EXPECT_TRUE(ReadBytes(mPlaylistFile) == damaged) << "a start only reads the file";
        EXPECT_TRUE(log.HasPrefix("[Playlist] The playlist file cannot be read whole")) << "the log says so";

        controller->savePlaylist("Renamed", 2, false);
        std::vector<PlaylistFileEntry> expected = start;
        expected[2].name = "Renamed";
        EXPECT_EQ(PlaylistFileText(), Expected(expected)) << "after one edit";
        EXPECT_EQ(CatalogueText(*controller), Expected(expected)) << "after one edit";
        const std::vector<fs::path> copies = DamagedCopies();
        EXPECT_EQ(copies.size(), 1u);
        if (copies.size() == 1)
        {
            EXPECT_TRUE(ReadBytes(copies[0].string()) == damaged) << "the file as it was";
            const std::string told = controller->takePlaylistSaveError();
            EXPECT_NE(told.find(copies[0].string()), std::string::npos) << told;
        }
        controller.reset();
        for (const fs::path& copy : copies)
            fs::remove(copy);
    }
}

// The factory playlists seed the user's file only where there is none and the catalogue holds no
// playlist of the user's: beside an emptied or a missing user file, the catalogue's playlist of 128
// items stays, and the first change writes it to the file (keeping the emptied file beside it).
TEST_F(PlaylistReadings, TheFactoryPlaylistsSeedNoFileWhileTheCatalogueHoldsTheUsersPlaylists)
{
    const fs::path resources = mTemp.Path() / "Resources";
    fs::create_directories(resources);
    std::ofstream((resources / "plugin.playlist.xml").string())
        << R"(<?xml version="1.0" encoding="utf-8"?><rootnode><playlist idx="0" name="Starter">)"
        << R"(<item idx="0" path="/Instrument/Factory/Bass/Deep"/></playlist></rootnode>)";
    Brivant::Resources* resourceFolders = Brivant::Resources::getInstance();
    const std::string previousResources = resourceFolders->GetResourcesFolder();
    resourceFolders->SetResourcesFolder(resources.string() + "/");

    const struct
    {
        const char* what;
        bool empty;
    } cases[] = {{"an emptied user file", true}, {"no user file", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
        PlaylistFileEntry full{"Mine", 0, false, {}};
        for (int slot = 0; slot < 128; ++slot)
            full.items.push_back({paths[static_cast<std::size_t>(slot) % paths.size()], slot});
        WritePlaylistFile({full});
        Open(true).reset();
        const std::string wanted = Expected({full});
        if (c.empty)
            ReplacePlaylistFile("");
        else
            fs::remove(mPlaylistFile);

        // A start on which the playlist file is set up for its first use.
        PlaylistComponent::sPlaylistConfFile.clear();
        LogCapture log({"gui", "preset"});
        auto controller = std::make_unique<PresetBrowserController>(mCatalogue, mInstruments, "", true, false);
        ASSERT_EQ(PlaylistComponent::sPlaylistConfFile, mPlaylistFile);
        PlaylistComponent::sPlaylistPresetsRoot = mRoot.string();
        EXPECT_FALSE(log.Has("The Playlist has never been used, copy them from Factory on first use"));
        EXPECT_EQ(CatalogueText(*controller), wanted) << "after the start";
        EXPECT_EQ(fs::exists(mPlaylistFile), c.empty);
        if (c.empty)
        {
            EXPECT_EQ(fs::file_size(mPlaylistFile), 0u) << "not seeded";
        }

        controller->savePlaylist("Renamed", 0, false);
        full.name = "Renamed";
        EXPECT_EQ(PlaylistFileText(), Expected({full})) << "after one edit";
        EXPECT_EQ(CatalogueText(*controller), Expected({full})) << "after one edit";
        const std::vector<fs::path> copies = DamagedCopies();
        ASSERT_EQ(copies.size(), c.empty ? 1u : 0u);
        if (c.empty)
        {
            EXPECT_EQ(fs::file_size(copies[0]), 0u);
            EXPECT_NE(controller->takePlaylistSaveError().find(copies[0].string()), std::string::npos);
            fs::remove(copies[0]);
        }
    }
    resourceFolders->SetResourcesFolder(previousResources);
}

// Two programs move playlists into one free number, one before the other has seen that move: the
// later move finds the number taken in the file and is not made, and says so; each playlist keeps
// a number of its own, and a rename or a deletion of that number acts on one playlist.
TEST_F(PlaylistReadings, TwoProgramsMovingPlaylistsIntoOneFreeNumberLeaveEachANumberOfItsOwn)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    const std::vector<PlaylistFileEntry> start{{"Zero", 0, false, {{paths[0], 0}}},
                                               {"Two", 2, false, {{paths[1], 0}, {paths[2], 1}, {paths[3], 2}}},
                                               {"Three", 3, false, {{paths[4], 0}, {paths[5], 1}}}};
    WritePlaylistFile(start);
    Open(true).reset();
    auto first = Open(false);
    auto second = Open(false);

    first->setPlaylistIndex("Three", 3, 1);
    EXPECT_EQ(first->takePlaylistSaveError(), "");
    // The second program still shows number 1 free.
    second->setPlaylistIndex("Two", 2, 1);
    EXPECT_EQ(second->takePlaylistSaveError(),
              "The playlists cannot be saved to " + mPlaylistFile +
                  " : the number 2 was given meanwhile to another playlist, by another program: playlist 3 - Two "
                  "keeps its number");
    std::vector<PlaylistFileEntry> expected{start[0], start[2], start[1]};
    expected[1].idx = 1;
    EXPECT_EQ(PlaylistFileText(), Expected(expected));
    for (auto* program : {first.get(), second.get()})
    {
        program->timerCallback(0);
        EXPECT_EQ(CatalogueText(*program), Expected(expected));
    }

    second->savePlaylist("Renamed", 1, false);
    expected[1].name = "Renamed";
    EXPECT_EQ(PlaylistFileText(), Expected(expected));
    second->deletePlaylist(1);
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(PlaylistFileText(), Expected(expected)) << "the other playlists keep every item";
    first->timerCallback(0);
    EXPECT_EQ(CatalogueText(*first), Expected(expected));
}

// A file that holds one number twice (written so by hand, or by an older program): the catalogue
// shows one playlist of that number, and a rename, a move or a deletion acts on that one alone;
// the other keeps its name and items in the file, and shows once it is alone at its number.
TEST_F(PlaylistReadings, ARenameMoveOrDeletionOfANumberHeldTwiceActsOnOnePlaylist)
{
    const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
    const PlaylistFileEntry hidden{"Hidden", 1, false, {{paths[0], 0}, {paths[1], 1}}};
    const PlaylistFileEntry shown{"Shown", 1, false, {{paths[2], 2}, {paths[3], 3}}};
    WritePlaylistFile({hidden, shown});
    auto controller = Open(true);
    const std::vector<PlaylistInfo> listed = controller->listPlaylists();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Shown");

    controller->savePlaylist("Renamed", 1, false);
    PlaylistFileEntry renamed = shown;
    renamed.name = "Renamed";
    EXPECT_EQ(PlaylistFileText(), Expected({hidden, renamed}));
    controller->setPlaylistIndex("Renamed", 1, 0);
    renamed.idx = 0;
    EXPECT_EQ(PlaylistFileText(), Expected({renamed, hidden}));
    EXPECT_EQ(CatalogueText(*controller), Expected({renamed, hidden})) << "each shown at its own number";

    WritePlaylistFile({hidden, shown});
    controller->followPlaylistFile();
    controller->deletePlaylist(1);
    EXPECT_EQ(PlaylistFileText(), Expected({hidden}));
    EXPECT_EQ(CatalogueText(*controller), Expected({hidden}));
}

namespace
{
/** A disk on which the playlist file does not read. */
std::string ReadFails(const std::string& path, std::size_t)
{
    throw Brivant::FileRefused("Cannot read " + path + " : " + std::strerror(EIO));
}

/** The reading of the playlist file through call while it lives. */
class PlaylistReadCall
{
public:
    explicit PlaylistReadCall(PlaylistFile::ReadCall call) : mPrevious(PlaylistFile::SetReadCall(call)) {}
    ~PlaylistReadCall() { PlaylistFile::SetReadCall(mPrevious); }
    PlaylistReadCall(const PlaylistReadCall&) = delete;
    PlaylistReadCall& operator=(const PlaylistReadCall&) = delete;

private:
    PlaylistFile::ReadCall mPrevious;
};
} // namespace

// A playlist file that is there and does not read (a read error, a symbolic link that leads
// nowhere, no permission) is not taken for a missing or a damaged one: the start keeps the
// catalogue's playlists, a change is not made, nothing is copied or written, and the messages name
// the reason.
TEST_F(PlaylistReadings, AFileThatDoesNotReadIsNeitherCopiedNorWrittenAndTheReasonIsNamed)
{
    const std::string nowhere = (mTemp.Path() / "moved away.xml").string();
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string atStart;
        std::string atChange;
    } cases[] = {
        {"a read error", [] {}, "the file cannot be read (Input/output error)",
         "the file cannot be read (Input/output error)"},
        {"a symbolic link that leads nowhere",
         [&] {
             fs::remove(mPlaylistFile);
             fs::create_symlink(nowhere, mPlaylistFile);
         },
         "the file is a symbolic link to " + nowhere + ", which does not exist",
         "the file is a symbolic link to " + nowhere + ", which does not exist"},
        {"no permission to read it", [&] { fs::permissions(mPlaylistFile, fs::perms::no_perms); },
         "the file cannot be read (Permission denied)", "Permission denied"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "no permission to read it" && ::geteuid() == 0)
            continue;
        const std::vector<PlaylistFileEntry> start = RecordThreePlaylists();
        const std::string wanted = Expected(start);
        c.make();
        const std::string before = fs::is_symlink(mPlaylistFile) ? fs::read_symlink(mPlaylistFile).string() : "";
        {
            const PlaylistReadCall disk(std::string(c.what) == "a read error" ? &ReadFails : &Brivant::ReadOutsideFile);
            LogCapture log({"preset"});
            auto controller = Open(true);
            EXPECT_EQ(CatalogueText(*controller), wanted) << "after the start";
            EXPECT_TRUE(log.HasPrefix("[Playlist] The playlist file cannot be used, " + c.atStart));

            controller->savePlaylist("Renamed", 2, false);
            EXPECT_EQ(controller->takePlaylistSaveError(),
                      "The playlists cannot be saved to " + mPlaylistFile + " : " + c.atChange);
            EXPECT_EQ(CatalogueText(*controller), wanted) << "the change is not made";
            EXPECT_TRUE(DamagedCopies().empty()) << "nothing is copied";
        }
        if (before.empty())
        {
            fs::permissions(mPlaylistFile, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(PlaylistFileText(), wanted) << "the file is left as it is";
        }
        else
        {
            EXPECT_EQ(fs::read_symlink(mPlaylistFile).string(), before) << "the link is left as it is";
            EXPECT_FALSE(fs::exists(nowhere)) << "no file is made through it";
            fs::remove(mPlaylistFile);
        }
    }
}

// Each file that a reading refuses (here two files beyond the reader's bound, one after the other
// in one run) is kept as a copy before the first change writes the file again.
TEST_F(PlaylistReadings, EveryRefusedFileOfARunIsKeptBeforeItIsWrittenAgain)
{
    std::vector<PlaylistFileEntry> expected = RecordThreePlaylists();
    auto controller = Open(false);
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        ReplacePlaylistFile("");
        fs::resize_file(mPlaylistFile, Brivant::xml_tools::kMaxXmlFileBytes + 1);
        controller->savePlaylist("Round " + std::to_string(round), 2, false);
        expected[2].name = "Round " + std::to_string(round);
        EXPECT_EQ(PlaylistFileText(), Expected(expected));
        const std::vector<fs::path> copies = DamagedCopies();
        ASSERT_EQ(copies.size(), static_cast<std::size_t>(round)) << "a copy of each refused file";
        EXPECT_EQ(fs::file_size(copies.back()), Brivant::xml_tools::kMaxXmlFileBytes + 1);
        EXPECT_NE(controller->takePlaylistSaveError().find("could not be read whole"), std::string::npos);
    }
}

// The first save beside a file cut short reads the catalogue's playlists with their slots in a few
// queries, whatever the number of playlists: the statements it runs do not grow with them.
TEST_F(PlaylistReadings, TheFirstSaveBesideACutFileReadsEverySlotInAFewQueries)
{
    std::map<int, std::size_t> statements;
    for (const int count : {4, 32})
    {
        SCOPED_TRACE(count);
        const std::vector<std::string> paths = ThreePresetsOfEachInstrument();
        std::vector<PlaylistFileEntry> playlists;
        for (int number = 0; number < count; ++number)
            playlists.push_back({"Playlist " + std::to_string(number), number, false,
                                 {{paths[0], 0}, {paths[1], 1}, {paths[static_cast<std::size_t>(number) % 6], 7}}});
        WritePlaylistFile(playlists);
        Open(true).reset();
        const std::string whole = ReadBytes(mPlaylistFile);
        ReplacePlaylistFile(whole.substr(0, whole.size() / 2));

        auto controller = Open(false);
        {
            LogCapture log({"database"});
            controller->savePlaylist("Renamed", 0, false);
            statements[count] = log.Count("[execute] ");
        }
        playlists[0].name = "Renamed";
        EXPECT_EQ(PlaylistFileText(), Expected(playlists));
        EXPECT_EQ(CatalogueText(*controller), Expected(playlists));
        ASSERT_EQ(DamagedCopies().size(), 1u);
        fs::remove(DamagedCopies()[0]);
    }
    EXPECT_EQ(statements[32], statements[4]) << "as many statements for 32 playlists as for 4";
    EXPECT_LT(statements[4], 20u);
}
