#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <boost/filesystem.hpp>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "testmain/ChildProcess.h"
#include "updatemanager_servers/Process.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "testmain/TimeBounds.h"
#include "testdisplay/XTestDisplay.h"

// The conversion program's self-update from its start: the program asks the loopback update
// service, copies the update program out of its installation and becomes it; the update program
// installs the package through the test helper and starts the program again (here the recording
// stub the package installs in its place).
namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using namespace std::chrono_literals;
using CommandLine = std::vector<std::string>;
using Brivant::Testing::ChildProcess;
using Testing::UpdateScenario;

std::string Joined(const std::vector<CommandLine>& commandLines)
{
    std::string text;
    for (const CommandLine& commandLine : commandLines)
    {
        for (const std::string& argument : commandLine)
            text += "[" + argument + "] ";
        text += "\n";
    }
    return text;
}

/** The argument vector of a running process, empty once it is gone. */
CommandLine CommandLineOf(pid_t pid)
{
    const std::string content = Testing::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    CommandLine arguments;
    for (size_t begin = 0; begin < content.size();)
    {
        const size_t end = std::min(content.find('\0', begin), content.size());
        arguments.push_back(content.substr(begin, end - begin));
        begin = end + 1;
    }
    return arguments;
}

/** True when both files hold the same bytes (no dump of a program's bytes when they differ). */
bool SameContent(const fs::path& a, const fs::path& b)
{
    return fs::exists(a) && fs::exists(b) && Testing::ReadFile(a) == Testing::ReadFile(b);
}

/**
    The conversion program installed where the update's package puts it, with its resources and
    its update program beside it, and its program-data folder; it runs on an X server of the test's own.
*/
class SelfUpdateTest : public ::testing::Test
{
protected:
    SelfUpdateTest()
    {
        fs::create_directories(ProgramFolder() / "updater");
        fs::create_directories(ProgramFolder() / "resources");
        fs::copy_file(ENTRY_CHILD_PATH, Program());
        fs::copy_file(UPDATER_UNDER_TEST_PATH, ProgramFolder() / "updater" / "updater");
        for (fs::recursive_directory_iterator entry(PATCHMIGRATOR_RESOURCES_DIR), end; entry != end; ++entry)
        {
            const fs::path target = ProgramFolder() / "resources" / fs::relative(entry->path(), PATCHMIGRATOR_RESOURCES_DIR);
            if (fs::is_directory(entry->status()))
                fs::create_directories(target);
            else if (entry->path().filename() != "converted.csv")
                fs::copy_file(entry->path(), target);
        }
        fs::create_directories(DataFolder());
    }

    fs::path Program() const { return mScenario.ProgramInRoot(); }
    fs::path ProgramFolder() const { return Program().parent_path(); }
    fs::path DataHome() const { return mScenario.Home() / ".local" / "share"; }
    fs::path DataFolder() const { return DataHome() / "Brivant" / PatchMigrator::kProductName; }
    fs::path CopiedUpdater() const { return DataFolder() / "temp" / "updater" / "updater"; }
    fs::path Output() const { return mScenario.Folder() / "output.txt"; }
    std::string OutputText() const { return Testing::ReadFile(Output()); }
    std::vector<CommandLine> Starts() const { return Testing::ReadRecordedStarts(mScenario.Record()); }

    /** Starts the installed program against server (its entry with the test CA). */
    std::unique_ptr<ChildProcess> Start(const std::string& server)
    {
        return std::make_unique<ChildProcess>(
            CommandLine{Program().string(), server, UM::Testing::TestCertificates::Get().mCaFile},
            Brivant::Testing::ChildEnvironment{{{"HOME", mScenario.Home().string()},
                                               {"XDG_DATA_HOME", DataHome().string()},
                                               {"SSL_CERT_FILE", UM::Testing::TestCertificates::Get().mCaFile},
                                               {"BRIVANT_TEST_HELPER_FOLDER", mScenario.HelperFolder().string()},
                                               {"BRIVANT_STUB_RECORD", mScenario.Record().string()},
                                               {"DISPLAY", mServer.GetDisplayName()}}},
            Output().string());
    }

    /** Waits for the process to end, noting each argument vector it ran with (one per program image). */
    std::vector<CommandLine> FollowUntilEnd(ChildProcess& process, std::chrono::seconds limit)
    {
        std::vector<CommandLine> seen;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (process.IsRunning() && std::chrono::steady_clock::now() < end)
        {
            const CommandLine current = CommandLineOf(process.Pid());
            if (!current.empty() && (seen.empty() || seen.back() != current))
                seen.push_back(current);
            std::this_thread::sleep_for(2ms);
        }
        return seen;
    }

    UpdateScenario mScenario;
    Brivant::Testing::PrivateXServer mServer;
    // Interns the window-manager atoms that JUCE only looks up, which a bare X server lacks.
    Brivant::Testing::XTestDisplay mDisplay{mServer.GetDisplayName()};
};

TEST_F(SelfUpdateTest, ANewerReleaseIsInstalledByTheCopiedUpdaterWhichStartsTheProgramAgain)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    const std::string package = mScenario.StubPackage();
    const long cut = static_cast<long>(package.size() * 2 / 3);
    mScenario.Publish("2.0", package, cut);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const std::string server = mScenario.Service().Url("");

    auto program = Start(server);
    const std::vector<CommandLine> commandLines = FollowUntilEnd(*program, 60s);
    ASSERT_FALSE(program->IsRunning()) << OutputText();
    // The process became the update program, then the program the package installed.
    EXPECT_EQ(program->ExitCode(), 42) << OutputText();
    const CommandLine handOff = {CopiedUpdater().string(), "--product-sku", "ks5-preset-updater", "--server", server,
                                 "--", "\"" + Program().string() + "\""};
    EXPECT_NE(std::find(commandLines.begin(), commandLines.end(), handOff), commandLines.end())
        << Joined(commandLines);
    EXPECT_TRUE(SameContent(CopiedUpdater(), UPDATER_UNDER_TEST_PATH));

    const auto downloads = mScenario.DownloadRequests();
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[0].mRange, "");
    EXPECT_EQ(downloads[1].mRange, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(mScenario.HelperRequests(),
              std::vector<std::string>{"updater\trun /usr/sbin/installer -verboseR -target / -pkg " +
                                       mScenario.InstallerFile().string()});
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    EXPECT_FALSE(fs::exists(mScenario.ConfirmFile()));
    EXPECT_TRUE(SameContent(Program(), RECORDING_STUB_PATH));
    EXPECT_EQ(Starts(), std::vector<CommandLine>{{"\"" + Program().string() + "\""}});
}

TEST_F(SelfUpdateTest, AFailedUpdateEndsWithOneAndStartsNothing)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    // Every response of the download is cut: six pauses end the update.
    mScenario.Publish("2.0", std::string(70000, 'x'), 10000);
    ASSERT_TRUE(mScenario.StartHelper("ok"));

    auto program = Start(mScenario.Service().Url(""));
    ASSERT_TRUE(program->Wait(60s)) << OutputText();
    EXPECT_EQ(program->ExitCode(), 1) << OutputText();
    EXPECT_TRUE(fs::exists(CopiedUpdater()));
    EXPECT_EQ(mScenario.DownloadRequests().size(), 6u);
    EXPECT_TRUE(mScenario.HelperRequests().empty());
    EXPECT_TRUE(Starts().empty());
    EXPECT_TRUE(SameContent(Program(), ENTRY_CHILD_PATH));
}

TEST_F(SelfUpdateTest, WithTheServiceDownOrTricklingTheProgramOpensItsWindowAndStartsNoUpdater)
{
    ASSERT_FALSE(mServer.GetDisplayName().empty()) << "Xvfb did not start";
    ASSERT_TRUE(mDisplay.IsUsable());
    // A byte every 100 ms: every receive gets one, the whole reply would take minutes.
    UM::Testing::Route trickle{Testing::ReleaseReply(Testing::kSku, "2.0", "https://example.invalid/x.pkg",
                                                     std::string(1000, 'x'))};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = 100ms;
    mScenario.Service().SetRoute(Testing::ResourcePath(Testing::kSku), trickle);
    struct Case
    {
        const char* name;
        std::string server;
    };
    const Case cases[] = {{"service down", "https://127.0.0.1:" + std::to_string(UM::Testing::FreePort())},
                          {"service trickling", mScenario.Service().Url("")}};
    for (const Case& c : cases)
    {
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<ChildProcess> program = Start(c.server);
        unsigned long window = 0;
        const auto end = started + 90s;
        while (window == 0 && program->IsRunning() && std::chrono::steady_clock::now() < end)
        {
            std::this_thread::sleep_for(20ms);
            window = mDisplay.FindWindow(PatchMigrator::kProductName);
            if (window != 0 && mDisplay.GetScreenArea(window).getWidth() != 640)
                window = 0; // mapped, its content not yet attached
        }
        ASSERT_NE(window, 0u) << c.name << OutputText();
        // The update check gives up within the client's time-out (3 s for the test's program).
        const auto shown = std::chrono::steady_clock::now() - started;
        EXPECT_LT(shown, 15s) << c.name;
        std::cout << c.name << ": window after " << Brivant::Testing::InMilliseconds(shown) << "\n";
        EXPECT_EQ(mDisplay.GetScreenArea(window).getHeight(), 560) << c.name;
        EXPECT_FALSE(fs::exists(DataFolder() / "temp")) << c.name;

        // Asked again until it ends: on an idle X server an event that Xlib queued during another
        // request of the program waits there until the next one arrives.
        const auto closing = std::chrono::steady_clock::now() + 30s;
        do
            mDisplay.RequestClose(window);
        while (!program->Wait(500ms) && std::chrono::steady_clock::now() < closing);
        ASSERT_FALSE(program->IsRunning()) << c.name;
        EXPECT_EQ(program->ExitCode(), 0) << c.name << OutputText();
        EXPECT_FALSE(fs::exists(DataFolder() / "temp")) << c.name;
        EXPECT_TRUE(Starts().empty()) << c.name;
    }
}
} // namespace
} // namespace Brivant::Updater
