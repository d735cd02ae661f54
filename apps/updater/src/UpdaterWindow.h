#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "UpdaterPanel.h"
#include "foundation/EventSource.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant::Updater
{
/**
    The update program's window and the owner of its update logic: registers the one product with
    an update manager of its own, downloads its installer (resuming a paused download five times),
    installs it silently, offers a manual install when that fails, and asks the application to quit,
    with a relaunch of the caller only after a completed install. A manual install whose installer
    was handed to the user ("Installer opened.") relaunches nothing and keeps the buttons. A
    failed update shows its reason under "Update failed." and writes both to standard error; a
    download that could not be written (a full disk) shows the system's reason and waits for
    "Quit".
*/
class UpdaterWindow : public juce::DocumentWindow,
                      public IEventListener<UpdateManager::ProductChangedEvent>,
                      public juce::Timer
{
public:
    /** Nothing is contacted yet; an empty server means the production update server. */
    UpdaterWindow(const std::string& sku, const std::string& server);
    ~UpdaterWindow() override;

    /** Registers the product and starts the download, then shows the window; false when the update cannot start. */
    virtual bool Init();
    /** Stops the timer and stops listening to the update manager. */
    virtual void Terminate();

    /** A product change: the window looks up its own product. */
    void notify(const UpdateManager::ProductChangedEvent& event) override;
    /** Every 50 ms: advances the update manager and shows its state. */
    void timerCallback() override;
    /** The close button and "Quit": asks the application to quit. */
    void closeButtonPressed() override;

    /** "Launch Installer": re-reads the product and opens the installer for the user. */
    void LaunchManualInstall();

    /** True once an install completed: the caller is to be started again. */
    bool ShouldRelaunch() const { return mShouldRelaunch; }
    /** True once the update failed and the window ended it ("Update failed."); not after "Install failed.", where the user decides. */
    bool HasFailed() const { return mFailed; }
    /** Why the update failed or could not start (Init false), in words for the user; empty when it did not. */
    const std::string& GetFailureReason() const { return mFailureReason; }
    /** Writes "Update failed." with reason to standard error and to the log, as the window shows it. */
    static void ReportFailure(const std::string& reason);

    UpdaterPanel& GetPanel() { return mPanel; }
    const UpdateManager::ProductKey& GetProductKey() const { return mProductKey; }
    UpdateManager::UpdateManager& GetUpdateManager() { return mUpdateManager; }

private:
    void ShowInstallFailed();
    /**
        Ends the update for reason: at once, or, for a download that could not be written
        (writeError, the system's reason, a full disk), once the user has read it.
    */
    void FailUpdate(const std::string& reason, const std::string& writeError = std::string());
    /** The download or the install failed. */
    void OnFailure(const UpdateManager::ProductModel& product);
    void OnProductMissing();

    UpdaterPanel mPanel;
    UpdateManager::UpdateManager mUpdateManager;
    bool mQuitRequested = false;
    UpdateManager::ProductKey mProductKey;
    bool mShouldRelaunch = false;
    bool mInstallLaunched = false;
    int32_t mRetryCount = 0;
    bool mFailed = false;
    bool mManualInstallLaunched = false;
    bool mShowingReason = false;
    std::string mFailureReason;

    JUCE_DECLARE_NON_COPYABLE(UpdaterWindow)
};
} // namespace Brivant::Updater
