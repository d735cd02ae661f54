/*
 * Takes one product from download to installed while showing the progress. Init registers the
 * product and starts the download; from then on each timer tick advances the update manager, and
 * both the tick and notify read the installer's status and act on it. notify resumes paused
 * downloads and starts the install, while the tick refreshes progress and picks up errors.
 * mInstallLaunched decides whether an error counts as a failed download or a failed install, and
 * mQuitRequested makes the end of a tick ask for the quit.
 */
#include "UpdaterWindow.h"

#include <iostream>
#include <stdexcept>

#include "foundation/Log.h"

namespace Brivant::Updater
{
namespace
{
namespace UM = Brivant::UpdateManager;

const char* const kDownloading = "Downloading latest version...";
const char* const kInstalling = "Install in progress...";
const char* const kUpdateFailed = "Update failed.";
const char* const kInstallFailed = "Install failed.";
const char* const kInstallerOpened = "Installer opened.";
const char* const kNotWritten = "The installer could not be written: ";
// Resumes of one download before a further pause ends the update.
const int32_t kMaxResumes = 5;
const int kTimerMilliseconds = 50;
const int kPauseAfterResumeMilliseconds = 200;

// Fixes the conversion to the listener base in one place, so that adding and removing pass the
// same pointer; the window has several bases.
IEventListener<UM::ProductChangedEvent>* AsListener(UpdaterWindow* window)
{
    return window;
}
} // namespace

UpdaterWindow::UpdaterWindow(const std::string& sku, const std::string& server)
    : juce::DocumentWindow("Auto Update", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, true),
      mPanel("main", [this] { LaunchManualInstall(); }, [this] { closeButtonPressed(); }),
      mUpdateManager("", server.empty() ? UM::kProdServer : server, UM::UpdateManager::kNativePlatform),
      mProductKey(sku, UM::ProductType::kSoft)
{
}

void UpdaterWindow::ReportFailure(const std::string& reason)
{
    // The space is added only with a reason: "disk full" gives "Update failed. disk full", an
    // empty reason gives "Update failed." alone.
    const std::string line = std::string(kUpdateFailed) + (reason.empty() ? "" : " ") + reason;
    std::cerr << line << std::endl;
    BrivantLog("update_manager", kLogError, line);
}

// Detaches everything before the members go: no tick or notification may reach a half-destroyed
// window, and the panel, a member, is destroyed before the base class that holds it as content.
UpdaterWindow::~UpdaterWindow()
{
    stopTimer();
    mUpdateManager.RemoveListener(AsListener(this));
    clearContentComponent();
}

// On false the window stays hidden, the timer is not started and mFailed stays false; only
// mFailureReason is set, so the caller has to act on the result.
bool UpdaterWindow::Init()
{
    mPanel.setBounds(0, 0, 300, 100);
    mRetryCount = 0;
    try
    {
        mUpdateManager.AddProduct(mProductKey, "0.0");
        mUpdateManager.AddListener(AsListener(this));
        const UM::UpdateStatus status = mUpdateManager.GetProduct(mProductKey).mInstaller.GetStatus();
        if (status == UM::kUnknown || status == UM::kOsNotSupported || status == UM::kError)
        {
            // For kOsNotSupported the manager's reason is replaced; otherwise it is kept unless
            // empty. For "p1" with kUnknown and no reason the text is "The update service has no
            // release of p1".
            mFailureReason = mUpdateManager.GetFailureReason(mProductKey);
            if (status == UM::kOsNotSupported)
                mFailureReason = "The latest release of " + mProductKey.first + " does not run on this system";
            else if (mFailureReason.empty())
                mFailureReason = "The update service has no release of " + mProductKey.first;
            return false;
        }
        if (!mUpdateManager.LaunchDownload(mProductKey, true))
        {
            mFailureReason = mUpdateManager.GetFailureReason(mProductKey);
            if (mFailureReason.empty())
                mFailureReason = "The download of " + mProductKey.first + " cannot start";
            return false;
        }
    }
    catch (const std::exception& error)
    {
        // An unknown product, or a failure that the manager does not report by its results.
        mFailureReason = error.what();
        return false;
    }

    mPanel.SetMessage(kDownloading);
    setUsingNativeTitleBar(true);
    centreWithSize(mPanel.getWidth(), mPanel.getHeight());
    setVisible(true);
    // Not owned, because mPanel is a member that the window must not delete; true lets the
    // window's size follow the panel's.
    setContentNonOwned(&mPanel, true);
    toFront(true);
    setAlwaysOnTop(true);
    startTimer(kTimerMilliseconds);
    return true;
}

void UpdaterWindow::Terminate()
{
    stopTimer();
    mUpdateManager.RemoveListener(AsListener(this));
}

void UpdaterWindow::notify(const UM::ProductChangedEvent&)
{
    try
    {
        const UM::ProductModel& product = mUpdateManager.GetProduct(mProductKey);
        const UM::UpdateStatus status = product.mInstaller.GetStatus();
        switch (status)
        {
            case UM::kUpdateNeeded:
            case UM::kDownloadInProgress:
                // Either status clears the count, so only pauses in a row add up.
                mRetryCount = 0;
                mPanel.SetMessage(kDownloading);
                mPanel.SetProgress(product.mDownloader->mDownloadProgress.load());
                break;
            case UM::kDownloadPaused:
                // Pauses one to five see a count of 0 to 4 and resume; the sixth sees 5 and fails,
                // by then with mRetryCount at 6, so the message says "stopped 6 times".
                if (mRetryCount++ < kMaxResumes)
                {
                    mUpdateManager.LaunchDownload(mProductKey, false);
                    juce::Thread::sleep(kPauseAfterResumeMilliseconds);
                }
                else
                {
                    mPanel.SetProgress(0.0);
                    FailUpdate("The download stopped " + std::to_string(mRetryCount) + " times; the last time: " +
                               mUpdateManager.GetFailureReason(mProductKey));
                }
                break;
            case UM::kDownloadError:
            case UM::kError:
                mPanel.SetProgress(0.0);
                OnFailure(product);
                break;
            case UM::kInstallerAvailable:
                if (!mInstallLaunched)
                {
                    // Set before the call, so that a status arriving during it cannot launch a
                    // second install, and an error from here on counts as an install failure.
                    mInstallLaunched = true;
                    mUpdateManager.LaunchInstall(mProductKey, true);
                    mPanel.SetMessage(kInstalling);
                    mPanel.SetProgress(-1.0);
                }
                else if (mManualInstallLaunched)
                {
                    // The installer was opened by a tool that cannot wait for it: the user
                    // installs, nothing is relaunched, the buttons stay.
                    mManualInstallLaunched = false;
                    mPanel.SetMessage(kInstallerOpened);
                    mPanel.ShowManualInstall(true);
                }
                break;
            case UM::kInstallInProgress:
            {
                mPanel.SetMessage(kInstalling);
                const double progress = product.mInstaller.GetProgress();
                // A negative progress leaves the panel as it is, for example at the -1.0 set when
                // the install was launched.
                if (progress >= 0.0)
                    mPanel.SetProgress(progress);
                break;
            }
            case UM::kInstallComplete:
                mUpdateManager.CancelDownload(mProductKey);
                mShouldRelaunch = true;
                mQuitRequested = true;
                closeButtonPressed();
                break;
            default:
                std::cout << "Update status not handled: " << static_cast<int>(status) << std::flush;
                break;
        }
    }
    catch (const std::out_of_range&)
    {
        OnProductMissing();
    }
}

void UpdaterWindow::timerCallback()
{
    try
    {
        mUpdateManager.ProcessState();
        mUpdateManager.ProcessCompletedInstallers();
        const UM::ProductModel& product = mUpdateManager.GetProduct(mProductKey);
        switch (product.mInstaller.GetStatus())
        {
            case UM::kDownloadInProgress:
                mPanel.SetProgress(product.mDownloader->mDownloadProgress.load());
                break;
            case UM::kDownloadError:
            case UM::kError:
                OnFailure(product);
                break;
            case UM::kInstallInProgress:
            {
                const double progress = product.mInstaller.GetProgress();
                if (progress >= 0.0)
                    mPanel.SetProgress(progress);
                break;
            }
            default:
                break;
        }
    }
    catch (const std::out_of_range&)
    {
        OnProductMissing();
    }
    catch (const std::exception& error)
    {
        // A failure that the manager does not report by its results ends the update.
        FailUpdate(error.what());
    }
    // The flag is not cleared, so each further tick asks again until the timer stops.
    if (mQuitRequested)
        closeButtonPressed();
}

void UpdaterWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

void UpdaterWindow::LaunchManualInstall()
{
    try
    {
        mUpdateManager.Update(mProductKey);
        if (mUpdateManager.LaunchInstall(mProductKey, false))
        {
            mManualInstallLaunched = true;
            // Init put the window on top of the others; it gives way so that the installer's
            // window can come forward.
            setAlwaysOnTop(false);
        }
    }
    catch (const std::exception&)
    {
        ShowInstallFailed();
    }
}

void UpdaterWindow::ShowInstallFailed()
{
    // The user decides from here: quitting is no failure of the program.
    mManualInstallLaunched = false;
    mPanel.SetMessage(kInstallFailed);
    mPanel.ShowManualInstall(true);
}

// Runs on each tick while the error lasts as well as from notify, so the flags let a download
// failure be reported only once. Only kDownloadError can bring a write error; kError passes none
// and so ends the update without waiting for the user.
void UpdaterWindow::OnFailure(const UM::ProductModel& product)
{
    if (mInstallLaunched)
        ShowInstallFailed();
    else if (!mShowingReason && !mFailed)
        FailUpdate(mUpdateManager.GetFailureReason(mProductKey),
                   product.mInstaller.GetStatus() == UM::kDownloadError ? product.mDownloader->GetWriteError()
                                                                          : std::string());
}

// The first call fixes and reports the reason; later calls show that same one. A write error takes
// the place of reason: "No space left" gives "The installer could not be written: No space left",
// and the window waits. Without one, mQuitRequested leads to the quit at the end of a tick.
void UpdaterWindow::FailUpdate(const std::string& reason, const std::string& writeError)
{
    if (!mFailed)
    {
        // The reason goes to standard error as well as to the log and the window.
        mFailureReason = writeError.empty() ? reason : kNotWritten + writeError;
        ReportFailure(mFailureReason);
    }
    mFailed = true;
    if (writeError.empty())
    {
        mPanel.SetMessage(mFailureReason.empty() ? std::string(kUpdateFailed)
                                                 : std::string(kUpdateFailed) + "\n" + mFailureReason);
        mQuitRequested = true;
        return;
    }
    mShowingReason = true;
    mPanel.SetMessage(std::string(kUpdateFailed) + "\n" + mFailureReason);
    mPanel.ShowQuitOnly();
}

void UpdaterWindow::OnProductMissing()
{
    std::cout << "Error: Product " << mProductKey.first << " not found" << std::flush;
    FailUpdate("The update manager no longer knows the product " + mProductKey.first);
}
} // namespace Brivant::Updater
