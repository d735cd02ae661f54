#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/**
    Marks a mount point as in use by this process: an exclusive file lock on the mount point's
    path followed by ".lock". The system releases the lock when the process ends, a crash
    included, so a lock file that nobody holds names a mount point left behind.
*/
class VolumeLock
{
public:
    VolumeLock() = default;
    ~VolumeLock();
    VolumeLock(const VolumeLock&) = delete;
    VolumeLock& operator=(const VolumeLock&) = delete;

    /** Takes the lock of mountPoint without waiting; false when another holder has it or the file cannot be made. */
    bool Acquire(const std::string& mountPoint);

    /** Lets the lock go; with removeFile, the lock file goes too. */
    void Release(bool removeFile);

    bool IsHeld() const { return mFd >= 0; }
    const std::string& GetMountPoint() const { return mMountPoint; }

    /** The lock file of mountPoint. */
    static std::string LockFile(const std::string& mountPoint) { return mountPoint + ".lock"; }

private:
    int mFd = -1;
    std::string mMountPoint;
};
} // namespace Brivant::UpdateManager::Platform
