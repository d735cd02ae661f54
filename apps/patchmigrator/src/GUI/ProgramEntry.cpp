#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "AutoUpdateLauncher.h"
#include "foundation/DisplayCheck.h"
#include "JUCEGUIValidatorApplication.h"
#include "ProgramConstants.h"
#include "ProgramEntry.h"
#include "foundation/DyLibPath.h"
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
    ConfigureResourcesAndLog();

    // Without a display the application does not start; with one, it returns other than 0 only
    // when the display took no window after all.
    int result = 1;
    if (RequireDisplay(kProgramName, RestartCommand()))
    {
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
