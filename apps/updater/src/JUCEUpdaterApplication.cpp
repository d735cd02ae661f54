#include "JUCEUpdaterApplication.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "foundation/DisplayCheck.h"
#include "updater/UpdaterCommandLine.h"
#include "foundation/Log.h"
#include "foundation/LogEngine.h"
#include "updatemanager/DownloadMarks.h"

namespace Brivant::Updater
{
bool JUCEUpdaterApplication::sShouldRelaunch = false;
std::vector<std::string> JUCEUpdaterApplication::sRelaunchCommandLine;
int JUCEUpdaterApplication::sExitCode = 0;

namespace
{
namespace UM = Brivant::UpdateManager;

const int kFailureCode = 1;
const int kUsageErrorCode = 2;
const char* const kProgramName = "updater";

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new JUCEUpdaterApplication();
}

/**
    What a user without a display runs again on a virtual one: the caller when there is one (the
    update starts from it), else this program with its arguments.
*/
std::vector<std::string> RestartCommand(const UpdaterCommandLine& commandLine)
{
    std::vector<std::string> command;
    for (const std::string& argument : commandLine.mRelaunchArguments)
        command.push_back(RelaunchPath(argument));
    if (!command.empty())
        return command;
    command.push_back(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString());
    for (const juce::String& parameter : juce::JUCEApplicationBase::getCommandLineParameterArray())
        command.push_back(parameter.toStdString());
    return command;
}
} // namespace

JUCEUpdaterApplication::JUCEUpdaterApplication() = default;

JUCEUpdaterApplication::~JUCEUpdaterApplication()
{
    mLookAndFeel.reset();
    mWindow.reset();
    mQuitWatch.reset();
}

void JUCEUpdaterApplication::initialise(const juce::String&)
{
    std::vector<std::string> tokens;
    for (const juce::String& parameter : getCommandLineParameterArray())
        tokens.push_back(parameter.toStdString());
    const UpdaterCommandLine commandLine = ReadUpdaterCommandLine(tokens);
    sRelaunchCommandLine = commandLine.mRelaunchArguments;
    if (!commandLine.HasProduct())
    {
        std::cerr << "updater: no product to update (--product-sku SKU)" << std::endl;
        PrintUsage(std::cout);
        sExitCode = kFailureCode;
        quit();
        return;
    }

    // Before the window and the update service: the update cannot start without a display.
    const std::vector<std::string> restart = RestartCommand(commandLine);
    if (!RequireDisplay(kProgramName, restart))
    {
        sExitCode = kFailureCode;
        quit();
        return;
    }

    // One update a user: a second one says so and ends, leaving the first one's files alone.
    std::string reason;
    mMarks = UM::DownloadMarks::Take(reason);
    if (!mMarks)
    {
        std::cerr << reason << std::endl;
        BrivantLog("update_manager", kLogError, reason);
        sExitCode = kFailureCode;
        quit();
        return;
    }

    mLookAndFeel = std::make_unique<UpdaterLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(mLookAndFeel.get());

    // The framework quits on SIGINT by itself; SIGTERM is asked to quit the same way.
    mQuitWatch = std::make_unique<QuitSignalWatch>([] { juce::JUCEApplicationBase::quit(); });
    mWindow = std::make_unique<UpdaterWindow>(commandLine.mSku, commandLine.mServer);
    if (!RequireWindowOnDisplay(mWindow->getWindowHandle() != nullptr,
                                juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr, kProgramName,
                                restart) ||
        !mWindow->Init())
    {
        // An update that a quit ended before it could start is the user's choice, not a failure.
        sExitCode = mQuitWatch->WasAsked() ? 0 : kFailureCode;
        if (sExitCode != 0 && !mWindow->GetFailureReason().empty())
            UpdaterWindow::ReportFailure(mWindow->GetFailureReason());
        quit();
    }
}

void JUCEUpdaterApplication::shutdown()
{
    if (mWindow != nullptr)
    {
        sShouldRelaunch = mWindow->ShouldRelaunch();
        if (mWindow->HasFailed() && !sShouldRelaunch)
            sExitCode = kFailureCode;
        mWindow.reset();
    }
    mQuitWatch.reset();
    mMarks.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

int RunUpdater(int argc, const char* argv[])
{
    // What the command line asks besides an update is answered before anything starts.
    const UpdaterCommandLine commandLine =
        ReadUpdaterCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + std::max(argc, 0)));
    const std::vector<std::string> refusals = CommandLineRefusals(commandLine);
    if (!refusals.empty())
    {
        PrintRefusals(std::cerr, refusals);
        return kUsageErrorCode;
    }
    if (commandLine.mHelp)
    {
        PrintUsage(std::cout);
        return 0;
    }

    // Line by line, so that the log up to the last line survives a process that is killed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A write beyond the file size limit fails with its reason instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    juce::JUCEApplicationBase::main(argc, argv);

    if (JUCEUpdaterApplication::sShouldRelaunch && !JUCEUpdaterApplication::sRelaunchCommandLine.empty())
    {
        const RelaunchCommand command(JUCEUpdaterApplication::sRelaunchCommandLine);
        // What is still buffered goes out before the image is replaced.
        std::cout.flush();
        std::fflush(stdout);
        command.Execute();
        return kFailureCode;
    }

    CSingleton<CLog>::getInstance();
    CSingleton<CLog>::ReleaseInstance();
    return JUCEUpdaterApplication::sExitCode;
}
} // namespace Brivant::Updater
