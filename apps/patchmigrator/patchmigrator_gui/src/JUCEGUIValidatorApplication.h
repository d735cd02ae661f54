#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "PMWindow.h"
#include "patchmigrator_constants/ProgramConstants.h"

namespace Brivant
{
/** The conversion program's JUCE application: the library's look-and-feel and the one window. */
class JUCEGUIValidatorApplication : public juce::JUCEApplication
{
public:
    JUCEGUIValidatorApplication() = default;
    ~JUCEGUIValidatorApplication() override = default;

    const juce::String getApplicationName() override { return PatchMigrator::kApplicationName; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    /** JUCE's lock is one for the whole machine: the program entry holds one instance a user itself. */
    bool moreThanOneInstanceAllowed() override { return true; }
    /** Sets the look-and-feel and opens the window (the command line is not read); when the display
        takes no window, or the window's description cannot be read, says so and quits with the
        return value 1. */
    void initialise(const juce::String& commandLine) override;
    void shutdown() override {}
    void anotherInstanceStarted(const juce::String&) override {}

    PMWindow* GetWindow() const { return mWindow.get(); }

private:
    std::unique_ptr<PMWindow> mWindow;
};
} // namespace Brivant

/** The application factory that main installs. */
juce::JUCEApplicationBase* juce_CreateApplication();
