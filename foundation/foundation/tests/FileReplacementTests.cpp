#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "foundation/FileDescriptor.h"
#include "foundation/FileReplacement.h"
#include "testmain/FileSizeLimit.h"
#include "testmain/TempFolder.h"

namespace
{
namespace fs = boost::filesystem;
using Brivant::AbandonedLook;
using Brivant::AbandonedOwners;
using Brivant::FileReplacement;
using Brivant::TemporaryNames;

const TemporaryNames kNames{".target.", "%%%%-%%%%.tmp"};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (fs::directory_iterator entry(folder), end; entry != end; ++entry)
        names.insert(entry->path().filename().string());
    return names;
}

TEST(TemporaryNames, MatchTheNamesTheyMakeAndNoOther)
{
    const TemporaryNames percent{".100%.xml.", "%%%%-%%%%.tmp"};
    const struct
    {
        const TemporaryNames& names;
        const char* name;
        bool matches;
    } cases[] = {
        {kNames, ".target.0a1b-ffff.tmp", true},
        {kNames, ".target.0A1B-ffff.tmp", false}, // never made: the digits are lowercase
        {kNames, ".target.0a1b-fff.tmp", false},
        {kNames, ".target.0a1b-ffff.tmpx", false},
        {kNames, ".target.0a1b_ffff.tmp", false},
        {kNames, ".other.0a1b-ffff.tmp", false},
        {kNames, "target.0a1b-ffff.tmp", false},
        {kNames, ".target.backup.tmp", false},
        // A '%' of the prefix stands for itself, not for a digit.
        {percent, ".100%.xml.0a1b-ffff.tmp", true},
        {percent, ".1000.xml.0a1b-ffff.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.names.Matches(c.name), c.matches) << c.name;

    Brivant::Testing::TempFolder folder;
    FileReplacement file((folder.Path() / "100%.xml").string(), percent);
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    EXPECT_TRUE(percent.Matches(fs::path(file.TemporaryPath()).filename().string())) << file.TemporaryPath();
    EXPECT_EQ(fs::path(file.TemporaryPath()).parent_path(), folder.Path());
}

// The new file keeps the mode of the file it replaces and, when asked and where the user may
// (root may), its owner and group; a new file is the writer's own.
TEST(FileReplacement, ReplacesTheTargetWholeKeepingItsModeAndWhereAskedItsOwner)
{
    const bool root = ::geteuid() == 0;
    for (const bool keepOwner : {false, true})
    {
        SCOPED_TRACE(keepOwner ? "owner kept" : "owner not kept");
        Brivant::ReplacementOptions options;
        options.keepOwner = keepOwner;
        Brivant::Testing::TempFolder folder;
        const fs::path target = folder.WriteFile("target", "the old text");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        if (root)
        {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        {
            FileReplacement file(target.string(), kNames, options);
            ASSERT_TRUE(file.IsOpen()) << file.Error();
            EXPECT_TRUE(file.Replaces());
            ASSERT_TRUE(file.Write("the new text") && file.Sync());
            EXPECT_EQ(ReadAll(target), "the old text") << "untouched until committed";
            ASSERT_TRUE(file.Commit()) << file.Error();
            EXPECT_FALSE(file.IsOpen());
        }
        EXPECT_EQ(ReadAll(target), "the new text");
        struct stat status{};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        const bool kept = keepOwner && root;
        EXPECT_EQ(status.st_uid, kept ? 65534u : ::geteuid());
        EXPECT_EQ(status.st_gid, kept ? 65534u : ::getegid());
        EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"target"}) << "no file of its own left";

        const fs::path made = folder.Path() / "new";
        FileReplacement file(made.string(), kNames, options);
        EXPECT_FALSE(file.Replaces());
        ASSERT_TRUE(file.Write("") && file.Sync(FileReplacement::Flush::kData) && file.Commit()) << file.Error();
        ASSERT_EQ(::stat(made.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, ::geteuid());
    }
}

// A file that fails or is never committed goes with the object, the target as it was, and the
// system's reason is kept.
TEST(FileReplacement, AFileNotPutInPlaceLeavesTheTargetAsItWasAndNothingBeside)
{
    Brivant::Testing::TempFolder folder;
    const fs::path target = folder.WriteFile("target", "the old text");
    {
        const Brivant::Testing::FileSizeLimit limit(4);
        FileReplacement file(target.string(), kNames);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_FALSE(file.Write("more than four bytes"));
        EXPECT_EQ(file.Error(), EFBIG);
    }
    {
        FileReplacement file(target.string(), kNames);
        ASSERT_TRUE(file.Write("never committed"));
        EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    }
    {
        FileReplacement file((folder.Path() / "a folder" / "target").string(), kNames);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.Error(), ENOENT);
        EXPECT_TRUE(file.TemporaryPath().empty());
        EXPECT_FALSE(file.Write("text"));
        EXPECT_FALSE(file.Commit());
        EXPECT_FALSE(file.CommitNew());
    }
    {
        // A rename over a folder fails; the folder and its file stay.
        const fs::path taken = folder.WriteFile("taken/inside", "kept");
        FileReplacement file(taken.parent_path().string(), kNames);
        ASSERT_TRUE(file.Write("text"));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Error(), EISDIR);
        EXPECT_EQ(ReadAll(taken), "kept");
    }
    EXPECT_EQ(ReadAll(target), "the old text");
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"target", "taken"}));
}

// A mode asked for is the new file's whatever the umask and whatever the file it replaces.
TEST(FileReplacement, AModeAskedForHoldsWhateverTheUmaskAndTheReplacedFile)
{
    Brivant::Testing::TempFolder folder;
    const fs::path replaced = folder.WriteFile("replaced", "old");
    ASSERT_EQ(::chmod(replaced.c_str(), 0600), 0);
    const mode_t before = ::umask(077);
    for (const fs::path& target : {replaced, folder.Path() / "new"})
    {
        SCOPED_TRACE(target.filename().string());
        Brivant::ReplacementOptions options;
        options.mode = 0644;
        FileReplacement file(target.string(), kNames, options);
        ASSERT_TRUE(file.Write("new") && file.Commit()) << file.Error();
        struct stat status{};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u);
    }
    ::umask(before);
}

// The folder form takes every name in the folder it was given, wherever that folder has gone.
TEST(FileReplacement, InAFolderOpenAsADescriptorEveryNameIsTakenThere)
{
    Brivant::Testing::TempFolder folder;
    folder.WriteFile("given/target", "old");
    const Brivant::FileDescriptor given(::open((folder.Path() / "given").c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_GE(given.fd, 0);
    // The folder moves, and another takes its path.
    fs::rename(folder.Path() / "given", folder.Path() / "moved");
    folder.WriteFile("given/target", "another folder's");
    {
        FileReplacement file(given.fd, "target", kNames);
        ASSERT_TRUE(file.IsOpen()) << file.Error();
        EXPECT_TRUE(file.Replaces());
        EXPECT_TRUE(kNames.Matches(file.TemporaryPath())) << file.TemporaryPath();
        ASSERT_TRUE(file.Write("new") && file.Sync() && file.Commit()) << file.Error();
        EXPECT_TRUE(file.SyncFolder()) << file.Error();
    }
    {
        FileReplacement file(given.fd, "never", kNames);
        ASSERT_TRUE(file.Write("never committed"));
    }
    EXPECT_EQ(ReadAll(folder.Path() / "moved" / "target"), "new");
    EXPECT_EQ(NamesIn(folder.Path() / "moved"), std::set<std::string>{"target"});
    EXPECT_EQ(ReadAll(folder.Path() / "given" / "target"), "another folder's");
    EXPECT_EQ(NamesIn(folder.Path() / "given"), std::set<std::string>{"target"});
}

// A temporary name of the writer's alone is taken back from whatever was left at it, never
// followed; a folder there fails the creation with the system's reason. Any other writer leaves
// what it finds.
TEST(FileReplacement, ATemporaryNameOfTheWritersOwnIsTakenBackFromWhatWasLeftThere)
{
    const TemporaryNames own{"own-temp.csv", ""};
    enum class Left
    {
        kNothing,
        kFile,
        kLink,
        kFolder
    };
    const struct
    {
        const char* what;
        Left left;
        bool owns;
        int error; ///< of the creation, 0 when it succeeds
    } cases[] = {
        {"nothing", Left::kNothing, true, 0},  {"a file", Left::kFile, true, 0},
        {"a link", Left::kLink, true, 0},      {"a folder", Left::kFolder, true, EISDIR},
        {"a file, name not owned", Left::kFile, false, EEXIST},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Brivant::Testing::TempFolder folder;
        const fs::path victim = folder.WriteFile("victim", "untouched");
        const fs::path temporary = folder.Path() / "own-temp.csv";
        if (c.left == Left::kFile)
            folder.WriteFile("own-temp.csv", "left");
        if (c.left == Left::kLink)
            fs::create_symlink(victim, temporary);
        if (c.left == Left::kFolder)
            folder.WriteFile("own-temp.csv/inside", "kept");
        Brivant::ReplacementOptions options;
        options.ownsTemporaryName = c.owns;
        {
            FileReplacement file((folder.Path() / "target").string(), own, options);
            EXPECT_EQ(file.IsOpen(), c.error == 0);
            EXPECT_EQ(file.Error(), c.error);
            if (file.IsOpen())
            {
                EXPECT_EQ(file.TemporaryPath(), temporary.string());
                EXPECT_TRUE(file.Write("mine") && file.Commit()) << file.Error();
            }
        }
        EXPECT_EQ(ReadAll(victim), "untouched");
        EXPECT_EQ(fs::exists(folder.Path() / "target"), c.error == 0);
        EXPECT_EQ(fs::exists(fs::symlink_status(temporary)), c.error != 0);
    }
}

// The hidden names fit the file system's limit however long the target's name is.
TEST(TemporaryNames, HiddenNamesFitBesideAnyName)
{
    Brivant::Testing::TempFolder folder;
    for (const std::size_t length : {std::size_t(1), std::size_t(200), std::size_t(255)})
    {
        const std::string name(length, 'n');
        const TemporaryNames names = Brivant::HiddenTemporaryNames(name);
        FileReplacement file((folder.Path() / name).string(), names);
        ASSERT_TRUE(file.IsOpen()) << length << ": " << file.Error();
        const std::string temporary = fs::path(file.TemporaryPath()).filename().string();
        EXPECT_TRUE(names.Matches(temporary)) << temporary;
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_EQ(temporary.compare(0, std::min<std::size_t>(length, 10) + 1, "." + name.substr(0, 10)), 0) << temporary;
        EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp");
    }
}

/** A file system that can rename without replacing, or only link, or neither, and what happens on it meanwhile. */
struct FakeFileSystem
{
    inline static bool sRenames = true; ///< a rename without replacing is made
    inline static bool sLinks = true;   ///< a link is made
    inline static int sLinksTried = 0;
    /** Written at this path as the first call is tried: another program that takes the name meanwhile. */
    inline static std::string sTakenMeanwhile;

    static void TakeMeanwhile()
    {
        if (!sTakenMeanwhile.empty())
            std::ofstream(sTakenMeanwhile) << "theirs";
        sTakenMeanwhile.clear();
    }

    FakeFileSystem() : mBefore(Brivant::SetNoReplaceCalls({&Rename, &Link})) {}
    ~FakeFileSystem() { Brivant::SetNoReplaceCalls(mBefore); }
    FakeFileSystem(const FakeFileSystem&) = delete;
    FakeFileSystem& operator=(const FakeFileSystem&) = delete;

    static int Rename(const char* from, const char* to)
    {
        TakeMeanwhile();
        if (sRenames)
            return Brivant::SystemNoReplaceCalls().renameNoReplace(from, to);
        errno = EINVAL;
        return -1;
    }

    static int Link(const char* from, const char* to)
    {
        ++sLinksTried;
        if (sLinks)
            return Brivant::SystemNoReplaceCalls().link(from, to);
        errno = EPERM;
        return -1;
    }

    Brivant::NoReplaceCalls mBefore;
};

// Whatever the file system makes, a new file never replaces one that is at its name by the
// time it is put in place, and neither its temporary file nor a placeholder is left.
TEST(FileReplacement, ANewFileReplacesNothingOnEveryFileSystem)
{
    const FakeFileSystem layer;
    const struct
    {
        const char* fileSystem;
        bool renames;
        bool links;
    } fileSystems[] = {{"rename without replacing", true, true}, {"links alone", false, true}, {"neither", false, false}};
    enum class Taken
    {
        kFree,
        kBefore,
        kMeanwhile
    };
    for (const auto& system : fileSystems)
        for (const Taken taken : {Taken::kFree, Taken::kBefore, Taken::kMeanwhile})
        {
            SCOPED_TRACE(std::string(system.fileSystem) + ", " +
                         (taken == Taken::kFree ? "free" : taken == Taken::kBefore ? "taken before" : "taken meanwhile"));
            Brivant::Testing::TempFolder folder;
            const fs::path target = folder.Path() / "target";
            FakeFileSystem::sRenames = system.renames;
            FakeFileSystem::sLinks = system.links;
            FakeFileSystem::sLinksTried = 0;
            {
                FileReplacement file(target.string(), kNames);
                ASSERT_TRUE(file.Write("mine"));
                if (taken == Taken::kBefore)
                    std::ofstream(target.string()) << "theirs";
                if (taken == Taken::kMeanwhile)
                    FakeFileSystem::sTakenMeanwhile = target.string();
                const bool free = taken == Taken::kFree;
                EXPECT_EQ(file.CommitNew(), free);
                EXPECT_EQ(file.Error(), free ? 0 : EEXIST);
                EXPECT_EQ(FakeFileSystem::sLinksTried, system.renames ? 0 : 1);
                EXPECT_EQ(ReadAll(target), free ? "mine" : "theirs");
            }
            EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"target"});
        }
}

// The placeholder that claims a new file's name where the file system has neither a rename that
// replaces nothing nor links is its writer's own while it stands: held locked until the finished
// file is renamed over it. One that a killed writer left is empty, unlocked, and may go.
namespace
{
/** A file system with neither a rename that replaces nothing nor links, seen at the rename over a placeholder. */
struct Neither
{
    static int Rename(const char*, const char*)
    {
        errno = EINVAL;
        return -1;
    }
    static int Link(const char*, const char*)
    {
        errno = EPERM;
        return -1;
    }
    // At the moment between the placeholder and the rename over it.
    static int RenameOver(const char* from, const char* to)
    {
        sSeen = Brivant::IsEmptyRegularFile(to) && !Brivant::RemoveAbandonedPlaceholder(to);
        if (sKill)
            ::kill(::getpid(), SIGKILL);
        return Brivant::SystemRename(from, to);
    }
    inline static bool sSeen = false;
    inline static bool sKill = false;
};
} // namespace

TEST(FileReplacement, APlaceholderIsHeldUntilItsFileReplacesItAndALeftOneMayGo)
{
    const Brivant::NoReplaceCalls before =
        Brivant::SetNoReplaceCalls({&Neither::Rename, &Neither::Link, &Neither::RenameOver});
    Brivant::Testing::TempFolder folder;
    const fs::path target = folder.Path() / "target";
    {
        FileReplacement file(target.string(), kNames);
        ASSERT_TRUE(file.Write("mine"));
        EXPECT_TRUE(file.CommitNew());
    }
    EXPECT_TRUE(Neither::sSeen) << "the placeholder stood, empty and locked, as the file was renamed over it";
    EXPECT_EQ(ReadAll(target), "mine");
    // A placeholder holds no preset file of its writer's: a file with content is never one.
    EXPECT_FALSE(Brivant::RemoveAbandonedPlaceholder(target.string()));
    EXPECT_EQ(ReadAll(target), "mine");

    // A writer killed between the two: its placeholder is left, empty and locked by nobody.
    const fs::path killed = folder.Path() / "killed";
    const pid_t child = ::fork();
    if (child == 0)
    {
        Neither::sKill = true;
        FileReplacement file(killed.string(), kNames);
        file.Write("lost");
        file.CommitNew();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    Brivant::SetNoReplaceCalls(before);
    EXPECT_TRUE(Brivant::IsEmptyRegularFile(killed.string()));
    EXPECT_TRUE(Brivant::RemoveAbandonedPlaceholder(killed.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(killed)));

    // Only an empty regular file goes, not a link to one or a folder.
    const fs::path empty = folder.Path() / "empty";
    std::ofstream(empty.string()).close();
    const fs::path link = folder.Path() / "link";
    fs::create_symlink(empty, link);
    fs::create_directory(folder.Path() / "folder");
    for (const fs::path& path : {link, folder.Path() / "folder"})
    {
        EXPECT_FALSE(Brivant::IsEmptyRegularFile(path.string())) << path;
        EXPECT_FALSE(Brivant::RemoveAbandonedPlaceholder(path.string())) << path;
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
    EXPECT_TRUE(fs::exists(empty));
}

// Only the temporary files that no writer holds locked go: a live writer's, another file's, a
// link or a folder of such a name stay, and (for a writer that removes its own alone) another
// user's.
TEST(RemoveAbandonedFiles, RemovesTheUnlockedTemporaryFilesOfTheNamesAlone)
{
    const bool root = ::geteuid() == 0;
    for (const AbandonedOwners owners : {AbandonedOwners::kAnyUser, AbandonedOwners::kThisUser})
    {
        SCOPED_TRACE(owners == AbandonedOwners::kAnyUser ? "any user's" : "this user's");
        Brivant::Testing::TempFolder folder;
        std::set<std::string> gone = {folder.WriteFile(".target.0a1b-2c3d.tmp", "left").string()};
        std::set<std::string> stay = {folder.WriteFile(".target.9999-9999.tmp", "at work").string(),
                                      folder.WriteFile(".target.0a1b-2c3d.tmp.x", "no temporary").string(),
                                      folder.WriteFile(".other.0a1b-2c3d.tmp", "another file's").string(),
                                      folder.WriteFile("target", "the file").string()};
        const std::string link = (folder.Path() / ".target.1111-1111.tmp").string();
        ASSERT_EQ(::symlink(folder.WriteFile("led to", "led to").c_str(), link.c_str()), 0);
        stay.insert({link, (folder.Path() / "led to").string()});
        const fs::path subfolder = folder.Path() / ".target.2222-2222.tmp";
        fs::create_directory(subfolder);
        stay.insert(subfolder.string());
        std::size_t temporariesKept = 3;
        if (root)
        {
            const std::string theirs = folder.WriteFile(".target.abcd-ef01.tmp", "another user's").string();
            ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
            (owners == AbandonedOwners::kAnyUser ? gone : stay).insert(theirs);
            temporariesKept += owners == AbandonedOwners::kAnyUser ? 0 : 1;
        }
        const Brivant::FileDescriptor working(::open((folder.Path() / ".target.9999-9999.tmp").c_str(), O_RDWR));
        ASSERT_EQ(::flock(working.fd, LOCK_EX), 0);

        std::set<std::string> told;
        const std::size_t entries = gone.size() + stay.size();
        const AbandonedLook look = Brivant::RemoveAbandonedFiles(folder.Path().string(), kNames, owners,
                                                                 [&](const std::string& path) { told.insert(path); });
        EXPECT_EQ(told, gone);
        EXPECT_EQ(look.removed, gone.size());
        EXPECT_EQ(look.kept, temporariesKept);
        EXPECT_EQ(look.entries, entries);
        for (const std::string& path : gone)
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
        for (const std::string& path : stay)
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }
}

TEST(WriteWhole, WritesEverythingOrNamesTheReason)
{
    Brivant::Testing::TempFolder folder;
    const fs::path path = folder.WriteFile("file", "");
    const std::string text(1 << 20, 'x');
    {
        const Brivant::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC));
        EXPECT_EQ(Brivant::WriteWhole(file.fd, text), 0);
    }
    EXPECT_EQ(ReadAll(path), text);
    const Brivant::FileDescriptor readOnly(::open(path.c_str(), O_RDONLY));
    EXPECT_EQ(Brivant::WriteWhole(readOnly.fd, text), EBADF);
    EXPECT_EQ(errno, EBADF);
}
} // namespace
