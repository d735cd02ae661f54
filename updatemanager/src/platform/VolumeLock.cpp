#include "platform/VolumeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/path.hpp>

namespace Brivant::UpdateManager::Platform
{
VolumeLock::~VolumeLock()
{
    Release(false);
}

bool VolumeLock::Acquire(const std::string& mountPoint)
{
    const boost::filesystem::path path(mountPoint);
    const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
    const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool acquired = Acquire(folder, path.filename().string());
    ::close(folder);
    return acquired;
}

bool VolumeLock::Acquire(int folder, const std::string& name)
{
    Release(false);
    const std::string lockName = LockFile(name);
    // A holder that removes the file after its last use may do so between our open and our lock:
    // the lock counts only when the name still names the file locked.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int fd = ::openat(folder, lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(fd);
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 && ::fstatat(folder, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
        {
            mFolder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
            if (mFolder < 0)
            {
                ::close(fd);
                return false;
            }
            mFd = fd;
            mName = name;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void VolumeLock::Release(bool removeFile)
{
    if (mFd < 0)
        return;
    if (removeFile)
        ::unlinkat(mFolder, LockFile(mName).c_str(), 0);
    ::close(mFd);
    ::close(mFolder);
    mFd = -1;
    mFolder = -1;
    mName.clear();
}
} // namespace Brivant::UpdateManager::Platform
