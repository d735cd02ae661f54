#pragma once

#include <atomic>
#include <boost/filesystem/path.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "updatemanager/platform/InstallerOpener.h"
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

    What is installed is what was checked: the installer file is opened once and hashed from that
    descriptor, the image is mounted from it into a mount folder of the user's alone (made 0700 in
    the volumes folder, itself the user's alone, no link on the way, both used by descriptor), and
    the package found there is opened once and handed to the helper as that descriptor.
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

    /** Uninitialised, status kError; cancelled at once when CancelAll ran before. */
    Installer();
    /** Init(downloadUrl, file, status, localVersion, latestVersion). */
    Installer(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status,
              const std::string& localVersion, const std::string& latestVersion);
    Installer(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status);
    /** Copy everything but the state of a running install. */
    Installer(const Installer& other);
    Installer& operator=(const Installer& other);
    virtual ~Installer();

    /** How long a helper request waits for the reply (10 minutes by default: a package install takes minutes). */
    static void SetHelperReplyTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds GetHelperReplyTimeout();

    /** Stores address, file and status, computes the status and marks the installer initialised. */
    void Init(const std::string& downloadUrl, const boost::filesystem::path& file, UpdateStatus status,
              const std::string& localVersion, const std::string& latestVersion);
    /** Stores address and file only: the status stays until ComputeStatus. */
    void SetURLAndFile(const std::string& downloadUrl, const boost::filesystem::path& file);
    void SetStatus(UpdateStatus status) { mStatus.store(status); }
    /** A silent install goes through the privileged helper; otherwise the installer is opened for the user. */
    void SetSilent(bool silent) { mSilent = silent; }

    /** True once Init ran. */
    bool IsInitialized() const { return mInitialized; }
    const std::string& GetDownloadURL() const { return mDownloadUrl; }
    const boost::filesystem::path& GetFile() const { return mFile; }
    /** The installer file's path followed by kConfirmExtension. */
    boost::filesystem::path GetConfirmFile() const;
    /** Bytes of the partial download a resumed download starts after; 0 for a fresh one. */
    uint64_t GetStartingPosition() const { return mStartingPosition; }
    UpdateStatus GetStatus() const { return mStatus.load(); }
    /** The install's progress; -1 (unknown), as no install reports one. Any thread. */
    double GetProgress() const { return mProgress.load(); }
    bool IsSilent() const { return mSilent; }

    /**
        Sets the status (unless a download runs) and the resume position from the versions and the
        files: installer available for the updater's whole file with its confirm file, download
        paused for its partial download, update needed otherwise.
    */
    void ComputeStatus(const std::string& localVersion, const std::string& latestVersion);

    /**
        Writes the confirm file with the file's size and checksum (computed when empty), when the
        installer file is the updater's own download and no confirm file of anyone else's is in
        the way; false, with a log line and the reason, otherwise.
    */
    bool ConfirmDownload(const std::string& checksum, std::string* reason = nullptr);

    /** Deletes the installer file, its confirm file and its partial download where the updater made them; false when one of the updater's stays. */
    bool RemoveDownload();

    /** Whether file is the one the updater downloaded, as it wrote it (its mark in the updater's data folder says so). */
    static bool IsOwnFile(const boost::filesystem::path& file);

    /** Whether the updater holds a download of file: the whole file, or a partial one to resume. */
    static bool HoldsDownload(const boost::filesystem::path& file);

    /** Whether the updater may write file: it, its confirm file and its partial download are each missing or the updater's. */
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

    /** Detaches the image mounted on mountPoint, whose folder goes with it; failures are logged. */
    static void UnmountVolume(const boost::filesystem::path& mountPoint);

    /**
        Unmounts the mount points base, base-1, ... that an earlier process left behind (their lock
        is free), in the volumes folder base names when it is the user's own.
    */
    static void RemoveStaleVolumes(const boost::filesystem::path& base);

    /** The first regular file of folder (not its sub-folders) with extension (no dot); empty when none. */
    std::string FindFileWithExtension(const boost::filesystem::path& folder, const std::string& extension);

    /** Installs the package open as package (path names it) through the helper (silent) or opens path for the user; kInstallerEnded when done. */
    Platform::OpenResult OpenInstaller(const std::string& path, bool silent, int package);

    /** True when the privileged helper ran commandLine on the package open as package and answered "ok". */
    bool ExecuteWithPriviledges(const std::string& commandLine, int package);

    /** Called with the mount point once an image is mounted, before its package is looked for: tests act there. */
    static void SetMountedHookForTesting(std::function<void(const boost::filesystem::path& mountPoint)> hook);

private:
    void RemoveConfirmFile();
    /** Whether the file open as file hashes to the checksum of the confirm file. */
    bool VerifyAgainstConfirmFile(int file);
    void ReleaseVolumeKeptForUser();
    /** Locks and makes the first free mount point of the volumes folder open as volumes; its open folder, or -1. */
    int ReserveVolume(int volumes, const boost::filesystem::path& volumesPath);
    static void RemoveStaleVolumes(int volumes, const boost::filesystem::path& volumesPath);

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
    /** Judges the entry itself, never what a symbolic link names. */
    bool operator()(const boost::filesystem::directory_entry& entry) const;

private:
    std::string mExtension;
};
} // namespace Brivant::UpdateManager
