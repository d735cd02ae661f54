#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/filesystem/operations.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "AutoUpdateLauncher.h"
#include "foundation/DisplayCheck.h"
#include "JUCEGUIValidatorApplication.h"
#include "patchmigrator_constants/ProgramConstants.h"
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

/** The environment variable that hands the lock of the running program over to the update program and back. */
const char* const kLockHandOver = "PATCHMIGRATOR_LOCK_HANDOVER";

/** How long a program that its update program started again waits for the lock. */
constexpr std::chrono::seconds kRelaunchWait{5};

/**
    True when a newer version exists and the hand-off to the update program failed (a working
    hand-off replaces the process and never returns). The program then ends without a window. The
    update program holds the lock of the running program on, and hands it back to the program it
    starts when done, so that a start meanwhile finds the program running.
*/
bool HandOffFailed(const std::string& server, FileLock& instance)
{
    AutoUpdateLauncher launcher(PatchMigrator::kProductName, PatchMigrator::kProductSku, UpdaterFolder(),
                                PatchMigrator::kLocalVersion, server);
    if (!launcher.IsUpdateAvailable())
        return false;
    instance.HandOver(kLockHandOver);
    if (!launcher.LaunchUpdater(ExecutablePath(), {}))
        BrivantLog("update", kLogError, "Update tool is missing");
    instance.WithdrawHandOver(kLockHandOver);
    return true;
}

/** The lock file of the running program, in the user's program-data folder, one program a user; empty without one. */
std::string InstanceLockPath()
{
    const Resources* resources = CSingleton<Resources>::getInstance();
    if (!resources->HasProgramDataPath())
        return {};
    return resources->GetProgramDataPath() + "/Brivant/" + PatchMigrator::kProductName + "/" +
           PatchMigrator::kInstanceLockFile;
}

/**
    Takes the lock of the running program; its folder is made when missing. A program that its
    update program started again takes the lock handed back, or waits a few seconds for it.
*/
std::unique_ptr<FileLock> TakeInstanceLock(const std::string& path)
{
    boost::system::error_code ignored;
    boost::filesystem::create_directories(GetParentFolder(path), ignored);
    FileLock::Options options;
    options.lockFolderWhereNoFile = true;
    options.handOverVariable = kLockHandOver;
    if (std::getenv(kLockHandOver) != nullptr)
        options.wait = kRelaunchWait;
    return std::make_unique<FileLock>(path, options);
}
} // namespace

void TellWhyItEnds(const std::string& message)
{
    std::cerr << message << std::endl;
    if (!FindDisplayProblem().empty())
        return;
    // Before the application runs, JUCE leaves X errors to Xlib, whose default ends the process.
    RunIgnoringXErrors([&] {
        const juce::ScopedJuceInitialiser_GUI gui;
        juce::NativeMessageBox::showMessageBox(juce::MessageBoxIconType::WarningIcon, PatchMigrator::kApplicationName,
                                               message);
    });
}

namespace
{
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

/** The run once the lock is held: the update check and hand-off, then the window. */
int RunHoldingTheLock(int argc, char* argv[], const std::string& server, FileLock& instance)
{
    // A failed hand-off is a failure, not a normal end.
    if (HandOffFailed(server, instance))
        return 1;
    if (!RequireDisplay(kProgramName, RestartCommand()))
        return 1;
    ConfigureResourcesAndLog();
    // The application returns other than 0 only when the display took no window after all.
    juce::JUCEApplicationBase::createInstance = &::juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv)) == 0 ? 0 : 1;
}
} // namespace

int RunProgram(int argc, char* argv[], const std::string& server)
{
    // The lock comes first: a start while the program runs, or while its update program does,
    // neither asks for an update nor starts a second update program. Only a program that goes on
    // to run sets up (and so empties) the log: a second start and a start without a display leave
    // the log as the running or the last program wrote it. The lock is held until the log is shut
    // down, and no conversion is started without it.
    const std::string path = InstanceLockPath();
    const bool relaunched = std::getenv(kLockHandOver) != nullptr;
    int result = 1;
    if (path.empty())
    {
        TellWhyItEnds(std::string(PatchMigrator::kApplicationName) +
                      " cannot start: it finds no home folder for its data (HOME is not set, and the password "
                      "database names none for this user)");
    }
    else if (const std::unique_ptr<FileLock> instance = TakeInstanceLock(path);
             instance->GetState() == FileLock::State::kHeld)
    {
        result = RunHoldingTheLock(argc, argv, server, *instance);
    }
    else if (instance->GetState() == FileLock::State::kHeldElsewhere)
    {
        if (relaunched)
            TellWhyItEnds(std::string(PatchMigrator::kApplicationName) + " was started again after its update, but " +
                          "another one still runs after " + std::to_string(kRelaunchWait.count()) +
                          " seconds: switch to its window");
        else
            std::cerr << PatchMigrator::kApplicationName << " is already running: switch to its window" << std::endl;
        result = 0;
    }
    else
    {
        TellWhyItEnds(std::string(PatchMigrator::kApplicationName) + " cannot start: it cannot tell whether it " +
                      "already runs, as its lock cannot be taken: " + instance->GetError());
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
