/*
 * Lays out the update window's content and switches it between three states: progress bar, both
 * buttons, or "Quit" alone. The panel decides nothing itself: its owner sets message, progress and
 * state, and button clicks go back through the two callbacks.
 */
#include "UpdaterPanel.h"
#include "jucetext/JuceText.h"

namespace Brivant::Updater
{
UpdaterPanel::UpdaterPanel(const juce::String& name, std::function<void()> onLaunchInstaller,
                           std::function<void()> onQuit)
    : juce::Component(name),
      mMessageLabel("message", juce::String()),
      mProgressBar(mProgress),
      mLaunchInstallerButton("Launch Installer"),
      mQuitButton("Quit"),
      mOnLaunchInstaller(std::move(onLaunchInstaller)),
      mOnQuit(std::move(onQuit))
{
    mMessageLabel.setJustificationType(juce::Justification::centred);
    addAndMakeVisible(mMessageLabel);
    addAndMakeVisible(mProgressBar);
    // Added without being made visible, so the panel starts with the progress bar alone.
    addChildComponent(mLaunchInstallerButton);
    addChildComponent(mQuitButton);
    mLaunchInstallerButton.addListener(this);
    mQuitButton.addListener(this);
}

UpdaterPanel::~UpdaterPanel()
{
    mLaunchInstallerButton.removeListener(this);
    mQuitButton.removeListener(this);
}

void UpdaterPanel::SetMessage(const std::string& message)
{
    mMessageLabel.setText(ToJuceString(message), juce::sendNotificationAsync);
}

void UpdaterPanel::SetProgress(double progress)
{
    // The bar was constructed with a reference to this member, so storing the value is enough.
    mProgress = progress;
}

void UpdaterPanel::ShowManualInstall(bool show)
{
    // All three are set on each call, so this also leads out of the state ShowQuitOnly leaves.
    mProgressBar.setVisible(!show);
    mLaunchInstallerButton.setVisible(show);
    mQuitButton.setVisible(show);
}

void UpdaterPanel::ShowQuitOnly()
{
    mProgressBar.setVisible(false);
    mLaunchInstallerButton.setVisible(false);
    mQuitButton.setVisible(true);
}

void UpdaterPanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Half the height, up to 30 pixels. At a height of 100 the bar runs from 45 to 75, and the
    // buttons end at 75 too.
    const int barHeight = h / 2 < 31 ? h / 2 : 30;
    mMessageLabel.setBounds(0, 0, w, h / 2);
    mProgressBar.setBounds(10, (3 * h) / 4 - barHeight, w - 20, barHeight);
    // Centred on a quarter of the width, "Quit" on three quarters: at 400 they start at 45 and
    // 245.
    mLaunchInstallerButton.setBounds(w / 4 - 55, (3 * h) / 4 - 24, 110, 24);
    mQuitButton.setBounds((3 * w) / 4 - 55, (3 * h) / 4 - 24, 110, 24);
}

void UpdaterPanel::buttonClicked(juce::Button* button)
{
    if (button == &mLaunchInstallerButton)
    {
        // Calling an empty std::function would throw.
        if (mOnLaunchInstaller)
            mOnLaunchInstaller();
    }
    else if (button == &mQuitButton)
    {
        if (mOnQuit)
            mOnQuit();
    }
}
} // namespace Brivant::Updater
