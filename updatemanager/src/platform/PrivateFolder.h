#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/**
    A folder that only this user can change, opened for work relative to it (openat): looked at
    without following a link, opened with O_NOFOLLOW | O_DIRECTORY, and trusted only when it is a
    folder of this user's that neither group nor others may write. A folder of the user's with a
    wider mode (others may read or enter it) is narrowed to 0700; any other is refused, with the
    reason. What it makes (the folder, and its missing parents) is made 0700 whatever the umask.
*/
class PrivateFolder
{
public:
    /** Opens path; when create, a missing folder is made, with its missing parents. */
    PrivateFolder(const std::string& path, bool create);
    /** Opens name in the folder open as parent (shownPath names it); when create, a missing one is made. */
    PrivateFolder(int parent, const std::string& name, const std::string& shownPath, bool create);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    /** Whether the folder is open and trusted. */
    bool IsOpen() const { return mFd >= 0; }
    /** Whether nothing was at the path (and nothing was made). */
    bool IsMissing() const { return mMissing; }
    /** Whether this opening made the folder. */
    bool WasMade() const { return mMade; }
    /** The open folder; -1 when refused or missing. */
    int Descriptor() const { return mFd; }
    const std::string& GetPath() const { return mPath; }
    /** Why the folder is refused ("it is a symbolic link", ...); empty when it is open or missing. */
    const std::string& GetError() const { return mError; }

private:
    void Open(int parent, const std::string& name, bool create);

    std::string mPath;
    int mFd = -1;
    bool mMissing = false;
    bool mMade = false;
    std::string mError;
};

/** Makes the folders of path that are missing, each 0700 whatever the umask; false when one cannot be made. */
bool MakePrivateFolders(const std::string& path);
} // namespace Brivant::UpdateManager::Platform
