#pragma once

// The fixture of the catalogue's tests where the user's data is at stake: a presets root with a
// catalogue in it, the playlist file in a "User" folder beside it, programs of this process and
// child programs on them, and the helpers that write and read their files.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "presetfiles/InstrumentTable.h"
#include "presetfiles/PresetFiles.h"
#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "testmain/ChildProcess.h"
#include "testmain/TempFolder.h"

namespace Brivant::Testing::CatalogueFilesFixture
{
using namespace JuceBrivantLib;
namespace fs = boost::filesystem;

constexpr int kCannotDropRights = 77;
constexpr uid_t kNobody = 65534;

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

/** Playlists as one text, a line each: number, name, factory flag and every item's slot and path. */
inline std::string Describe(const std::vector<PlaylistFileEntry>& playlists)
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
inline std::vector<PlaylistFileEntry> APlaylistOf(const std::vector<std::string>& paths)
{
    PlaylistFileEntry playlist{"Mine", 0, false, {}};
    for (std::size_t index = 0; index < paths.size(); ++index)
        playlist.items.push_back({paths[index], static_cast<int>(index)});
    return {playlist};
}

/** A playlist as the file holds it, the items' paths relative to root. */
inline std::vector<PlaylistFileEntry> AsStored(std::vector<PlaylistFileEntry> playlists, const std::string& root)
{
    for (PlaylistFileEntry& playlist : playlists)
        for (PlaylistFileItem& item : playlist.items)
            item.path = item.path.substr(root.size());
    return playlists;
}

class CatalogueFiles : public ::testing::Test
{
protected:
    CatalogueFiles()
    {
        // Other users reach the files below (the unprivileged child among them).
        fs::permissions(mTemp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exe |
                                          fs::perms::others_read | fs::perms::others_exe);
        fs::create_directories(mRoot);
        fs::create_directories(fs::path(mPlaylistFile).parent_path());
    }
    ~CatalogueFiles() override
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

    /** Run as root: every file of the test's folder becomes the user nobody's, whom the children run as. */
    void GiveEverythingToTheUnprivilegedUser() const
    {
        if (::geteuid() != 0)
            return;
        for (fs::recursive_directory_iterator entry(mTemp.Path()), end; entry != end; ++entry)
            ASSERT_EQ(::lchown(entry->path().c_str(), kNobody, kNobody), 0);
    }

    /** An empty presets root (no catalogue) with three presets of each instrument; their paths. */
    std::vector<std::string> ThreePresetsOfEachInstrument()
    {
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        std::vector<std::string> paths;
        for (const InstrumentIndex instrument : {InstrumentIndex{2}, InstrumentIndex{3}})
            for (const char* name : {"One", "Two", "Three"})
                paths.push_back(WritePreset(name + std::to_string(instrument), instrument));
        return paths;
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

    /** The presets whose rows hold the time their files have now: recorded since they last changed. */
    static int RecordedAsTheyAre(Database& database)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        database.execute("SELECT file_path, time_last_save FROM Preset_Id", textPairCallback, &rows);
        int recorded = 0;
        for (const auto& [path, time] : rows)
        {
            boost::system::error_code error;
            const std::time_t modified = fs::last_write_time(path, error);
            recorded += !error && time == std::to_string(modified) ? 1 : 0;
        }
        return recorded;
    }

    /** The playlists of the current instrument as the controller's catalogue holds them, as Describe tells them. */
    std::string CatalogueText(PresetBrowserController& controller) const
    {
        std::vector<PlaylistFileEntry> playlists;
        for (const PlaylistInfo& info : controller.listPlaylists())
        {
            playlists.push_back({info.name, info.idx, info.factory, {}});
            for (const PlaylistSlot& slot : controller.getPlaylistContent(info.idx))
                if (!slot.name.empty())
                    playlists.back().items.push_back({slot.name, slot.idx});
        }
        return Describe(AsStored(playlists, Root()));
    }

    /** What Describe tells of playlists whose items' paths are full. */
    std::string Expected(const std::vector<PlaylistFileEntry>& playlists) const
    {
        return Describe(AsStored(playlists, Root()));
    }

    std::string Root() const { return fs::canonical(mRoot).string(); }

    /** The copies kept beside the playlist file of the files that did not read whole. */
    std::vector<fs::path> DamagedCopies() const
    {
        std::vector<fs::path> copies;
        for (fs::directory_iterator entry(fs::path(mPlaylistFile).parent_path()), end; entry != end; ++entry)
            if (entry->path().filename().string().rfind("plugin.playlist.xml.damaged-", 0) == 0)
                copies.push_back(entry->path());
        std::sort(copies.begin(), copies.end());
        return copies;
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

/** Waits until state holds, limit at the most; false when it did not. */
inline bool WaitFor(const std::function<bool()>& state, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!state())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
} // namespace Brivant::Testing::CatalogueFilesFixture
