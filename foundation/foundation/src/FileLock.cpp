#include "foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/FileReading.h"

namespace Brivant
{
namespace
{
// Never blocks on a fifo or a device, never makes one the controlling terminal.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string SystemText(int error)
{
    return std::generic_category().message(error);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void Close(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

bool SetCloseOnExec(int descriptor, bool close)
{
    return descriptor < 0 || ::fcntl(descriptor, F_SETFD, close ? FD_CLOEXEC : 0) == 0;
}

// The descriptor named by text, when it is open on the file or folder at path.
int DescriptorOn(const std::string& text, const std::string& path)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < 3 || value > 1 << 20)
        return -1;
    const int descriptor = static_cast<int>(value);
    struct stat opened{};
    struct stat named{};
    if (::fstat(descriptor, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return -1;
    return descriptor;
}
} // namespace

FileLock::FileLock(const std::string& path) : FileLock(path, Options{}) {}

FileLock::FileLock(const std::string& path, const Options& options)
{
    if (options.handOverVariable != nullptr && TakeOver(path, options.handOverVariable))
        return;
    if (!Open(path, options) || !Lock(mDescriptor, options.wait))
    {
        Close(mDescriptor);
        return;
    }
    if (options.lockFolderWhereNoFile && mLockedPath == path)
    {
        // A program that cannot make the file locks the folder: this one excludes it too.
        mFolderDescriptor = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
        if (mFolderDescriptor >= 0 && !Lock(mFolderDescriptor, options.wait))
        {
            Close(mFolderDescriptor);
            Close(mDescriptor);
            return;
        }
    }
    mState = State::kHeld;
}

FileLock::~FileLock()
{
    Close(mFolderDescriptor);
    Close(mDescriptor);
}

bool FileLock::Fail(std::string text, int error)
{
    mError = std::move(text);
    mErrorNumber = error;
    return false;
}

bool FileLock::Open(const std::string& path, const Options& options)
{
    const int noFollow = options.refuseLinks ? O_NOFOLLOW : 0;
    const auto look = [&](struct stat& named) {
        return (options.refuseLinks ? ::lstat(path.c_str(), &named) : ::stat(path.c_str(), &named)) == 0;
    };
    const auto refuse = [&](mode_t mode) {
        mRefused = true;
        return Fail(NotRegularFileText(path, mode), S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : EINVAL);
    };
    // A look first, so that a device is not even opened; the opened file is checked again below.
    struct stat named{};
    if (look(named) && !S_ISREG(named.st_mode))
        return refuse(named.st_mode);
    mLockedPath = path;
    mWritable = true;
    mDescriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | kOpenFlags | noFollow, 0666);
    int error = errno;
    if (mDescriptor < 0 && (error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY))
    {
        // flock needs no write permission.
        mWritable = false;
        mDescriptor = ::open(path.c_str(), O_RDONLY | kOpenFlags | noFollow);
        const int readError = errno;
        if (mDescriptor < 0 && readError == ENOENT && options.lockFolderWhereNoFile)
        {
            // No file can be made here: the folder stands for it.
            mLockedPath = FolderOf(path);
            mDescriptor = ::open(mLockedPath.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
            if (mDescriptor >= 0)
                return true;
            return Fail("Cannot open " + mLockedPath + " : " + SystemText(errno), errno);
        }
        // A file that is missing keeps the reason it could not be made.
        if (mDescriptor < 0 && readError != ENOENT)
            error = readError;
    }
    if (mDescriptor < 0)
    {
        // A fifo, a socket or a link put there since the look.
        if (look(named) && !S_ISREG(named.st_mode))
            return refuse(named.st_mode);
        return Fail("Cannot open " + path + " : " + SystemText(error), error);
    }
    struct stat opened{};
    if (::fstat(mDescriptor, &opened) != 0)
        return Fail("Cannot open " + path + " : " + SystemText(errno), errno);
    if (!S_ISREG(opened.st_mode))
        return refuse(opened.st_mode);
    // Only the owner may change it; another user's file is used as its owner left it.
    const auto mode = static_cast<mode_t>(options.mode);
    if (options.mode >= 0 && opened.st_uid == ::geteuid() && (opened.st_mode & 07777) != mode)
        static_cast<void>(::fchmod(mDescriptor, mode));
    return true;
}

bool FileLock::Lock(int descriptor, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    for (;;)
    {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK)
        {
            mState = State::kFailed;
            return Fail("Cannot lock " + mLockedPath + " : " + SystemText(error), error);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
        {
            mState = State::kHeldElsewhere;
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

bool FileLock::TakeOver(const std::string& path, const char* variable)
{
    const char* value = std::getenv(variable);
    if (value == nullptr)
        return false;
    const std::string text = value;
    ::unsetenv(variable);
    // "file" or "file:folder"; the file may be the folder that stood for it.
    const auto colon = text.find(':');
    int file = DescriptorOn(text.substr(0, colon), path);
    std::string locked = path;
    if (file < 0)
    {
        locked = FolderOf(path);
        file = DescriptorOn(text.substr(0, colon), locked);
    }
    const int folder = colon == std::string::npos ? -1 : DescriptorOn(text.substr(colon + 1), FolderOf(path));
    if (file < 0 || (colon != std::string::npos && folder < 0))
        return false;
    // The lock of the same open file: taken again at once unless another holds it after all.
    for (const int descriptor : {file, folder})
        if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
            return false;
    SetCloseOnExec(file, true);
    SetCloseOnExec(folder, true);
    mDescriptor = file;
    mFolderDescriptor = folder;
    mLockedPath = locked;
    mWritable = (::fcntl(file, F_GETFL) & O_ACCMODE) != O_RDONLY;
    mHandedOver = true;
    mState = State::kHeld;
    return true;
}

bool FileLock::HandOver(const char* variable)
{
    assert(variable != nullptr);
    if (mState != State::kHeld)
        return false;
    assert(mDescriptor >= 0);
    std::string text = std::to_string(mDescriptor);
    if (mFolderDescriptor >= 0)
        text += ":" + std::to_string(mFolderDescriptor);
    if (!SetCloseOnExec(mDescriptor, false) || !SetCloseOnExec(mFolderDescriptor, false) ||
        ::setenv(variable, text.c_str(), 1) != 0)
    {
        WithdrawHandOver(variable);
        return false;
    }
    return true;
}

void FileLock::WithdrawHandOver(const char* variable)
{
    SetCloseOnExec(mDescriptor, true);
    SetCloseOnExec(mFolderDescriptor, true);
    ::unsetenv(variable);
}
} // namespace Brivant
