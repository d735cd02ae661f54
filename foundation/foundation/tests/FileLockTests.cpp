#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <thread>

#include "foundation/FileLock.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"

namespace
{
namespace fs = boost::filesystem;
using Brivant::FileLock;
using namespace std::chrono_literals;

FileLock::Options FolderWhereNoFile()
{
    FileLock::Options options;
    options.lockFolderWhereNoFile = true;
    return options;
}

const char* StateName(FileLock::State state)
{
    switch (state)
    {
    case FileLock::State::kHeld:
        return "held";
    case FileLock::State::kHeldElsewhere:
        return "held elsewhere";
    default:
        return "failed";
    }
}

/** What an attempt to lock path gives, as text: the state, and the error when it failed. */
std::string Attempt(const std::string& path, const FileLock::Options& options)
{
    const FileLock lock(path, options);
    std::string result = StateName(lock.GetState());
    if (lock.GetState() == FileLock::State::kFailed)
        result += std::string(lock.IsRefused() ? " refused: " : ": ") + lock.GetError();
    return result;
}

/**
    Attempt in a thread of its own: the old lock blocked in open() on a fifo. One that has not
    returned within a bound far beyond a lock's opening is a failure; a reader then lets it go.
*/
std::string AttemptWithoutBlocking(const std::string& path, const FileLock::Options& options)
{
    auto promise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = promise->get_future();
    std::thread([promise, path, options] { promise->set_value(Attempt(path, options)); }).detach();
    if (result.wait_for(20s) == std::future_status::ready)
        return result.get();
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    result.wait();
    if (reader >= 0)
        ::close(reader);
    return "blocked";
}

class FileLockTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return (mTemp.Path() / name).string(); }

    Brivant::Testing::TempFolder mTemp;
};
} // namespace

TEST_F(FileLockTest, OnePathIsHeldOnceAndFreeAgainWhenTheHolderGoes)
{
    const std::string path = Path("one.lock");
    {
        const FileLock first(path);
        ASSERT_EQ(first.GetState(), FileLock::State::kHeld) << first.GetError();
        EXPECT_TRUE(first.IsWritable());
        EXPECT_EQ(first.GetLockedPath(), path);
        EXPECT_EQ(Attempt(path, {}), "held elsewhere");
    }
    EXPECT_EQ(Attempt(path, {}), "held");
}

TEST_F(FileLockTest, APathThatIsNoRegularFileIsRefusedByNameAtOnce)
{
    const std::string fifo = Path("fifo.lock");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string linkToFifo = Path("link-to-fifo.lock");
    fs::create_symlink(fifo, linkToFifo);
    const std::string folder = Path("folder.lock");
    fs::create_directories(folder);
    const std::string socketPath = Path("socket.lock");
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    struct Case
    {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {
        {fifo, "a fifo"},
        {linkToFifo, "a fifo"},
        {folder, "a folder"},
        {socketPath, "a socket"},
        {"/dev/null", "a character device"},
    };
    for (const Case& c : cases)
        for (const FileLock::Options& options : {FileLock::Options{}, FolderWhereNoFile()})
            EXPECT_EQ(AttemptWithoutBlocking(c.path, options),
                      "failed refused: Not a regular file (" + std::string(c.kind) + ") " + c.path);
    ::close(server);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(FileLockTest, NoModeOrOwnerSwitchesTheLockOff)
{
    // Each path is held by this process (root) while a process of the user "nobody", who cannot
    // write there, tries to lock it: it must find the lock held, not fail and go on without it.
    Brivant::Testing::OpenToOtherUsers(mTemp.Path().string());
    struct Case
    {
        const char* name;
        std::function<std::string()> prepare; ///< makes the case, returns the path to lock
    };
    const Case cases[] = {
        {"a file of mode 0444",
         [&] {
             mTemp.WriteFile("readonly/patchmigrator.lock", "");
             fs::permissions(Path("readonly"), fs::perms(0777));
             fs::permissions(Path("readonly/patchmigrator.lock"), fs::perms(0444));
             return Path("readonly/patchmigrator.lock");
         }},
        {"another owner's file of mode 0644",
         [&] {
             mTemp.WriteFile("owned/patchmigrator.lock", "");
             fs::permissions(Path("owned"), fs::perms(0777));
             fs::permissions(Path("owned/patchmigrator.lock"), fs::perms(0644));
             return Path("owned/patchmigrator.lock");
         }},
        {"a read-only folder without the file",
         [&] {
             fs::create_directories(Path("closed"));
             fs::permissions(Path("closed"), fs::perms(0555));
             return Path("closed/patchmigrator.lock");
         }},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.prepare();
        const bool folderOnly = !fs::exists(path);
        // Alone, the user takes the lock: through a read-only open, or through the folder.
        const auto alone = Brivant::Testing::RunUnprivileged([&] { return Attempt(path, FolderWhereNoFile()); });
        if (!alone)
            GTEST_SKIP() << "cannot run a process as another user";
        EXPECT_EQ(*alone, "held") << c.name;
        const FileLock holder(path, FolderWhereNoFile());
        ASSERT_EQ(holder.GetState(), FileLock::State::kHeld) << c.name << ": " << holder.GetError();
        // This process could make the file, and holds the folder as well: without the file, the
        // other user locks the folder.
        if (folderOnly)
            fs::remove(path);
        EXPECT_EQ(Brivant::Testing::RunUnprivileged([&] { return Attempt(path, FolderWhereNoFile()); }),
                  std::optional<std::string>("held elsewhere"))
            << c.name;
    }
}

TEST_F(FileLockTest, AWaitingLockIsTakenOnceTheHolderLetsGo)
{
    const std::string path = Path("wait.lock");
    auto holder = std::make_unique<FileLock>(path);
    ASSERT_EQ(holder->GetState(), FileLock::State::kHeld);
    FileLock::Options options;
    options.wait = 60s;
    std::promise<void> started;
    std::thread release([&] {
        started.get_future().wait();
        // Mostly after the waiting lock's first try; it is taken whenever the holder lets go.
        std::this_thread::sleep_for(100ms);
        holder.reset();
    });
    EXPECT_EQ(Attempt(path, {}), "held elsewhere");
    started.set_value();
    const FileLock waiting(path, options);
    release.join();
    EXPECT_EQ(waiting.GetState(), FileLock::State::kHeld);
}

TEST_F(FileLockTest, AHandedOverLockSurvivesTheProgramThatReplacesTheProcess)
{
    const std::string path = Path("handed.lock");
    const char* const variable = "FILE_LOCK_TEST_HANDOVER";
    FileLock lock(path);
    ASSERT_EQ(lock.GetState(), FileLock::State::kHeld);
    const std::string descriptor = "/proc/$$/fd/" + std::to_string(lock.GetDescriptor());
    const auto inherited = [&] { return std::system(("test -e " + descriptor).c_str()) == 0; };
    EXPECT_FALSE(inherited());

    ASSERT_TRUE(lock.HandOver(variable));
    EXPECT_TRUE(inherited());
    // The program that replaces the process takes the lock over: here a child that has the same
    // descriptors, as the replacement would.
    const pid_t child = ::fork();
    if (child == 0)
    {
        FileLock::Options options;
        options.handOverVariable = variable;
        const FileLock taken(path, options);
        const bool ok = taken.GetState() == FileLock::State::kHeld && taken.IsHandedOver() &&
                        std::getenv(variable) == nullptr;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A variable that names no lock of the path takes nothing over.
    ::setenv(variable, "1", 1);
    FileLock::Options options;
    options.handOverVariable = variable;
    EXPECT_EQ(Attempt(path, options), "held elsewhere");
    EXPECT_EQ(std::getenv(variable), nullptr);

    lock.WithdrawHandOver(variable);
    EXPECT_FALSE(inherited());
}

// In a folder that other users write, a lock follows no link that one of them put at its name: it
// neither opens the file a link leads to nor makes the file a dangling link names.
TEST_F(FileLockTest, ALockThatRefusesLinksNeverFollowsOne)
{
    FileLock::Options options = FolderWhereNoFile();
    options.refuseLinks = true;
    const std::string victim = Path("victim");
    mTemp.WriteFile("victim", "another user's");
    const std::string made = Path("made elsewhere");
    const std::string fifo = Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    struct Case
    {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"a link to another user's file", victim},
        {"a link that leads nowhere", made},
        {"a link to a fifo", fifo},
    };
    for (const Case& c : cases)
    {
        const std::string link = Path("shared.lock");
        fs::remove(link);
        fs::create_symlink(c.target, link);
        EXPECT_EQ(AttemptWithoutBlocking(link, options), "failed refused: Not a regular file (a symbolic link) " + link)
            << c.name;
        const FileLock lock(link, options);
        EXPECT_EQ(lock.GetErrorNumber(), ELOOP) << c.name;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << c.name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(made)));
    std::ifstream file(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "another user's");
    // Without the option a link to a regular file is locked as that file.
    fs::remove(Path("shared.lock"));
    fs::create_symlink(victim, Path("shared.lock"));
    EXPECT_EQ(Attempt(Path("shared.lock"), FolderWhereNoFile()), "held");
}

// A lock file that every user of an installation takes gets its mode whatever the umask of the
// user who makes it; a user who still cannot open it is told why, with the system's reason.
TEST_F(FileLockTest, ALockFileOfAGivenModeKeepsItWhateverTheUmask)
{
    FileLock::Options options;
    options.mode = 0644;
    const mode_t umask = ::umask(077);
    const std::string made = Path("made.lock");
    {
        const FileLock lock(made, options);
        EXPECT_EQ(lock.GetState(), FileLock::State::kHeld) << lock.GetError();
    }
    // One of this user's own made before with a narrower mode is widened.
    const std::string own = Path("own.lock");
    mTemp.WriteFile("own.lock", "");
    fs::permissions(own, fs::perms(0600));
    {
        const FileLock lock(own, options);
        EXPECT_EQ(lock.GetState(), FileLock::State::kHeld) << lock.GetError();
    }
    ::umask(umask);
    for (const std::string& path : {made, own})
    {
        struct stat named{};
        ASSERT_EQ(::stat(path.c_str(), &named), 0);
        EXPECT_EQ(named.st_mode & 07777, 0644u) << path;
    }

    // Another user's lock file that others may not open: the reason, and its number.
    Brivant::Testing::OpenToOtherUsers(mTemp.Path().string());
    fs::permissions(mTemp.Path(), fs::perms(0777));
    const std::string closed = Path("closed.lock");
    mTemp.WriteFile("closed.lock", "");
    fs::permissions(closed, fs::perms(0600));
    const auto attempt = Brivant::Testing::RunUnprivileged([&] {
        const FileLock lock(closed, options);
        return Attempt(closed, options) + " " + std::to_string(lock.GetErrorNumber());
    });
    if (!attempt)
        GTEST_SKIP() << "cannot run a process as another user";
    if (::geteuid() == 0)
    {
        EXPECT_EQ(*attempt, "failed: Cannot open " + closed + " : Permission denied " + std::to_string(EACCES));
    }
}
