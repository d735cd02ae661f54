#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "guitest/GuiTestEnvironment.h"
#include "updatemanager_testsupport/FileSizeLimit.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_servers/TestCertificates.h"
#include "support/UpdateService.h"
#include "UpdaterWindow.h"
#include "logcapture/LogCapture.h"
#include "testmain/TimeBounds.h"
#include "testdisplay/XErrors.h"
#include "updatemanager/HttpClient.h"

namespace Brivant::Updater
{
namespace
{
namespace fs = boost::filesystem;
namespace UM = Brivant::UpdateManager;
using Brivant::Testing::PumpMessageLoopUntil;
using Testing::UpdateScenario;

/** The window with the application's quit replaced by a count. */
class TestWindow : public UpdaterWindow
{
public:
    using UpdaterWindow::UpdaterWindow;
    void closeButtonPressed() override { ++mQuitRequests; }
    int mQuitRequests = 0;
};

/** One update in a temporary root: the window's home is the scenario's, the test CA is trusted. */
class UpdaterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Brivant::Testing::TolerateXErrors();
        mSavedHome = std::getenv("HOME");
        setenv("HOME", mScenario.Home().c_str(), 1);
        mSavedCaFile = UM::HttpClient::GetCaFile();
        UM::HttpClient::SetCaFile(UM::Testing::TestCertificates::Get().mCaFile);
        UM::HttpClient::SetTimeout(std::chrono::milliseconds(3000));
    }

    void TearDown() override
    {
        mWindow.reset();
        UM::HttpClient::SetCaFile(mSavedCaFile);
        UM::HttpClient::SetTimeout(std::chrono::milliseconds(10000));
        setenv("HOME", mSavedHome.c_str(), 1);
    }

    TestWindow& Window(const std::string& server)
    {
        mWindow = std::make_unique<TestWindow>(Testing::kSku, server);
        return *mWindow;
    }
    TestWindow& Window() { return Window(mScenario.Service().Url("")); }

    UM::UpdateStatus Status() const
    {
        return mWindow->GetUpdateManager().GetProduct(mWindow->GetProductKey()).mInstaller.GetStatus();
    }
    std::string Message() const { return mWindow->GetPanel().GetMessageLabel().getText().toStdString(); }
    bool ManualInstallShown() const
    {
        UpdaterPanel& panel = mWindow->GetPanel();
        return panel.GetLaunchInstallerButton().isVisible() && panel.GetQuitButton().isVisible() &&
               !panel.GetProgressBar().isVisible();
    }

    UpdateScenario mScenario;
    std::unique_ptr<TestWindow> mWindow;
    std::string mSavedHome;
    std::string mSavedCaFile;
};

TEST_F(UpdaterWindowTest, AnUpdateThatCannotStartShowsNoWindow)
{
    const std::string package = mScenario.StubPackage();
    struct Case
    {
        const char* mName;
        std::function<std::string()> mServer;
        std::string mReason; // how the reason the window gives begins
    };
    const std::vector<Case> cases = {
        {"service unreachable", []() -> std::string { return "https://127.0.0.1:" + std::to_string(UM::Testing::FreePort()); },
         "The update service cannot be reached: Error connecting to https://127.0.0.1:"},
        {"product unknown to the service", [this]() -> std::string { return mScenario.Service().Url("/elsewhere"); },
         "The update service gave no description of " + Testing::kSku + ": " + mScenario.Service().Url("/elsewhere")},
        {"release not for this system",
         [&]() -> std::string {
             mScenario.Publish("2.0", package, -1, "\"platform_min_version\": \"999.0\", ");
             return mScenario.Service().Url("");
         },
         "The latest release of " + Testing::kSku + " does not run on this system"},
    };
    for (const Case& c : cases)
    {
        TestWindow& window = Window(c.mServer());
        EXPECT_FALSE(window.Init()) << c.mName;
        EXPECT_FALSE(window.isVisible()) << c.mName;
        EXPECT_FALSE(window.isTimerRunning()) << c.mName;
        EXPECT_EQ(window.mQuitRequests, 0) << c.mName;
        EXPECT_EQ(window.GetFailureReason().rfind(c.mReason, 0), 0u) << c.mName << ": " << window.GetFailureReason();
    }
    EXPECT_TRUE(mScenario.DownloadRequests().empty());
}

TEST_F(UpdaterWindowTest, DownloadsWithAResumeInstallsThroughTheHelperAndAsksForTheRelaunch)
{
    const std::string package = mScenario.StubPackage();
    ASSERT_FALSE(package.empty());
    const long cut = static_cast<long>(package.size() * 2 / 3);
    mScenario.Publish("2.0", package, cut);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    // A complete installer of an earlier run, with its confirm file: the forced start discards it.
    {
        std::ofstream(mScenario.InstallerFile().string()) << "an earlier download";
        ASSERT_TRUE(UM::Testing::MarkAsDownloaded(mScenario.InstallerFile()));
        ASSERT_TRUE(UM::Installer("u", mScenario.InstallerFile(), UM::kUnknown).ConfirmDownload("0123"));
    }

    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    EXPECT_EQ(Message(), "Downloading latest version...");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isAlwaysOnTop());
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_EQ(window.getName(), "Auto Update");
    EXPECT_EQ(window.getBackgroundColour(), juce::Colour(0xFFD3D3D3));
    EXPECT_EQ(window.getContentComponent(), &window.GetPanel());
    EXPECT_EQ(window.GetPanel().getBounds().getWidth(), 300);
    EXPECT_EQ(window.GetPanel().getBounds().getHeight(), 100);
    EXPECT_TRUE(window.isTimerRunning());

    // Between the silent install's launch and the next tick the status is "installer start",
    // which the window does not handle.
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Status() == UM::kInstallerStart; }, 20000)) << Status();
    EXPECT_EQ(Message(), "Install in progress...");
    EXPECT_EQ(window.GetPanel().GetProgress(), -1.0);
    ::testing::internal::CaptureStdout();
    window.notify(UM::ProductChangedEvent{Testing::kSku, "soft"});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Update status not handled: 7");

    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.ShouldRelaunch(); }, 20000)) << Status();
    EXPECT_GE(window.mQuitRequests, 1);
    EXPECT_FALSE(window.HasFailed());
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    EXPECT_FALSE(fs::exists(mScenario.ConfirmFile()));
    EXPECT_EQ(Testing::ReadFile(mScenario.ProgramInRoot()), Testing::ReadFile(RECORDING_STUB_PATH));

    const auto downloads = mScenario.DownloadRequests();
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[0].mRange, "");
    EXPECT_EQ(downloads[1].mRange, "bytes=" + std::to_string(cut) + "-");
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);
}

TEST_F(UpdaterWindowTest, TheSixthPauseOfOneDownloadEndsTheUpdate)
{
    const std::string package(70000, 'x');
    mScenario.Publish("2.0", package, 10000);
    TestWindow& window = Window();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(window.Init());
    const std::string failed = "Update failed.\nThe download stopped 6 times; the last time: Transfer from ";
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message().rfind(failed, 0) == 0; }, 20000)) << Message();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(Message().find(" interrupted after 10000 of "), std::string::npos) << Message();
    EXPECT_EQ(Message(), "Update failed.\n" + window.GetFailureReason());
    // Five resumes, each followed by 200 ms of the message thread's sleep.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_EQ(mScenario.DownloadRequests().size(), 6u);
    EXPECT_EQ(Status(), UM::kDownloadPaused);
    EXPECT_TRUE(window.HasFailed());
    EXPECT_EQ(window.GetPanel().GetProgress(), 0.0);
    // The quit is asked at the end of the tick that failed, and again at every later one.
    EXPECT_EQ(window.mQuitRequests, 1);
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.mQuitRequests >= 2; }, 2000));
    EXPECT_FALSE(window.ShouldRelaunch());
    EXPECT_EQ(mScenario.DownloadRequests().size(), 6u);
}

TEST_F(UpdaterWindowTest, ARefusedInstallOffersTheManualInstallWhichOpensTheInstaller)
{
    // The helper cannot install what is not a package.
    const std::string notAPackage(5000, 'n');
    mScenario.Publish("2.0", notAPackage);
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == "Install failed."; }, 20000)) << Message();
    EXPECT_TRUE(ManualInstallShown());
    // The user decides from here: quitting now is no failure.
    EXPECT_FALSE(window.HasFailed());
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);

    // The offer stays: nothing quits, nothing is installed again.
    Brivant::Testing::PumpMessageLoop(500);
    EXPECT_EQ(window.mQuitRequests, 0);
    EXPECT_TRUE(ManualInstallShown());
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);
    EXPECT_TRUE(window.isAlwaysOnTop());

    UM::Testing::FakeOpener opener(true);
    const size_t requestsBefore = mScenario.Service().Requests().size();
    window.GetPanel().GetLaunchInstallerButton().triggerClick();
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.ShouldRelaunch(); }, 20000)) << Status() << " " << Message();
    // "Launch Installer" re-read the product at the service, then opened the installer for the user.
    EXPECT_GT(mScenario.Service().Requests().size(), requestsBefore);
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{mScenario.InstallerFile().string()});
    EXPECT_FALSE(window.isAlwaysOnTop());
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    EXPECT_FALSE(fs::exists(mScenario.ConfirmFile()));
    EXPECT_EQ(mScenario.HelperRequests().size(), 1u);
}

TEST_F(UpdaterWindowTest, AManualInstallThatFailsOffersTheButtonsAgain)
{
    mScenario.Publish("2.0", std::string(5000, 'n'));
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == "Install failed."; }, 20000)) << Message();

    UM::Testing::FakeOpener opener(false);
    window.LaunchManualInstall();
    EXPECT_FALSE(window.isAlwaysOnTop());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return opener.Paths().size() == 1 && Message() == "Install failed."; }, 20000))
        << Message();
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Status() == UM::kInstallerAvailable; }, 5000)) << Status();
    EXPECT_TRUE(ManualInstallShown());
    EXPECT_FALSE(window.ShouldRelaunch());
    EXPECT_EQ(window.mQuitRequests, 0);
}

TEST_F(UpdaterWindowTest, QuittingWhileDownloadingAsksForNoRelaunch)
{
    const std::string package(400000, 'x');
    mScenario.Publish("2.0", package);
    UM::Testing::Route slow{package};
    slow.mBlockDelay = std::chrono::milliseconds(20);
    mScenario.Service().SetRoute("/dl/KS5-Installer.pkg", slow);
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.GetPanel().GetProgress() > 0.0; }, 10000));
    EXPECT_LT(window.GetPanel().GetProgress(), 1.0);
    window.GetPanel().GetQuitButton().setVisible(true);
    window.GetPanel().GetQuitButton().triggerClick();
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.mQuitRequests == 1; }, 2000));
    EXPECT_FALSE(window.ShouldRelaunch());
    EXPECT_FALSE(window.HasFailed());
    EXPECT_EQ(Status(), UM::kDownloadInProgress);
}

TEST_F(UpdaterWindowTest, AnInstallerThatCannotBeWrittenShowsTheSystemsReasonUntilTheUserQuits)
{
    mScenario.Publish("2.0", std::string(1000 * 1000, 'w'));
    TestWindow& window = Window();
    const std::string shown = "Update failed.\nThe installer could not be written: File too large";
    {
        UM::Testing::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(window.Init());
        ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == shown; }, 20000)) << Message();
    }
    Brivant::Testing::PumpMessageLoop(300);
    EXPECT_EQ(Message(), shown);
    EXPECT_EQ(window.mQuitRequests, 0);
    EXPECT_TRUE(window.HasFailed());
    UpdaterPanel& panel = window.GetPanel();
    EXPECT_TRUE(panel.GetQuitButton().isVisible());
    EXPECT_FALSE(panel.GetLaunchInstallerButton().isVisible());
    EXPECT_FALSE(panel.GetProgressBar().isVisible());
    EXPECT_FALSE(fs::exists(mScenario.InstallerFile()));
    panel.GetQuitButton().triggerClick();
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.mQuitRequests == 1; }, 2000));
    EXPECT_FALSE(window.ShouldRelaunch());
}

TEST_F(UpdaterWindowTest, AStartUpCheckAgainstATricklingServiceEndsWithinTheDeadline)
{
    // One byte every 100 ms: no receive waits for the time-out, the reply would take a minute.
    // The request deadline of 1 s ends it; the time-out (and so the deadline of a service request
    // that holds to the time-out alone) is far longer.
    UM::Testing::Route trickle{Testing::ReleaseReply(Testing::kSku, "2.0", "https://example.invalid/x.pkg", "x")};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = std::chrono::milliseconds(100);
    mScenario.Service().SetRoute(Testing::ResourcePath(Testing::kSku), trickle);
    const auto saved = UM::HttpClient::GetRequestDeadline();
    const auto deadline = std::chrono::milliseconds(1000);
    UM::HttpClient::SetRequestDeadline(deadline);
    UM::HttpClient::SetTimeout(4 * Brivant::Testing::kLoadedMachineMargin);
    TestWindow& window = Window();
    const auto start = std::chrono::steady_clock::now();
    const bool started = window.Init();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    UM::HttpClient::SetRequestDeadline(saved);
    EXPECT_FALSE(started);
    EXPECT_FALSE(window.isVisible());
    EXPECT_LT(elapsed, deadline + Brivant::Testing::kLoadedMachineMargin) << Brivant::Testing::InMilliseconds(elapsed);
    std::cout << "start-up check against a trickling service, deadline " << Brivant::Testing::InMilliseconds(deadline)
              << ": " << Brivant::Testing::InMilliseconds(elapsed) << "\n";
}

TEST_F(UpdaterWindowTest, APermalinkOfAnotherSchemeEndsTheUpdateAtOnce)
{
    const std::string package = mScenario.StubPackage();
    mScenario.Service().SetRoute(
        Testing::ResourcePath(Testing::kSku),
        UM::Testing::Route{Testing::ReleaseReply(Testing::kSku, "2.0", "ftp://127.0.0.1/dl/KS5-Installer.pkg", package)});
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    const std::string failed = "Update failed.\nRefused request to ftp://127.0.0.1/dl/KS5-Installer.pkg: only https is allowed";
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == failed; }, 3000)) << Message();
    EXPECT_TRUE(window.HasFailed());
    EXPECT_GE(window.mQuitRequests, 1);
    EXPECT_FALSE(window.ShouldRelaunch());
}

TEST_F(UpdaterWindowTest, AnInstallerHandedToTheUserRelaunchesNothingAndKeepsTheFiles)
{
    mScenario.Publish("2.0", std::string(5000, 'n'));
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == "Install failed."; }, 20000)) << Message();

    UM::Testing::FakeOpener opener(UM::Platform::OpenResult::kHandedToUser);
    window.GetPanel().GetLaunchInstallerButton().triggerClick();
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return Message() == "Installer opened."; }, 20000)) << Message();
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{mScenario.InstallerFile().string()});
    EXPECT_TRUE(ManualInstallShown());
    Brivant::Testing::PumpMessageLoop(300);
    EXPECT_EQ(Status(), UM::kInstallerAvailable);
    EXPECT_EQ(Message(), "Installer opened.");
    EXPECT_FALSE(window.ShouldRelaunch());
    EXPECT_FALSE(window.HasFailed());
    EXPECT_EQ(window.mQuitRequests, 0);
    EXPECT_TRUE(fs::exists(mScenario.InstallerFile()));
    EXPECT_TRUE(fs::exists(mScenario.ConfirmFile()));
}

TEST_F(UpdaterWindowTest, TheDebugLogOfAnUpdateFromACredentialedPermalinkHoldsNoPassword)
{
    const std::string package = mScenario.StubPackage();
    mScenario.Publish("2.0", package);
    const std::string port = std::to_string(mScenario.Service().Port());
    mScenario.Service().SetRoute(
        Testing::ResourcePath(Testing::kSku),
        UM::Testing::Route{Testing::ReleaseReply(
            Testing::kSku, "2.0", "https://joe:pw-s3cret@127.0.0.1:" + port + "/dl/KS5-Installer.pkg", package)});
    ASSERT_TRUE(mScenario.StartHelper("ok"));
    Brivant::Testing::LogCapture log({"update_manager", "web", "download", "install", "description", "timing"});
    TestWindow& window = Window();
    ASSERT_TRUE(window.Init());
    ASSERT_TRUE(PumpMessageLoopUntil([&] { return window.ShouldRelaunch(); }, 20000)) << Status();
    EXPECT_NE(mScenario.DownloadRequests().at(0).mAuthorization, "");
    EXPECT_TRUE(log.Contains("update_manager", "  URL:            https://127.0.0.1:" + port + "/dl/KS5-Installer.pkg"));
    EXPECT_TRUE(log.Contains("web", "Authenticate with joe"));
    const auto lines = log.Lines();
    EXPECT_GT(lines.size(), 20u);
    for (const auto& line : lines)
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}
} // namespace
} // namespace Brivant::Updater
