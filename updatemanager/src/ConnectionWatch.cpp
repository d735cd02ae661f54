#include "ConnectionWatch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Brivant::UpdateManager
{
ConnectionWatch::~ConnectionWatch()
{
    Disarm();
    Detach();
}

void ConnectionWatch::Arm(std::chrono::steady_clock::time_point deadline)
{
    Disarm();
    std::lock_guard<std::mutex> lock(mMutex);
    mArmed = true;
    mExpired = false;
    mDeadline = deadline;
    mTimer = std::thread([this] {
        std::unique_lock<std::mutex> timerLock(mMutex);
        if (mChanged.wait_until(timerLock, mDeadline, [this] { return !mArmed; }))
            return;
        mExpired = true;
        ShutDownLocked();
    });
}

bool ConnectionWatch::Disarm()
{
    std::thread timer;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = false;
        timer = std::move(mTimer);
    }
    mChanged.notify_all();
    if (timer.joinable())
        timer.join();
    return HasExpired();
}

bool ConnectionWatch::HasExpired() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mExpired;
}

void ConnectionWatch::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSocket >= 0)
        close(mSocket);
    mSocket = socket >= 0 ? fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
    if (mAborted || (mArmed && mExpired))
        ShutDownLocked();
}

void ConnectionWatch::Detach()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSocket >= 0)
        close(mSocket);
    mSocket = -1;
}

void ConnectionWatch::Abort()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAborted = true;
    ShutDownLocked();
}

void ConnectionWatch::ClearAbort()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAborted = false;
}

bool ConnectionWatch::IsAborted() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAborted;
}

void ConnectionWatch::ShutDownLocked()
{
    // Only the receiving side: a waiting read returns at once with the end of the stream, and no
    // later write of the session can raise SIGPIPE.
    if (mSocket >= 0)
        shutdown(mSocket, SHUT_RD);
}
} // namespace Brivant::UpdateManager
