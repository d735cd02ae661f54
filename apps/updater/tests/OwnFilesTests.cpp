// The update program run as its caller runs it, killed, run twice at once and run on a file system
// without birth times: whatever happens, the user's files stay as they are and the next run leaves
// nothing of the updater's behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "updatemanager_servers/Process.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "testmain/ChildProcess.h"
#include "testmain/RunCommand.h"
#include "testdisplay/XTestDisplay.h"
#include "testmain/TempFolder.h"
#include "updatemanager/DownloadMarks.h"

namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using namespace std::chrono_literals;
using Brivant::Testing::ChildProcess;
using Testing::UpdateScenario;

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator(); entry.increment(error))
        names.push_back(entry->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
        lines.push_back(text.substr(start, end - start));
    return lines;
}

/**
    An ext4 file system made with 128-byte inodes, which keep no birth time, on a loop device
    mounted in folder; not mounted (Why says why) where this machine cannot make one.
*/
class LoopFileSystemWithoutBirthTimes
{
public:
    explicit LoopFileSystemWithoutBirthTimes(const fs::path& folder)
        : mImage(folder / "ext4-128.img")
        , mMountPoint(folder / "ext4-128")
    {
        if (::geteuid() != 0)
        {
            mWhy = "mounting needs root rights";
            return;
        }
        fs::create_directories(mMountPoint);
        std::ofstream(mImage.string()).close();
        fs::resize_file(mImage, 64u << 20);
        std::string output;
        if (Brivant::Testing::RunCommand("/usr/sbin/mkfs.ext4 -q -F -I 128 '" + mImage.string() + "'", output) != 0)
        {
            mWhy = "mkfs.ext4 -I 128 failed: " + output;
            return;
        }
        if (Brivant::Testing::RunCommand("/usr/bin/mount -o loop '" + mImage.string() + "' '" + mMountPoint.string() + "'",
                                         output) != 0)
        {
            mWhy = "the loop mount failed: " + output;
            return;
        }
        mMounted = true;
        struct statx info {};
        if (::statx(AT_FDCWD, mMountPoint.c_str(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME) != 0)
            mWhy = "its folders have birth times after all";
        // The test's files are made by root; what the updater makes is its own.
        fs::permissions(mMountPoint, fs::all_all);
    }

    ~LoopFileSystemWithoutBirthTimes()
    {
        std::string output;
        if (mMounted)
            Brivant::Testing::RunCommand("/usr/bin/umount -l '" + mMountPoint.string() + "'", output);
        boost::system::error_code ignored;
        fs::remove(mImage, ignored);
    }

    /** Whether the file system is there and keeps no birth times. */
    bool IsUsable() const { return mMounted && mWhy.empty(); }
    const std::string& Why() const { return mWhy; }
    const fs::path& MountPoint() const { return mMountPoint; }

private:
    fs::path mImage;
    fs::path mMountPoint;
    bool mMounted = false;
    std::string mWhy;
};

/** The update program with the tests' helper, updating the test product in a home of the scenario's (or another). */
class UpdaterOwnFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHome = mScenario.Home();
        WriteUsersFiles();
    }

    /** The user's files in the download folder: among them one under the very name the service gives its installer. */
    void WriteUsersFiles()
    {
        fs::create_directories(Downloads());
        std::string thesis;
        for (int i = 0; i < 30000; ++i)
            thesis += static_cast<char>('a' + (i * 7) % 26);
        mUsers = {{"thesis.pdf", thesis},
                  {UpdateScenario::kPackageName, "my own installer, kept for later"},
                  {std::string(UpdateScenario::kPackageName) + ".confirm", "my notes"}};
        for (const auto& [name, content] : mUsers)
            std::ofstream((Downloads() / name).string(), std::ios::binary) << content;
    }

    std::map<std::string, std::string> Environment(const std::string& fileSystem) const
    {
        std::map<std::string, std::string> environment = {
            {"HOME", mHome.string()},
            {"XDG_DATA_HOME", DataHome().string()},
            {"SSL_CERT_FILE", UM::Testing::TestCertificates::Get().mCaFile},
            {"BRIVANT_TEST_HELPER_FOLDER", mScenario.HelperFolder().string()},
            {"BRIVANT_STUB_RECORD", mScenario.Record().string()}};
        if (!fileSystem.empty())
            environment["BRIVANT_TEST_FILE_SYSTEM"] = fileSystem;
        return environment;
    }

    /** The update program asked to update the product and to start the installed program again. */
    std::unique_ptr<ChildProcess> StartUpdate(const std::map<std::string, std::string>& more = {},
                                              const std::string& fileSystem = "")
    {
        Brivant::Testing::ChildEnvironment environment;
        environment.set = Environment(fileSystem);
        for (const auto& [name, value] : more)
            environment.set[name] = value;
        const std::vector<std::string> argv = {UPDATER_UNDER_TEST_PATH,
                                               "--product-sku",
                                               Testing::kSku,
                                               "--server",
                                               mScenario.Service().Url(""),
                                               "--",
                                               mScenario.ProgramInRoot().string()};
        return std::make_unique<ChildProcess>(argv, environment, Output().string(), "", Errors().string());
    }

    /** One update from start to relaunch; false (with what it wrote) when it did not get there. */
    ::testing::AssertionResult UpdateCompletes(const std::string& fileSystem = "")
    {
        auto updater = StartUpdate({}, fileSystem);
        if (!updater->Wait(60s))
            return ::testing::AssertionFailure() << "still running: " << Testing::ReadFile(Output());
        if (updater->ExitCode() != 42)
            return ::testing::AssertionFailure() << "exit " << updater->ExitCode() << ", signal "
                                                 << updater->TermSignal() << ": " << Testing::ReadFile(Errors())
                                                 << Testing::ReadFile(Output());
        return ::testing::AssertionSuccess();
    }

    /** The user's files are there byte for byte, and nothing else: none of the updater's is left. */
    void ExpectOnlyTheUsersFiles(const std::string& when)
    {
        std::vector<std::string> expected;
        for (const auto& [name, content] : mUsers)
        {
            expected.push_back(name);
            EXPECT_EQ(Testing::ReadFile(Downloads() / name), content) << name << ", " << when;
        }
        EXPECT_EQ(Names(Downloads()), expected) << when;
        const std::vector<std::string> marks = Names(DataHome() / "Brivant" / "Marks");
        EXPECT_TRUE(marks.empty() || marks == std::vector<std::string>{"secret"}) << ::testing::PrintToString(marks)
                                                                                 << ", " << when;
        EXPECT_EQ(Names(DataHome() / "Brivant" / "Volumes"), std::vector<std::string>{}) << when;
    }

    /** The steps at which the updater writes a file of its own during one whole update. */
    std::vector<std::string> StepsOfAnUpdate(const std::string& fileSystem)
    {
        const fs::path log = mScenario.Folder() / "steps.txt";
        fs::remove(log);
        auto updater = StartUpdate({{"BRIVANT_TEST_STEP_LOG", log.string()}}, fileSystem);
        EXPECT_TRUE(updater->Wait(60s));
        EXPECT_EQ(updater->ExitCode(), 42) << Testing::ReadFile(Errors());
        return Lines(Testing::ReadFile(log));
    }

    /**
        An update of package whose download stops after its first 8192 bytes, the connection open,
        for as long as the test waits: underWay says whether it got there.
    */
    std::unique_ptr<ChildProcess> StartStalledUpdate(const std::string& package, const std::string& fileSystem,
                                                     bool& underWay)
    {
        mScenario.Publish("2.0", package);
        UM::Testing::Route stalling{package};
        stalling.mStallAfter = 8192;
        mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", stalling);
        const fs::path log = mScenario.Folder() / "steps.txt";
        fs::remove(log);
        auto updater =
            StartUpdate({{"BRIVANT_TEST_STEP_LOG", log.string()}, {"BRIVANT_TEST_HTTP_TIMEOUT_MS", "600000"}}, fileSystem);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!(underWay = Testing::ReadFile(log).find("download under way\n") != std::string::npos) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return updater;
    }

    /** Kills an update at each of its writes in turn; after each, the next update completes and leaves only the user's files. */
    void KillAtEachWrite(const std::string& fileSystem)
    {
        if (!fs::exists(DataHome() / "Brivant" / "Marks"))
        {
            // The first update makes the secret of its seals first: killed there, the next one makes it again.
            auto killed = StartUpdate({{"BRIVANT_TEST_KILL_AT_STEP", "1"}}, fileSystem);
            ASSERT_TRUE(killed->Wait(60s));
            EXPECT_EQ(killed->TermSignal(), SIGKILL);
            ASSERT_TRUE(UpdateCompletes(fileSystem)) << "killed as it made its secret";
            ExpectOnlyTheUsersFiles("killed as it made its secret");
        }
        const std::vector<std::string> steps = StepsOfAnUpdate(fileSystem);
        ASSERT_GE(steps.size(), 4u);
        ExpectOnlyTheUsersFiles("after a whole update");
        for (size_t step = 1; step <= steps.size(); ++step)
        {
            const std::string when = "killed at \"" + steps[step - 1] + "\" (" + std::to_string(step) + " of " +
                                     std::to_string(steps.size()) + ")";
            auto killed = StartUpdate({{"BRIVANT_TEST_KILL_AT_STEP", std::to_string(step)}}, fileSystem);
            ASSERT_TRUE(killed->Wait(60s)) << when;
            EXPECT_EQ(killed->TermSignal(), SIGKILL) << when << ": " << Testing::ReadFile(Errors());
            for (const auto& [name, content] : mUsers)
                EXPECT_EQ(Testing::ReadFile(Downloads() / name), content) << name << ", " << when;
            ASSERT_TRUE(UpdateCompletes(fileSystem)) << when;
            ExpectOnlyTheUsersFiles(when);
        }
    }

    fs::path Downloads() const { return mHome / "Downloads"; }
    fs::path DataHome() const { return mScenario.Folder() / "data"; }
    fs::path Output() const { return mScenario.Folder() / "output.txt"; }
    fs::path Errors() const { return mScenario.Folder() / "errors.txt"; }

    UpdateScenario mScenario;
    fs::path mHome;
    std::map<std::string, std::string> mUsers;
};

/** What the marks are told the file systems lack while an update is killed at each write. */
struct FileSystemCase
{
    const char* mName;
    std::string mFileSystem;
};

void PrintTo(const FileSystemCase& c, std::ostream* os)
{
    *os << c.mName;
}

class UpdaterKilledTest : public UpdaterOwnFilesTest, public ::testing::WithParamInterface<FileSystemCase>
{
};

TEST_P(UpdaterKilledTest, AKillAtAnyWriteLeavesNothingTheNextUpdateDoesNotClearAway)
{
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    KillAtEachWrite(GetParam().mFileSystem);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, UpdaterKilledTest,
                         ::testing::Values(FileSystemCase{"AsTheyAre", ""},
                                           // Every name is recorded as pending before it is made.
                                           FileSystemCase{"WithoutUnnamedFiles", "no-unnamed-files"},
                                           // Nothing proves a file but its record.
                                           FileSystemCase{"WithoutExtendedAttributesOrBirthTimes",
                                                          "no-birth-times,no-extended-attributes"}),
                         [](const ::testing::TestParamInfo<FileSystemCase>& info) { return std::string(info.param.mName); });

TEST_F(UpdaterOwnFilesTest, ASecondUpdaterSaysThatAnUpdateRunsAndLeavesTheFirstOnesDownloadAlone)
{
    // The first update waits in its install, whose helper never answers, with its download done.
    const std::string package = mScenario.StubPackage();
    mScenario.Publish("2.0", package);
    ASSERT_TRUE(mScenario.StartHelper("silent"));
    auto first = StartUpdate();
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.HelperRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(mScenario.HelperRequests().size(), 1u) << Testing::ReadFile(Output());
    const fs::path download = Downloads() / "KS5-Installer-1.pkg";
    const fs::path confirm = Downloads() / "KS5-Installer-1.pkg.confirm";
    const std::string confirmed = Testing::ReadFile(confirm);
    ASSERT_EQ(Testing::ReadFile(download), package);
    ASSERT_FALSE(confirmed.empty());
    const size_t requests = mScenario.Service().Requests().size();

    Brivant::Testing::ChildEnvironment environment;
    environment.set = Environment("");
    const fs::path secondErrors = mScenario.Folder() / "second-errors.txt";
    ChildProcess second({UPDATER_UNDER_TEST_PATH, "--product-sku", Testing::kSku, "--server", mScenario.Service().Url(""),
                         "--", RECORDING_STUB_PATH},
                        environment, (mScenario.Folder() / "second-output.txt").string(), "", secondErrors.string());
    ASSERT_TRUE(second.Wait(20s));
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(Brivant::Testing::WithoutSharedMemoryNote(Testing::ReadFile(secondErrors)),
              "An update is already running: another program of this user holds the updater's marks in \"" +
                  (DataHome() / "Brivant" / "Marks").string() + "\"\n");
    // It asked the service nothing, and the first one's files are as it left them.
    EXPECT_EQ(mScenario.Service().Requests().size(), requests);
    EXPECT_EQ(Testing::ReadFile(download), package);
    EXPECT_EQ(Testing::ReadFile(confirm), confirmed);
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);

    first->Signal(SIGINT);
    ASSERT_TRUE(first->Wait(20s));
    EXPECT_EQ(first->ExitCode(), 0);
    EXPECT_TRUE(Testing::ReadRecordedStarts(mScenario.Record()).empty());
    // The next update takes the download over and leaves nothing.
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    ASSERT_TRUE(UpdateCompletes());
    ExpectOnlyTheUsersFiles("after both and the next");
}

/**
    A ramfs (which keeps neither extended attributes nor birth times) mounted in folder; not
    mounted (Why says why) where this machine cannot mount one.
*/
class RamFileSystem
{
public:
    explicit RamFileSystem(const fs::path& folder)
        : mMountPoint(folder / "ramfs")
    {
        if (::geteuid() != 0)
        {
            mWhy = "mounting needs root rights";
            return;
        }
        fs::create_directories(mMountPoint);
        std::string output;
        if (Brivant::Testing::RunCommand("/usr/bin/mount -t ramfs ramfs '" + mMountPoint.string() + "'", output) != 0)
        {
            mWhy = "the ramfs mount failed: " + output;
            return;
        }
        mMounted = true;
        fs::permissions(mMountPoint, fs::all_all);
    }

    ~RamFileSystem()
    {
        std::string output;
        if (mMounted)
            Brivant::Testing::RunCommand("/usr/bin/umount -l '" + mMountPoint.string() + "'", output);
    }

    bool IsUsable() const { return mMounted; }
    const std::string& Why() const { return mWhy; }
    const fs::path& MountPoint() const { return mMountPoint; }

private:
    fs::path mMountPoint;
    bool mMounted = false;
    std::string mWhy;
};

// ext4 made with 128-byte inodes keeps no birth time. An installer the updater downloaded but could
// not install stays for the user; the user deletes it and writes a file of that size under its
// name, which takes the inode over: that file is the user's, since it is not as the updater wrote
// it. Where this machine cannot mount such a file system, the marks are told that birth times are
// missing.
TEST_F(UpdaterOwnFilesTest, WithoutBirthTimesAUsersFileThatTakesTheInodeOverStaysAndKillsLeaveNothing)
{
    const LoopFileSystemWithoutBirthTimes loop(mScenario.Folder() / "loop");
    std::string fileSystem;
    if (loop.IsUsable())
    {
        mHome = loop.MountPoint() / "home";
        WriteUsersFiles();
    }
    else
    {
        std::cout << "No ext4 with 128-byte inodes here (" << loop.Why()
                  << "): the marks are told that the file systems keep no birth times" << std::endl;
        fileSystem = "no-birth-times";
    }

    // The helper refuses the install: the downloaded installer stays, and the user quits.
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("wrong"));
    auto refused = StartUpdate({}, fileSystem);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (mScenario.HelperRequests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(mScenario.HelperRequests().empty()) << Testing::ReadFile(Output());
    refused->Signal(SIGINT);
    ASSERT_TRUE(refused->Wait(30s));
    const fs::path installer = Downloads() / "KS5-Installer-1.pkg";
    ASSERT_TRUE(fs::exists(installer));
    const uintmax_t size = fs::file_size(installer);

    struct stat before {};
    ASSERT_EQ(::stat(installer.c_str(), &before), 0);
    fs::remove(installer);
    const std::string mine(static_cast<size_t>(size), 'm');
    std::ofstream(installer.string(), std::ios::binary) << mine;
    mUsers[installer.filename().string()] = mine;
    struct stat after {};
    ASSERT_EQ(::stat(installer.c_str(), &after), 0);
    if (after.st_ino != before.st_ino)
        std::cout << "The user's file did not take the inode over (" << before.st_ino << ", then " << after.st_ino << ")"
                  << std::endl;

    ASSERT_TRUE(mScenario.StartHelper("ok"));
    ASSERT_TRUE(UpdateCompletes(fileSystem));
    ExpectOnlyTheUsersFiles("after the update that followed");
    KillAtEachWrite(fileSystem);
}

/** A file system as the marks see it while an update is killed over and over. */
struct BareFileSystemCase
{
    const char* mName;
    std::string mFileSystem;
    /** Whether a real ramfs is mounted for the home, where this machine allows it. */
    bool mRamfs;
};

void PrintTo(const BareFileSystemCase& c, std::ostream* os)
{
    *os << c.mName;
}

class UpdaterWithoutProofsTest : public UpdaterOwnFilesTest, public ::testing::WithParamInterface<BareFileSystemCase>
{
};

// Where the file system keeps neither extended attributes nor birth times, each run killed in the
// middle of its download, or as it puts its verified download in place, leaves nothing that blocks
// a later one: after 22 of them a run installs, and only the user's files are left.
TEST_P(UpdaterWithoutProofsTest, TwentyTwoKilledRunsThenOneThatInstalls)
{
    std::unique_ptr<RamFileSystem> ramfs;
    if (GetParam().mRamfs)
    {
        ramfs = std::make_unique<RamFileSystem>(mScenario.Folder());
        if (ramfs->IsUsable())
        {
            mHome = ramfs->MountPoint() / "home";
            WriteUsersFiles();
        }
        else
        {
            std::cout << "No ramfs here (" << ramfs->Why() << "): the marks are told what it lacks" << std::endl;
        }
    }
    const std::string fileSystem = GetParam().mFileSystem;
    mScenario.Publish("2.0", mScenario.StubPackage());
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    for (int run = 1; run <= 22; ++run)
    {
        const std::string step = run % 2 == 1 ? "download under way" : "installer file made";
        auto killed = StartUpdate({{"BRIVANT_TEST_KILL_AT_STEP", step}}, fileSystem);
        ASSERT_TRUE(killed->Wait(60s)) << run;
        ASSERT_EQ(killed->TermSignal(), SIGKILL) << "run " << run << " at \"" << step << "\": "
                                                 << Testing::ReadFile(Errors()) << Testing::ReadFile(Output());
        for (const auto& [name, content] : mUsers)
            EXPECT_EQ(Testing::ReadFile(Downloads() / name), content) << name << ", run " << run;
    }
    ASSERT_TRUE(UpdateCompletes(fileSystem));
    ExpectOnlyTheUsersFiles("after 22 killed runs and one that installed");
    EXPECT_EQ(mScenario.HelperRequests().back(),
              "updater\trun /usr/sbin/installer -verboseR -target / -pkg " + (Downloads() / "KS5-Installer-1.pkg").string());
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, UpdaterWithoutProofsTest,
    ::testing::Values(BareFileSystemCase{"Ramfs", "no-birth-times,no-extended-attributes", true},
                      // Every name is recorded as pending before it is made.
                      BareFileSystemCase{"WithoutUnnamedFilesEither", "no-birth-times,no-extended-attributes,no-unnamed-files",
                                         false}),
    [](const ::testing::TestParamInfo<BareFileSystemCase>& info) { return std::string(info.param.mName); });

// Asked to quit while it downloads (Ctrl-C, a termination, the terminal hanging up), the updater
// ends as a quit does: nothing of its download lies in the download folder, its partial download
// waits in the updater's own folder, and the next run clears it away, installs and leaves only
// the user's files.
TEST_F(UpdaterOwnFilesTest, ASignalToQuitMidDownloadEndsTheUpdateAndLeavesNothingInTheDownloadFolder)
{
    const std::string package = mScenario.StubPackage();
    ASSERT_GT(package.size(), 8192u);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const fs::path partialFolder = Downloads() / UM::DownloadMarks::kPartialFolderName;
    for (const std::string& fileSystem : {std::string(), std::string("no-birth-times,no-extended-attributes")})
    {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        {
            const std::string when = std::string(strsignal(signal)) + (fileSystem.empty() ? "" : ", " + fileSystem);
            bool underWay = false;
            auto updater = StartStalledUpdate(package, fileSystem, underWay);
            ASSERT_TRUE(underWay) << when;
            updater->Signal(signal);
            ASSERT_TRUE(updater->Wait(30s)) << when;
            EXPECT_EQ(updater->TermSignal(), 0) << when;
            EXPECT_EQ(updater->ExitCode(), 0) << when;
            EXPECT_TRUE(Testing::ReadRecordedStarts(mScenario.Record()).empty()) << when;
            // In the download folder, the user's files and the updater's own folder alone.
            std::vector<std::string> expected;
            for (const auto& [name, content] : mUsers)
                expected.push_back(name);
            expected.push_back(UM::DownloadMarks::kPartialFolderName);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Names(Downloads()), expected) << when;
            EXPECT_EQ(Names(partialFolder), std::vector<std::string>{"KS5-Installer-1.pkg"}) << when;
            EXPECT_TRUE(Testing::ReadFile(partialFolder / "KS5-Installer-1.pkg") == package.substr(0, 8192)) << when;

            // The next run, which always downloads afresh, clears it away.
            mScenario.Publish("2.0", package);
            ASSERT_TRUE(UpdateCompletes(fileSystem)) << when;
            ExpectOnlyTheUsersFiles(when);
            fs::remove(mScenario.Record());
        }
    }
}
// A partial download that a quit left, written over in place by the user (cp, curl -o and a
// shell's redirection keep the inode, and here the size): the user's from then on. The next run
// neither resumes nor deletes it, and downloads under the next free name.
TEST_F(UpdaterOwnFilesTest, APartialDownloadWrittenOverInPlaceIsTheUsersFromThenOn)
{
    const std::string package = mScenario.StubPackage();
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    const fs::path partialFolder = Downloads() / UM::DownloadMarks::kPartialFolderName;
    const fs::path partial = partialFolder / "KS5-Installer-1.pkg";
    for (const std::string& fileSystem : {std::string(), std::string("no-birth-times,no-extended-attributes")})
    {
        bool underWay = false;
        auto quit = StartStalledUpdate(package, fileSystem, underWay);
        ASSERT_TRUE(underWay) << fileSystem;
        quit->Signal(SIGINT);
        ASSERT_TRUE(quit->Wait(30s)) << fileSystem;
        ASSERT_EQ(fs::file_size(partial), 8192u) << fileSystem;

        // Written over in place a second after the updater's last write.
        struct stat before {};
        ASSERT_EQ(::stat(partial.c_str(), &before), 0);
        const std::string mine(8192, 'm');
        std::ofstream(partial.string(), std::ios::binary | std::ios::in | std::ios::trunc) << mine;
        const timespec later[2] = {{before.st_mtim.tv_sec + 1, 0}, {before.st_mtim.tv_sec + 1, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, partial.c_str(), later, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(partial.c_str(), &after), 0);
        ASSERT_EQ(after.st_ino, before.st_ino);

        mScenario.Publish("2.0", package);
        ASSERT_TRUE(UpdateCompletes(fileSystem)) << fileSystem;
        EXPECT_EQ(Testing::ReadFile(partial), mine) << fileSystem;
        EXPECT_EQ(Names(partialFolder), std::vector<std::string>{"KS5-Installer-1.pkg"}) << fileSystem;
        EXPECT_EQ(mScenario.HelperRequests().back(), "updater\trun /usr/sbin/installer -verboseR -target / -pkg " +
                                                         (Downloads() / "KS5-Installer-2.pkg").string())
            << fileSystem;
        for (const auto& [name, content] : mUsers)
            EXPECT_EQ(Testing::ReadFile(Downloads() / name), content) << name << ", " << fileSystem;
        EXPECT_FALSE(fs::exists(Downloads() / "KS5-Installer-2.pkg")) << fileSystem;
        // The user takes the file away.
        fs::remove_all(partialFolder);
        ExpectOnlyTheUsersFiles(fileSystem);
        fs::remove(mScenario.Record());
    }
}
} // namespace
} // namespace Brivant::Updater
