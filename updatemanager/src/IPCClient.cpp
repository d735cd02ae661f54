/*
 * Carries one text request at a time to a helper service over a socket and brings back its reply
 * text. AsyncSendWithReply writes the request and starts a reader thread, which waits for the
 * reply and fulfils a promise; ReceiveReply waits on the matching future, joins the thread and
 * copies the text out. A valid mPending marks a request as outstanding, so further sends are
 * refused until TakePending has consumed it. The owning thread opens and closes the socket, while
 * Cancel only shuts it down under mFdMutex and so may come from another thread.
 */
#include "IPCClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "updatemanager/platform/HelperSocket.h"

namespace Brivant::IPC
{
const char* const IPCErrorCodeMessages[7] = {
    "No error.",
    "Unknown error.",
    "Connection to server process failed. ",
    "Timeout while waiting for a reply.",
    "Another operation is in progress.",
    "Tried to receive a reply but not message was sent.",
    "The received message is malformed.",
};

const std::string kMacDomainName = "com.Brivant.";
const std::string kPropertySource = "source";
const std::string kPropertyMessage = "message";

const IPCErrorCode IPCErrorCode::ok;

std::string IPCErrorCode::GetErrorMessage(IPCErrorCodeEnum value)
{
    return value >= kUnknownError && value <= kMalformedMessage ? IPCErrorCodeMessages[value] : "";
}

std::string IPCErrorCode::GetErrorMessage() const
{
    return GetErrorMessage(mValue) + mMessage;
}

IPCErrorCode IMessageClient::SyncSendWithReply(const std::string& message, std::string& reply)
{
    const IPCErrorCode sent = AsyncSendWithReply(message);
    // A code is true on error, so this leaves only when another request was pending. A failed
    // connection or write still gives ok here and comes out of ReceiveReply as kConnectionFailed.
    if (sent)
        return sent;
    return ReceiveReply(reply);
}

class IPCClient::Implementation
{
public:
    Implementation(unsigned int timeoutMs, bool privileged)
        : mTimeoutMs(timeoutMs)
        , mPrivileged(privileged)
    {
    }

    bool HasPending() const { return mPending.valid(); }

    // Waits for the pending reply and its reader; the code.
    IPCErrorCode TakePending()
    {
        // get() makes the future invalid again, which is what lets the next request start. When
        // the write failed no reader was started, hence the joinable test below.
        const IPCErrorCode code = mPending.get();
        if (mReader.joinable())
            mReader.join();
        return code;
    }

    // The connection is gone when the peer closed it or it broke (only looked at while nothing is pending).
    void NoticeClosedConnection()
    {
        if (mFd < 0 || !mConnected)
            return;
        pollfd descriptor{mFd, POLLIN, 0};
        // With a wait of 0 this only samples the socket: nothing to read and no hang-up means the
        // connection is still good.
        if (poll(&descriptor, 1, 0) <= 0)
            return;
        char probe = 0;
        // Reading 0 bytes means the peer closed its end; MSG_PEEK leaves a byte that did arrive in
        // the stream.
        if ((descriptor.revents & (POLLHUP | POLLERR)) != 0 || recv(mFd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) <= 0)
            mConnected.exchange(false);
    }

    void Disconnect()
    {
        // The lock keeps Cancel from shutting down a descriptor number that was closed here and
        // already given to something else.
        std::lock_guard<std::mutex> lock(mFdMutex);
        if (mFd >= 0)
        {
            shutdown(mFd, SHUT_RDWR);
            close(mFd);
            mFd = -1;
        }
    }

    void Connect(const std::string& serviceName)
    {
        // Connecting happens outside the lock, so Cancel does not have to wait for it.
        const int fd = UpdateManager::Platform::ConnectToHelper(serviceName, mPrivileged);
        std::lock_guard<std::mutex> lock(mFdMutex);
        mFd = fd;
        // A Cancel during the connect found no descriptor to shut down, so its effect is made up
        // for here.
        if (mFd >= 0 && mCancelled)
            shutdown(mFd, SHUT_RDWR);
    }

    // Any thread: ends the pending request, and makes every later one fail.
    void Cancel()
    {
        std::lock_guard<std::mutex> lock(mFdMutex);
        mCancelled = true;
        // Shut down, not closed: the reader may be blocked on this descriptor, and its read now
        // ends while the number stays reserved.
        if (mFd >= 0)
            shutdown(mFd, SHUT_RDWR);
    }

    // Reads the reply on a thread of its own and fulfils the promise.
    void StartReader()
    {
        mReader = std::thread([this] {
            UpdateManager::Platform::HelperMessage reply;
            IPCErrorCode code(kUnknownError);
            if (UpdateManager::Platform::ReadHelperMessage(mFd, reply))
            {
                const auto found = reply.find(kPropertyMessage);
                if (found != reply.end())
                    mReplyText = found->second;
                code = IPCErrorCode(kNoError);
            }
            else
            {
                mConnected.exchange(false);
                code = IPCErrorCode(kConnectionFailed);
            }
            // Comes last: the future hands mReplyText over to the waiting thread, which reads it
            // without a lock.
            mPromise.set_value(code);
        });
    }

    int mFd = -1;
    std::mutex mFdMutex;
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mConnected{false};
    std::future<IPCErrorCode> mPending;
    std::promise<IPCErrorCode> mPromise;
    std::string mReplyText;
    int mAttached = -1;
    unsigned int mTimeoutMs;
    bool mPrivileged;
    std::thread mReader;
};

IPCClient::IPCClient(std::string source, std::string destination, unsigned int timeoutMs, bool privileged)
    : IMessageClient(std::move(source), std::move(destination))
    , mImplementation(std::make_unique<Implementation>(timeoutMs, privileged))
{
    ReconnectIfNeeded();
}

IPCClient::~IPCClient()
{
    Implementation& impl = *mImplementation;
    // The order matters: the shutdown ends a blocked read, TakePending joins the reader, and only
    // then is the descriptor closed.
    if (impl.mFd >= 0)
        shutdown(impl.mFd, SHUT_RDWR);
    if (impl.HasPending())
        impl.TakePending();
    impl.Disconnect();
}

IPCErrorCode IPCClient::ReconnectIfNeeded()
{
    Implementation& impl = *mImplementation;
    // While a reply is pending the reader owns the incoming bytes, so the socket is not probed.
    if (!impl.HasPending())
        impl.NoticeClosedConnection();
    if (impl.mConnected)
        return IPCErrorCode::ok;
    // A request that has already failed is collected and its code dropped, so its reader is gone
    // before the descriptor closes.
    if (impl.HasPending())
        impl.TakePending();
    impl.mPromise = std::promise<IPCErrorCode>();
    impl.mPending = std::future<IPCErrorCode>();
    impl.Disconnect();
    impl.mConnected.exchange(true);
    impl.Connect(GetServiceName());
    if (impl.mFd < 0)
        impl.mConnected.exchange(false); // the service is missing: the next request fails and connects again
    return IPCErrorCode::ok;
}

IPCErrorCode IPCClient::Send(const std::string& message)
{
    Implementation& impl = *mImplementation;
    if (impl.HasPending())
        return IPCErrorCode(kOperationInProgress);
    ReconnectIfNeeded();
    if (impl.mFd >= 0 && !UpdateManager::Platform::WriteHelperMessage(
                             impl.mFd, {{kPropertySource, mClientName}, {kPropertyMessage, message}}, impl.mAttached))
        impl.mConnected.exchange(false);
    return IPCErrorCode::ok;
}

IPCErrorCode IPCClient::AsyncSendWithReply(const std::string& message)
{
    Implementation& impl = *mImplementation;
    if (impl.HasPending())
        return IPCErrorCode(kOperationInProgress);
    ReconnectIfNeeded();
    impl.mPromise = std::promise<IPCErrorCode>();
    impl.mPending = impl.mPromise.get_future();
    impl.mReplyText.clear();
    if (impl.mCancelled || impl.mFd < 0 ||
        !UpdateManager::Platform::WriteHelperMessage(
            impl.mFd, {{kPropertySource, mClientName}, {kPropertyMessage, message}}, impl.mAttached))
    {
        impl.mConnected.exchange(false);
        // Fulfilled at once without a reader, so ReceiveReply reports the failure without waiting.
        impl.mPromise.set_value(IPCErrorCode(kConnectionFailed));
        return IPCErrorCode::ok;
    }
    impl.StartReader();
    return IPCErrorCode::ok;
}

void IPCClient::AttachDescriptor(int fd)
{
    mImplementation->mAttached = fd;
}

void IPCClient::Cancel()
{
    mImplementation->Cancel();
}

IPCErrorCode IPCClient::ReceiveReply(std::string& reply)
{
    Implementation& impl = *mImplementation;
    if (!impl.HasPending())
        return IPCErrorCode(kNoMessageSent);
    // A time-out of 0 skips this wait, and TakePending below blocks until the reader is done.
    if (impl.mTimeoutMs > 0 &&
        impl.mPending.wait_for(std::chrono::milliseconds(impl.mTimeoutMs)) != std::future_status::ready)
    {
        // Deadline passed: cancelling the connection ends the request; reply stays unchanged.
        {
            std::lock_guard<std::mutex> lock(impl.mFdMutex);
            shutdown(impl.mFd, SHUT_RDWR);
        }
        impl.mConnected.exchange(false);
        // The shutdown makes the reader finish; its own code is dropped in favour of kTimeout.
        impl.TakePending();
        return IPCErrorCode(kTimeout);
    }
    const IPCErrorCode code = impl.TakePending();
    // After a failed request this empties reply, because mReplyText was cleared at the send.
    reply = impl.mReplyText;
    return code;
}
} // namespace Brivant::IPC
