#include "foundation/FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "foundation/FileDescriptor.h"

namespace Brivant
{
namespace
{
/** How many names are tried before the creation fails: a clash of random names is rare. */
constexpr int kAttempts = 8;

/** The longest name of a file the system takes. */
constexpr std::size_t kLongestName = 255;

/** The folder part of path with its last '/', empty when path names no folder. */
std::string FolderPartOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/** Model with each '%' a random lowercase hexadecimal digit; 0, or the error number of the random source. */
int FillRandomDigits(std::string& model)
{
    static const char* const kDigits = "0123456789abcdef";
    std::string random(model.size(), '\0');
    for (std::size_t got = 0; got < random.size();)
    {
        const ssize_t count = ::getrandom(&random[got], random.size() - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        got += static_cast<std::size_t>(count);
    }
    for (std::size_t i = 0; i < model.size(); ++i)
        if (model[i] == '%')
            model[i] = kDigits[static_cast<unsigned char>(random[i]) & 15];
    return 0;
}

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

/** Gives the new file at descriptor the owner and group of the file it replaces, where the user may. */
void KeepOwner(int descriptor, const struct stat& replaced)
{
    struct stat made{};
    if (::fstat(descriptor, &made) == 0 && (made.st_uid != replaced.st_uid || made.st_gid != replaced.st_gid) &&
        ::fchown(descriptor, replaced.st_uid, replaced.st_gid) != 0 && made.st_gid != replaced.st_gid)
        ::fchown(descriptor, static_cast<uid_t>(-1), replaced.st_gid);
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

TemporaryNames HiddenTemporaryNames(const std::string& name)
{
    const std::string model = "%%%%-%%%%.tmp";
    // A name near the system's limit leaves no room for the tail: its start serves.
    const std::size_t room = kLongestName - model.size() - 3;
    return {"." + name.substr(0, room) + ".", model};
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
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (listing == nullptr)
        return look;
    const std::string folderPart = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(listing.get()))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        ++look.entries;
        if (!names.Matches(name))
            continue;
        const std::string path = folderPart + name;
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

FileReplacement::FileReplacement(const std::string& target, const TemporaryNames& names,
                                 const ReplacementOptions& options)
    : mFolder(AT_FDCWD), mTarget(target)
{
    Create(names, options);
}

FileReplacement::FileReplacement(int folder, const std::string& name, const TemporaryNames& names,
                                 const ReplacementOptions& options)
    : mFolder(folder), mTarget(name)
{
    Create(names, options);
}

void FileReplacement::Create(const TemporaryNames& names, const ReplacementOptions& options)
{
    struct stat targetStatus{};
    mReplaces = ::fstatat(mFolder, mTarget.c_str(), &targetStatus, 0) == 0;
    const std::string folderPart = mFolder == AT_FDCWD ? FolderPartOf(mTarget) : std::string();
    const mode_t mode = options.mode ? *options.mode : 0666;
    for (int attempt = 0; attempt < kAttempts && mDescriptor < 0; ++attempt)
    {
        std::string random = names.model;
        mError = FillRandomDigits(random);
        if (mError != 0)
            return;
        const std::string temporary = folderPart + names.prefix + random;
        const int descriptor =
            ::openat(mFolder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0)
        {
            mError = errno;
            if (mError != EEXIST)
                return;
            // What is at a name of the writer's alone was left there: the name goes, not what it leads to.
            if (options.ownsTemporaryName && ::unlinkat(mFolder, temporary.c_str(), 0) != 0)
            {
                mError = errno;
                return;
            }
            continue;
        }
        // Held until the rename; a file system without locks leaves the file to its writer alone.
        while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR)
        {
        }
        struct stat opened{};
        struct stat named{};
        if (::fstat(descriptor, &opened) != 0 ||
            ::fstatat(mFolder, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named))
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
    if (mDescriptor < 0)
        return;
    const bool replacesFile = mReplaces && S_ISREG(targetStatus.st_mode);
    if (replacesFile && options.keepOwner)
        KeepOwner(mDescriptor, targetStatus);
    // After the owner's change, which clears the set-id bits; the mode asked for whatever the umask
    // took from it at the creation.
    if (!options.mode && replacesFile)
        ::fchmod(mDescriptor, targetStatus.st_mode & 07777);
    if (options.mode && ::fchmod(mDescriptor, *options.mode) != 0)
    {
        mError = errno;
        ::unlinkat(mFolder, mTemporary.c_str(), 0);
        ::close(mDescriptor);
        mDescriptor = -1;
        mTemporary.clear();
    }
}

FileReplacement::~FileReplacement()
{
    // The lock is held until the temporary file is renamed or removed.
    if (!mTemporary.empty() && !mCommitted)
        ::unlinkat(mFolder, mTemporary.c_str(), 0);
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

bool FileReplacement::Write(const char* data, std::size_t size)
{
    if (mDescriptor < 0)
        return false;
    const int error = WriteWhole(mDescriptor, data, size);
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
    if (::renameat(mFolder, mTemporary.c_str(), mFolder, mTarget.c_str()) != 0)
    {
        mError = errno;
        return false;
    }
    Committed();
    return true;
}

bool FileReplacement::SyncFolder()
{
    const std::string part = mFolder == AT_FDCWD ? FolderPartOf(mTarget) : std::string();
    const FileDescriptor own(mFolder == AT_FDCWD ? ::open(part.empty() ? "." : part.c_str(),
                                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                 : -1);
    const int folder = mFolder == AT_FDCWD ? own.fd : mFolder;
    if (folder >= 0 && (::fsync(folder) == 0 || errno == EINVAL))
        return true;
    mError = errno;
    return false;
}

bool FileReplacement::CommitNew()
{
    assert(mFolder == AT_FDCWD && "a new file is put in place by its path");
    if (mDescriptor < 0 || mFolder != AT_FDCWD)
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
