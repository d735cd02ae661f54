/*
 * Checks the worker thread that runs installs one after another, and the ring queue type with a
 * fixed number of slots. Installers go in through ScheduleInstall and come back as plain pointers
 * through PopOutputCommand, so the tests own them and keep them alive until the worker is done
 * with them. A fake opener can hold the worker inside an install, which makes "busy" a known state
 * and not a matter of timing. Ending the thread finishes queued installs but cancels a wait for
 * the helper.
 */
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "logcapture/LogCapture.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager/platform/HelperSocket.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "InstallThread.h"
#include "updatemanager/Installer.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant::UpdateManager
{
namespace
{
// Waits until the thread handed count installers back, collecting them.
std::vector<Installer*> Collect(InstallThread& thread, size_t count)
{
    std::vector<Installer*> returned;
    // After 20 seconds the loop gives up and returns fewer installers than asked for, so callers
    // have to check the size.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (returned.size() < count && std::chrono::steady_clock::now() < end)
    {
        if (Installer* installer = thread.PopOutputCommand())
            returned.push_back(installer);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return returned;
}

class InstallThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFile = mFolder.Path() / "KS5.pkg";
        std::ofstream(mFile.string()) << "package";
        // This installer serves only to write the confirm file beside the package. The file is
        // marked as the updater's first, as a confirm file counts only for a file the updater
        // wrote. Tests can then make many installers for the same path, each finding it confirmed.
        Installer confirm("https://example.invalid/KS5.pkg", mFile, kUnknown);
        ASSERT_TRUE(Testing::MarkAsDownloaded(mFile));
        ASSERT_TRUE(confirm.ConfirmDownload(""));
    }

    Brivant::Testing::TempFolder mFolder;
    boost::filesystem::path mFile;
};
} // namespace

TEST(RingQueues, HoldOneElementLessThanTheirSlots)
{
    // One of the 33 slots stays empty, so 32 elements fit and the push of the 33rd is refused.
    RingQueue<int, 33> queue;
    EXPECT_TRUE(queue.IsEmpty());
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(queue.Push(i));
    EXPECT_FALSE(queue.Push(32));
    // Popping one and pushing one keeps the queue full while its positions pass the end of the 33
    // slots several times. Round 0 takes 0 and adds 32; round 99 takes 99 and adds 131, which
    // leaves 100 to 131, the 32 elements counted below.
    for (int round = 0; round < 100; ++round)
    {
        int value = -1;
        ASSERT_TRUE(queue.Pop(value));
        EXPECT_EQ(value, round);
        EXPECT_TRUE(queue.Push(round + 32));
    }
    int value = 0;
    size_t count = 0;
    while (queue.Pop(value))
        ++count;
    EXPECT_EQ(count, 32u);
    EXPECT_FALSE(queue.Pop(value));
}

TEST_F(InstallThreadTest, ThirtyThirdInstallerWhileBusyIsDroppedAndTheRestComeBackInOrder)
{
    Testing::FakeOpener opener(true, true);
    std::vector<std::unique_ptr<Installer>> installers;
    for (int i = 0; i < 34; ++i)
    {
        installers.push_back(std::make_unique<Installer>("u", mFile, kUnknown));
        installers.back()->SetStatus(kInstallInProgress);
    }
    InstallThread thread;
    EXPECT_FALSE(thread.HasOutputCommand());
    EXPECT_EQ(thread.PopOutputCommand(), nullptr);
    // A null pointer is ignored: the first installer to come back further down is installers[0].
    thread.ScheduleInstall(nullptr);
    thread.ScheduleInstall(installers[0].get());
    // The first installer must have left the queue before the rest go in. Then 1 to 32 fill it and
    // 33 is dropped; with the first still queued, 32 would be dropped as well.
    ASSERT_TRUE(opener.WaitForCalls(1)); // the worker is busy with the first
    for (size_t i = 1; i < 34; ++i)
        thread.ScheduleInstall(installers[i].get());

    // One install at a time, each taken back before the next may finish, so that the output
    // queue (which drops when full, by design) never fills however slowly this thread runs.
    for (size_t i = 0; i < 33; ++i)
    {
        opener.Allow(1);
        const std::vector<Installer*> returned = Collect(thread, 1);
        ASSERT_EQ(returned.size(), 1u) << i;
        EXPECT_EQ(returned[0], installers[i].get()) << i;
    }
    opener.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(thread.HasOutputCommand());
    // A dropped installer is not reported to the caller: it keeps the status it had and never
    // comes back.
    EXPECT_EQ(installers[33]->GetStatus(), kInstallInProgress);
    EXPECT_EQ(installers[0]->GetStatus(), kInstallComplete);
}

TEST_F(InstallThreadTest, AnIdleWorkerEndsWithinHalfASecondAndAStoppedOneRunsNothing)
{
    Testing::FakeOpener opener;
    auto thread = std::make_unique<InstallThread>();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(500) + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);

    InstallThread stopped;
    stopped.ExitAndJoin();
    Installer installer("u", mFile, kUnknown);
    installer.SetStatus(kInstallInProgress);
    stopped.ScheduleInstall(&installer);
    // Longer than the half second within which an idle worker looks up, so a worker still running
    // would have taken the installer by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(stopped.HasOutputCommand());
    EXPECT_EQ(installer.GetStatus(), kInstallInProgress);
    EXPECT_TRUE(opener.Paths().empty());
}

TEST_F(InstallThreadTest, DestructionWaitsForTheQueuedInstalls)
{
    Testing::FakeOpener opener(true, true);
    Installer first("u", mFile, kUnknown);
    Installer second("u", mFile, kUnknown);
    auto thread = std::make_unique<InstallThread>();
    thread->ScheduleInstall(&first);
    thread->ScheduleInstall(&second);
    ASSERT_TRUE(opener.WaitForCalls(1));
    // The release has to come from another thread, because reset() blocks until the worker ends.
    // The delay lets the destruction begin while the first install is held and the second is still
    // queued.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        opener.Release();
    });
    thread.reset();
    releaser.join();
    EXPECT_EQ(opener.Paths().size(), 2u);
    EXPECT_EQ(second.GetStatus(), kInstallComplete);
}

TEST_F(InstallThreadTest, EndingTheThreadCancelsAnInstallWaitingForASilentHelper)
{
    Platform::SetHelperRuntimeFolder((mFolder.Path() / "run").string());
    Testing::FakeAuthorizer authorizer;
    Testing::TestHelperDaemon helper((mFolder.Path() / "run").string(), (mFolder.Path() / "root").string(), "silent");
    ASSERT_TRUE(helper.IsRunning());
    Installer installer("u", mFile, kUnknown);
    // A silent install goes to the helper and not to the opener.
    installer.SetSilent(true);
    installer.SetStatus(kInstallInProgress);
    auto thread = std::make_unique<InstallThread>();
    thread->ScheduleInstall(&installer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until the helper holds the request, so that ending the thread meets an install that is
    // waiting for its reply and not one that has yet to start.
    while (helper.Requests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(helper.Requests().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    thread.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(installer.GetStatus(), kError);
    // The runtime folder is a setting of the whole process and this fixture has no TearDown, so
    // the test puts it back itself.
    Platform::SetHelperRuntimeFolder("/run/brivant");
}

TEST(InstallThreadLifetime, AManagerThatNeverInstalledStillStartsAndEndsTheThread)
{
    Brivant::Testing::LogCapture log;
    log.SetLevel("install", kLogInfo);
    {
        UpdateManager manager("", kProdServer, UpdateManager::kNativePlatform);
    }
    EXPECT_EQ(log.Messages("install", "info"), std::vector<std::string>{"Start install thread"});
    // The manager's end took the shared thread with it, though nothing was ever scheduled.
    EXPECT_FALSE(CSingleton<InstallThread>::HasInstance());
}
} // namespace Brivant::UpdateManager
