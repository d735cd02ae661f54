#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "QuitSignalWatch.h"
#include "UpdaterLookAndFeel.h"
#include "UpdaterWindow.h"

namespace Brivant::Updater
{
/** The update program's application: reads the command line, opens the window, notes the relaunch at the end. */
class JUCEUpdaterApplication : public juce::JUCEApplication
{
public:
    JUCEUpdaterApplication();
    ~JUCEUpdaterApplication() override;

    const juce::String getApplicationName() override { return "Updater"; }
    const juce::String getApplicationVersion() override { return "1.1.0.1101"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}

    /** The update ended with a completed install: the caller is to be started again. */
    static bool sShouldRelaunch;
    /** The relaunch arguments, each enclosed in double quotes; the first is the program to start. */
    static std::vector<std::string> sRelaunchCommandLine;
    /** The code the process ends with when it does not start the caller again. */
    static int sExitCode;

private:
    std::unique_ptr<UpdaterWindow> mWindow;
    std::unique_ptr<UpdaterLookAndFeel> mLookAndFeel;
    /** Ends the requests and installs in flight, and quits, when the system asks to quit. */
    std::unique_ptr<QuitSignalWatch> mQuitWatch;
    /** This program's hold on the updater's marks: no other update of the user's runs meanwhile. */
    std::shared_ptr<UpdateManager::DownloadMarks::Hold> mMarks;
};

/**
    The process entry: runs the application, then starts the caller again when an install
    completed, or shuts the log down. The exit code: 0 after a completed update and whenever the
    user quits (also during the first request to the update service, which the quit ends at once)
    and after "--help"; 1 for a missing product, an update that could not start (no display for
    its window, another update of the user's running, among the reasons), an update that failed
    and was ended by the window ("Update failed."), and a relaunch that could not be executed; 2
    for an unknown option. A failure's reason goes to standard error.
*/
int RunUpdater(int argc, const char* argv[]);
} // namespace Brivant::Updater
