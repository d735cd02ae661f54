/*
 * Takes Installer through its whole life on real files: finding the status from versions and the
 * files on disk, confirming a download, mounting a tar archive as a disk image, and passing the
 * package to the helper daemon or the opener. Most tests build an image, call Confirmed on it,
 * call Run, and then compare the status, the helper's requests or the opener's paths, the log and
 * what is left in the volumes folder. The volumes and helper folders are settings of the whole
 * process, which the fixture points into its temporary folder. Further tests cover child
 * processes, crashed runs and other users.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "updatemanager_testsupport/Archives.h"
#include "logcapture/LogCapture.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager/platform/HelperSocket.h"
#include "platform/DiskImages.h"
#include "updatemanager/platform/Process.h"
#include "platform/VolumeLock.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "testmain/Unprivileged.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/DownloaderBackgrounder.h"
#include "updatemanager/Installer.h"

namespace Brivant::UpdateManager
{
namespace
{
namespace fs = boost::filesystem;
using Testing::FakeAuthorizer;
using Testing::FakeOpener;
using Brivant::Testing::LogCapture;
using Testing::TestHelperDaemon;

// Creates missing parent folders and truncates an existing file in place, so the file keeps its
// inode. The tests that tamper with a confirmed download rely on that.
void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path.string(), std::ios::binary | std::ios::trunc) << content;
}

// A file that is missing or cannot be opened reads as an empty string, which lets loops poll for a
// file that another process has yet to write.
std::string Read(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own volumes and helper folders below one temporary folder. Installs, mounts
// and sockets of one test are therefore out of sight of the next, and an empty volumes folder at
// the end proves that a run cleaned up after itself.
class InstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetVolumesFolder((mFolder.Path() / "Volumes").string());
        Platform::SetHelperRuntimeFolder((mFolder.Path() / "run").string());
    }

    void TearDown() override
    {
        // Without this the settings would go on naming a temporary folder that is deleted with the
        // fixture.
        Platform::SetVolumesFolder("");
        Platform::SetHelperRuntimeFolder("/run/brivant");
    }

    // A disk image (tar) in a folder with a blank, holding entries built by fill, confirmed as downloaded.
    fs::path MakeImage(const std::string& name, const std::function<void(const fs::path&)>& fill)
    {
        // The folder is named after the image, so a second image of the same name in one test
        // would also hold the files of the first. Tests that loop over cases number their images
        // for this reason.
        const fs::path contents = mFolder.Path() / ("contents-" + name);
        fs::create_directories(contents);
        fill(contents);
        const fs::path image = mFolder.Path() / "My Downloads" / name;
        fs::create_directories(image.parent_path());
        EXPECT_TRUE(Testing::MakeTar(contents, image));
        return image;
    }

    // A package (tar payload) whose payload holds one file.
    void MakePackage(const fs::path& package, const std::string& payloadFile, const std::string& content)
    {
        // The payload folder depends on the package's file name alone. A second package of the
        // same name writes into the same folder, which does no harm to the first, as that one is
        // already archived by then.
        const fs::path payload = mFolder.Path() / ("payload-" + package.filename().string());
        Write(payload / payloadFile, content);
        fs::create_directories(package.parent_path());
        EXPECT_TRUE(Testing::MakeTar(payload, package));
    }

    // Gives an installer that is ready for Run. The file must have its final content before the
    // call, since the mark and the checksum are taken from it as it is now. Run is started with
    // the status kInstallInProgress, so a test that runs the same installer again sets that status
    // again. With silent true the package goes to the helper, otherwise to the opener.
    std::unique_ptr<Installer> Confirmed(const fs::path& file, bool silent)
    {
        auto installer = std::make_unique<Installer>("https://example.invalid/" + file.filename().string(), file, kUnknown);
        EXPECT_TRUE(Testing::MarkAsDownloaded(file));
        EXPECT_TRUE(installer->ConfirmDownload(""));
        installer->SetSilent(silent);
        installer->SetStatus(kInstallInProgress);
        return installer;
    }

    fs::path Volumes() const { return mFolder.Path() / "Volumes"; }

    // The bytes of a package whose payload is one small file.
    std::string SmallPackage()
    {
        MakePackage(mFolder.Path() / "package" / "KS5.pkg", "a.txt", "a");
        return Read(mFolder.Path() / "package" / "KS5.pkg");
    }

    // A folder that every user may write, where another user's mounts go.
    fs::path OthersFolder()
    {
        const fs::path others = mFolder.Path() / "others";
        fs::create_directories(others);
        fs::permissions(others, fs::all_all);
        Brivant::Testing::OpenToOtherUsers(others.string());
        return others;
    }

    // A disk image (tar) that every user may read, holding the package and members.
    fs::path WriteImage(const std::string& name, const std::string& package, const std::vector<Testing::TarMember>& members)
    {
        const fs::path image = mFolder.Path() / "My Downloads" / (name + ".dmg");
        fs::create_directories(image.parent_path());
        // The archive is written member by member and not from a folder, so it can hold entries
        // that an ordinary user could not create on disk, such as devices. The character is tar's
        // type flag: '0' is a file, '5' a folder, '3' and '4' are character and block devices and
        // '6' is a fifo. The last two numbers are a device's major and minor number.
        std::vector<Testing::TarMember> all = {{"./", '5', 0755, "", 0, 0}, {"./KS5.pkg", '0', 0644, package, 0, 0}};
        all.insert(all.end(), members.begin(), members.end());
        EXPECT_TRUE(Testing::WriteTar(image, all));
        fs::permissions(image, fs::add_perms | fs::others_read);
        Brivant::Testing::OpenToOtherUsers(image.parent_path().string());
        return image;
    }

    Brivant::Testing::TempFolder mFolder;
};
} // namespace

TEST_F(InstallerTest, StatusFollowsVersionsAndTheFilesOnDisk)
{
    // Who wrote the files: the updater's marks say which of them it wrote, and as it wrote them.
    enum Writer
    {
        kUser,               // both files, if any: nothing is the updater's
        kUpdater,            // the installer file; a confirm file, if any, is the user's
        kUpdaterBoth,        // the installer file and its confirm file, as given
        kPartial,            // a partial download of the given size, kept for a resume
        kOverwritten,        // the updater's installer file and confirm file, then the installer written over in place
        kPartialOverwritten, // the updater's partial download, then written over in place
    };
    struct Case
    {
        std::string name, local, latest;
        long fileSize;       // -1: no installer file (nor partial download); above 4 GiB: sparse
        std::string confirm; // empty: no confirm file
        Writer writer;
        UpdateStatus expected;
        // The position at which a download would resume: the size of a partial download that is
        // still the updater's, otherwise 0.
        uint64_t resume;
        bool confirmKept;
    };
    // 5 GiB, or 5368709120 bytes, does not fit in 32 bits, so a size cut short anywhere on the way
    // would no longer match the confirm file.
    const uint64_t big = 5ull << 30;
    // A size of "0" never confirms a file, not even an empty one, as the case "empty file
    // confirmed empty" shows.
    const std::string underWay = "{\"size\": \"0\", \"checksum\": \"\"}";
    // Versions are compared by value, so "1.2.0" equals "1.2", and a latest version of "2",
    // without a dot, gives kUnknown. When no update is due the files on disk are left as they are.
    // When one is due, a confirm file is removed only if it is the updater's and confirms nothing;
    // one that the user wrote, or that lies beside a file the user has written over, stays.
    const std::vector<Case> cases = {
        {"no latest version", "1.0", "2", 100, "{\"size\": \"100\"}", kUpdaterBoth, kUnknown, 0, true},
        {"equal versions", "1.2.0", "1.2", 100, "{\"size\": \"100\"}", kUpdaterBoth, kUpToDate, 0, true},
        {"newer installed", "1.3", "1.2", -1, "", kUser, kUpToDate, 0, false},
        {"nothing on disk", "1.0", "1.2", -1, "", kUser, kUpdateNeeded, 0, false},
        {"partial download of the updater's", "1.0", "1.2", 700, "", kPartial, kDownloadPaused, 700, false},
        {"confirmed file", "1.0", "1.2", 100, "{\"size\": \"100\"}", kUpdaterBoth, kInstallerAvailable, 0, true},
        // A confirm file that confirms nothing goes; the whole file is downloaded again.
        {"confirm of another size", "1.0", "1.2", 100, "{\"size\": \"99\"}", kUpdaterBoth, kUpdateNeeded, 0, false},
        {"empty file confirmed empty", "1.0", "1.2", 0, "{\"size\": \"0\"}", kUpdaterBoth, kUpdateNeeded, 0, false},
        {"confirm not json", "1.0", "1.2", 100, "nonsense", kUpdaterBoth, kUpdateNeeded, 0, false},
        {"confirm without size", "1.0", "1.2", 100, "{\"checksum\": \"x\"}", kUpdaterBoth, kUpdateNeeded, 0, false},
        {"confirm with another member", "1.0", "1.2", 100, "{\"size\": \"100\", \"title\": \"x\"}", kUpdaterBoth,
         kInstallerAvailable, 0, true},
        {"confirm of the updater's without its file", "1.0", "1.2", -1, underWay, kUpdaterBoth, kUpdateNeeded, 0, false},
        {"sparse file over 4 GiB", "1.0", "1.2", static_cast<long>(big), "{\"size\": \"" + std::to_string(big) + "\"}",
         kUpdaterBoth, kInstallerAvailable, 0, true},
        // A file the updater did not write is the user's: nothing of it is taken up or deleted,
        // whatever lies beside it; and a confirm file of the user's makes the name no download's.
        {"file without confirm file", "1.0", "1.2", 700, "", kUser, kUpdateNeeded, 0, false},
        {"mark of a download under way beside the user's file", "1.0", "1.2", 700, underWay, kUser, kUpdateNeeded, 0,
         true},
        {"confirm beside the user's file", "1.0", "1.2", 100, "{\"size\": \"100\", \"checksum\": \"\"}", kUser,
         kUpdateNeeded, 0, true},
        {"mark without a file", "1.0", "1.2", -1, underWay, kUser, kUpdateNeeded, 0, true},
        {"confirm of the user's beside the updater's file", "1.0", "1.2", 100, "{\"size\": \"100\"}", kUpdater,
         kUpdateNeeded, 0, true},
        // Written over in place (the inode and the size kept): the user's from then on.
        {"the updater's confirmed file written over in place", "1.0", "1.2", 100, "{\"size\": \"100\"}", kOverwritten,
         kUpdateNeeded, 0, true},
        {"the updater's partial download written over in place", "1.0", "1.2", 700, "", kPartialOverwritten,
         kUpdateNeeded, 0, false},
    };
    const fs::path file = mFolder.Path() / "Setup.dmg";
    const fs::path confirmFile = file.string() + ".confirm";
    const fs::path partial = DownloadMarks::PartialFileOf(file);
    // Writes the same number of bytes over path in place, as cp, curl -o or a redirection of the
    // shell do, a second after the updater's last write (however quickly the test runs).
    const auto overwrite = [](const fs::path& path, char byte) {
        const uintmax_t size = fs::file_size(path);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        // Opening for reading as well as writing does not create a new file, and truncating keeps
        // the inode. A rewrite that put a new file in the old one's place would be easier to
        // notice and would not test this case.
        std::ofstream(path.string(), std::ios::binary | std::ios::in | std::ios::trunc)
            << std::string(static_cast<size_t>(size), byte);
        const timespec later[2] = {{before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec},
                                   {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // With the inode and the size proved equal, the modification time is the one value
        // compared here that differs from what the updater left.
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(static_cast<uintmax_t>(after.st_size), size);
    };
    for (const auto& c : cases)
    {
        // All cases share one path, so the files and the marks of the case before have to go. A
        // mark left behind would make the next case's user file look like the updater's.
        for (const fs::path& path : {file, confirmFile, partial})
            fs::remove(path);
        DownloadMarks::Forget(file);
        Installer installer("https://example.invalid/Setup.dmg", file, kUnknown);
        const bool partialCase = c.writer == kPartial || c.writer == kPartialOverwritten;
        if (partialCase)
        {
            ASSERT_TRUE(Testing::LeavePartialDownload(file, std::string(static_cast<size_t>(c.fileSize), 'p'))) << c.name;
        }
        if (!partialCase && (c.fileSize >= 0 || c.writer == kUpdaterBoth))
        {
            Write(file, "");
            // The file grows without data being written, so even the 5 GiB case takes hardly any
            // disk. A size of -1 becomes 0: such a case needs an empty file for a moment, to be
            // marked as the updater's, and removes it again once the confirm file is written.
            fs::resize_file(file, static_cast<uintmax_t>(std::max(0L, c.fileSize)));
        }
        if (c.writer == kUpdater || c.writer == kUpdaterBoth || c.writer == kOverwritten)
        {
            ASSERT_TRUE(Testing::MarkAsDownloaded(file)) << c.name;
        }
        if (c.writer == kUpdaterBoth || c.writer == kOverwritten)
        {
            // The updater's confirm file, as it writes one for a file of its own (which may go afterwards).
            std::string error;
            // Writing through DownloadMarks records the confirm file as the updater's. The plain
            // Write in the other branch leaves no such record, and that difference is what
            // separates the two kinds of case.
            ASSERT_TRUE(DownloadMarks::WriteConfirmFile(file, confirmFile, c.confirm, error)) << c.name << ": " << error;
            if (c.fileSize < 0)
                fs::remove(file);
        }
        else if (!c.confirm.empty())
        {
            Write(confirmFile, c.confirm);
        }
        if (c.writer == kOverwritten)
            overwrite(file, 'u');
        if (c.writer == kPartialOverwritten)
            overwrite(partial, 'u');
        // Created after the files are in place, so that it holds just what ComputeStatus logs.
        LogCapture log;
        installer.ComputeStatus(c.local, c.latest);
        EXPECT_EQ(installer.GetStatus(), c.expected) << c.name;
        EXPECT_EQ(installer.GetStartingPosition(), c.resume) << c.name;
        EXPECT_EQ(fs::exists(confirmFile), c.confirmKept) << c.name;
        if (c.confirm == "nonsense")
        {
            const auto errors = log.Messages("update_manager", "error");
            ASSERT_EQ(errors.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this compares
            // the beginning of the line and leaves the parser's own wording after the bracket
            // open.
            EXPECT_EQ(errors[0].rfind("Error reading confirm file \"" + confirmFile.string() + "\"(", 0), 0u) << errors[0];
        }
        if ((c.writer == kUser || c.writer == kOverwritten) && c.fileSize >= 0)
        {
            EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(c.fileSize)) << c.name;
        }
        // What the user wrote over the updater's files is the user's: nothing removes it.
        if (c.writer == kOverwritten || c.writer == kPartialOverwritten)
        {
            const fs::path written = c.writer == kOverwritten ? file : partial;
            EXPECT_FALSE(Installer::IsFreeOrOwn(file)) << c.name;
            // Acts on a copy, so the removal cannot change the installer under test, while both
            // name the same files on disk.
            Installer(installer).RemoveDownload();
            EXPECT_EQ(Read(written), std::string(static_cast<size_t>(c.fileSize), 'u')) << c.name;
        }
    }
}

TEST_F(InstallerTest, ADownloadInProgressKeepsItsStatusAndConstructionInitialises)
{
    // A default-constructed installer has no file: it reports an error and a progress of -1 until
    // it is given one.
    Installer fresh;
    EXPECT_FALSE(fresh.IsInitialized());
    EXPECT_EQ(fresh.GetStatus(), kError);
    EXPECT_DOUBLE_EQ(fresh.GetProgress(), -1.0);

    const fs::path file = mFolder.Path() / "Setup.dmg";
    Write(file, std::string(300, 'x'));
    Installer running("u", file, kDownloadInProgress);
    EXPECT_TRUE(running.IsInitialized());
    EXPECT_EQ(running.GetStatus(), kDownloadInProgress);
    // The 300 bytes on disk belong to a running download, so neither the versions nor the file may
    // change the status or set a position to resume from.
    running.ComputeStatus("1.0", "2.0");
    EXPECT_EQ(running.GetStatus(), kDownloadInProgress);
    EXPECT_EQ(running.GetStartingPosition(), 0u);
    // The status passed in is not taken over here: kUpdateNeeded becomes kUnknown until
    // ComputeStatus has looked at the versions and the files.
    EXPECT_EQ(Installer("u", file, kUpdateNeeded).GetStatus(), kUnknown);
}

TEST_F(InstallerTest, ConfirmFileHoldsSizeAndChecksumAsJsonStrings)
{
    const fs::path file = mFolder.Path() / "Setup.dmg";
    Write(file, "abc");
    Installer installer("u", file, kUnknown);
    ASSERT_TRUE(Testing::MarkAsDownloaded(file));
    // With an empty argument the checksum is computed from the file's three bytes; a checksum that
    // is passed in is written as it stands.
    EXPECT_TRUE(installer.ConfirmDownload(""));
    EXPECT_EQ(installer.GetConfirmFile(), fs::path(file.string() + ".confirm"));
    EXPECT_EQ(Read(installer.GetConfirmFile()),
              "{\n    \"size\": \"3\",\n    \"checksum\": \"900150983cd24fb0d6963f7d28e17f72\"\n}\n");
    EXPECT_TRUE(installer.ConfirmDownload("given"));
    EXPECT_NE(Read(installer.GetConfirmFile()).find("\"checksum\": \"given\""), std::string::npos);
    // The checksum "given" does not belong to the content, yet the installer counts as available.
    // ComputeStatus goes by the size and the marks; the content is compared when the install runs.
    installer.ComputeStatus("1.0", "1.1");
    EXPECT_EQ(installer.GetStatus(), kInstallerAvailable);
}

TEST_F(InstallerTest, ADiskImageMountsOnTheNextFreeNameAndItsPackageReachesTheHelper)
{
    FakeAuthorizer authorizer;
    const fs::path root = mFolder.Path() / "root";
    TestHelperDaemon helper((mFolder.Path() / "run").string(), root.string(), "ok");
    ASSERT_TRUE(helper.IsRunning());
    // The base name and "-1" are taken by folders of somebody else, so the image has to go to
    // "-2", and both folders must still be left alone afterwards.
    fs::create_directories(Volumes() / "updatemanager");
    fs::create_directories(Volumes() / "updatemanager-1");

    const fs::path image = MakeImage("Setup KS5.dmg", [&](const fs::path& contents) {
        MakePackage(contents / "KS5-Installer.pkg", "Applications/KS5.txt", "installed!");
    });
    auto installer = Confirmed(image, true);
    LogCapture log;
    // The lines about mounting and unmounting are logged at debug level, so the capture has to be
    // lowered to it.
    log.SetLevel("install", kLogDebug);
    installer->Run();

    EXPECT_EQ(installer->GetStatus(), kInstallComplete);
    // The request is one line of text: the client's name, a tab and the command with blanks
    // between its words. A blank or a quote in the package path would therefore change the
    // command. The target is "/", while the test daemon unpacks below its own root folder.
    EXPECT_EQ(helper.Requests(), std::vector<std::string>{"updater\trun /usr/sbin/installer -verboseR -target / -pkg " +
                                                          (Volumes() / "updatemanager-2" / "KS5-Installer.pkg").string()});
    EXPECT_EQ(Read(root / "Applications" / "KS5.txt"), "installed!");
    EXPECT_EQ(authorizer.mLabel, "com.Brivant.UpdaterHelper");
    EXPECT_FALSE(fs::exists(Volumes() / "updatemanager-2"));
    EXPECT_TRUE(fs::exists(Volumes() / "updatemanager-1"));
    const auto debug = log.Messages("install", "debug");
    EXPECT_NE(std::find(debug.begin(), debug.end(),
                        "\"" + (Volumes() / "updatemanager-2").string() + "\" has been succesfully mounted."),
              debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), "\"" + (Volumes() / "updatemanager-2").string() + "\" unmounted succesfully"),
              debug.end());
}

TEST_F(InstallerTest, HelperFailuresEndInError)
{
    const fs::path image = MakeImage("Setup.dmg", [&](const fs::path& contents) {
        MakePackage(contents / "KS5.pkg", "a.txt", "a");
    });
    struct Case
    {
        std::string name;
        bool authorize;
        std::string mode; // empty: no helper
        int requests;
        int minimumMs;
        std::string error; // the helper's line, empty for none
    };
    // The client's text ends in a blank, and the log line keeps it.
    const std::string unreachable = "The installer helper could not be reached: Connection to server process failed. ";
    // The times are lower bounds for a whole run. In the last case a helper is running and still
    // gets no request, which shows that authorization comes before anything is sent.
    const std::vector<Case> cases = {
        {"helper answers OK", true, "wrong", 1, 100, "The installer helper answered 'OK'"},
        {"no helper", true, "", 0, 500, unreachable},
        {"helper dies", true, "die", 1, 100, unreachable},
        {"authorization refused", false, "ok", 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        FakeAuthorizer authorizer(c.authorize);
        std::unique_ptr<TestHelperDaemon> helper;
        // An empty mode leaves the pointer null, so no socket is served in that case and the count
        // of requests is skipped below.
        if (!c.mode.empty())
            helper = std::make_unique<TestHelperDaemon>((mFolder.Path() / "run").string(),
                                                        (mFolder.Path() / "root").string(), c.mode);
        auto installer = Confirmed(image, true);
        const auto start = std::chrono::steady_clock::now();
        installer->Run();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(installer->GetStatus(), kError) << c.name;
        EXPECT_GE(elapsed, std::chrono::milliseconds(c.minimumMs)) << c.name;
        std::vector<std::string> expected = c.error.empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.error};
        expected.push_back("Error during install of " + image.string());
        EXPECT_EQ(log.Messages("install", "error"), expected) << c.name;
        if (helper)
        {
            EXPECT_EQ(static_cast<int>(helper->Requests().size()), c.requests) << c.name;
        }
        // An iterator over an empty folder equals the end iterator, so this holds only if neither
        // a mount folder nor a lock file is left. A missing volumes folder would throw instead.
        EXPECT_EQ(fs::directory_iterator(Volumes()), fs::directory_iterator()) << c.name;
    }
}

TEST_F(InstallerTest, APackageNameThatCouldSplitOrQuoteAWordNeverReachesTheHelper)
{
    FakeAuthorizer authorizer;
    TestHelperDaemon helper((mFolder.Path() / "run").string(), (mFolder.Path() / "root").string(), "ok");
    ASSERT_TRUE(helper.IsRunning());
    struct Case
    {
        std::string name;  // of the package in the image
        std::string shown; // in the refusal line
    };
    // The log escapes what it shows: the newline appears as \x0a, and the quote gets an "&" before
    // it, as Boost writes quoted paths. "-allowUntrusted.pkg" is made up of permitted characters
    // only and is refused all the same, while an inner hyphen as in "KS5-Installer.pkg" passes.
    // The accented letter is refused because the permitted letters do not include it.
    const std::vector<Case> cases = {
        {"a;b.pkg", "a;b.pkg"},   {"$(id).pkg", "$(id).pkg"},           {"a b.pkg", "a b.pkg"},
        {"a\nb.pkg", "a\\x0ab.pkg"}, {"`id`.pkg", "`id`.pkg"},           {"-allowUntrusted.pkg", "-allowUntrusted.pkg"},
        {"a\"b.pkg", "a&\"b.pkg"},  {"Ins\xc3\xa9.pkg", "Ins\xc3\xa9.pkg"},
    };
    int image = 0;
    for (const auto& c : cases)
    {
        // A new number for each image gives each a contents folder of its own. With one shared
        // name the refused packages would pile up in it, and the case could no longer tell which
        // of them was found.
        const fs::path file = MakeImage("Setup" + std::to_string(image++) + ".dmg", [&](const fs::path& contents) {
            MakePackage(contents / c.name, "a.txt", "a");
        });
        auto installer = Confirmed(file, true);
        LogCapture log;
        installer->Run();
        EXPECT_EQ(installer->GetStatus(), kError) << c.shown;
        EXPECT_EQ(log.Messages("install", "error"),
                  (std::vector<std::string>{"Refused the package \"" + c.shown +
                                                "\": a name for the installer helper holds only letters, digits and "
                                                "\"._-+%\"",
                                            "Error during install of " + file.string()}))
            << c.shown;
        EXPECT_EQ(fs::directory_iterator(Volumes()), fs::directory_iterator()) << c.shown;
    }
    // The helper ran through all the cases, so its empty list means that the refusal came before
    // sending and not that nobody was there to listen.
    EXPECT_TRUE(helper.Requests().empty());

    // The same names are opened for the user, by an argument vector.
    FakeOpener opener;
    auto manual = Confirmed(MakeImage("Manual.dmg", [&](const fs::path& c) { MakePackage(c / "a;b c.pkg", "a", "a"); }),
                            false);
    manual->Run();
    EXPECT_EQ(manual->GetStatus(), kInstallComplete);
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{(Volumes() / "updatemanager" / "a;b c.pkg").string()});
}

TEST_F(InstallerTest, WhatTheImageHoldsDecidesTheOutcome)
{
    FakeAuthorizer authorizer;
    TestHelperDaemon helper((mFolder.Path() / "run").string(), (mFolder.Path() / "root").string(), "ok");
    ASSERT_TRUE(helper.IsRunning());
    struct Case
    {
        std::string name;
        std::function<void(const fs::path&)> fill;
        UpdateStatus expected;
    };
    // A package is looked for in the top folder of the image only, by its extension in small
    // letters, and must be a regular file. Anything else ends in an error, and the mount folder
    // has to be gone afterwards in the failing cases too.
    const std::vector<Case> cases = {
        {"package in a sub-folder",
         [&](const fs::path& c) { MakePackage(c / "sub" / "KS5.pkg", "a", "a"); }, kError},
        {"package that is a folder", [&](const fs::path& c) { fs::create_directories(c / "KS5.pkg"); }, kError},
        {"package in capitals", [&](const fs::path& c) { MakePackage(c / "KS5.PKG", "a", "a"); }, kError},
        {"no package", [&](const fs::path& c) { Write(c / "readme.txt", "r"); }, kError},
        {"package that is a symbolic link out of the image",
         [&](const fs::path& c) {
             // The link leads to a valid package, so the refusal is down to the link itself and
             // not to what it points at.
             MakePackage(mFolder.Path() / "outside" / "Evil.pkg", "a", "a");
             fs::create_symlink(mFolder.Path() / "outside" / "Evil.pkg", c / "KS5.pkg");
         },
         kError},
        {"one package among files",
         [&](const fs::path& c) {
             Write(c / "readme.txt", "r");
             MakePackage(c / "KS5.pkg", "a", "a");
         },
         kInstallComplete},
    };
    int image = 0;
    for (const auto& c : cases)
    {
        auto installer = Confirmed(MakeImage("Setup" + std::to_string(image++) + ".dmg", c.fill), true);
        installer->Run();
        EXPECT_EQ(installer->GetStatus(), c.expected) << c.name;
        EXPECT_EQ(fs::directory_iterator(Volumes()), fs::directory_iterator()) << c.name;
    }
}

TEST_F(InstallerTest, OtherFilesAreOpenedForTheUserAndFailuresAreReported)
{
    struct Case
    {
        std::string name, file;
        bool openerResult;
        UpdateStatus expected;
        bool opened;
    };
    // The file's content is the same in each case, so the name decides the path taken: ".dmg" in
    // small letters is mounted, anything else goes to the opener as it is. "Setup.DMG" is
    // therefore opened without a mount, while "Broken.dmg" fails at the mount and never reaches
    // the opener.
    const std::vector<Case> cases = {
        {"package file", "KS5.pkg", true, kInstallComplete, true},
        {"image named in capitals", "Setup.DMG", true, kInstallComplete, true},
        {"opening tool fails", "KS5.pkg", false, kError, true},
        {"image that is no archive", "Broken.dmg", true, kError, false},
    };
    for (const auto& c : cases)
    {
        FakeOpener opener(c.openerResult);
        const fs::path file = mFolder.Path() / "My Downloads" / c.file;
        Write(file, "not an archive");
        auto installer = Confirmed(file, false);
        installer->Run();
        EXPECT_EQ(installer->GetStatus(), c.expected) << c.name;
        EXPECT_EQ(opener.Paths(), c.opened ? std::vector<std::string>{file.string()} : std::vector<std::string>{})
            << c.name;
        // A mount that fails must not leave its folder behind, or the next install would have to
        // move on to another name.
        EXPECT_FALSE(fs::exists(Volumes() / "updatemanager")) << c.name;
    }
}

TEST_F(InstallerTest, OnlyTheVerifiedFileIsInstalled)
{
    FakeOpener opener;
    const fs::path file = mFolder.Path() / "KS5.pkg";
    // "verified" and the "tampered" written later are both 8 bytes long, so the size does not give
    // the change away.
    Write(file, "verified");
    // A fixed time, set before the file is confirmed, can be put back exactly later on. That makes
    // it possible to test the check of the content apart from the check of the time.
    const timespec old[2] = {{978307200, 0}, {978307200, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    auto installer = Confirmed(file, false);

    // Written over in place by the user: no longer the updater's, whatever it holds.
    Write(file, "tampered");
    LogCapture log;
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kError);
    EXPECT_TRUE(opener.Paths().empty());
    EXPECT_TRUE(log.Contains("install", "\"" + file.string() + "\" is not the updater's confirmed download"));

    // Changed with its size and time kept: its content is checked again all the same.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    installer->SetStatus(kInstallInProgress);
    log.Clear();
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kError);
    EXPECT_TRUE(opener.Paths().empty());
    EXPECT_TRUE(log.Contains("install", "does not match its confirm file"));

    fs::remove(file);
    installer->SetStatus(kInstallInProgress);
    log.Clear();
    installer->Run();
    // A missing file is not an error of the install: the status goes back to kUpdateNeeded.
    EXPECT_EQ(installer->GetStatus(), kUpdateNeeded);
    EXPECT_EQ(log.Messages("install", "error"), std::vector<std::string>{"\"" + file.string() + "\" does not exist"});
}

TEST_F(InstallerTest, VolumeNamesAndPackageSearch)
{
    const fs::path base = Volumes() / "updatemanager";
    // The plain name is returned while it is free; numbers are added only once it exists, starting
    // at "-1".
    EXPECT_EQ(Installer::FindAvailableVolume(base), base);
    fs::create_directories(base);
    EXPECT_EQ(Installer::FindAvailableVolume(base), fs::path(base.string() + "-1"));

    Installer installer;
    // A folder that does not exist gives an empty result and does not throw, just as a folder
    // without a match does.
    EXPECT_EQ(installer.FindFileWithExtension(mFolder.Path() / "absent", "pkg"), "");
    Write(mFolder.Path() / "pkgs" / "a.PKG", "x");
    // The last extension counts, so "b.pkg.txt" is a text file, and "a.PKG" fails because the
    // comparison heeds case.
    Write(mFolder.Path() / "pkgs" / "b.pkg.txt", "x");
    EXPECT_EQ(installer.FindFileWithExtension(mFolder.Path() / "pkgs", "pkg"), "");
    Write(mFolder.Path() / "pkgs" / "c.pkg", "x");
    EXPECT_EQ(installer.FindFileWithExtension(mFolder.Path() / "pkgs", "pkg"), (mFolder.Path() / "pkgs" / "c.pkg").string());
}

TEST_F(InstallerTest, TheHelperSocketMissingIsReported)
{
    // No fake authorizer is set here, so the missing socket is reported before a connection is
    // tried. In HelperFailuresEndInError the fake one agrees, and the same missing helper shows up
    // as a failed connection.
    LogCapture log;
    auto installer = Confirmed(MakeImage("Setup.dmg", [&](const fs::path& c) { MakePackage(c / "KS5.pkg", "a", "a"); }),
                               true);
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kError);
    const auto errors = log.Messages("install", "error");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "The installer helper is not running: no socket \"" +
                             (mFolder.Path() / "run" / "com.Brivant.UpdaterHelper.sock").string() + "\"");
}

TEST_F(InstallerTest, ASilentHelperIsGivenUpAfterTheReplyTimeOutOrAtOnceWhenCancelled)
{
    FakeAuthorizer authorizer;
    TestHelperDaemon helper((mFolder.Path() / "run").string(), (mFolder.Path() / "root").string(), "silent");
    ASSERT_TRUE(helper.IsRunning());
    const fs::path image = MakeImage("Setup.dmg", [&](const fs::path& c) { MakePackage(c / "KS5.pkg", "a", "a"); });
    // The time-out is shared by all installers, so it is saved here and put back once both runs
    // are over.
    const auto saved = Installer::GetHelperReplyTimeout();

    // No reply within the time-out: the helper may still be installing, so nothing is sent again.
    Installer::SetHelperReplyTimeout(std::chrono::milliseconds(300));
    LogCapture log;
    auto installer = Confirmed(image, true);
    auto start = std::chrono::steady_clock::now();
    installer->Run();
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(installer->GetStatus(), kError);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::milliseconds(300) + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(elapsed);
    EXPECT_EQ(helper.Requests().size(), 1u);
    EXPECT_TRUE(log.Contains("install", "The installer helper did not answer within 300 ms"));

    // Without a time-out worth waiting for, a cancel from another thread ends the wait.
    TestHelperDaemon second((mFolder.Path() / "run").string(), (mFolder.Path() / "root").string(), "silent");
    ASSERT_TRUE(second.IsRunning());
    // Ten minutes is far beyond the bound checked below, so only the cancel can bring the run to
    // an end in time.
    Installer::SetHelperReplyTimeout(std::chrono::minutes(10));
    auto waiting = Confirmed(image, true);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        waiting->Cancel();
    });
    start = std::chrono::steady_clock::now();
    waiting->Run();
    elapsed = std::chrono::steady_clock::now() - start;
    // The thread uses the installer by reference, so it has to be finished before the installer
    // goes.
    canceller.join();
    Installer::SetHelperReplyTimeout(saved);
    EXPECT_EQ(waiting->GetStatus(), kError);
    EXPECT_LT(elapsed, std::chrono::milliseconds(300) + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(elapsed);
    // The second daemon serves the same folder and received this request, so the cancel ended a
    // wait for a reply and not an install that had yet to ask.
    EXPECT_EQ(second.Requests().size(), 1u);
    EXPECT_TRUE(log.Contains("install", "Install through the installer helper stopped: the program is quitting"));
    EXPECT_EQ(fs::directory_iterator(Volumes()), fs::directory_iterator());
}

TEST_F(InstallerTest, AnInstallerHandedToTheUserKeepsItsFilesAndIsNotCountedAsInstalled)
{
    FakeOpener opener(Platform::OpenResult::kHandedToUser);
    const fs::path image = MakeImage("Setup.dmg", [&](const fs::path& c) { MakePackage(c / "KS5.pkg", "a", "a"); });
    auto installer = Confirmed(image, false);
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kInstallerAvailable);
    const fs::path package = Volumes() / "updatemanager" / "KS5.pkg";
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{package.string()});
    // The program the user was handed to still reads the package from the mount folder, so Run
    // must not unmount it. The image and its confirm file stay as well, since nobody knows yet
    // whether the user went through with the install.
    EXPECT_TRUE(fs::is_regular_file(package));
    EXPECT_TRUE(fs::exists(image));
    EXPECT_TRUE(fs::exists(installer->GetConfirmFile()));
    installer->ComputeStatus("1.0", "2.0");
    EXPECT_EQ(installer->GetStatus(), kInstallerAvailable);

    // Another install leaves the mount point in use alone; opening again reuses the place.
    auto other = Confirmed(image, false);
    other->Run();
    EXPECT_TRUE(fs::is_regular_file(package));
    // The first mount is still in use, so the second installer gets "updatemanager-1" and must not
    // clear the first one away as a leftover.
    EXPECT_EQ(opener.Paths().back(), (Volumes() / "updatemanager-1" / "KS5.pkg").string());
    installer->SetStatus(kInstallInProgress);
    installer->Run();
    EXPECT_EQ(opener.Paths().back(), package.string());

    // The real opener hands every installer it opened to the user; a tool that fails is a failure.
    EXPECT_EQ(Platform::XdgInstallerOpener("/bin/true").Open(image.string()), Platform::OpenResult::kHandedToUser);
    EXPECT_EQ(Platform::XdgInstallerOpener("/bin/false").Open(image.string()), Platform::OpenResult::kFailed);
}

TEST(ImageExpansion, IsBoundedByTheImagesSizeAndTheFreeDisk)
{
    using Platform::TarDiskImages;
    const uint64_t mib = 1u << 20;
    const uint64_t plenty = 1000 * 1024 * mib;
    struct Case
    {
        uint64_t imageSize, freeSpace, limit;
    };
    // The limit fits twenty times the image, at least 16 MiB, and never more than the free space
    // less 64 MiB. 54 KiB times twenty is about 1 MiB, so the 16 MiB apply; 10 MiB gives 200 MiB;
    // with 100 MiB free, 36 MiB are left. With 64 MiB or less free the result is 0 and does not
    // wrap below zero, and in the last case the multiplication must not overflow.
    for (const Case& c : {Case{54 * 1024, plenty, 16 * mib}, Case{10 * mib, plenty, 200 * mib},
                          Case{10 * mib, 100 * mib, 36 * mib}, Case{10 * mib, 64 * mib, 0}, Case{10 * mib, 0, 0},
                          Case{UINT64_MAX / 2, UINT64_MAX, UINT64_MAX - 64 * mib}})
        EXPECT_EQ(TarDiskImages::ExpansionLimit(c.imageSize, c.freeSpace), c.limit) << c.imageSize << " " << c.freeSpace;
}

TEST_F(InstallerTest, ACompressedImageIsMountedOnlyWithinItsBound)
{
    FakeAuthorizer authorizer;
    const fs::path root = mFolder.Path() / "root";
    TestHelperDaemon helper((mFolder.Path() / "run").string(), root.string(), "ok");
    ASSERT_TRUE(helper.IsRunning());
    const fs::path downloads = mFolder.Path() / "My Downloads";
    fs::create_directories(downloads);

    // Within its bound: installed as an uncompressed image is.
    const fs::path small = mFolder.Path() / "small";
    MakePackage(small / "KS5.pkg", "Applications/KS5.txt", "installed!");
    ASSERT_TRUE(Testing::MakeTar(small, downloads / "Small.dmg", "xz -0"));
    auto installer = Confirmed(downloads / "Small.dmg", true);
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kInstallComplete);
    EXPECT_EQ(Read(root / "Applications" / "KS5.txt"), "installed!");
    ASSERT_EQ(helper.Requests().size(), 1u);

    // Some 15 KB of xz holding a 100 MiB package of zeros: refused from its listing, before a byte is written.
    const fs::path bomb = mFolder.Path() / "bomb";
    fs::create_directories(bomb);
    Write(bomb / "zeros.pkg", "");
    // The package is 104857600 bytes of zeros, a sparse file that compresses to almost nothing.
    fs::resize_file(bomb / "zeros.pkg", 100u << 20);
    const fs::path image = downloads / "Setup.dmg";
    ASSERT_TRUE(Testing::MakeTar(bomb, image, "xz -0"));
    // Below 100000 bytes, twenty times the image is under 2 MB, so the 16 MiB minimum is the bound
    // that applies and the one the log line must name. A larger image would raise the bound and
    // spoil the comparison.
    ASSERT_LT(fs::file_size(image), 100000u);
    installer = Confirmed(image, true);
    LogCapture log;
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kError);
    // The one request is that of the small image before: the refused image never reached the
    // helper.
    EXPECT_EQ(helper.Requests().size(), 1u);
    EXPECT_TRUE(log.Contains("install", "The image \"" + image.string() + "\" is not mounted: it expands to more than " +
                                            std::to_string(16u << 20) + " bytes"));
    EXPECT_TRUE(log.Contains("install", "Error during install of " + image.string()));
    EXPECT_EQ(fs::directory_iterator(Volumes()), fs::directory_iterator());
}

TEST(ToolsRun, DieWithTheThreadThatWaitsForThem)
{
    Brivant::Testing::TempFolder folder;
    const fs::path pidFile = folder.Path() / "tool.pid";
    // The child stands for the program that waits for a tool. It has to be a process of its own
    // because the test kills it.
    const pid_t waiter = fork();
    ASSERT_GE(waiter, 0);
    if (waiter == 0)
    {
        // The shell writes its own process number and then turns into sleep through exec, so the
        // file names the tool itself and not a shell around it. The 30 seconds outlast the 10
        // second limit below, so the tool cannot pass the test by ending by itself.
        Platform::RunProcess({"/bin/sh", "-c", "echo $$ > '" + pidFile.string() + "'; exec sleep 30"});
        _exit(0);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Read(pidFile).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t tool = static_cast<pid_t>(std::stol(Read(pidFile)));
    // SIGKILL cannot be caught, so the waiting program has no chance to end its tool.
    kill(waiter, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
    // The tool, a child of the killed process, is ended by the system (a zombie until someone reaps it).
    const auto alive = [&] {
        const std::string stat = Read("/proc/" + std::to_string(tool) + "/stat");
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    };
    while (alive() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(alive());
}

// A descriptor the update program was handed (the lock of the program it starts again) is
// inheritable; an installer opened for the user must not carry it off.
TEST(ToolsRun, InheritOnlyTheStandardDescriptors)
{
    Brivant::Testing::TempFolder folder;
    const std::string lockPath = (folder.Path() / "program.lock").string();
    // Opened without O_CLOEXEC, so the descriptor would pass to a child unless RunProcess prevents
    // it.
    const int held = ::open(lockPath.c_str(), O_WRONLY | O_CREAT, 0644);
    // Number 3 or higher keeps it apart from the three standard descriptors, which a tool is meant
    // to get.
    ASSERT_GE(held, 3);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string output = (folder.Path() / "tool.out").string();
    // Asks from inside the tool: the shell looks for the number among its own open descriptors and
    // answers with its exit status.
    const auto present = [&](int fd) {
        const std::string test = "[ -e /proc/self/fd/" + std::to_string(fd) + " ]";
        return Platform::RunProcess({"/bin/sh", "-c", test}, output) == 0;
    };
    EXPECT_FALSE(present(held));
    // Descriptors 1 and 2 are the counter-check: were the question itself broken, these two would
    // come out as missing too.
    EXPECT_TRUE(present(1));
    EXPECT_TRUE(present(2));
    // A tool that leaves a process behind leaves the lock free.
    EXPECT_EQ(Platform::RunProcess({"/bin/sh", "-c", "sleep 30 > /dev/null 2>&1 & echo $! > '" + folder.Path().string() + "/left.pid'"}),
              0);
    // An flock belongs to the open file and not to the process, so a descriptor from a second open
    // competes with the first even here. A child that had inherited "held" would share its lock
    // and keep it after the close below, and this attempt would fail while the sleep is still
    // running.
    const int other = ::open(lockPath.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ::close(held);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    // The sleep left in the background outlives the shell that started it, so the test ends it by
    // the number the shell wrote down.
    const std::string left = Read(folder.Path() / "left.pid");
    if (!left.empty())
        kill(static_cast<pid_t>(std::stol(left)), SIGKILL);
}

TEST_F(InstallerTest, MountPointsLeftByACrashAreRemovedByTheNextRun)
{
    fs::create_directories(Volumes());
    // A process that crashes while it holds a mount point: the system lets its lock go.
    const fs::path crashed = Volumes() / "updatemanager";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child takes the lock and makes the folder as an install does, then kills itself
        // before any destructor runs. The lock file and the folder stay on disk, but nobody holds
        // the lock any more. If either step fails it ends with 1, and the check for a signal below
        // stops the test.
        Platform::VolumeLock lock;
        if (lock.Acquire(crashed.string()) && mkdir(crashed.c_str(), 0700) == 0)
            raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    Write(crashed / "KS5.pkg", "left behind");
    // A mount point in use by a running install, and a folder that is not the installer's.
    Platform::VolumeLock running;
    // This lock is held until the test ends, which marks "updatemanager-1" as a mount in use.
    ASSERT_TRUE(running.Acquire((Volumes() / "updatemanager-1").string()));
    fs::create_directories(Volumes() / "updatemanager-1");
    // No lock file lies beside this folder, so nothing shows it to be the installer's, and it must
    // be left alone even though it bears a fitting name.
    fs::create_directories(Volumes() / "updatemanager-2");

    FakeOpener opener;
    LogCapture log;
    log.SetLevel("install", kLogNotice);
    auto installer = Confirmed(MakeImage("Setup.dmg", [&](const fs::path& c) { MakePackage(c / "KS5.pkg", "a", "a"); }),
                               false);
    installer->Run();
    EXPECT_EQ(installer->GetStatus(), kInstallComplete);
    // The leftover is removed before a name is chosen, so the new mount gets the plain name again
    // and does not move on to a number.
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{(crashed / "KS5.pkg").string()});
    EXPECT_TRUE(log.Contains("install", "Removing the mount point \"" + crashed.string() + "\" left by an earlier run"));
    std::vector<std::string> left;
    for (fs::directory_iterator entry(Volumes()); entry != fs::directory_iterator(); ++entry)
        left.push_back(entry->path().filename().string());
    std::sort(left.begin(), left.end());
    // The crashed run's folder and lock file are gone, and so is the new run's own mount. What
    // stays is the folder in use with its held lock and the folder without a lock.
    EXPECT_EQ(left, (std::vector<std::string>{"updatemanager-1", "updatemanager-1.lock", "updatemanager-2"}));
}

TEST_F(InstallerTest, AnImageHoldsNoDeviceFifoOrSetIdBitOnceMountedWhoeverMountsIt)
{
    const std::string package = SmallPackage();
    struct Case
    {
        std::string name;
        Testing::TarMember member;
        std::string refusal; // empty: mounted, without special files or bits
    };
    // Two rules are at work: a device or a fifo makes the installer refuse the whole image, while
    // set-id bits are dropped and the image is mounted without them. The modes are wide open, as a
    // device that all may write would be the most useful one to smuggle in.
    const std::vector<Case> cases = {
        {"block device open to all", {"./disk", '4', 0666, "", 7, 0}, "it holds a block device"},
        {"character device", {"./null", '3', 0666, "", 1, 3}, "it holds a character device"},
        {"fifo", {"./pipe", '6', 0666, "", 0, 0}, "it holds a fifo"},
        {"set-user-id file of root", {"./tool", '0', 04755, "#!/bin/sh\n", 0, 0}, ""},
        {"set-group-id file", {"./group-tool", '0', 02755, "#!/bin/sh\n", 0, 0}, ""},
        {"set-group-id folder", {"./shared", '5', 02777, "", 0, 0}, ""},
    };
    // What a mount leaves: "refused", or "mounted" followed by every special file or bit found.
    const auto mount = [](const fs::path& image, const fs::path& mountPoint) {
        // A refusal must also leave no mount folder. The outcome is returned as text, so the same
        // function can report from a run as another user.
        if (!Installer::MountVolume(image, mountPoint))
            return std::string(fs::exists(mountPoint) ? "refused, mount point left" : "refused");
        std::string found = "mounted";
        for (fs::recursive_directory_iterator entry(mountPoint); entry != fs::recursive_directory_iterator(); ++entry)
        {
            // lstat looks at the entry itself, so a symbolic link is judged as a link and not by
            // its target.
            struct stat info {};
            ::lstat(entry->path().c_str(), &info);
            if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode))
                found += ", special file " + entry->path().filename().string();
            if ((info.st_mode & (S_ISUID | S_ISGID)) != 0)
                found += ", set-id bit on " + entry->path().filename().string();
        }
        Installer::UnmountVolume(mountPoint);
        return found;
    };
    // Another user's mounts go to a folder that user may write.
    const fs::path others = OthersFolder();
    for (const Case& c : cases)
    {
        const fs::path image = WriteImage(c.name, package, {c.member});
        const std::string expected = c.refusal.empty() ? "mounted" : "refused";

        LogCapture log;
        EXPECT_EQ(mount(image, Volumes() / "updatemanager"), expected) << c.name << " (as " << ::geteuid() << ")";
        if (!c.refusal.empty())
        {
            EXPECT_TRUE(log.Contains("install", "The image \"" + image.string() + "\" is not mounted: " + c.refusal))
                << c.name;
        }

        // The mount is repeated without root rights, because unpacking as root keeps owners, modes
        // and devices that an ordinary user's unpacking would not. The outcome must be the same
        // for both.
        const std::optional<std::string> asOther =
            Brivant::Testing::RunUnprivileged([&] { return mount(image, others / "updatemanager"); });
        ASSERT_TRUE(asOther.has_value()) << c.name;
        EXPECT_EQ(*asOther, expected) << c.name << " (as nobody)";
    }
}
} // namespace Brivant::UpdateManager

namespace Brivant::UpdateManager
{
// An image may hold folders that its user cannot write, or not even enter: mounted as root or as a
// user, its mount folder goes whole when it is unmounted, and a killed run's goes at the next
// start, so that each run mounts at the same name again.
TEST_F(InstallerTest, AnImageWithFoldersItsUserCannotWriteLeavesNoMountFolderWhoeverMountsIt)
{
    const std::string package = SmallPackage();
    struct Case
    {
        std::string name;
        std::vector<Testing::TarMember> members;
    };
    // The folders come before their content in the archive. Setting their modes at once would keep
    // an ordinary user from creating the files inside, and removing the tree later needs write and
    // enter rights on each folder again. Root is not held back by these modes, so trouble shows up
    // mainly in the run as another user.
    const std::vector<Case> cases = {
        {"a read-only folder with a read-only file", {{"./locked", '5', 0555, "", 0, 0}, {"./locked/file", '0', 0444, "x", 0, 0}}},
        {"a folder no one may enter",
         {{"./closed", '5', 0000, "", 0, 0}, {"./closed/file", '0', 0644, "y", 0, 0}, {"./closed/sub", '5', 0700, "", 0, 0}}},
        {"read-only folders in read-only folders",
         {{"./a", '5', 0500, "", 0, 0},
          {"./a/b", '5', 0500, "", 0, 0},
          {"./a/b/c", '5', 0555, "", 0, 0},
          {"./a/b/c/file", '0', 0400, "z", 0, 0},
          {"./a/side", '0', 0000, "w", 0, 0}}},
    };
    // Mounts twice on the same base, unmounting in between, and removes a mount left by a killed run:
    // what is left in the volumes folder after each step.
    const auto mountAndUnmount = [](const fs::path& image, const fs::path& volumes) {
        const fs::path base = volumes / Installer::kVolumeName;
        std::string seen;
        // The second round proves the first one's cleaning up: had anything been left,
        // FindAvailableVolume would give "updatemanager-1" and the text would differ.
        for (int round = 0; round < 2; ++round)
        {
            const fs::path mountPoint = Installer::FindAvailableVolume(base);
            seen += mountPoint.filename().string();
            seen += Installer::MountVolume(image, mountPoint) ? " mounted" : " refused";
            Installer::UnmountVolume(mountPoint);
            seen += fs::exists(mountPoint) ? ", left; " : ", gone; ";
        }
        // A run killed during the extraction: its mount folder and its free lock stay behind.
        if (!Installer::MountVolume(image, base))
            return seen + "not mounted again";
        // An empty lock file that nobody holds turns the mounted folder into what a killed run
        // leaves. Without it RemoveStaleVolumes would have no sign that the folder is the
        // installer's.
        std::ofstream(Platform::VolumeLock::LockFile(base.string())).close();
        Installer::RemoveStaleVolumes(base);
        return seen + (fs::exists(base) ? "a killed run's left" : "a killed run's gone");
    };
    const std::string expected = "updatemanager mounted, gone; updatemanager mounted, gone; a killed run's gone";
    const fs::path others = OthersFolder();
    for (const Case& c : cases)
    {
        const fs::path image = WriteImage(c.name, package, c.members);
        EXPECT_EQ(mountAndUnmount(image, Volumes()), expected) << c.name << " (as " << ::geteuid() << ")";
        const fs::path theirs = others / c.name;
        const std::optional<std::string> asOther = Brivant::Testing::RunUnprivileged([&] {
            // Made inside the call, so the folder belongs to the other user, who can then create
            // and remove mount folders in it.
            fs::create_directories(theirs);
            return mountAndUnmount(image, theirs);
        });
        ASSERT_TRUE(asOther.has_value()) << c.name;
        EXPECT_EQ(*asOther, expected) << c.name << " (as nobody)";
    }
}
} // namespace Brivant::UpdateManager

namespace Brivant::UpdateManager
{
// A neighbour who could write the mount folders, their folder or what they lead to swaps the
// extracted package for one of theirs once the image is mounted, before the package goes to the
// helper: the mount folders are the user's alone and used by descriptor, and the helper installs
// the package opened in them, so nothing of the neighbour's is ever installed.
TEST_F(InstallerTest, APackageSwappedInTheMountFolderByAnotherUserIsNeverInstalled)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's swap needs root rights to act as the user \"nobody\"";
    FakeAuthorizer authorizer;
    const fs::path root = mFolder.Path() / "root";
    // This package is built first and its bytes are read at once, because the installer's own
    // package has the same name and writes over the shared payload folder. Both install the same
    // file, so its content, "theirs" or "ours", tells which one got through.
    MakePackage(mFolder.Path() / "theirs" / "KS5.pkg", "Applications/KS5.txt", "theirs");
    const std::string theirs = Read(mFolder.Path() / "theirs" / "KS5.pkg");
    const fs::path image = MakeImage("Setup.dmg", [&](const fs::path& contents) {
        MakePackage(contents / "KS5.pkg", "Applications/KS5.txt", "ours");
    });

    // What another user manages once the image is mounted: the mount folder swapped for one of
    // theirs, the folder of the mount folders swapped, or their package written over ours.
    const auto swap = [theirs](const fs::path& mountPoint) {
        const fs::path volumes = mountPoint.parent_path();
        // Puts the neighbour's package in a folder, creating the folder where it is missing.
        // Errors are returned and not thrown, because being turned away is one of the expected
        // outcomes.
        const auto plant = [&](const fs::path& folder) {
            boost::system::error_code error;
            fs::create_directories(folder, error);
            std::ofstream out((folder / "KS5.pkg").string(), std::ios::binary | std::ios::trunc);
            out << theirs;
            return !error && static_cast<bool>(out);
        };
        std::string done;
        // Renaming a folder needs write access to the folder above it, not to the folder itself,
        // so each attempt tests a different level. The attempts build on each other: after a
        // successful rename the path is empty, and plant creates it anew under the old name. An
        // empty result means that none of them worked.
        if (::rename(mountPoint.c_str(), (mountPoint.string() + "-ours").c_str()) == 0 && plant(mountPoint))
            done += "mount folder swapped; ";
        if (::rename(volumes.c_str(), (volumes.string() + "-ours").c_str()) == 0 && plant(mountPoint))
            done += "volumes folder swapped; ";
        if (plant(mountPoint))
            done += "package written; ";
        return done;
    };
    struct Case
    {
        const char* mName;
        // A function, so that the place is set up when the case's turn comes.
        std::function<fs::path()> mVolumes; // makes the place and gives the volumes folder
        std::string mRefusal;               // empty: installed
    };
    const fs::path shared = mFolder.Path() / "shared";
    const std::vector<Case> cases = {
        {"a umask of 000",
         [&] { return mFolder.Path() / "umask" / "Brivant" / "Volumes"; }, ""},
        {"a data folder of another user's",
         [&] {
             const fs::path data = mFolder.Path() / "foreign" / "Brivant";
             fs::create_directories(data);
             // The owner of a folder may rename what lies in it, whatever the modes of the
             // entries. The neighbour can therefore swap the volumes folder here, and the install
             // still has to deliver the package that was mounted.
             for (const fs::path& folder : {data.parent_path(), data})
                 EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             return data / "Volumes";
         },
         ""},
        {"the volumes folder a link to a shared folder",
         [&] {
             fs::create_directories(shared);
             fs::permissions(shared, fs::all_all | fs::sticky_bit);
             const fs::path data = mFolder.Path() / "linked" / "Brivant";
             fs::create_directories(data);
             fs::create_symlink(shared, data / "Volumes");
             return data / "Volumes";
         },
         "it is a symbolic link"},
    };
    // The other user must be able to get as far as the folders under test. Otherwise the swaps
    // would fail at the temporary folder and prove nothing about the mount folders.
    Brivant::Testing::OpenToOtherUsers(mFolder.Path().string());
    for (const Case& c : cases)
    {
        // Clears what the case before installed, so that an old "ours" cannot pass for this case's
        // result.
        fs::remove_all(root);
        TestHelperDaemon helper((mFolder.Path() / "run").string(), root.string(), "ok");
        ASSERT_TRUE(helper.IsRunning());
        const fs::path volumes = c.mVolumes();
        Platform::SetVolumesFolder(volumes.string());
        // Tells three things apart: "not reached" when the hook was not called, "not run" when the
        // other user's part gave no result, and otherwise the list of swaps that worked, which is
        // empty if there were none.
        std::string neighbour = "not reached";
        Installer::SetMountedHookForTesting([&](const fs::path& mountPoint) {
            const std::optional<std::string> done = Brivant::Testing::RunUnprivileged([&] { return swap(mountPoint); });
            neighbour = done.value_or("not run");
        });
        auto installer = Confirmed(image, true);
        LogCapture log;
        // Set for the run alone and put back straight after it, as the umask belongs to the whole
        // process.
        const mode_t saved = ::umask(0);
        installer->Run();
        ::umask(saved);
        // The hook refers to variables of this loop, so it has to be cleared before they go out of
        // scope.
        Installer::SetMountedHookForTesting({});

        // Holds in every case, refused or installed: the neighbour's content never reaches the
        // install root. The file may be missing, as it is after a refusal.
        EXPECT_FALSE(fs::exists(root / "Applications" / "KS5.txt") && Read(root / "Applications" / "KS5.txt") == "theirs")
            << c.mName << ": " << neighbour;
        std::cout << c.mName << ": the neighbour " << (neighbour.empty() ? "changed nothing" : neighbour) << std::endl;
        if (c.mRefusal.empty())
        {
            EXPECT_EQ(installer->GetStatus(), kInstallComplete) << c.mName << ": " << neighbour;
            EXPECT_EQ(Read(root / "Applications" / "KS5.txt"), "ours") << c.mName << ": " << neighbour;
            // Where the neighbour could change nothing, the folders were made the user's alone.
            if (neighbour.empty())
            {
                EXPECT_EQ(fs::status(volumes).permissions(), fs::owner_all) << c.mName;
                EXPECT_EQ(fs::status(volumes.parent_path()).permissions(), fs::owner_all) << c.mName;
            }
        }
        else
        {
            EXPECT_EQ(installer->GetStatus(), kError) << c.mName;
            EXPECT_TRUE(helper.Requests().empty()) << c.mName;
            EXPECT_TRUE(log.Contains("install", "The folder of the mount points \"" + volumes.string() +
                                                    "\" is refused: " + c.mRefusal + "; nothing is installed"))
                << c.mName;
            // The refusal comes before anything is mounted, so the hook was never called and no
            // package of anyone's was unpacked into the shared folder.
            EXPECT_EQ(neighbour, "not reached") << c.mName;
        }
    }
    Platform::SetVolumesFolder((mFolder.Path() / "Volumes").string());
}
} // namespace Brivant::UpdateManager
