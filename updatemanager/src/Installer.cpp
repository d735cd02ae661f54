#include "updatemanager/Installer.h"

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <chrono>
#include <exception>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "JsonFile.h"
#include "updatemanager/LogText.h"
#include "foundation/Log.h"
#include "platform/DataFolder.h"
#include "platform/DiskImages.h"
#include "platform/HelperAuthorizer.h"
#include "platform/InstallerOpener.h"
#include "platform/Process.h"
#include "platform/VolumeLock.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/DownloaderBackgrounder.h"
#include "updatemanager/IPCClient.h"
#include "updatemanager/InstallThread.h"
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
std::chrono::milliseconds gHelperReplyTimeout{10 * 60 * 1000};

// Every installer of the process, for CancelAll.
std::mutex gInstallersMutex;
std::set<Installer*> gInstallers;
bool gAllCancelled = false;

namespace fs = boost::filesystem;

// "base" or "base-<number>".
bool IsVolumeName(const std::string& name, const std::string& base)
{
    if (name == base)
        return true;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + "-") != 0)
        return false;
    return name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}
} // namespace

const std::string Installer::kConfirmExtension = ".confirm";
const std::string Installer::kVolumeName = "updatemanager";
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

Installer::Installer(const Installer& other)
    : Installer()
{
    *this = other;
}

// A mount point kept for an installer handed to the user stays: the next run removes it.
Installer::~Installer()
{
    std::lock_guard<std::mutex> lock(gInstallersMutex);
    gInstallers.erase(this);
}

Installer& Installer::operator=(const Installer& other)
{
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
    mStatus.store(status);
    mStartingPosition = 0;
    ComputeStatus(localVersion, latestVersion);
    mInitialized = true;
}

void Installer::SetURLAndFile(const std::string& downloadUrl, const fs::path& file)
{
    mDownloadUrl = downloadUrl;
    mFile = file;
}

fs::path Installer::GetConfirmFile() const
{
    return fs::path(mFile.string() + kConfirmExtension);
}

void Installer::ComputeStatus(const std::string& localVersion, const std::string& latestVersion)
{
    mStartingPosition = 0;
    if (mStatus.load() == kDownloadInProgress)
        return;
    const uint64_t local = ProductDescription::StringVersionToInt(localVersion);
    const uint64_t latest = ProductDescription::StringVersionToInt(latestVersion);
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

    // Only the file the updater created is taken up, with the confirm file it wrote beside it:
    // any other file of that name is the user's and is left alone (the manager gives the
    // download another name), whatever lies beside it.
    bool fileExists = false;
    bool confirmExists = false;
    try
    {
        fileExists = fs::exists(fs::symlink_status(mFile));
        confirmExists = fs::exists(fs::symlink_status(GetConfirmFile()));
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kManager, kLogWarning, "Failed to check file existence. (", TextForLog(error.what(), 1024), ")");
    }
    const bool ownConfirm = confirmExists && DownloadMarks::IsMarkedConfirmFile(mFile, GetConfirmFile());
    if (!fileExists)
    {
        // The updater's file went (a failed write removes it): what it marked goes with it.
        if (ownConfirm)
            RemoveConfirmFile();
        DownloadMarks::Forget(mFile);
        mStatus.store(kUpdateNeeded);
        return;
    }
    if (!IsOwnFile(mFile) || (confirmExists && !ownConfirm))
    {
        mStatus.store(kUpdateNeeded);
        return;
    }
    const uint64_t size = Check::ComputeSize(mFile);
    if (ownConfirm)
    {
        boost::property_tree::ptree confirm;
        std::string error;
        if (!ReadJsonFile(GetConfirmFile(), confirm, error))
            BrivantLog(kManager, kLogError, "Error reading confirm file ", GetConfirmFile(), "(", TextForLog(error, 1024), ")");
        const auto recorded = confirm.get_optional<int64_t>("size");
        if (size != 0 && recorded && static_cast<int64_t>(size) == *recorded)
        {
            mStatus.store(kInstallerAvailable);
            return;
        }
        RemoveConfirmFile();
    }
    mStartingPosition = size;
    mStatus.store(kDownloadPaused);
}

bool Installer::IsOwnFile(const fs::path& file)
{
    return DownloadMarks::IsMarkedFile(file);
}

bool Installer::IsFreeOrOwn(const fs::path& file)
{
    boost::system::error_code error;
    const fs::path confirm(file.string() + kConfirmExtension);
    const bool fileFree = fs::symlink_status(file, error).type() == fs::file_not_found;
    const bool confirmFree = fs::symlink_status(confirm, error).type() == fs::file_not_found;
    return (fileFree || IsOwnFile(file)) && (confirmFree || DownloadMarks::IsMarkedConfirmFile(file, confirm));
}

void Installer::RemoveConfirmFile()
{
    if (!DownloadMarks::RemoveConfirmFile(mFile, GetConfirmFile()))
        BrivantLog(kManager, kLogError, "Failed to remove ", GetConfirmFile());
}

bool Installer::RemoveDownload()
{
    const bool fileRemoved = DownloadMarks::RemoveFile(mFile);
    const bool confirmRemoved = DownloadMarks::RemoveConfirmFile(mFile, GetConfirmFile());
    if (fileRemoved && confirmRemoved)
        DownloadMarks::Forget(mFile);
    return fileRemoved && confirmRemoved;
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
        confirm.put("size", std::to_string(Check::ComputeSize(mFile)));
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
    CSingleton<InstallThread>::getInstance()->ScheduleInstall(this);
}

void Installer::ExitInstall()
{
    CSingleton<InstallThread>::getInstance()->ExitAndJoin();
}

void Installer::Cancel()
{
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

void Installer::ReleaseVolumeKeptForUser()
{
    if (!mVolumeLock->IsHeld())
        return;
    const fs::path mountPoint(mVolumeLock->GetMountPoint());
    boost::system::error_code error;
    if (fs::exists(mountPoint, error))
        UnmountVolume(mountPoint);
    mVolumeLock->Release(!fs::exists(mountPoint, error));
}

bool Installer::VerifyAgainstConfirmFile()
{
    boost::property_tree::ptree confirm;
    std::string error;
    const std::string expected =
        ReadJsonFile(GetConfirmFile(), confirm, error) ? confirm.get<std::string>("checksum", "") : std::string();
    const std::string actual = Check::ComputeChecksum(mFile);
    if (!expected.empty() && expected == actual)
        return true;
    BrivantLog(kInstall, kLogError, "Checksum of ", mFile, " does not match its confirm file (", actual,
               " instead of '", TextForLog(expected), "')");
    return false;
}

void Installer::Run()
{
    BrivantLog(kInstall, kLogInfo, "Run ", mFile.string());
    mProgress.store(-1.0);
    // An image still mounted for an installer handed to the user is opened afresh.
    ReleaseVolumeKeptForUser();
    fs::path mountPoint;
    try
    {
        if (!fs::exists(mFile))
        {
            BrivantLog(kInstall, kLogError, mFile, " does not exist");
            mStatus.store(kUpdateNeeded);
            return;
        }
        // Only the updater's own download is installed, and it is hashed again: what is
        // installed is what was verified.
        if (!IsOwnFile(mFile) || !DownloadMarks::IsMarkedConfirmFile(mFile, GetConfirmFile()))
        {
            BrivantLog(kInstall, kLogError, mFile, " is not the updater's confirmed download");
            BrivantLog(kInstall, kLogError, "Error during install of ", mFile.string());
            mStatus.store(kError);
            return;
        }
        if (!VerifyAgainstConfirmFile())
        {
            BrivantLog(kInstall, kLogError, "Error during install of ", mFile.string());
            mStatus.store(kError);
            return;
        }

        std::string installerPath = mFile.string();
        bool mounted = false;
        if (mFile.extension().string() == ".dmg")
        {
            const std::string volumes = Platform::GetVolumesFolder();
            if (volumes.empty())
            {
                BrivantLog(kInstall, kLogError, "No folder to mount ", mFile.string(),
                           " in: ", Platform::kNoDataFolder);
                mStatus.store(kError);
                return;
            }
            const fs::path base = fs::path(volumes) / kVolumeName;
            RemoveStaleVolumes(base);
            mountPoint = FindAvailableVolume(base);
            fs::create_directories(mountPoint.parent_path());
            if (!mVolumeLock->Acquire(mountPoint.string()))
                BrivantLog(kInstall, kLogError, "Could not reserve the mount point ", mountPoint);
            else
                mounted = MountVolume(mFile, mountPoint, mTools.get());
            if (mounted && !mCancelled)
                installerPath = FindFileWithExtension(mountPoint, "pkg");
            else
            {
                BrivantLog(kInstall, kLogError, mountPoint,
                           mCancelled ? " has not been mounted: the program is quitting." : " has not been mounted.");
                installerPath.clear();
            }
        }

        const Platform::OpenResult outcome = !installerPath.empty() && fs::exists(installerPath)
                                                 ? OpenInstaller(installerPath, mSilent)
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
            BrivantLog(kInstall, kLogError, "Error during install of ", mFile.string());
            mStatus.store(kError);
        }

        if (outcome != Platform::OpenResult::kHandedToUser)
        {
            if (mounted && fs::exists(mountPoint))
                UnmountVolume(mountPoint);
            mVolumeLock->Release(!fs::exists(mountPoint));
        }
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kInstall, kLogError, "Failed to run installer: ", TextForLog(error.what(), 1024));
        // The mount point stays; with its lock free, the next run removes it.
        mVolumeLock->Release(false);
    }
}

void Installer::RemoveStaleVolumes(const fs::path& base)
{
    // Only mount points of the user's data folder are the updater's.
    if (!base.is_absolute())
        return;
    const fs::path folder = base.parent_path();
    const std::string baseName = base.filename().string();
    std::vector<fs::path> candidates;
    boost::system::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator(); entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        const std::string suffix = ".lock";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            IsVolumeName(name.substr(0, name.size() - suffix.size()), baseName))
            candidates.push_back(folder / name.substr(0, name.size() - suffix.size()));
    }
    for (const fs::path& mountPoint : candidates)
    {
        Platform::VolumeLock probe;
        if (!probe.Acquire(mountPoint.string()))
            continue; // in use by a running install
        if (fs::exists(mountPoint, error))
        {
            BrivantLog(kInstall, kLogNotice, "Removing the mount point ", mountPoint, " left by an earlier run");
            UnmountVolume(mountPoint);
        }
        probe.Release(!fs::exists(mountPoint, error));
    }
}

fs::path Installer::FindAvailableVolume(const fs::path& base)
{
    fs::path candidate = base;
    for (unsigned number = 1; fs::exists(candidate); ++number)
        candidate = fs::path(base.string() + "-" + std::to_string(number));
    return candidate;
}

bool Installer::MountVolume(const fs::path& image, const fs::path& mountPoint, Platform::ToolStop* stop)
{
    BrivantLog(kInstall, kLogInfo, "Mounting installer.");
    try
    {
        if (!fs::exists(image) || !fs::is_regular_file(image))
        {
            BrivantLog(kInstall, kLogError, image, " is not a valid file and cannot be mounted");
            return false;
        }
        if (fs::exists(mountPoint))
        {
            BrivantLog(kInstall, kLogError, "The target directory ", mountPoint, " already exists ");
            return false;
        }
        Platform::IDiskImages& images = Platform::DiskImages().Get();
        BrivantLog(kInstall, kLogDebug, images.AttachCommand(image.string(), mountPoint.string()));
        const int result = images.Attach(image.string(), mountPoint.string(), stop);
        BrivantLog(kInstall, kLogDebug, "Returned ", result);
        if (result != 0 || !fs::exists(mountPoint))
        {
            BrivantLog(kInstall, kLogError, "Failed to mount ", mountPoint, " (returned ", result, ")");
            return false;
        }
        BrivantLog(kInstall, kLogDebug, mountPoint, " has been succesfully mounted.");
        return true;
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kInstall, kLogError, "Failed to mount volume for installer: ", TextForLog(error.what(), 1024));
    }
    return false;
}

void Installer::UnmountVolume(const fs::path& mountPoint)
{
    try
    {
        if (!fs::exists(mountPoint))
        {
            BrivantLog(kInstall, kLogError, "Cannot unmount ", mountPoint, " because the directory does not exist");
            return;
        }
        const int result = Platform::DiskImages().Get().Detach(mountPoint.string());
        if (result != 0 || fs::exists(mountPoint))
            BrivantLog(kInstall, kLogError, "Could not unmount ", mountPoint, " (returned ", result, ")");
        else
            BrivantLog(kInstall, kLogDebug, mountPoint, " unmounted succesfully");
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kInstall, kLogError, "Failed to unmount", mountPoint, ": ", TextForLog(error.what(), 1024));
    }
}

std::string Installer::FindFileWithExtension(const fs::path& folder, const std::string& extension)
{
    try
    {
        if (!fs::exists(folder))
            return {};
        const HasExtensionPredicate matches(extension);
        for (fs::directory_iterator entry(folder); entry != fs::directory_iterator(); ++entry)
            if (matches(*entry))
                return entry->path().string();
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kManager, kLogError, "Error when trying to find file with extension ", extension, " in directory ",
                   folder, " : ", TextForLog(error.what(), 1024));
    }
    return {};
}

bool HasExtensionPredicate::operator()(const fs::directory_entry& entry) const
{
    // The entry itself, not what a symbolic link names: a package is never taken from outside the image.
    boost::system::error_code error;
    if (fs::symlink_status(entry.path(), error).type() != fs::regular_file || error)
        return false;
    const std::string path = entry.path().string();
    const size_t dot = path.rfind('.');
    const bool matches = dot != std::string::npos && path.substr(dot + 1) == mExtension;
    BrivantLog("install", kLogDebug, TextForLog(path, 4096), matches ? " has " : " does not have ", " the extension ",
               mExtension);
    return matches;
}

Platform::OpenResult Installer::OpenInstaller(const std::string& path, bool silent)
{
    BrivantLog(kInstall, kLogInfo, "Open", silent ? " silent" : "", " installer ", TextForLog(path, 4096));
    if (silent)
    {
        // The helper's command line takes the path unquoted: a name from the image (or the
        // server) must hold nothing that could split or quote a word there.
        const std::string name = fs::path(path).filename().string();
        if (!IsSafeFileName(name))
        {
            BrivantLog(kInstall, kLogError, "Refused the package ", PathForLog(name),
                       ": a name for the installer helper holds only letters, digits and \"._-+%\"");
            return Platform::OpenResult::kFailed;
        }
        return ExecuteWithPriviledges(kInstallCommand + path) ? Platform::OpenResult::kInstallerEnded
                                                              : Platform::OpenResult::kFailed;
    }
    return Platform::InstallerOpener().Get().Open(path);
}

bool Installer::ExecuteWithPriviledges(const std::string& commandLine)
{
    if (mCancelled || !Platform::HelperAuthorizer().Get().AuthorizeHelper(IPC::kMacDomainName + kHelperDestination))
        return false;
    const auto timeout = GetHelperReplyTimeout();
    IPC::IPCClient client(kHelperClient, kHelperDestination, static_cast<unsigned int>(timeout.count()), true);
    {
        std::lock_guard<std::mutex> lock(mHelperMutex);
        mHelperClient = &client;
    }
    struct Unregister
    {
        Installer& mInstaller;
        ~Unregister()
        {
            std::lock_guard<std::mutex> lock(mInstaller.mHelperMutex);
            mInstaller.mHelperClient = nullptr;
        }
    } unregister{*this};

    IPC::IPCErrorCode code(IPC::kUnknownError);
    std::string reply;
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
    return !mCancelled && !code && reply == "ok";
}
} // namespace Brivant::UpdateManager
