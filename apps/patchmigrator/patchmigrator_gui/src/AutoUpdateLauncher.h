#pragma once

#include <string>
#include <vector>

#include "updatemanager/ProductModel.h"

namespace Brivant
{
/**
    The conversion program's check for a newer release of itself and its hand-off to the update
    program: the constructor asks the update service once; LaunchUpdater copies the update
    program out of the installation into the program-data folder and replaces this process by it.
*/
class AutoUpdateLauncher
{
public:
    /** The update program's folder inside resourcesPath. */
    static constexpr const char* kUpdaterBundle = "updater";
    /** The update program inside resourcesPath. */
    static constexpr const char* kUpdaterExecutable = "updater/updater";

    /** Asks the update service (at server) for the latest release of the product (sku, "soft"). */
    AutoUpdateLauncher(const std::string& productName, const std::string& sku, const std::string& resourcesPath,
                       const std::string& localVersion, const std::string& server);
    ~AutoUpdateLauncher() = default;
    AutoUpdateLauncher(const AutoUpdateLauncher&) = delete;
    AutoUpdateLauncher& operator=(const AutoUpdateLauncher&) = delete;

    /** True when the service offers a newer release that supports this system. */
    bool IsUpdateAvailable() const { return mIsUpdateAvailable; }

    /** The folder holding the update program, ending with "/". */
    const std::string& GetResourcesPath() const { return mResourcesPath; }

    /** Copies the update program's folder into the temporary folder, which destinationFolder receives. */
    bool CopyUpdaterToDataFolder(const std::string& bundlePath, const std::string& executablePath,
                                 std::string& destinationFolder);

    /**
        Replaces this process by the copied update program, which starts relaunchPath (and
        extraArguments) when done: false when the program was not put in place, true when it was
        but did not start; no return when the hand-off works.
    */
    bool LaunchUpdater(const std::string& relaunchPath, const std::vector<std::string>& extraArguments);

    /** The argument vector handed to the update program at programPath. */
    std::vector<std::string> BuildUpdaterArguments(const std::string& programPath, const std::string& relaunchPath,
                                                   const std::vector<std::string>& extraArguments) const;

    /** The program-data folder that receives the update program's copy. */
    std::string GetTemporaryFolder() const;

private:
    std::string mSku;
    std::string mProductName;
    std::string mServer;
    bool mIsUpdateAvailable = false;
    std::string mResourcesPath;
    UpdateManager::ProductModel mProductModel;
};

/** Copies source (a file, link or folder with everything in it) into destinationParent, replacing what is there. */
bool CopyFolderRecursively(const std::string& source, const std::string& destinationParent);

/** The argument between double quotes (one added at either end that lacks it). */
std::string QuoteArgument(const std::string& argument);
} // namespace Brivant
