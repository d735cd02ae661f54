#pragma once

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/InstallerOpener.h"
#include "updatemanager/UpdateStatus.h"

namespace boost::filesystem
{
class directory_entry;
}

namespace Brivant::IPC
{
class IPCClient;
}

namespace Brivant::UpdateManager::Platform
{
class ToolStop;
class VolumeLock;
} // namespace Brivant::UpdateManager::Platform

namespace Brivant::UpdateManager
{
/**
    One product's installer file, its status and its installation: works the status out from the
    versions and the files on disk, confirms verified downloads, and installs on the install thread
    (a disk image is mounted and its package installed through the privileged helper, or opened
    for the user). An installer opened for the user by a tool that cannot wait for it is handed
    to the user: the status goes back to kInstallerAvailable and the files it needs stay.
*/
class Installer
{
public:
    /** Appended to the installer file's path to name its confirm file. */
    static const std::string kConfirmExtension;
    /** Name of the first mount point in the volumes folder. */
    static const std::string kVolumeName;
    /** The command line the helper runs, followed by the package path. */
    static const std::string kInstallCommand;

    Installer();
    Installer(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status,
              const std::string& localVersion, const std::string& latestVersion);
    Installer(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status);
    Installer(const Installer& other);
    Installer& operator=(const Installer& other);
    virtual ~Installer();

    /** How long a helper request waits for the reply (10 minutes by default: a package install takes minutes). */
    static void SetHelperReplyTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds GetHelperReplyTimeout();

    /** Stores address, file and status, computes the status and marks the installer initialised. */
    void Init(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status,
              const std::string& localVersion, const std::string& latestVersion);
    void SetURLAndFile(const std::string& downloadUrl, const boost::filesystem::path& file);
    void SetStatus(UpdateStatus status) { mStatus.store(status); }
    void SetSilent(bool silent) { mSilent = silent; }

    bool IsInitialized() const { return mInitialized; }
    const std::string& GetDownloadURL() const { return mDownloadUrl; }
    const boost::filesystem::path& GetFile() const { return mFile; }
    boost::filesystem::path GetConfirmFile() const;
    uint64_t GetStartingPosition() const { return mStartingPosition; }
    UpdateStatus GetStatus() const { return mStatus.load(); }
    double GetProgress() const { return mProgress.load(); }
    bool IsSilent() const { return mSilent; }

    /** Sets the status (unless a download runs) and the resume position from the versions and the files. */
    void ComputeStatus(const std::string& localVersion, const std::string& latestVersion);

    /**
        Writes the confirm file with the file's size and checksum (computed when empty), when the
        installer file is the updater's own download and no confirm file of anyone else's is in
        the way; false, with a log line and the reason, otherwise.
    */
    bool ConfirmDownload(const std::string& checksum, std::string* reason = nullptr);

    /** Deletes the installer file and its confirm file where the updater made them; false when one of the updater's stays. */
    bool RemoveDownload();

    /** Whether file is the one the updater created for a download (its mark in the updater's data folder says so). */
    static bool IsOwnFile(const boost::filesystem::path& file);

    /** Whether the updater may write file: it and its confirm file are each missing or the updater's. */
    static bool IsFreeOrOwn(const boost::filesystem::path& file);

    /** Hands this installer to the install thread. */
    void StartInstall();

    /** Stops the install thread and waits for it. */
    void ExitInstall();

    /**
        Ends a helper request and the tools (disk images) in progress at once, with everything
        they started, and refuses later ones (the program is quitting). Any thread.
    */
    void Cancel();

    /** Cancels every installer of the process, and those made later (the program is quitting). Any thread. */
    static void CancelAll();

    /** Installs (on the install thread) and sets the status. */
    void Run();

    /** The first of base, base-1, base-2, ... that does not exist. */
    static boost::filesystem::path FindAvailableVolume(const boost::filesystem::path& base);

    /** True when image was mounted on mountPoint; stop, when given, can end the mount from another thread. */
    static bool MountVolume(const boost::filesystem::path& image, const boost::filesystem::path& mountPoint,
                            Platform::ToolStop* stop = nullptr);

    static void UnmountVolume(const boost::filesystem::path& mountPoint);

    /** Unmounts the mount points base, base-1, ... that an earlier process left behind (their lock is free). */
    static void RemoveStaleVolumes(const boost::filesystem::path& base);

    /** The first regular file of folder (not its sub-folders) with extension (no dot); empty when none. */
    std::string FindFileWithExtension(const boost::filesystem::path& folder, const std::string& extension);

    /** Installs path through the helper (silent) or opens it for the user; kInstallerEnded when done. */
    Platform::OpenResult OpenInstaller(const std::string& path, bool silent);

    /** True when the privileged helper ran commandLine and answered "ok". */
    bool ExecuteWithPriviledges(const std::string& commandLine);

private:
    void RemoveConfirmFile();
    bool VerifyAgainstConfirmFile();
    void ReleaseVolumeKeptForUser();

    bool mInitialized = false;
    std::string mDownloadUrl;
    boost::filesystem::path mFile;
    uint64_t mStartingPosition = 0;
    std::atomic<UpdateStatus> mStatus{kError};
    bool mSilent = false;
    std::atomic<double> mProgress{-1.0};

    // Not copied: the state of a running install.
    std::atomic<bool> mCancelled{false};
    std::mutex mHelperMutex;
    IPC::IPCClient* mHelperClient = nullptr;
    /** Ends the tools of a running install. */
    std::unique_ptr<Platform::ToolStop> mTools;
    /** The mount point in use: held while mounted, and afterwards while an installer handed to the user may read it. */
    std::unique_ptr<Platform::VolumeLock> mVolumeLock;
};

/** Whether a directory entry is a regular file with one extension (no dot, case-sensitive). */
class HasExtensionPredicate
{
public:
    explicit HasExtensionPredicate(std::string extension)
        : mExtension(std::move(extension))
    {
    }
    bool operator()(const boost::filesystem::directory_entry& entry) const;

private:
    std::string mExtension;
};
} // namespace Brivant::UpdateManager
