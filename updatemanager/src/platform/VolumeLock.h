#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/**
    Marks a mount point as in use by this process: an exclusive file lock on the mount point's
    name followed by ".lock", beside it. The system releases the lock when the process ends, a
    crash included, so a lock file that nobody holds names a mount point left behind. The lock
    file is made and opened in its folder by descriptor, never through a link.
*/
class VolumeLock
{
public:
    VolumeLock() = default;
    ~VolumeLock();
    VolumeLock(const VolumeLock&) = delete;
    VolumeLock& operator=(const VolumeLock&) = delete;

    /** Takes the lock of the mount point name in the folder open as folder (kept open meanwhile), without waiting; false when another holder has it or the file cannot be made. */
    bool Acquire(int folder, const std::string& name);
    /** The same for the mount point at mountPoint. */
    bool Acquire(const std::string& mountPoint);

    /** Lets the lock go; with removeFile, the lock file goes too. */
    void Release(bool removeFile);

    bool IsHeld() const { return mFd >= 0; }
    /** The folder of the mount point (open while the lock is held) and its name. */
    int GetFolder() const { return mFolder; }
    const std::string& GetName() const { return mName; }

    /** The lock file of mountPoint. */
    static std::string LockFile(const std::string& mountPoint) { return mountPoint + ".lock"; }

private:
    int mFd = -1;
    int mFolder = -1;
    std::string mName;
};
} // namespace Brivant::UpdateManager::Platform
