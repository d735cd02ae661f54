#include "UpdaterWindow.h"

#include <iostream>
#include <stdexcept>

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

UpdaterWindow::~UpdaterWindow()
{
    stopTimer();
    mUpdateManager.RemoveListener(AsListener(this));
    clearContentComponent();
}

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
            return false;
        if (!mUpdateManager.LaunchDownload(mProductKey, true))
            return false;
    }
    catch (const std::exception&)
    {
        // An unknown product, or a failure that the manager does not report by its results.
        return false;
    }

    mPanel.SetMessage(kDownloading);
    setUsingNativeTitleBar(true);
    centreWithSize(mPanel.getWidth(), mPanel.getHeight());
    setVisible(true);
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
                mRetryCount = 0;
                mPanel.SetMessage(kDownloading);
                mPanel.SetProgress(product.mDownloader->mDownloadProgress.load());
                break;
            case UM::kDownloadPaused:
                if (mRetryCount++ < kMaxResumes)
                {
                    mUpdateManager.LaunchDownload(mProductKey, false);
                    juce::Thread::sleep(kPauseAfterResumeMilliseconds);
                }
                else
                {
                    mPanel.SetProgress(0.0);
                    FailUpdate();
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
    catch (const std::exception&)
    {
        // A failure that the manager does not report by its results ends the update.
        FailUpdate();
    }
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

void UpdaterWindow::OnFailure(const UM::ProductModel& product)
{
    if (mInstallLaunched)
        ShowInstallFailed();
    else if (!mShowingReason)
        FailUpdate(product.mInstaller.GetStatus() == UM::kDownloadError ? product.mDownloader->GetWriteError()
                                                                          : std::string());
}

void UpdaterWindow::FailUpdate(const std::string& reason)
{
    mFailed = true;
    if (reason.empty())
    {
        mPanel.SetMessage(kUpdateFailed);
        mQuitRequested = true;
        return;
    }
    mShowingReason = true;
    mPanel.SetMessage(std::string(kUpdateFailed) + "\n" + kNotWritten + reason);
    mPanel.ShowQuitOnly();
}

void UpdaterWindow::OnProductMissing()
{
    std::cout << "Error: Product " << mProductKey.first << " not found" << std::flush;
    FailUpdate();
}
} // namespace Brivant::Updater
