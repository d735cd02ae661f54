#include "platform/VolumeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brivant::UpdateManager::Platform
{
VolumeLock::~VolumeLock()
{
    Release(false);
}

bool VolumeLock::Acquire(const std::string& mountPoint)
{
    Release(false);
    const std::string path = LockFile(mountPoint);
    // A holder that removes the file after its last use may do so between our open and our lock:
    // the lock counts only when the path still names the file locked.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            close(fd);
            return false;
        }
        struct stat locked {};
        struct stat named {};
        if (fstat(fd, &locked) == 0 && lstat(path.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
            locked.st_ino == named.st_ino)
        {
            mFd = fd;
            mMountPoint = mountPoint;
            return true;
        }
        close(fd);
    }
    return false;
}

void VolumeLock::Release(bool removeFile)
{
    if (mFd < 0)
        return;
    if (removeFile)
        unlink(LockFile(mMountPoint).c_str());
    close(mFd);
    mFd = -1;
    mMountPoint.clear();
}
} // namespace Brivant::UpdateManager::Platform
