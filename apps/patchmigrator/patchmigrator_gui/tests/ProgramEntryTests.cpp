#include <gtest/gtest.h>

#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>

#include "barrier/Barrier.h"
#include "testmain/ChildProcess.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "updatemanager_servers/TestCertificates.h"
#include "updatemanager_testsupport/TestHttpsServer.h"
#include "foundation/Resources.h"
#include "testmain/TempFolder.h"
#include "updatemanager/UpdateManager.h"

// The entry of the conversion program when the update service offers a newer release: it runs in
// a child process installed in a temporary folder, with a stand-in for the update program.
namespace
{
namespace fs = boost::filesystem;
using Brivant::UpdateManager::Testing::Route;
using Brivant::UpdateManager::Testing::TestCertificates;
using Brivant::UpdateManager::Testing::TestHttpsServer;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

class ProgramEntryHandOff : public ::testing::Test
{
protected:
    ProgramEntryHandOff()
    {
        const std::string path = std::string("/api/resources/soft/") + Brivant::PatchMigrator::kProductSku + "/" +
                                 Brivant::UpdateManager::UpdateManager::kNativePlatform + "/latest";
        // The links use the reserved "invalid" top-level domain, which never resolves, so nothing
        // real can be fetched through them.
        mService.SetRoute(path, Route{std::string("{\"total\": 1, \"resources\": [{\"product_sku\": \"") +
                                      Brivant::PatchMigrator::kProductSku +
                                      "\", \"name\": \"KS4 Preset Updater\", \"permalink\": "
                                      "\"https://example.invalid/Setup.tar\", \"version\": \"9.0\", \"size\": 10, "
                                      "\"resources_site_link\": \"https://example.invalid\", "
                                      "\"checksum\": \"0123456789abcdef0123456789abcdef\"}]}"});
        fs::create_directories(mInstall);
        fs::copy_file(ENTRY_CHILD_PATH, mProgram);
        fs::permissions(mProgram, fs::owner_all);
    }

    // The data folder comes from Resources and not from mFolder, so removing the temporary folder
    // would not clear it.
    ~ProgramEntryHandOff() override { fs::remove_all(DataFolder()); }

    // Asked of Resources in the test process; Run adds no HOME or XDG_DATA_HOME for the child,
    // which would move the child's data folder away from this one.
    static fs::path DataFolder()
    {
        return fs::path(CSingleton<Brivant::Resources>::getInstance()->GetProgramDataPath()) / "Brivant" /
               Brivant::PatchMigrator::kProductName;
    }

    // With executable false the file gets mode 0600: it can still be found and copied, but not
    // started.
    void InstallUpdater(bool executable) const
    {
        fs::create_directories(mInstall / "updater");
        fs::copy_file(FAKE_UPDATER_PATH, mInstall / "updater" / "updater", fs::copy_options::overwrite_existing);
        fs::permissions(mInstall / "updater" / "updater", executable ? fs::owner_all : fs::owner_read | fs::owner_write);
    }

    /** Runs the installed program (at most a minute); its exit status and its output lines. */
    int Run(std::vector<std::string>& output) const
    {
        // timeout reports 124 for a program it had to end, so a hang shows up as a wrong status
        // and doesn't block the test. The record variable is set on the program and reaches the
        // updater through the inherited environment.
        const auto result = Brivant::Testing::RunChild(
            {"/usr/bin/timeout", "60", mProgram.string(), mService.Url(""), TestCertificates::Get().mCaFile},
            mFolder.Path().string(), {{{"FAKE_UPDATER_RECORD", mRecord.string()}}});
        output = result.output;
        return result.status;
    }

    // Compares only the end of each line, because log lines carry columns such as thread and level
    // before the message. The size test comes first: for a shorter line the unsigned subtraction
    // would wrap and compare would throw.
    static bool Logged(const std::vector<std::string>& output, const std::string& message)
    {
        for (const auto& line : output)
            if (line.size() >= message.size() && line.compare(line.size() - message.size(), message.size(), message) == 0)
                return true;
        return false;
    }

    TestHttpsServer mService;
    Brivant::Testing::TempFolder mFolder;
    // Members are initialised in order of declaration, so mFolder must stay above the paths built
    // from it. The blank in the name makes the tests cover a program path that needs quoting.
    fs::path mInstall = mFolder.Path() / "install dir";
    fs::path mProgram = mInstall / "patchmigrator";
    fs::path mRecord = mFolder.Path() / "updater-arguments.txt";
};
} // namespace

TEST_F(ProgramEntryHandOff, ReplacesItselfWithTheCopiedUpdateProgram)
{
    InstallUpdater(true);
    fs::create_directories(DataFolder());
    std::vector<std::string> output;
    EXPECT_EQ(Run(output), 0) << Joined(output);
    const std::vector<std::string> expected = {(DataFolder() / "temp" / "updater" / "updater").string(),
                                               "--product-sku", "ks5-preset-updater", "--server", mService.Url(""),
                                               "--", "\"" + mProgram.string() + "\""};
    fs::ifstream record(mRecord);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(record, line);)
        arguments.push_back(line);
    EXPECT_EQ(arguments, expected);
    for (const auto& line : output)
        EXPECT_EQ(line.find("Stdout redirected"), std::string::npos) << line;
}

TEST_F(ProgramEntryHandOff, EndsWithoutAWindowWhenTheHandOffFails)
{
    struct Case
    {
        const char* name;
        bool updater;
        bool executable;
        bool dataFolder; ///< the copy's folder can be made
        std::vector<std::string> logged;
        bool missing; ///< "Update tool is missing" follows
    };
    // The last case lacks the "missing" message because the updater is there and gets copied; only
    // its launch fails.
    const Case cases[] = {
        {"no update program", false, false, true, {"Updater tool not found.", "Aborting Auto Update."}, true},
        // The program makes its data folder for its lock before it asks for an update: here a link
        // that leads nowhere takes the name of the copy's folder.
        {"a data folder that cannot take the copy", true, true, false,
         {"Failed to copy updater to data.", "Aborting Auto Update."}, true},
        {"a program that does not start", true, false, true, {"Failed to launch the Auto Update."}, false},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(mInstall / "updater");
        // Also clears the dangling link of an earlier case: remove_all deletes a link itself and
        // doesn't follow it.
        fs::remove_all(DataFolder());
        if (c.updater)
            InstallUpdater(c.executable);
        fs::create_directories(DataFolder());
        if (!c.dataFolder)
            fs::create_symlink(DataFolder() / "nowhere", DataFolder() / "temp");
        std::vector<std::string> output;
        EXPECT_EQ(Run(output), 1) << c.name << "\n" << Joined(output);
        for (const auto& message : c.logged)
            EXPECT_TRUE(Logged(output, message)) << c.name << ": " << message;
        EXPECT_EQ(Logged(output, "Update tool is missing"), c.missing) << c.name;
        // The record is not deleted between cases, so an updater started in one case would fail
        // the later ones as well.
        EXPECT_FALSE(fs::exists(mRecord)) << c.name;
        for (const auto& line : output)
            EXPECT_EQ(line.find("Stdout redirected"), std::string::npos) << c.name << ": " << line;
    }
}

TEST_F(ProgramEntryHandOff, AStartDuringTheHandOverIsToldTheProgramRunsAndStartsNoSecondUpdater)
{
    InstallUpdater(true);
    fs::create_directories(DataFolder());
    const fs::path hold = mFolder.Path() / "updater-hold";
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    const fs::path firstOutput = mFolder.Path() / "first-output.txt";
    // The first start hands over to the update program, which holds on until the test lets it end.
    Brivant::Testing::ChildProcess first(
        {"/usr/bin/timeout", "60", mProgram.string(), mService.Url(""), TestCertificates::Get().mCaFile},
        {{{"FAKE_UPDATER_RECORD", mRecord.string()}, {"FAKE_UPDATER_HOLD", hold.string()}}}, firstOutput.string(),
        mFolder.Path().string());
    ASSERT_TRUE(first.IsStarted());
    // The callback ends the wait early if the first start exits without reaching the fifo.
    const int release = Brivant::Testing::OpenBarrierOnceReached(hold.string(), std::chrono::seconds(60),
                                                                 [&] { return !first.IsRunning(); });
    ASSERT_GE(release, 0) << "the update program did not start: see " << firstOutput;
    const fs::path copied = DataFolder() / "temp" / "updater" / "updater";
    struct stat before{};
    ASSERT_EQ(::stat(copied.c_str(), &before), 0);
    const std::size_t requests = mService.Requests().size();

    // A start meanwhile finds the program running: it asks for no update and copies and starts nothing.
    std::vector<std::string> output;
    // Run sets no FAKE_UPDATER_HOLD, so an updater started here by mistake would add to the record
    // and end, not block.
    EXPECT_EQ(Run(output), 0) << Joined(output);
    EXPECT_TRUE(Logged(output, "Patch Migrator is already running: switch to its window")) << Joined(output);
    EXPECT_EQ(mService.Requests().size(), requests);
    struct stat after{};
    ASSERT_EQ(::stat(copied.c_str(), &after), 0);
    // A copy that replaces the file changes its inode; one that rewrites it in place changes its
    // modification time. Both are compared to catch either.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_TRUE(Brivant::Testing::LetGo(release));
    ASSERT_TRUE(first.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(first.ExitCode(), 0);
    // One update program ran: its arguments once.
    fs::ifstream record(mRecord);
    int updaters = 0;
    for (std::string line; std::getline(record, line);)
        updaters += line == copied.string() ? 1 : 0;
    EXPECT_EQ(updaters, 1);
}
