#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/filesystem/operations.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "AutoUpdateLauncher.h"
#include "foundation/DisplayCheck.h"
#include "JUCEGUIValidatorApplication.h"
#include "ProgramConstants.h"
#include "ProgramEntry.h"
#include "foundation/DyLibPath.h"
#include "foundation/FileLock.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "foundation/Resources.h"

namespace Brivant::PatchMigrator
{
namespace
{
/** The folder that holds the update program: the installation folder of this program. */
std::string UpdaterFolder()
{
    return GetParentFolder(GetDyLibFullPath()) + "/";
}

/** The full path of the running program. */
std::string ExecutablePath()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString();
}

/** True when a newer version exists and the hand-off to the update program failed (a working hand-off
    replaces the process and never returns). The program then ends without a window. */
bool HandOffFailed(const std::string& server)
{
    AutoUpdateLauncher launcher(PatchMigrator::kProductName, PatchMigrator::kProductSku, UpdaterFolder(),
                                PatchMigrator::kLocalVersion, server);
    if (!launcher.IsUpdateAvailable())
        return false;
    if (!launcher.LaunchUpdater(ExecutablePath(), {}))
        BrivantLog("update", kLogError, "Update tool is missing");
    return true;
}

/** The lock file of the running program: in the user's program-data folder, one program a user. */
std::string InstanceLockPath()
{
    return CSingleton<Resources>::getInstance()->GetProgramDataPath() + "/Brivant/" + PatchMigrator::kProductName + "/" +
           PatchMigrator::kInstanceLockFile;
}

/** Takes the lock of the running program; its folder is made when missing. */
std::unique_ptr<FileLock> TakeInstanceLock()
{
    const std::string path = InstanceLockPath();
    boost::system::error_code ignored;
    boost::filesystem::create_directories(GetParentFolder(path), ignored);
    return std::make_unique<FileLock>(path);
}

void ConfigureResourcesAndLog()
{
    Resources* resources = CSingleton<Resources>::getInstance();
    resources->AddNewResourcesPath(GetParentFolder(resources->GetBinaryRootFolder()) + "/" + "patchmigrator" + "/" +
                                   "data" + "/" + "resources");
    std::string folder;
    if (!resources->FindFile(PatchMigrator::kLogConfigurationFile, folder, true))
        return;
    const std::string configuration = folder + PatchMigrator::kLogConfigurationFile;
    resources->SetResourcesFolder(GetParentFolder(configuration) + "/");
    const std::string output = resources->GetResourcesFolder() + "/" + PatchMigrator::kLogFile;
    CSingleton<CLog>::getInstance()->Configure(configuration, output);
}
} // namespace

int RunProgram(int argc, char* argv[], const std::string& server)
{
    // A failed hand-off is a failure, not a normal end.
    if (HandOffFailed(server))
        return 1;

    // Only a program that goes on to run sets up (and so empties) the log: a second start and a
    // start without a display leave the log as the running or the last program wrote it. The lock
    // is held until the log is shut down.
    const std::unique_ptr<FileLock> instance = TakeInstanceLock();
    int result = 1;
    if (instance->GetState() == FileLock::State::kHeldElsewhere)
    {
        std::cerr << PatchMigrator::kApplicationName << " is already running: switch to its window" << std::endl;
        result = 0;
    }
    else if (RequireDisplay(kProgramName, RestartCommand()))
    {
        ConfigureResourcesAndLog();
        if (instance->GetState() == FileLock::State::kFailed)
            BrivantLog("gui", kLogWarning, "Cannot tell whether the program already runs: ",
                       boost::filesystem::path(InstanceLockPath()), " ", instance->GetError());
        // The application returns other than 0 only when the display took no window after all.
        juce::JUCEApplicationBase::createInstance = &::juce_CreateApplication;
        result = juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv)) == 0 ? 0 : 1;
    }

    CSingleton<CLog>::getInstance()->StopWorkingThread();
    CSingleton<CLog>::ReleaseInstance();
    return result;
}

std::vector<std::string> RestartCommand()
{
    return {ExecutablePath()};
}
} // namespace Brivant::PatchMigrator
