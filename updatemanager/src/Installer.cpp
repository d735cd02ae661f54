#include "updatemanager/Installer.h"

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <chrono>
#include <thread>

#include "JsonFile.h"
#include "foundation/Log.h"
#include "platform/DiskImages.h"
#include "platform/HelperAuthorizer.h"
#include "platform/InstallerOpener.h"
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

namespace fs = boost::filesystem;
} // namespace

const std::string Installer::kConfirmExtension = ".confirm";
const std::string Installer::kVolumeName = "updatemanager";
const std::string Installer::kInstallCommand = "/usr/sbin/installer -verboseR -target / -pkg ";

Installer::Installer() = default;

Installer::Installer(const std::string& downloadUrl, const fs::path& file, UpdateStatus status,
                     const std::string& localVersion, const std::string& latestVersion)
{
    Init(downloadUrl, file, status, localVersion, latestVersion);
}

Installer::Installer(const std::string& downloadUrl, const fs::path& file, UpdateStatus status)
    : Installer(downloadUrl, file, status, std::string(), std::string())
{
}

Installer::Installer(const Installer& other)
{
    *this = other;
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

    bool fileExists = false;
    bool confirmExists = false;
    try
    {
        fileExists = fs::exists(mFile);
        confirmExists = fileExists && fs::exists(GetConfirmFile());
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kManager, kLogWarning, "Failed to check file existence. (", error.what(), ")");
    }
    if (!fileExists)
    {
        mStatus.store(kUpdateNeeded);
        return;
    }
    const uint64_t size = Check::ComputeSize(mFile);
    if (confirmExists)
    {
        boost::property_tree::ptree confirm;
        std::string error;
        if (!ReadJsonFile(GetConfirmFile(), confirm, error))
        {
            BrivantLog(kManager, kLogError, "Error reading confirm file ", GetConfirmFile(), "(", error, ")");
            confirm.clear();
        }
        const int64_t recorded = confirm.get_optional<int64_t>("size").value_or(0);
        if (size != 0 && static_cast<int64_t>(size) == recorded)
        {
            mStatus.store(kInstallerAvailable);
            return;
        }
        boost::system::error_code error2;
        fs::remove(GetConfirmFile(), error2);
        if (error2)
            BrivantLog(kManager, kLogError, "Failed to remove ", GetConfirmFile(), "(", error2.message(), ")");
    }
    mStartingPosition = size;
    mStatus.store(kDownloadPaused);
}

void Installer::ConfirmDownload(const std::string& checksum)
{
    const uint64_t size = Check::ComputeSize(mFile);
    boost::property_tree::ptree confirm;
    confirm.put("size", std::to_string(size));
    confirm.put("checksum", checksum.empty() ? Check::ComputeChecksum(mFile) : checksum);
    // Written beside the target and renamed into place, so a reader never sees half a file.
    const fs::path temporary(GetConfirmFile().string() + ".tmp");
    try
    {
        boost::property_tree::write_json(temporary.string(), confirm, std::locale(), true);
        fs::rename(temporary, GetConfirmFile());
    }
    catch (const std::exception& error)
    {
        BrivantLog(kManager, kLogError, "Failed to write ", GetConfirmFile(), " (", error.what(), ")");
        boost::system::error_code ignored;
        fs::remove(temporary, ignored);
    }
}

void Installer::StartInstall()
{
    CSingleton<InstallThread>::getInstance()->ScheduleInstall(this);
}

void Installer::ExitInstall()
{
    CSingleton<InstallThread>::getInstance()->ExitAndJoin();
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
               " instead of '", expected, "')");
    return false;
}

void Installer::Run()
{
    BrivantLog(kInstall, kLogInfo, "Run ", mFile.string());
    mProgress.store(-1.0);
    fs::path mountPoint;
    try
    {
        if (!fs::exists(mFile))
        {
            BrivantLog(kInstall, kLogError, mFile, " does not exist");
            mStatus.store(kUpdateNeeded);
            return;
        }
        // The file is hashed again: what is installed is what was verified.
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
            mountPoint = FindAvailableVolume(fs::path(Platform::GetVolumesFolder()) / kVolumeName);
            mounted = MountVolume(mFile, mountPoint);
            if (mounted)
                installerPath = FindFileWithExtension(mountPoint, "pkg");
            else
            {
                BrivantLog(kInstall, kLogError, mountPoint, " has not been mounted.");
                installerPath.clear();
            }
        }

        if (!installerPath.empty() && fs::exists(installerPath) && OpenInstaller(installerPath, mSilent))
        {
            mStatus.store(kInstallComplete);
        }
        else
        {
            BrivantLog(kInstall, kLogError, "Error during install of ", mFile.string());
            mStatus.store(kError);
        }

        if (mounted && fs::exists(mountPoint))
            UnmountVolume(mountPoint);
    }
    catch (const fs::filesystem_error& error)
    {
        BrivantLog(kInstall, kLogError, "Failed to run installer: ", error.what());
    }
}

fs::path Installer::FindAvailableVolume(const fs::path& base)
{
    fs::path candidate = base;
    for (unsigned number = 1; fs::exists(candidate); ++number)
        candidate = fs::path(base.string() + "-" + std::to_string(number));
    return candidate;
}

bool Installer::MountVolume(const fs::path& image, const fs::path& mountPoint)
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
        const int result = images.Attach(image.string(), mountPoint.string());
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
        BrivantLog(kInstall, kLogError, "Failed to mount volume for installer: ", error.what());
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
        BrivantLog(kInstall, kLogError, "Failed to unmount", mountPoint, ": ", error.what());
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
                   folder, " : ", error.what());
    }
    return {};
}

bool HasExtensionPredicate::operator()(const fs::directory_entry& entry) const
{
    boost::system::error_code error;
    if (!fs::is_regular_file(entry.path(), error) || error)
        return false;
    const std::string path = entry.path().string();
    const size_t dot = path.rfind('.');
    const bool matches = dot != std::string::npos && path.substr(dot + 1) == mExtension;
    BrivantLog("install", kLogDebug, path, matches ? " has " : " does not have ", " the extension ", mExtension);
    return matches;
}

bool Installer::OpenInstaller(const std::string& path, bool silent)
{
    BrivantLog(kInstall, kLogInfo, "Open", silent ? " silent" : "", " installer ", path);
    if (silent)
        return ExecuteWithPriviledges(kInstallCommand + path);
    return Platform::InstallerOpener().Get().Open(path);
}

bool Installer::ExecuteWithPriviledges(const std::string& commandLine)
{
    if (!Platform::HelperAuthorizer().Get().AuthorizeHelper(IPC::kMacDomainName + kHelperDestination))
        return false;
    IPC::IPCClient client(kHelperClient, kHelperDestination, 0, true);
    IPC::IPCErrorCode code(IPC::kUnknownError);
    std::string reply;
    for (int attempt = 0; attempt < kHelperAttempts && code; ++attempt)
    {
        reply.clear();
        code = client.SyncSendWithReply("run " + commandLine, reply);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !code && reply == "ok";
}
} // namespace Brivant::UpdateManager
