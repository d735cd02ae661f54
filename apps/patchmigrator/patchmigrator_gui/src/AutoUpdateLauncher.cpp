#include "AutoUpdateLauncher.h"

#include <boost/filesystem.hpp>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "updatemanager/ProductDescription.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant
{
namespace
{
namespace fs = boost::filesystem;
using UpdateManager::ProductDescription;

const char* const kCategory = "update_manager";
const char* const kMakerFolder = "Brivant";
const char* const kTemporaryFolder = "temp";

void LogError(const char* message)
{
    BrivantLog(kCategory, kLogError, message);
}
} // namespace

AutoUpdateLauncher::AutoUpdateLauncher(const std::string& productName, const std::string& sku,
                                       const std::string& resourcesPath, const std::string& localVersion,
                                       const std::string& server)
    : mSku(sku), mProductName(productName), mServer(server), mProductModel("unknown product")
{
    const uint64_t local = ProductDescription::StringVersionToInt(localVersion);
    {
        UpdateManager::UpdateManager manager("", mServer, UpdateManager::UpdateManager::kNativePlatform);
        const UpdateManager::ProductKey key(mSku, UpdateManager::ProductType::kSoft);
        manager.AddProduct(key, localVersion);
        try
        {
            mProductModel = manager.GetProduct(key);
            const uint64_t latest = ProductDescription::StringVersionToInt(mProductModel.mDescription.mVersion);
            mIsUpdateAvailable =
                mProductModel.mInstaller.GetStatus() != UpdateManager::kOsNotSupported && local < latest;
        }
        catch (const std::out_of_range&)
        {
            // The manager does not hold the product: no update.
        }
    }
    mResourcesPath = resourcesPath;
    if (mResourcesPath.empty() || mResourcesPath.back() != '/')
        mResourcesPath += "/";
}

std::string AutoUpdateLauncher::GetTemporaryFolder() const
{
    const fs::path programData = CSingleton<Resources>::getInstance()->GetProgramDataPath() + "/";
    return (programData / kMakerFolder / mProductName / kTemporaryFolder).string();
}

bool AutoUpdateLauncher::CopyUpdaterToDataFolder(const std::string& bundlePath, const std::string& executablePath,
                                                 std::string& destinationFolder)
{
    try
    {
        if (!fs::exists(executablePath))
        {
            LogError("Updater tool not found.");
            return false;
        }
        const std::string destination = GetTemporaryFolder();
        if (!fs::exists(destination))
            fs::create_directory(destination); // one level: the product's folder must exist
        destinationFolder = destination;
        return CopyFolderRecursively(bundlePath, destination);
    }
    catch (const fs::filesystem_error&)
    {
        LogError("Failed to copy updater to data.");
        return false;
    }
}

std::vector<std::string> AutoUpdateLauncher::BuildUpdaterArguments(const std::string& programPath,
                                                                   const std::string& relaunchPath,
                                                                   const std::vector<std::string>& extraArguments) const
{
    // An argument vector: the program's own path is passed as it is, the relaunch command quoted
    // as the update program expects it.
    std::vector<std::string> arguments = {programPath, "--product-sku", mSku, "--server", mServer, "--",
                                          QuoteArgument(relaunchPath)};
    for (const std::string& argument : extraArguments)
        arguments.push_back(QuoteArgument(argument));
    return arguments;
}

bool AutoUpdateLauncher::LaunchUpdater(const std::string& relaunchPath, const std::vector<std::string>& extraArguments)
{
    const std::string executablePath = mResourcesPath + kUpdaterExecutable;
    const std::string bundlePath = mResourcesPath + kUpdaterBundle;
    std::string destination;
    if (!CopyUpdaterToDataFolder(bundlePath, executablePath, destination))
    {
        LogError("Aborting Auto Update.");
        return false;
    }
    const std::string programPath = destination + "/" + kUpdaterExecutable;
    const std::vector<std::string> arguments = BuildUpdaterArguments(programPath, relaunchPath, extraArguments);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Log lines still waiting in the standard output buffer go out before the image is replaced.
    std::cout.flush();
    std::fflush(stdout);
    ::execv(programPath.c_str(), argv.data());
    LogError("Failed to launch the Auto Update.");
    return true;
}

bool CopyFolderRecursively(const std::string& source, const std::string& destinationParent)
{
    try
    {
        const fs::path from(source);
        const fs::path target = fs::path(destinationParent) / from.filename();
        if (fs::exists(fs::symlink_status(target)))
            fs::remove_all(target);
        const fs::file_status status = fs::symlink_status(from);
        if (fs::is_symlink(status))
        {
            fs::copy_symlink(from, target);
        }
        else if (fs::is_directory(status))
        {
            fs::create_directory(target);
            fs::permissions(target, status.permissions());
            for (const fs::directory_entry& entry : fs::directory_iterator(from))
                CopyFolderRecursively(entry.path().string(), target.string());
        }
        else
        {
            fs::copy_file(from, target);
        }
        return true;
    }
    catch (const fs::filesystem_error&)
    {
        return false;
    }
}

std::string QuoteArgument(const std::string& argument)
{
    std::string quoted = argument;
    if (quoted.empty() || quoted.front() != '"')
        quoted.insert(quoted.begin(), '"');
    if (quoted.back() != '"')
        quoted.push_back('"');
    return quoted;
}
} // namespace Brivant
