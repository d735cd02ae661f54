/*
 * Runs the client of the installer helper against a test daemon and checks the error code, the
 * reply text and the requests that arrived. A mode string given to the daemon selects its
 * behaviour: a plain reply, a reply without its message, a dropped connection or silence. The
 * fixture's temporary folder holds both the daemon's socket folder and its install root. A client
 * carries one request at a time, which ends with its reply, a time-out or a cancel.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager/platform/HelperSocket.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "IPCClient.h"

namespace Brivant::IPC
{
namespace
{
using UpdateManager::Testing::TestHelperDaemon;

class HelperClientTest : public ::testing::Test
{
protected:
    std::string Runtime() const { return (mFolder.Path() / "run").string(); }
    std::string Target() const { return (mFolder.Path() / "root").string(); }

    Brivant::Testing::TempFolder mFolder;
};
} // namespace

TEST(HelperErrorCodes, CarryTheirTextsAndCompareByValue)
{
    const std::vector<std::pair<int, std::string>> texts = {
        {0, ""},
        {1, "Unknown error."},
        {2, "Connection to server process failed. "},
        {3, "Timeout while waiting for a reply."},
        {4, "Another operation is in progress."},
        {5, "Tried to receive a reply but not message was sent."},
        {6, "The received message is malformed."},
        {7, ""},
        {100, ""},
    };
    // Codes without a text of their own, here 0, 7 and 100, give an empty string and do not fail.
    for (const auto& [value, text] : texts)
        EXPECT_EQ(IPCErrorCode::GetErrorMessage(static_cast<IPCErrorCodeEnum>(value)), text) << value;
    EXPECT_EQ(IPCErrorCode(kConnectionFailed).GetErrorMessage(), "Connection to server process failed. ");
    // Equality looks at the code alone: the texts "a" and "b" differ, yet the two are equal.
    EXPECT_EQ(IPCErrorCode(kUnknownError, "a"), IPCErrorCode(kUnknownError, "b"));
    // In a condition a code is true when it stands for an error, so EXPECT_FALSE around a send
    // further down means that the send succeeded.
    EXPECT_FALSE(IPCErrorCode::ok);
    EXPECT_TRUE(IPCErrorCode(kTimeout));
}

TEST_F(HelperClientTest, ARequestWithoutServiceFailsAndTheNextOneConnectsAgain)
{
    UpdateManager::Platform::SetHelperRuntimeFolder(Runtime());
    IPCClient client("updater", "UpdaterHelper", 0, true);
    EXPECT_EQ(client.GetServiceName(), "com.Brivant.UpdaterHelper");

    std::string reply = "untouched";
    // Nothing was sent, so the call returns at once and the reply keeps its value. A synchronous
    // send that fails clears the reply instead.
    IPCErrorCode code = client.ReceiveReply(reply);
    EXPECT_EQ(code.GetValue(), kNoMessageSent);
    EXPECT_EQ(code.GetErrorMessage(), "Tried to receive a reply but not message was sent.");
    EXPECT_EQ(reply, "untouched");

    EXPECT_EQ(client.SyncSendWithReply("run x", reply).GetValue(), kConnectionFailed);
    EXPECT_EQ(reply, "");

    // The daemon starts only now and the same client is used again: a failed connection must not
    // stick to it.
    TestHelperDaemon daemon(Runtime(), Target(), "wrong");
    ASSERT_TRUE(daemon.IsRunning());
    EXPECT_FALSE(client.SyncSendWithReply("run x", reply));
    EXPECT_EQ(reply, "OK");
    // The daemon sees the client's name, a tab and the message. The single entry shows that the
    // earlier failed request was not kept and sent later.
    EXPECT_EQ(daemon.Requests(), std::vector<std::string>{"updater\trun x"});
}

TEST_F(HelperClientTest, RepliesAreReadByTheirMessageEntry)
{
    struct Case
    {
        std::string mode;
        IPCErrorCodeEnum code;
        std::string reply;
    };
    // A reply without a message entry counts as success with an empty text, so callers must not
    // read an empty reply as a failure.
    for (const Case& c : {Case{"wrong", kNoError, "OK"}, Case{"nomessage", kNoError, ""}, Case{"die", kConnectionFailed, ""}})
    {
        TestHelperDaemon daemon(Runtime(), Target(), c.mode);
        ASSERT_TRUE(daemon.IsRunning()) << c.mode;
        IPCClient client("updater", "UpdaterHelper", 0, true);
        std::string reply = "before";
        EXPECT_EQ(client.SyncSendWithReply("hello", reply).GetValue(), c.code) << c.mode;
        EXPECT_EQ(reply, c.reply) << c.mode;
    }
}

TEST_F(HelperClientTest, OneRequestAtATimeAndADeadlineEndsItAsATimeOut)
{
    TestHelperDaemon daemon(Runtime(), Target(), "silent");
    ASSERT_TRUE(daemon.IsRunning());
    IPCClient client("updater", "UpdaterHelper", 200, true);
    EXPECT_FALSE(client.AsyncSendWithReply("first"));
    // The first request's reply has not been fetched, so the client is still busy and refuses both
    // kinds of send.
    EXPECT_EQ(client.AsyncSendWithReply("second").GetValue(), kOperationInProgress);
    EXPECT_EQ(client.Send("third").GetValue(), kOperationInProgress);

    std::string reply = "untouched";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.ReceiveReply(reply).GetValue(), kTimeout);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(190));
    EXPECT_LT(elapsed, std::chrono::milliseconds(200) + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(elapsed);
    EXPECT_EQ(reply, "untouched");
    // The time-out ended the request, so a second read finds nothing outstanding and does not wait
    // another 200 ms.
    EXPECT_EQ(client.ReceiveReply(reply).GetValue(), kNoMessageSent);
}

TEST_F(HelperClientTest, ACancelFromAnotherThreadEndsAWaitWithoutDeadlineAndLaterRequests)
{
    TestHelperDaemon daemon(Runtime(), Target(), "silent");
    ASSERT_TRUE(daemon.IsRunning());
    IPCClient client("updater", "UpdaterHelper", 0, true);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Cancel();
    });
    std::string reply = "before";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.SyncSendWithReply("run x", reply).GetValue(), kConnectionFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(200) + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(std::chrono::steady_clock::now() - start);
    canceller.join();
    // The cancel lasts: the next request fails too, and "run y" never reaches the daemon.
    EXPECT_EQ(client.SyncSendWithReply("run y", reply).GetValue(), kConnectionFailed);
    EXPECT_EQ(daemon.Requests(), std::vector<std::string>{"updater\trun x"});
}
} // namespace Brivant::IPC
