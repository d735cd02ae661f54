#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <functional>

#include "patchmigrator_constants/ProgramConstants.h"
#include "foundation/FileLock.h"
#include "testmain/ChildProcess.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"

// The one-program lock of the conversion program, started as a child without a display: a start
// that finds its program running says so and ends; one that cannot take the lock ends and says why.
namespace
{
namespace fs = boost::filesystem;
using Brivant::FileLock;

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const char* const kRunning = "Patch Migrator is already running: switch to its window";

FileLock::Options AsTheProgramTakesIt()
{
    FileLock::Options options;
    options.lockFolderWhereNoFile = true;
    return options;
}

class InstanceLock : public ::testing::Test
{
protected:
    InstanceLock()
    {
        fs::create_directories(mInstall);
        fs::copy_file(PATCHMIGRATOR_PATH, mInstall / "patchmigrator");
        Brivant::Testing::OpenToOtherUsers(mFolder.Path().string());
        fs::permissions(mInstall / "patchmigrator", fs::perms(0755));
        fs::create_directories(mWorking);
        fs::permissions(mWorking, fs::perms(0777));
    }

    /** The lock below the data folder data. */
    static fs::path LockIn(const fs::path& data)
    {
        return data / "Brivant" / Brivant::PatchMigrator::kProductName / Brivant::PatchMigrator::kInstanceLockFile;
    }

    /** Starts the program without a display, as "nobody" when unprivileged, in the working folder. */
    Brivant::Testing::ChildResult Start(bool unprivileged, const Brivant::Testing::ChildEnvironment& environment)
    {
        std::vector<std::string> command = {(mInstall / "patchmigrator").string()};
        if (unprivileged)
            command = Brivant::Testing::UnprivilegedCommand(command);
        Brivant::Testing::ChildEnvironment withoutDisplay = environment;
        withoutDisplay.unset.push_back("DISPLAY");
        withoutDisplay.unset.push_back("WAYLAND_DISPLAY");
        command.insert(command.begin(), {"/usr/bin/timeout", "60"});
        return Brivant::Testing::RunChild(command, mWorking.string(), withoutDisplay);
    }

    Brivant::Testing::TempFolder mFolder;
    fs::path mInstall = mFolder.Path() / "install";
    fs::path mWorking = mFolder.Path() / "working";
    fs::path mData = mFolder.Path() / "data";
};
} // namespace

TEST_F(InstanceLock, NoModeOrOwnerOfTheLockLetsASecondProgramStart)
{
    if (Brivant::Testing::UnprivilegedCommand({"/bin/true"}).empty())
        GTEST_SKIP() << "no means to run a program as another user";
    const fs::path lock = LockIn(mData);
    const fs::path folder = lock.parent_path();
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool removeAfterHolding; ///< the lock file goes once held: only its folder stands for it
    };
    const Case cases[] = {
        {"a lock file of mode 0444", [&] { fs::ofstream(lock.string()); fs::permissions(lock, fs::perms(0444)); },
         false},
        {"another owner's lock file of mode 0644",
         [&] { fs::ofstream(lock.string()); fs::permissions(lock, fs::perms(0644)); }, false},
        {"a read-only folder that cannot take the lock file", [&] { fs::permissions(folder, fs::perms(0555)); },
         true},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(mData);
        fs::create_directories(folder);
        Brivant::Testing::OpenToOtherUsers(folder.string());
        fs::permissions(folder, fs::perms(0777));
        c.prepare();
        // The program of the same user runs: here this process holds the lock as it would.
        const FileLock running(lock.string(), AsTheProgramTakesIt());
        ASSERT_EQ(running.GetState(), FileLock::State::kHeld) << c.name << ": " << running.GetError();
        if (c.removeAfterHolding)
            fs::remove(lock);
        const auto second = Start(true, {{{"HOME", mData.string()}, {"XDG_DATA_HOME", mData.string()}}});
        EXPECT_EQ(second.status, 0) << c.name << "\n" << Joined(second.output);
        EXPECT_TRUE(Holds(second.output, kRunning)) << c.name << "\n" << Joined(second.output);
        fs::permissions(folder, fs::perms(0777));
    }
}

TEST_F(InstanceLock, ALockPathThatIsNoRegularFileEndsTheStartAtOnceAndSaysWhy)
{
    const fs::path lock = LockIn(mData);
    const fs::path fifo = mFolder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const char* kind;
    };
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(lock / "inside"); }, "a folder"},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }, "a fifo"},
        {"a link to a fifo", [&] { fs::create_symlink(fifo, lock); }, "a fifo"},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(mData);
        fs::create_directories(lock.parent_path());
        c.prepare();
        // The old start blocked in open() on a fifo until the timeout ended it with 124.
        const auto start = Start(false, {{{"HOME", mData.string()}, {"XDG_DATA_HOME", mData.string()}}});
        EXPECT_EQ(start.status, 1) << c.name << "\n" << Joined(start.output);
        EXPECT_TRUE(Holds(start.output, std::string("Patch Migrator cannot start: it cannot tell whether it already "
                                                    "runs, as its lock cannot be taken: Not a regular file (") +
                                             c.kind + ") " + lock.string()))
            << c.name << "\n" << Joined(start.output);
    }
}

TEST_F(InstanceLock, TheDataFolderIsNeverMadeRelativeToTheWorkingFolder)
{
    // HOME unset: the home comes from the password database; for "nobody" a folder that is not
    // there, so the start ends and says why, and makes nothing in the working folder (the old one
    // took a folder literally named "~" there).
    const passwd* nobody = ::getpwnam("nobody");
    if (!Brivant::Testing::UnprivilegedCommand({"/bin/true"}).empty() && nobody != nullptr &&
        !fs::exists(nobody->pw_dir))
    {
        const auto start = Start(true, {{}, {"HOME", "XDG_DATA_HOME"}});
        EXPECT_EQ(start.status, 1) << Joined(start.output);
        EXPECT_TRUE(Holds(start.output, "Patch Migrator cannot start: it cannot tell whether it already runs, as its "
                                        "lock cannot be taken: Cannot open " +
                                            LockIn(fs::path(nobody->pw_dir) / ".local" / "share").string() + " : No such file or directory"))
            << Joined(start.output);
        EXPECT_TRUE(fs::is_empty(mWorking)) << "made in the working folder";
    }

    // A relative XDG_DATA_HOME is ignored: the lock is the one below HOME, which the running program holds.
    const fs::path home = mFolder.Path() / "home";
    const fs::path lock = LockIn(home / ".local" / "share");
    fs::create_directories(lock.parent_path());
    const FileLock running(lock.string(), AsTheProgramTakesIt());
    ASSERT_EQ(running.GetState(), FileLock::State::kHeld) << running.GetError();
    for (const char* relative : {"data", "./data", "~"})
    {
        const auto start = Start(false, {{{"HOME", home.string()}, {"XDG_DATA_HOME", relative}}});
        EXPECT_EQ(start.status, 0) << relative << "\n" << Joined(start.output);
        EXPECT_TRUE(Holds(start.output, kRunning)) << relative << "\n" << Joined(start.output);
        EXPECT_TRUE(fs::is_empty(mWorking)) << relative << ": made in the working folder";
    }
}
