/*
 * Tracks one downloaded installer file through its status and installs it. ComputeStatus weighs
 * the versions and the files on disk to tell whether to download, resume or install. StartInstall
 * queues the object for the install thread, whose call to Run checks the file again, mounts it
 * when it is a .dmg, and opens the package through the privileged helper or for the user. Run
 * works on descriptors kept open from the check to the install, and holds mVolumeLock on its mount
 * point so that other runs can tell a mount in use from a leftover. Cancel and CancelAll reach a
 * running install from other threads.
 */
#include "updatemanager/Installer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "JsonFile.h"
#include "updatemanager/LogText.h"
#include "foundation/FileDescriptor.h"
#include "foundation/Log.h"
#include "platform/DataFolder.h"
#include "platform/DiskImages.h"
#include "platform/FolderListing.h"
#include "updatemanager/platform/HelperAuthorizer.h"
#include "updatemanager/platform/InstallerOpener.h"
#include "platform/PrivateFolder.h"
#include "updatemanager/platform/Process.h"
#include "platform/VolumeLock.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/DownloaderBackgrounder.h"
#include "IPCClient.h"
#include "InstallThread.h"
#include "updatemanager/ProductDescription.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kInstall = "install";
const char* const kManager = "update_manager";
const std::string kHelperClient = "updater";
const std::string kHelperDestination = "UpdaterHelper";
constexpr int kHelperAttempts = 5;

std::mutex gSettingsMutex;
// 600,000 ms, which is ten minutes. Guarded by gSettingsMutex and read once at the start of a
// helper request, so a change does not reach a request already running.
std::chrono::milliseconds gHelperReplyTimeout{10 * 60 * 1000};

// Every installer of the process, for CancelAll.
std::mutex gInstallersMutex;
// Plain pointers, not owned: the constructor adds an installer and the destructor takes it out,
// both under gInstallersMutex.
std::set<Installer*> gInstallers;
// Stays true once CancelAll has set it, so an installer constructed later is cancelled from the
// start.
bool gAllCancelled = false;

namespace fs = boost::filesystem;

// Run calls it between the mount and the search for the package. It is read without a lock on the
// thread that installs, so it has to be set before an install starts.
std::function<void(const fs::path&)> gMountedHook;

// "base" or "base-<number>".
bool IsVolumeName(const std::string& name, const std::string& base)
{
    if (name == base)
        return true;
    // The length test demands at least one character after the dash. For the base "updatemanager"
    // (13 characters), "updatemanager-" has 14 and is refused, while "updatemanager-7" has 15 and
    // goes on to the digit test.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + "-") != 0)
        return false;
    return name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}

/** The number-th mount point name of base: base, base-1, base-2, ... */
std::string VolumeName(const std::string& base, unsigned number)
{
    return number == 0 ? base : base + "-" + std::to_string(number);
}

// Errs on the side of "there": only ENOENT counts as absent, so an entry that cannot be examined
// is neither taken as free nor reported as gone. Links are not followed, so one with a missing
// target exists too.
bool Exists(int folder, const std::string& name)
{
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

/** The folder of path, opened by its path; -1 when it does not open. */
int OpenParent(const fs::path& path)
{
    // A bare name such as "disk" has an empty parent path, which open() would refuse; its folder
    // is the current one.
    const std::string parent = path.parent_path().empty() ? "." : path.parent_path().string();
    return ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/** Why folder, a folder the installer uses, is refused: the sentence for the log and the user. */
std::string FolderRefusal(const std::string& what, const Platform::PrivateFolder& folder)
{
    return "The " + what + " " + PathForLog(folder.GetPath()) + " is refused: " + folder.GetError() +
           "; nothing is installed";
}

/** Whether the entry name of the folder open as folder is a regular file (not followed) with extension (no dot). */
bool HasExtension(int folder, const std::string& name, const std::string& shown, const std::string& extension)
{
    struct stat info {};
    // Without following links, a symbolic link is not a regular file and is refused, wherever it
    // points.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Compares what follows the last dot, case included: "Setup.v2.pkg" matches "pkg", "Setup.PKG"
    // does not. A dot in a folder name cannot match by accident, because "/a.pkg/file" yields
    // "pkg/file".
    const size_t dot = shown.rfind('.');
    const bool matches = dot != std::string::npos && shown.substr(dot + 1) == extension;
    BrivantLog("install", kLogDebug, TextForLog(shown, 4096), matches ? " has " : " does not have ", " the extension ",
               extension);
    return matches;
}

/** The first entry of the folder open as folder that HasExtension takes, in listing order; empty when none or on an error. */
std::string FindNameWithExtension(int folder, const fs::path& shown, const std::string& extension)
{
    std::vector<std::string> names;
    if (!Platform::ListFolder(folder, names))
    {
        BrivantLog(kManager, kLogError, "Error when trying to find file with extension ", extension, " in directory ",
                   shown, " : ", std::strerror(errno));
        return {};
    }
    for (const std::string& name : names)
        if (HasExtension(folder, name, (shown / name).string(), extension))
            return name;
    return {};
}

/** Unmounts the mount point name of the folder open as parent (mountPoint names it in the log). */
void Unmount(int parent, const std::string& name, const fs::path& mountPoint)
{
    if (!Exists(parent, name))
    {
        BrivantLog(kInstall, kLogError, "Cannot unmount ", mountPoint, " because the directory does not exist");
        return;
    }
    const int result = Platform::DiskImages().Get().Detach(parent, name);
    // A result of 0 is not enough: the unmount counts as done only when the entry is gone too, the
    // same test by which callers tell the volume lock whether the mount point is left.
    if (result != 0 || Exists(parent, name))
        BrivantLog(kInstall, kLogError, "Could not unmount ", mountPoint, " (returned ", result, ")");
    else
        BrivantLog(kInstall, kLogDebug, mountPoint, " unmounted succesfully");
}

/**
    Mounts the image open as image in the fresh folder name of parent, open as folder (mountPoint
    and imagePath name them in the log); what a failed mount left goes.
*/
bool Mount(int image, const fs::path& imagePath, int parent, const std::string& name, int folder,
           const fs::path& mountPoint, Platform::ToolStop* stop)
{
    Platform::IDiskImages& images = Platform::DiskImages().Get();
    BrivantLog(kInstall, kLogDebug, images.AttachCommand(imagePath.string(), mountPoint.string()));
    const int result = images.Attach(image, folder, stop);
    BrivantLog(kInstall, kLogDebug, "Returned ", result);
    // The mount point must still be there after the attach, whatever the tool returned.
    if (result != 0 || !Exists(parent, name))
    {
        BrivantLog(kInstall, kLogError, "Failed to mount ", mountPoint, " (returned ", result, ")");
        std::string reason;
        // The folder was made just for this mount; removing it frees the name for the next
        // attempt.
        if (Exists(parent, name) && !Platform::RemoveTree(parent, name, reason))
            BrivantLog(kInstall, kLogError, "Could not remove ", mountPoint, ": ", reason);
        return false;
    }
    // Whatever the image said of its top folder, it stays the user's alone.
    ::fchmod(folder, 0700);
    BrivantLog(kInstall, kLogDebug, mountPoint, " has been succesfully mounted.");
    return true;
}

/** The regular file image opened, or -1 with an error logged as MountVolume logs it. */
int OpenImage(const fs::path& image)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test then
    // refuses. A symbolic link is followed here, unlike in Run.
    const int fd = ::open(image.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (fd >= 0)
            ::close(fd);
        BrivantLog(kInstall, kLogError, image, " is not a valid file and cannot be mounted");
        return -1;
    }
    return fd;
}
} // namespace

const std::string Installer::kConfirmExtension = ".confirm";
// Base of the mount point names and, in RemoveStaleVolumes, the pattern by which leftovers are
// recognised; both uses have to agree.
const std::string Installer::kVolumeName = "updatemanager";
// Ends with a space because OpenInstaller appends the package path directly, without quotes.
const std::string Installer::kInstallCommand = "/usr/sbin/installer -verboseR -target / -pkg ";

void Installer::SetHelperReplyTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    gHelperReplyTimeout = timeout;
}

std::chrono::milliseconds Installer::GetHelperReplyTimeout()
{
    std::lock_guard<std::mutex> lock(gSettingsMutex);
    return gHelperReplyTimeout;
}

Installer::Installer()
    : mTools(std::make_unique<Platform::ToolStop>())
    , mVolumeLock(std::make_unique<Platform::VolumeLock>())
{
    // Joining the set and reading gAllCancelled under one lock leaves no gap: a concurrent
    // CancelAll either finds this installer in the set or has already set the flag. Cancel takes
    // mHelperMutex while this lock is held, so code holding mHelperMutex must not ask for
    // gInstallersMutex.
    std::lock_guard<std::mutex> lock(gInstallersMutex);
    gInstallers.insert(this);
    if (gAllCancelled)
        Cancel();
}

Installer::Installer(const std::string& downloadUrl, const fs::path& file, UpdateStatus status,
                     const std::string& localVersion, const std::string& latestVersion)
    : Installer()
{
    Init(downloadUrl, file, status, localVersion, latestVersion);
}

Installer::Installer(const std::string& downloadUrl, const fs::path& file, UpdateStatus status)
    : Installer(downloadUrl, file, status, std::string(), std::string())
{
}

// Goes through the default constructor, so the copy gets its own tool stop and volume lock and its
// own place in gInstallers.
Installer::Installer(const Installer& other)
    : Installer()
{
    *this = other;
}

// A mount point kept for an installer handed to the user stays: the next run removes it.
Installer::~Installer()
{
    // CancelAll holds the same mutex for its whole loop, so the object stays valid until that loop
    // is done with it.
    std::lock_guard<std::mutex> lock(gInstallersMutex);
    gInstallers.erase(this);
}

Installer& Installer::operator=(const Installer& other)
{
    // Copies what describes the download, not what belongs to a running install: the cancelled
    // flag, the volume lock, the tool stop and the helper client stay those of this object.
    mInitialized = other.mInitialized;
    mDownloadUrl = other.mDownloadUrl;
    mFile = other.mFile;
    mStartingPosition = other.mStartingPosition;
    mStatus.store(other.mStatus.load());
    mSilent = other.mSilent;
    mProgress.store(other.mProgress.load());
    return *this;
}

void Installer::Init(const std::string& downloadUrl, const fs::path& file, UpdateStatus status,
                     const std::string& localVersion, const std::string& latestVersion)
{
    mDownloadUrl = downloadUrl;
    mFile = file;
    // Stored before ComputeStatus because that method reads it: kDownloadInProgress is kept, while
    // other values are replaced by what the versions and files say.
    mStatus.store(status);
    mStartingPosition = 0;
    ComputeStatus(localVersion, latestVersion);
    mInitialized = true;
}

// Leaves the status and the starting position as they were; they describe the new file only after
// another ComputeStatus.
void Installer::SetURLAndFile(const std::string& downloadUrl, const fs::path& file)
{
    mDownloadUrl = downloadUrl;
    mFile = file;
}

fs::path Installer::GetConfirmFile() const
{
    // The extension is added to the full name, not swapped in: "tool.dmg" is confirmed by
    // "tool.dmg.confirm".
    return fs::path(mFile.string() + kConfirmExtension);
}

// Takes the first answer that fits: a running download keeps its status, then the versions decide,
// then foreign files, then a confirmed download, then a partial one. Files are looked at only when
// an update is due, so being up to date removes nothing.
void Installer::ComputeStatus(const std::string& localVersion, const std::string& latestVersion)
{
    mStartingPosition = 0;
    if (mStatus.load() == kDownloadInProgress)
        return;
    const uint64_t local = ProductDescription::StringVersionToInt(localVersion);
    const uint64_t latest = ProductDescription::StringVersionToInt(latestVersion);
    // Must come before the comparison below: any local version is at least 0, so an unknown latest
    // version would otherwise pass as kUpToDate.
    if (latest == 0)
    {
        mStatus.store(kUnknown);
        return;
    }
    if (local >= latest)
    {
        mStatus.store(kUpToDate);
        return;
    }

    // Only the files the updater wrote are taken up, as it wrote them: any other file of that
    // name is the user's and is left alone (the manager gives the download another name),
    // whatever lies beside it.
    bool fileExists = false;
    bool confirmExists = false;
    try
    {
        // symlink_status looks at the entry itself, so a link with a missing target still counts
        // as there. If a check throws, the flags not yet set stay false.
        fileExists = fs::exists(fs::symlink_status(mFile));
        confirmExists = fs::exists(fs::symlink_status(GetConfirmFile()));
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kManager, kLogWarning, "Failed to check file existence. (", TextForLog(error.what(), 1024), ")");
    }
    const bool ownConfirm = confirmExists && DownloadMarks::IsMarkedConfirmFile(mFile, GetConfirmFile());
    // Leaves before the clean-up further down, so a foreign file or confirm file is neither read
    // nor removed.
    if (fileExists && (!IsOwnFile(mFile) || (confirmExists && !ownConfirm)))
    {
        mStatus.store(kUpdateNeeded);
        return;
    }
    if (fileExists && ownConfirm)
    {
        const uint64_t size = Check::ComputeSize(mFile);
        boost::property_tree::ptree confirm;
        std::string error;
        if (!ReadJsonFile(GetConfirmFile(), confirm, error))
            BrivantLog(kManager, kLogError, "Error reading confirm file ", GetConfirmFile(), "(", TextForLog(error, 1024), ")");
        const auto recorded = confirm.get_optional<int64_t>("size");
        // Only the size is compared, which keeps this check cheap: with 5000 recorded, a file of
        // 5000 bytes is available and one of 4999 loses its confirm file below. The checksum is
        // compared later, in Run.
        if (size != 0 && recorded && static_cast<int64_t>(size) == *recorded)
        {
            mStatus.store(kInstallerAvailable);
            return;
        }
    }
    // A confirm file that confirms nothing goes; the download resumes from its partial file.
    if (ownConfirm)
        RemoveConfirmFile();
    const int64_t partial = DownloadMarks::PartialSize(mFile);
    if (partial > 0)
    {
        // With 4096 bytes in the partial file, the download is shown as paused and goes on from
        // offset 4096.
        mStartingPosition = static_cast<uint64_t>(partial);
        mStatus.store(kDownloadPaused);
        return;
    }
    // What the updater had of the file went: what it marked goes with it.
    if (!fileExists)
        DownloadMarks::Forget(mFile);
    // Also reached when the updater's own file is there without a valid confirm file and no
    // partial file exists; its marks are kept then, so IsOwnFile can still recognise it.
    mStatus.store(kUpdateNeeded);
}

bool Installer::IsOwnFile(const fs::path& file)
{
    return DownloadMarks::IsMarkedFile(file);
}

bool Installer::HoldsDownload(const fs::path& file)
{
    return IsOwnFile(file) || DownloadMarks::PartialSize(file) > 0;
}

bool Installer::IsFreeOrOwn(const fs::path& file)
{
    // The overloads with an error code do not throw. An entry that cannot be examined has a type
    // other than file_not_found and therefore counts as taken.
    boost::system::error_code error;
    const fs::path confirm(file.string() + kConfirmExtension);
    const bool fileFree = fs::symlink_status(file, error).type() == fs::file_not_found;
    const bool confirmFree = fs::symlink_status(confirm, error).type() == fs::file_not_found;
    return (fileFree || IsOwnFile(file)) && (confirmFree || DownloadMarks::IsMarkedConfirmFile(file, confirm)) &&
           DownloadMarks::IsPartialFree(file);
}

void Installer::RemoveConfirmFile()
{
    if (!DownloadMarks::RemoveConfirmFile(mFile, GetConfirmFile()))
        BrivantLog(kManager, kLogError, "Failed to remove ", GetConfirmFile());
}

bool Installer::RemoveDownload()
{
    // The three removals are separate statements, so a failure of one does not keep the others
    // from being tried.
    const bool fileRemoved = DownloadMarks::RemoveFile(mFile);
    const bool confirmRemoved = DownloadMarks::RemoveConfirmFile(mFile, GetConfirmFile());
    const bool partialRemoved = DownloadMarks::RemovePartialFile(mFile);
    // The marks are what tells the updater's files from the user's, so they are dropped only when
    // nothing is left that would need them.
    if (fileRemoved && confirmRemoved && partialRemoved)
        DownloadMarks::Forget(mFile);
    return fileRemoved && confirmRemoved && partialRemoved;
}

bool Installer::ConfirmDownload(const std::string& checksum, std::string* reason)
{
    // Only the updater's own download is confirmed, and never over a confirm file it did not write.
    std::string error;
    if (!IsOwnFile(mFile))
        error = "Not confirmed: " + PathForLog(mFile.string()) + " is not the file the updater downloaded";
    if (error.empty())
    {
        boost::property_tree::ptree confirm;
        // ComputeStatus reads this value back as a number, and VerifyAgainstConfirmFile reads the
        // checksum below; the two keys have to stay the same in all three places.
        confirm.put("size", std::to_string(Check::ComputeSize(mFile)));
        // A checksum passed in is recorded as it stands. If it does not fit the file, that shows
        // only when Run hashes the file.
        confirm.put("checksum", checksum.empty() ? Check::ComputeChecksum(mFile) : checksum);
        std::ostringstream content;
        boost::property_tree::write_json(content, confirm, true);
        if (!DownloadMarks::WriteConfirmFile(mFile, GetConfirmFile(), content.str(), error))
            error = "Not confirmed: " + TextForLog(error, 1024);
    }
    if (error.empty())
        return true;
    BrivantLog(kManager, kLogError, error);
    if (reason != nullptr)
        *reason = error;
    return false;
}

void Installer::StartInstall()
{
    // Only the pointer is queued, so the object has to live until the worker has run it and it has
    // been taken from the output queue. A full queue drops the request, and the status does not
    // change here.
    CSingleton<InstallThread>::getInstance()->ScheduleInstall(this);
}

void Installer::ExitInstall()
{
    CSingleton<InstallThread>::getInstance()->ExitAndJoin();
}

void Installer::Cancel()
{
    // The flag is set before the helper client is looked up. ExecuteWithPriviledges registers its
    // client first and tests the flag afterwards, so a cancel at any moment either finds the
    // client or is seen by the loop. Nothing here clears the flag again.
    mCancelled = true;
    mTools->Stop();
    std::lock_guard<std::mutex> lock(mHelperMutex);
    if (mHelperClient != nullptr)
        mHelperClient->Cancel();
}

void Installer::CancelAll()
{
    std::lock_guard<std::mutex> lock(gInstallersMutex);
    gAllCancelled = true;
    for (Installer* installer : gInstallers)
        installer->Cancel();
}

void Installer::SetMountedHookForTesting(std::function<void(const fs::path& mountPoint)> hook)
{
    gMountedHook = std::move(hook);
}

void Installer::ReleaseVolumeKeptForUser()
{
    // The lock is still held only when an earlier Run of this object handed its installer to the
    // user.
    if (!mVolumeLock->IsHeld())
        return;
    const int folder = mVolumeLock->GetFolder();
    const std::string name = mVolumeLock->GetName();
    if (Exists(folder, name))
        Unmount(folder, name, fs::path(Platform::GetVolumesFolder()) / name);
    // Release is told whether the mount point is really gone; one that would not unmount is left
    // for RemoveStaleVolumes in a later run.
    mVolumeLock->Release(!Exists(folder, name));
}

// Hashes through the descriptor rather than the path, so the bytes checked belong to the very file
// that Run goes on to use.
bool Installer::VerifyAgainstConfirmFile(int file)
{
    boost::property_tree::ptree confirm;
    std::string error;
    const std::string expected =
        ReadJsonFile(GetConfirmFile(), confirm, error) ? confirm.get<std::string>("checksum", "") : std::string();
    const std::string actual = Check::ComputeChecksum(file);
    // A confirm file that cannot be read or has no checksum gives an empty expected value, which
    // must not pass even if the hash came out empty. The texts are compared exactly, letter case
    // included.
    if (!expected.empty() && expected == actual)
        return true;
    BrivantLog(kInstall, kLogError, "Checksum of ", mFile, " does not match its confirm file (", actual,
               " instead of '", TextForLog(expected), "')");
    return false;
}

// Returns a descriptor of the new folder, owned by the caller, with mVolumeLock held on its name;
// or -1 with no lock held.
int Installer::ReserveVolume(int volumes, const fs::path& volumesPath)
{
    // The first free name, locked before it is made: another install of the user's takes another.
    for (unsigned number = 0; number < 1000; ++number)
    {
        const std::string name = VolumeName(kVolumeName, number);
        // If "updatemanager" exists and "updatemanager-1" is locked by another install, the third
        // round takes "updatemanager-2". The last name tried is "updatemanager-999".
        if (Exists(volumes, name) || !mVolumeLock->Acquire(volumes, name))
            continue;
        const Platform::PrivateFolder made(volumes, name, (volumesPath / name).string(), true);
        // The PrivateFolder ends with this round, so the caller gets a duplicate of its own.
        // WasMade rules out a folder that someone else created after the Exists test.
        const int folder = made.IsOpen() && made.WasMade() ? ::fcntl(made.Descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
        if (folder >= 0)
            return folder;
        if (!made.IsOpen() || !made.WasMade())
            BrivantLog(kInstall, kLogError, "The target directory ", volumesPath / name, " already exists ");
        // Gives this name up before the next number is tried, as the object has just one volume
        // lock.
        mVolumeLock->Release(!Exists(volumes, name));
    }
    BrivantLog(kInstall, kLogError, "No mount point is free in ", volumesPath);
    return -1;
}

// The body of an install, called by the install thread. The checks come first, then the mount for
// a disk image, then the opening; the outcome decides both the status and whether the mount point
// is kept.
void Installer::Run()
{
    BrivantLog(kInstall, kLogInfo, "Run ", mFile.string());
    mProgress.store(-1.0);
    // An image still mounted for an installer handed to the user is opened afresh.
    ReleaseVolumeKeptForUser();
    const auto failed = [this] {
        BrivantLog(kInstall, kLogError, "Error during install of ", mFile.string());
        mStatus.store(kError);
    };
    try
    {
        // The installer file is opened once: what is checked is what is mounted or installed.
        const FileDescriptor file(::open(mFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A missing file is not an install error: the status asks for a new download. Other
        // failures to open, such as a symbolic link refused by O_NOFOLLOW, fall through to the
        // next test and end in kError.
        if (file.fd < 0 && errno == ENOENT)
        {
            BrivantLog(kInstall, kLogError, mFile, " does not exist");
            mStatus.store(kUpdateNeeded);
            return;
        }
        // Only the updater's own download is installed, and it is hashed again.
        if (file.fd < 0 || !DownloadMarks::IsMarkedOpenFile(mFile, file.fd) ||
            !DownloadMarks::IsMarkedConfirmFile(mFile, GetConfirmFile()))
        {
            BrivantLog(kInstall, kLogError, mFile, " is not the updater's confirmed download");
            failed();
            return;
        }
        if (!VerifyAgainstConfirmFile(file.fd))
        {
            failed();
            return;
        }

        // A file that is not a .dmg is itself the package, so path and descriptor start out as
        // those of the download. The .dmg branch replaces both, and clears the path to signal
        // failure.
        std::string installerPath = mFile.string();
        int package = file.fd;
        // Declared outside the branch so that the package and the mount folder stay open until
        // OpenInstaller has used them.
        std::optional<FileDescriptor> packageFile;
        std::optional<FileDescriptor> mountFolder;
        bool mounted = false;
        fs::path mountPoint;
        if (mFile.extension().string() == ".dmg")
        {
            const std::string volumesPath = Platform::GetVolumesFolder();
            if (volumesPath.empty())
            {
                BrivantLog(kInstall, kLogError, "No folder to mount ", mFile.string(), " in: ",
                           Platform::kNoDataFolder);
                mStatus.store(kError);
                return;
            }
            // Every folder on the way from the volumes folder down is the user's alone, and is
            // used by descriptor: no one else can put anything in it, nor swap it for another.
            const Platform::PrivateFolder volumes(volumesPath, true);
            if (!volumes.IsOpen())
            {
                BrivantLog(kInstall, kLogError, FolderRefusal("folder of the mount points", volumes));
                failed();
                return;
            }
            // Runs before the reservation so that names freed here can be used again at once.
            RemoveStaleVolumes(volumes.Descriptor(), volumesPath);
            BrivantLog(kInstall, kLogInfo, "Mounting installer.");
            mountFolder.emplace(ReserveVolume(volumes.Descriptor(), volumesPath));
            if (mountFolder->fd >= 0)
            {
                const std::string name = mVolumeLock->GetName();
                mountPoint = fs::path(volumesPath) / name;
                mounted = Mount(file.fd, mFile, volumes.Descriptor(), name, mountFolder->fd, mountPoint, mTools.get());
            }
            // A cancel during the mount goes to the else branch as well: the path is cleared,
            // nothing is opened, and the image is unmounted at the end.
            if (mounted && !mCancelled)
            {
                if (gMountedHook)
                    gMountedHook(mountPoint);
                // Found and opened in the folder held open: no path is looked up again.
                const std::string name = FindNameWithExtension(mountFolder->fd, mountPoint, "pkg");
                // Stays empty unless a package is found and opened, which makes the outcome below
                // kFailed.
                installerPath.clear();
                if (!name.empty())
                {
                    packageFile.emplace(
                        ::openat(mountFolder->fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
                    struct stat info {};
                    // The search tested the entry by name; this tests the file actually opened, in
                    // case the entry changed in between.
                    if (packageFile->fd >= 0 && ::fstat(packageFile->fd, &info) == 0 && S_ISREG(info.st_mode))
                        installerPath = (mountPoint / name).string();
                    package = packageFile->fd;
                }
            }
            else
            {
                // mountPoint is still empty when no name could be reserved, so the log then names
                // the volumes folder instead.
                BrivantLog(kInstall, kLogError, mountPoint.empty() ? fs::path(volumesPath) : mountPoint,
                           mCancelled ? " has not been mounted: the program is quitting." : " has not been mounted.");
                installerPath.clear();
            }
        }

        const Platform::OpenResult outcome = !installerPath.empty() ? OpenInstaller(installerPath, mSilent, package)
                                                                    : Platform::OpenResult::kFailed;
        if (outcome == Platform::OpenResult::kInstallerEnded)
        {
            mStatus.store(kInstallComplete);
        }
        else if (outcome == Platform::OpenResult::kHandedToUser)
        {
            // Nothing is known to be installed: the files stay for the user's installer.
            BrivantLog(kInstall, kLogNotice, "Installer ", TextForLog(installerPath, 4096),
                       " opened for the user, who completes the install");
            mStatus.store(kInstallerAvailable);
        }
        else
        {
            failed();
        }

        // After a hand-over to the user, image and lock are kept, since the user's installer still
        // reads from the mount; the next Run of this object releases them. In the other cases both
        // go now.
        if (outcome != Platform::OpenResult::kHandedToUser && mVolumeLock->IsHeld())
        {
            const int folder = mVolumeLock->GetFolder();
            const std::string name = mVolumeLock->GetName();
            // After a failed mount, Mount has already tried to remove the folder, so only the lock
            // is left to give back.
            if (mounted && Exists(folder, name))
                Unmount(folder, name, mountPoint);
            mVolumeLock->Release(!Exists(folder, name));
        }
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kInstall, kLogError, "Failed to run installer: ", TextForLog(error.what(), 1024));
        // The mount point stays; with its lock free, the next run removes it.
        mVolumeLock->Release(false);
    }
}

// Goes by the lock entries, not the mount points: "updatemanager-2.lock" stands for the mount
// point "updatemanager-2". Folders without such an entry are not touched.
void Installer::RemoveStaleVolumes(int volumes, const fs::path& volumesPath)
{
    std::vector<std::string> names;
    if (!Platform::ListFolder(volumes, names))
        return;
    const std::string suffix = ".lock";
    for (const std::string& entry : names)
    {
        // A bare ".lock" is skipped too, because nothing would remain as a name.
        if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string name = entry.substr(0, entry.size() - suffix.size());
        if (!IsVolumeName(name, kVolumeName))
            continue;
        Platform::VolumeLock probe;
        // Holding the lock through the unmount also keeps a starting install from taking the name
        // meanwhile.
        if (!probe.Acquire(volumes, name))
            continue; // in use by a running install
        // A lock entry may outlive its mount point; then only the Release below is needed.
        if (Exists(volumes, name))
        {
            BrivantLog(kInstall, kLogNotice, "Removing the mount point ", volumesPath / name,
                       " left by an earlier run");
            Unmount(volumes, name, volumesPath / name);
        }
        probe.Release(!Exists(volumes, name));
    }
}

// Uses base just to find the folder: for "/x/updatemanager" it cleans "/x" of all numbered
// leftovers, not only of the one named.
void Installer::RemoveStaleVolumes(const fs::path& base)
{
    // Only mount points of the user's own volumes folder are the updater's.
    if (!base.is_absolute() || base.filename().string() != kVolumeName)
        return;
    const Platform::PrivateFolder volumes(base.parent_path().string(), false);
    if (volumes.IsOpen())
        RemoveStaleVolumes(volumes.Descriptor(), base.parent_path());
}

// With "vol" and "vol-1" present this returns "vol-2". It reserves nothing, so the name may be
// taken before it is used; MountVolume checks for itself that its mount point is new.
fs::path Installer::FindAvailableVolume(const fs::path& base)
{
    fs::path candidate = base;
    for (unsigned number = 1; fs::exists(candidate); ++number)
        candidate = fs::path(VolumeName(base.string(), number));
    return candidate;
}

// Takes no VolumeLock, unlike the mount in Run. RemoveStaleVolumes goes by lock entries and so
// passes over a mount point made only here, and the caller has to unmount it.
bool Installer::MountVolume(const fs::path& image, const fs::path& mountPoint, Platform::ToolStop* stop)
{
    BrivantLog(kInstall, kLogInfo, "Mounting installer.");
    const FileDescriptor file(OpenImage(image));
    if (file.fd < 0)
        return false;
    Platform::MakePrivateFolders(mountPoint.parent_path().string());
    const FileDescriptor parent(OpenParent(mountPoint));
    const std::string name = mountPoint.filename().string();
    if (parent.fd >= 0 && Exists(parent.fd, name))
    {
        BrivantLog(kInstall, kLogError, "The target directory ", mountPoint, " already exists ");
        return false;
    }
    if (parent.fd < 0)
    {
        BrivantLog(kInstall, kLogError, "Failed to mount volume for installer: ", std::strerror(errno));
        return false;
    }
    const Platform::PrivateFolder folder(parent.fd, name, mountPoint.string(), true);
    // WasMade catches a folder that appeared between the Exists test above and this creation;
    // mounting over it would hide someone else's files.
    if (!folder.IsOpen() || !folder.WasMade())
    {
        BrivantLog(kInstall, kLogError, "Failed to mount volume for installer: ", mountPoint, " ",
                   folder.IsOpen() ? "was made by another" : folder.GetError());
        return false;
    }
    return Mount(file.fd, image, parent.fd, name, folder.Descriptor(), mountPoint, stop);
}

void Installer::UnmountVolume(const fs::path& mountPoint)
{
    const FileDescriptor parent(OpenParent(mountPoint));
    if (parent.fd < 0)
    {
        BrivantLog(kInstall, kLogError, "Cannot unmount ", mountPoint, " because the directory does not exist");
        return;
    }
    Unmount(parent.fd, mountPoint.filename().string(), mountPoint);
}

// Returns a path, which the caller has to look up again; Run uses FindNameWithExtension and openat
// instead, to stay within the folder it holds open. A folder that does not open gives the same
// empty result as one without a match.
std::string Installer::FindFileWithExtension(const fs::path& folder, const std::string& extension)
{
    const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.fd < 0)
        return {};
    const std::string name = FindNameWithExtension(opened.fd, folder, extension);
    return name.empty() ? std::string() : (folder / name).string();
}

bool HasExtensionPredicate::operator()(const fs::directory_entry& entry) const
{
    // The entry itself, not what a symbolic link names: a package is never taken from outside the image.
    const FileDescriptor folder(OpenParent(entry.path()));
    return folder.fd >= 0 &&
           HasExtension(folder.fd, entry.path().filename().string(), entry.path().string(), mExtension);
}

// The silent way waits for the helper and knows whether the install ended well; otherwise the
// opener's own result is passed on. The descriptor package is used only in the silent case and is
// not closed here.
Platform::OpenResult Installer::OpenInstaller(const std::string& path, bool silent, int package)
{
    BrivantLog(kInstall, kLogInfo, "Open", silent ? " silent" : "", " installer ", TextForLog(path, 4096));
    if (silent)
    {
        // The helper's command line takes the path unquoted: a name from the image (or the
        // server) must hold nothing that could split or quote a word there.
        const std::string name = fs::path(path).filename().string();
        // A space would split the command line into more words, so "My Tool.pkg" is refused while
        // "Tool-1.2.pkg" passes.
        if (!IsSafeFileName(name))
        {
            BrivantLog(kInstall, kLogError, "Refused the package ", PathForLog(name),
                       ": a name for the installer helper holds only letters, digits and \"._-+%\"");
            return Platform::OpenResult::kFailed;
        }
        return ExecuteWithPriviledges(kInstallCommand + path, package) ? Platform::OpenResult::kInstallerEnded
                                                                       : Platform::OpenResult::kFailed;
    }
    return Platform::InstallerOpener().Get().Open(path);
}

bool Installer::ExecuteWithPriviledges(const std::string& commandLine, int package)
{
    // The cancel test comes first, so a program that is quitting does not ask for authorization
    // any more.
    if (mCancelled || !Platform::HelperAuthorizer().Get().AuthorizeHelper(IPC::kMacDomainName + kHelperDestination))
        return false;
    const auto timeout = GetHelperReplyTimeout();
    IPC::IPCClient client(kHelperClient, kHelperDestination, static_cast<unsigned int>(timeout.count()), true);
    // The helper installs the file open here, which only this user's processes could write.
    client.AttachDescriptor(package);
    {
        // From here on Cancel can reach the client and end a request that is waiting for its
        // reply.
        std::lock_guard<std::mutex> lock(mHelperMutex);
        mHelperClient = &client;
    }
    // Declared after client and therefore destroyed before it: mHelperClient is null again by the
    // time the client goes, on every way out, exceptions included. Cancel thus cannot call a
    // client that no longer exists.
    struct Unregister
    {
        Installer& mInstaller;
        ~Unregister()
        {
            std::lock_guard<std::mutex> lock(mInstaller.mHelperMutex);
            mInstaller.mHelperClient = nullptr;
        }
    } unregister{*this};

    // Starts as an error because the loop runs while code is one; with kNoError nothing would be
    // sent.
    IPC::IPCErrorCode code(IPC::kUnknownError);
    std::string reply;
    // Up to five tries, as the helper may not be listening yet. Each new try connects again if the
    // last one lost the connection, and five failures spend about half a second in the pauses
    // below.
    for (int attempt = 0; attempt < kHelperAttempts && code && !mCancelled; ++attempt)
    {
        reply.clear();
        code = client.SyncSendWithReply("run " + commandLine, reply);
        // No reply in time: the helper may still be installing, so the request is not sent again.
        if (code.GetValue() == IPC::kTimeout)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (mCancelled)
        BrivantLog(kInstall, kLogError, "Install through the installer helper stopped: the program is quitting");
    else if (code.GetValue() == IPC::kTimeout)
        BrivantLog(kInstall, kLogError, "The installer helper did not answer within ", timeout.count(), " ms");
    else if (code)
        BrivantLog(kInstall, kLogError, "The installer helper could not be reached: ", code.GetErrorMessage());
    else if (reply != "ok")
        BrivantLog(kInstall, kLogError, "The installer helper answered '", TextForLog(reply), "'");
    // A reply that arrived is not yet a success: its text must be exactly "ok". A cancel that came
    // after the answer still makes the result false.
    return !mCancelled && !code && reply == "ok";
}
} // namespace Brivant::UpdateManager
