#include "foundation/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdio>

#include "foundation/FileDescriptor.h"

namespace Brivant
{
namespace fs = boost::filesystem;

namespace
{
/** How many names are tried before the creation fails: a clash of random names is rare. */
constexpr int kAttempts = 8;

bool SameFile(const struct stat& left, const struct stat& right)
{
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

int SystemRenameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int SystemLink(const char* from, const char* to)
{
    return ::link(from, to);
}

std::atomic<decltype(NoReplaceCalls::renameNoReplace)> sRenameNoReplace{SystemRenameNoReplace};
std::atomic<decltype(NoReplaceCalls::link)> sLink{SystemLink};
std::atomic<decltype(NoReplaceCalls::renameOverPlaceholder)> sRenameOverPlaceholder{SystemRename};

// The errors of a rename without replacing that the file system does not make.
bool RenameUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The errors of a link where the file system has none (EPERM: FAT and other file systems without links).
bool LinkUnsupported(int error)
{
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

/**
    Gives the new file at descriptor the mode of the file it replaces and, with owner, its owner
    and group where the user may; the owner's change comes first, as it clears the set-id bits.
*/
void KeepOwnerAndMode(int descriptor, const struct stat& replaced, bool owner)
{
    struct stat made{};
    if (owner && ::fstat(descriptor, &made) == 0 &&
        (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
        ::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0 && made.st_gid != replaced.st_gid)
        ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid);
    ::fchmod(descriptor, replaced.st_mode & 07777);
}
} // namespace

int WriteWhole(int descriptor, const char* data, std::size_t size)
{
    for (std::size_t written = 0; written < size;)
    {
        const ssize_t count = ::write(descriptor, data + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            const int error = count < 0 ? errno : EIO;
            errno = error;
            return error;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

bool TemporaryNames::Matches(const std::string& name) const
{
    if (name.size() != prefix.size() + model.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = 0; i < model.size(); ++i)
    {
        const char c = name[prefix.size() + i];
        if (model[i] == '%' ? !IsHexDigit(c) : c != model[i])
            return false;
    }
    return true;
}

namespace
{
// Removes the regular file at path (of owners, empty with emptyOnly) that no writer holds locked.
bool RemoveUnlockedFile(const std::string& path, AbandonedOwners owners, bool emptyOnly)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return false;
    struct stat opened{};
    struct stat named{};
    // The lock is free only once its writer is gone; the name must still be the file that was locked.
    return ::fstat(file.fd, &opened) == 0 && S_ISREG(opened.st_mode) && (!emptyOnly || opened.st_size == 0) &&
           (owners == AbandonedOwners::kAnyUser || opened.st_uid == ::geteuid()) &&
           ::flock(file.fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           SameFile(opened, named) && (!emptyOnly || named.st_size == 0) && ::unlink(path.c_str()) == 0;
}
} // namespace

bool RemoveAbandonedFile(const std::string& path, AbandonedOwners owners)
{
    return RemoveUnlockedFile(path, owners, false);
}

bool IsEmptyRegularFile(const std::string& path)
{
    struct stat named{};
    return ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_size == 0;
}

bool RemoveAbandonedPlaceholder(const std::string& path)
{
    return RemoveUnlockedFile(path, AbandonedOwners::kThisUser, true);
}

AbandonedLook RemoveAbandonedFiles(const std::string& folder, const TemporaryNames& names, AbandonedOwners owners,
                                   const std::function<void(const std::string& path)>& removed)
{
    AbandonedLook look;
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        ++look.entries;
        if (!names.Matches(entry->path().filename().string()))
            continue;
        const std::string path = entry->path().string();
        if (!RemoveAbandonedFile(path, owners))
        {
            ++look.kept;
            continue;
        }
        ++look.removed;
        if (removed)
            removed(path);
    }
    return look;
}

int SystemRename(const char* from, const char* to)
{
    return ::rename(from, to);
}

NoReplaceCalls SystemNoReplaceCalls()
{
    return {SystemRenameNoReplace, SystemLink, SystemRename};
}

NoReplaceCalls SetNoReplaceCalls(const NoReplaceCalls& calls)
{
    return {sRenameNoReplace.exchange(calls.renameNoReplace), sLink.exchange(calls.link),
            sRenameOverPlaceholder.exchange(calls.renameOverPlaceholder)};
}

FileReplacement::FileReplacement(const std::string& target, const TemporaryNames& names, bool keepOwner)
    : mTarget(target)
{
    struct stat targetStatus{};
    mReplaces = ::stat(target.c_str(), &targetStatus) == 0;
    const fs::path folder = fs::path(target).parent_path();
    for (int attempt = 0; attempt < kAttempts && mDescriptor < 0; ++attempt)
    {
        boost::system::error_code error;
        const fs::path random = fs::unique_path(names.model, error);
        if (error)
        {
            mError = error.value();
            return;
        }
        const std::string temporary = (folder / (names.prefix + random.string())).string();
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0)
        {
            mError = errno;
            if (mError == EEXIST)
                continue;
            return;
        }
        // Held until the rename; a file system without locks leaves the file to its writer alone.
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
        {
        }
        struct stat opened{};
        struct stat named{};
        if (::fstat(descriptor, &opened) != 0 || ::lstat(temporary.c_str(), &named) != 0 || !SameFile(opened, named))
        {
            // Taken for an abandoned file and removed between its creation and the lock: another name.
            mError = ENOENT;
            ::close(descriptor);
            continue;
        }
        mDescriptor = descriptor;
        mTemporary = temporary;
        mError = 0;
    }
    if (mDescriptor >= 0 && mReplaces && S_ISREG(targetStatus.st_mode))
        KeepOwnerAndMode(mDescriptor, targetStatus, keepOwner);
}

FileReplacement::~FileReplacement()
{
    // The lock is held until the temporary file is renamed or removed.
    if (!mTemporary.empty() && !mCommitted)
        ::unlink(mTemporary.c_str());
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

bool FileReplacement::Write(const std::string& content)
{
    if (mDescriptor < 0)
        return false;
    const int error = WriteWhole(mDescriptor, content);
    if (error != 0)
        mError = error;
    return error == 0;
}

bool FileReplacement::Sync(Flush what)
{
    if (mDescriptor < 0)
        return false;
    if ((what == Flush::kData ? ::fdatasync(mDescriptor) : ::fsync(mDescriptor)) == 0)
        return true;
    mError = errno;
    return false;
}

bool FileReplacement::Commit()
{
    if (mDescriptor < 0)
        return false;
    if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
    {
        mError = errno;
        return false;
    }
    Committed();
    return true;
}

bool FileReplacement::CommitNew()
{
    if (mDescriptor < 0)
        return false;
    if (sRenameNoReplace.load()(mTemporary.c_str(), mTarget.c_str()) == 0)
    {
        Committed();
        return true;
    }
    mError = errno;
    if (!RenameUnsupported(mError))
        return false;
    // A file system without that rename: a second link, which no more replaces anything, then
    // the temporary name goes.
    if (sLink.load()(mTemporary.c_str(), mTarget.c_str()) == 0)
    {
        ::unlink(mTemporary.c_str());
        mError = 0;
        Committed();
        return true;
    }
    mError = errno;
    if (!LinkUnsupported(mError))
        return false;
    return CommitOverPlaceholder();
}

bool FileReplacement::CommitOverPlaceholder()
{
    // Only one writer creates the name; the rename then replaces this writer's own empty file.
    const FileDescriptor placeholder(
        ::open(mTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (placeholder.fd < 0)
    {
        mError = errno;
        return false;
    }
    // Locked while it stands: a placeholder that nobody holds locked was left by a writer that died.
    while (::flock(placeholder.fd, LOCK_EX) != 0 && errno == EINTR)
    {
    }
    struct stat claimed{};
    struct stat named{};
    bool placed = false;
    if (::fstat(placeholder.fd, &claimed) != 0)
        mError = errno;
    else if (::lstat(mTarget.c_str(), &named) != 0 || !SameFile(claimed, named))
        mError = EEXIST; // replaced by another program in the meantime: its file stays
    else if (sRenameOverPlaceholder.load()(mTemporary.c_str(), mTarget.c_str()) != 0)
        mError = errno;
    else
        placed = true;
    // A placeholder that could not be replaced goes, unless another file took its name.
    if (!placed && ::lstat(mTarget.c_str(), &named) == 0 && SameFile(claimed, named))
        ::unlink(mTarget.c_str());
    if (!placed)
        return false;
    mError = 0;
    Committed();
    return true;
}

void FileReplacement::Committed()
{
    mCommitted = true;
    ::close(mDescriptor);
    mDescriptor = -1;
}
} // namespace Brivant
