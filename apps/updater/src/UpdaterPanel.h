#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Brivant::Updater
{
/**
    The content of the update window: one message line, a progress bar, and the two buttons of the
    manual install ("Launch Installer", "Quit"), which report through the callbacks.
*/
class UpdaterPanel : public juce::Component, public juce::Button::Listener
{
public:
    /** Either callback may be empty. */
    UpdaterPanel(const juce::String& name, std::function<void()> onLaunchInstaller, std::function<void()> onQuit);
    ~UpdaterPanel() override;

    /** The message line's text, changed with an asynchronous notification. */
    void SetMessage(const std::string& message);
    /** The progress bar's value; the bar picks it up on its own refresh. */
    void SetProgress(double progress);
    /** Shows the two buttons in place of the progress bar, or the bar in place of the buttons. */
    void ShowManualInstall(bool show);
    /** Shows "Quit" alone in place of the progress bar: the update ended and the user reads why. */
    void ShowQuitOnly();

    double GetProgress() const { return mProgress; }
    const juce::Label& GetMessageLabel() const { return mMessageLabel; }
    juce::ProgressBar& GetProgressBar() { return mProgressBar; }
    juce::TextButton& GetLaunchInstallerButton() { return mLaunchInstallerButton; }
    juce::TextButton& GetQuitButton() { return mQuitButton; }

    void resized() override;
    void buttonClicked(juce::Button* button) override;

private:
    double mProgress = 0.0;
    juce::Label mMessageLabel;
    juce::ProgressBar mProgressBar;
    juce::TextButton mLaunchInstallerButton;
    juce::TextButton mQuitButton;
    std::function<void()> mOnLaunchInstaller;
    std::function<void()> mOnQuit;

    JUCE_DECLARE_NON_COPYABLE(UpdaterPanel)
};
} // namespace Brivant::Updater
