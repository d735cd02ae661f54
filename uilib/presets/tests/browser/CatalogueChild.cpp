// A program of the catalogue's tests: one more program on a catalogue that a test shares with it, or
// the catalogue used under conditions a test cannot set for itself (an unprivileged user, a limit
// on the size of the files it writes). Runs one scenario and tells how it went by its exit code.
//
//   ui_catalogue_child [--unprivileged] [--file-limit <bytes>] <scenario> <arguments...>
//
//   open <catalogue> <playlist file> <presets root> <instrument>...
//       a program start and end: the catalogue opened and rebuilt at once, then closed
//   rebuild <catalogue> <playlist file> <presets root> <instrument>...
//       a program start with its rebuild in the background; nothing ever reloads the lists, so the
//       rebuild waits after its first instrument folder with changes until the program is killed,
//       or closed by SIGTERM (the controller destroyed during its rebuild)
//   edit <catalogue> <playlist file> <presets root> <instrument>...
//       a program start without a rebuild whose user adds the playlist "Added" and renames playlist 0
//       "Renamed"; prints "saved", or why the playlist file could not be written (exit 3)
//   write <catalogue>
//       another program's writes: a "Probe" Status row written and committed again and again, a
//       millisecond apart, until killed; "writing" tells that the first one was committed
//   hold <catalogue>
//       another program's write transaction held open until killed; "holding" tells that it began
//   favourite <catalogue> <key>
//       the preset with that key marked as a favourite (exit 1 when a file did not take it)
//   first-use <resources folder>
//       the playlist file's first-use setup
//
// --unprivileged runs as the user "nobody" (exit 77 when the rights cannot be dropped); --file-limit
// makes every write past that size fail, as a full disk does, for the scenario only.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_events/juce_events.h>

#include "presets/browser/PlaylistComponent.h"
#include "presets/browser/PresetBrowserController.h"
#include "foundation/Resources.h"

using namespace Brivant::JuceBrivantLib;

namespace
{
constexpr int kUsage = 64;
constexpr int kNotSaved = 3;

volatile std::sig_atomic_t gClose = 0;
constexpr int kCannotDropRights = 77;
constexpr uid_t kNobody = 65534;

/** A limit on the size of the files this process writes, set while it lives. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        rlimit limited = mSaved;
        limited.rlim_cur = bytes;
        mActive = bytes != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (mActive)
            ::setrlimit(RLIMIT_FSIZE, &mSaved);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    bool mActive = false;
};

std::unique_ptr<PresetBrowserController> OpenCatalogue(const std::vector<std::string>& arguments, bool asynchronous,
                                                       bool update = true)
{
    PlaylistComponent::sPlaylistConfFile = arguments[1];
    PlaylistComponent::sPlaylistPresetsRoot = arguments[2];
    const std::vector<std::string> instruments(arguments.begin() + 3, arguments.end());
    return std::make_unique<PresetBrowserController>(arguments[0], instruments, "", update, asynchronous);
}

int Run(const std::string& scenario, const std::vector<std::string>& arguments, rlim_t fileLimit)
{
    if ((scenario == "open" || scenario == "rebuild") && arguments.size() >= 4)
    {
        std::unique_ptr<PresetBrowserController> controller;
        {
            const FileSizeLimit limit(fileLimit);
            controller = OpenCatalogue(arguments, scenario == "rebuild");
            if (scenario == "open")
                controller.reset();
        }
        if (scenario == "open")
            return 0;
        ::signal(SIGTERM, [](int) { gClose = 1; });
        std::cout << "rebuilding" << std::endl;
        while (gClose == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        controller.reset();
        return 0;
    }
    if (scenario == "edit" && arguments.size() >= 4)
    {
        std::string error;
        {
            // The output comes after the limit, which would cut it as well.
            const FileSizeLimit limit(fileLimit);
            std::unique_ptr<PresetBrowserController> controller = OpenCatalogue(arguments, false, false);
            int next = 0;
            for (const PlaylistInfo& playlist : controller->listPlaylists())
                next = std::max(next, playlist.idx + 1);
            controller->savePlaylist("Added", next, false);
            error = controller->takePlaylistSaveError();
            controller->savePlaylist("Renamed", 0, false);
            if (error.empty())
                error = controller->takePlaylistSaveError();
        }
        // Lines written under the limit failed and left the stream in error.
        std::cout.clear();
        std::clearerr(stdout);
        std::cout << (error.empty() ? "saved" : error) << std::endl;
        return error.empty() ? 0 : kNotSaved;
    }
    if (scenario == "write" && arguments.size() == 1)
    {
        // Straight on SQLite, without a busy time-out: it takes the write lock the moment it is free.
        sqlite3* database = nullptr;
        if (sqlite3_open(arguments[0].c_str(), &database) != SQLITE_OK)
            return 1;
        for (std::int64_t round = 0;; ++round)
        {
            while (sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::string insert = "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('Probe', '" +
                                       std::to_string(round) + "', '0')";
            sqlite3_exec(database, insert.c_str(), nullptr, nullptr, nullptr);
            sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
            if (round == 0)
                std::cout << "writing" << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (scenario == "hold" && arguments.size() == 1)
    {
        sqlite3* database = nullptr;
        if (sqlite3_open(arguments[0].c_str(), &database) != SQLITE_OK)
            return 1;
        while (sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_exec(database, "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('Probe', 'held', '0')",
                     nullptr, nullptr, nullptr);
        std::cout << "holding" << std::endl;
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (scenario == "favourite" && arguments.size() == 2)
    {
        PresetBrowserController controller(arguments[0], {}, "", false, false);
        const FileSizeLimit limit(fileLimit);
        controller.setFavorite({arguments[1]}, true);
        return 0;
    }
    if (scenario == "first-use" && arguments.size() == 1)
    {
        Brivant::Resources::getInstance()->SetResourcesFolder(arguments[0]);
        const FileSizeLimit limit(fileLimit);
        PlaylistComponent::InitPlaylistFile();
        return 0;
    }
    std::cerr << "unknown scenario or arguments: " << scenario << std::endl;
    return kUsage;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool unprivileged = false;
    rlim_t fileLimit = RLIM_INFINITY;
    while (!arguments.empty() && arguments.front().rfind("--", 0) == 0)
    {
        if (arguments.front() == "--unprivileged")
            unprivileged = true;
        else if (arguments.front() == "--file-limit" && arguments.size() > 1)
        {
            fileLimit = static_cast<rlim_t>(std::stoull(arguments[1]));
            arguments.erase(arguments.begin());
        }
        else
            return kUsage;
        arguments.erase(arguments.begin());
    }
    if (arguments.empty())
        return kUsage;
    // Rights that are not root's already are unprivileged enough.
    if (unprivileged && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0))
        return kCannotDropRights;

    const juce::ScopedJuceInitialiser_GUI juce;
    const std::string scenario = arguments.front();
    arguments.erase(arguments.begin());
    return Run(scenario, arguments, fileLimit);
}
