#include "Preset/files/ReplacementFile.h"

#include <atomic>
#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace fs = boost::filesystem;

namespace
{
const char* const kTemporaryModel = ".%%%%-%%%%-%%%%-%%%%.tmp";

bool SameFile(const struct stat& left, const struct stat& right)
{
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// Removes the temporary file at path when it is a regular file that no writer holds locked.
bool RemoveWhenStale(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool removed = false;
    struct stat opened = {};
    struct stat named = {};
    // The lock is free only once its writer is gone; the name must still be the file that was locked.
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named))
        removed = ::unlink(path.c_str()) == 0;
    ::close(descriptor);
    if (removed)
        BrivantLog("preset", kLogNotice, "Removed the temporary file of an interrupted save : ", path);
    return removed;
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

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Removes the stale temporary files of folder; counts its entries and the temporary files of live writers.
struct FolderLook
{
    std::size_t entries = 0;
    std::size_t removed = 0;
    bool writersAlive = false;
};

FolderLook LookThrough(const std::string& folder)
{
    FolderLook look;
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        ++look.entries;
        if (!IsTemporaryFileName(entry->path().filename().string()))
            continue;
        if (RemoveWhenStale(entry->path().string()))
            ++look.removed;
        else
            look.writersAlive = true;
    }
    return look;
}

/*
    How often a save looks through its folder for stale temporary files. Reading a folder costs its
    size, so a folder is read again once the saves into it since the last look reach a quarter of
    the entries it held: folders of a few files at every save, a bank of a thousand presets every
    250 saves, so that filling a folder stays linear. A folder where a live writer's
    temporary file was seen is read at every save until that file is gone.
*/
class FolderLooks
{
public:
    static FolderLooks& Instance()
    {
        static FolderLooks looks;
        return looks;
    }

    bool Due(const std::string& folder)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mFolders.find(folder);
        if (found == mFolders.end() || found->second.writersAlive)
            return true;
        return ++found->second.savesSince * kEvery >= found->second.entries;
    }

    void Looked(const std::string& folder, const FolderLook& look)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mFolders[folder] = State{look.entries, 0, look.writersAlive};
    }

private:
    static constexpr std::size_t kEvery = 4;
    struct State
    {
        std::size_t entries = 0;
        std::size_t savesSince = 0;
        bool writersAlive = false;
    };
    std::mutex mMutex;
    std::unordered_map<std::string, State> mFolders;
};
} // namespace

bool IsTemporaryFileName(const std::string& name)
{
    const std::string model(kTemporaryModel);
    if (name.size() != model.size())
        return false;
    for (std::size_t i = 0; i < model.size(); ++i)
        if (model[i] == '%' ? !IsHexDigit(name[i]) : name[i] != model[i])
            return false;
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder)
{
    const FolderLook look = LookThrough(folder);
    FolderLooks::Instance().Looked(folder, look);
    return static_cast<int>(look.removed);
}

NoReplaceCalls SystemNoReplaceCalls()
{
    return {SystemRenameNoReplace, SystemLink};
}

NoReplaceCalls SetNoReplaceCalls(const NoReplaceCalls& calls)
{
    return {sRenameNoReplace.exchange(calls.renameNoReplace), sLink.exchange(calls.link)};
}

int RemoveStaleTemporaryFilesBelow(const std::string& root)
{
    int removed = 0;
    boost::system::error_code error;
    for (fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error))
        if (IsTemporaryFileName(entry->path().filename().string()) && RemoveWhenStale(entry->path().string()))
            ++removed;
    return removed;
}

ReplacementFile::ReplacementFile(const std::string& target, bool replaceReadOnly) : mTarget(target)
{
    struct stat targetStatus = {};
    const bool targetExists = ::stat(target.c_str(), &targetStatus) == 0;
    if (targetExists && !replaceReadOnly && ::access(target.c_str(), W_OK) != 0)
    {
        mError = errno;
        return;
    }

    const fs::path folder = fs::path(target).parent_path();
    const std::string folderName = folder.empty() ? "." : folder.string();
    if (FolderLooks::Instance().Due(folderName))
        RemoveStaleTemporaryFiles(folderName);
    mReplaces = targetExists;
    for (int attempt = 0; attempt < 4 && mDescriptor < 0; ++attempt)
    {
        boost::system::error_code error;
        const fs::path name = fs::unique_path(kTemporaryModel, error);
        if (error)
        {
            mError = error.value();
            return;
        }
        const std::string temporary = (folder / name).string();
        const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(descriptor, &opened) != 0 || ::lstat(temporary.c_str(), &named) != 0 || !SameFile(opened, named))
        {
            // Taken for a stale file and removed between its creation and the lock: try another name.
            mError = ENOENT;
            ::close(descriptor);
            continue;
        }
        mDescriptor = descriptor;
        mTemporary = temporary;
        mError = 0;
    }
    // The new file keeps the permissions of the file it replaces.
    if (mDescriptor >= 0 && targetExists && S_ISREG(targetStatus.st_mode))
        ::fchmod(mDescriptor, targetStatus.st_mode & 07777);
}

ReplacementFile::~ReplacementFile()
{
    if (!mTemporary.empty() && !mCommitted)
        ::unlink(mTemporary.c_str());
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

bool ReplacementFile::Write(const std::string& content)
{
    if (mDescriptor < 0)
        return false;
    for (std::size_t written = 0; written < content.size();)
    {
        const ssize_t count = ::write(mDescriptor, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            mError = count < 0 ? errno : EIO;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    // Flushed before the rename where a file is replaced, so that a crash leaves the old file or
    // the whole new one; a new file replaces nothing, and a flush per file would make filling a
    // bank of presets several times slower.
    if (mReplaces && ::fdatasync(mDescriptor) != 0)
    {
        mError = errno;
        return false;
    }
    return true;
}

bool ReplacementFile::Commit()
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

bool ReplacementFile::CommitNew()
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

bool ReplacementFile::CommitOverPlaceholder()
{
    // Only one writer creates the name; the rename then replaces this writer's own empty file.
    const int placeholder = ::open(mTarget.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (placeholder < 0)
    {
        mError = errno;
        return false;
    }
    struct stat claimed = {};
    struct stat named = {};
    bool placed = false;
    if (::fstat(placeholder, &claimed) != 0)
        mError = errno;
    else if (::lstat(mTarget.c_str(), &named) != 0 || !SameFile(claimed, named))
        mError = EEXIST; // replaced by another program in the meantime: its file stays
    else if (::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
        mError = errno;
    else
        placed = true;
    // A placeholder that could not be replaced goes, unless another file took its name.
    if (!placed && ::lstat(mTarget.c_str(), &named) == 0 && SameFile(claimed, named))
        ::unlink(mTarget.c_str());
    ::close(placeholder);
    if (!placed)
        return false;
    mError = 0;
    Committed();
    return true;
}

void ReplacementFile::Committed()
{
    mCommitted = true;
    ::close(mDescriptor);
    mDescriptor = -1;
}
} // namespace Brivant::JuceBrivantLib
