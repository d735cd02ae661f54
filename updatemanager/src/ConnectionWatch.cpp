/*
 * Callers set a deadline, a speed floor or an abort under mMutex, and a timer thread sleeps until
 * the nearest time set. A newly set time is notified so that the timer works out its sleep again.
 * Whatever the cause, the connection ends through ShutDownLocked, and mExpired, mTooSlow or
 * mAborted tells the caller why. Methods whose names end in Locked need mMutex held.
 */
#include "ConnectionWatch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Brivant::UpdateManager
{
ConnectionWatch::~ConnectionWatch()
{
    {
        // Set under the mutex so that the timer cannot miss it between its check and its wait;
        // released before the join because the timer needs the mutex to finish.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    if (mTimer.joinable())
        mTimer.join();
    Detach();
}

void ConnectionWatch::StartTimerLocked()
{
    if (!mTimer.joinable())
        mTimer = std::thread([this] { RunTimer(); });
}

void ConnectionWatch::RunTimer()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mStopping)
    {
        Clock::time_point next = Clock::time_point::max();
        // A deadline already acted on is left out, or the loop would wake again at once without
        // end.
        if (mArmed && !mExpired)
            next = mDeadline;
        if (mSpeedWatched)
            next = std::min(next, mPeriodEnd);
        if (next == Clock::time_point::max())
            mChanged.wait(lock);
        else
            mChanged.wait_until(lock, next);

        const Clock::time_point now = Clock::now();
        if (mArmed && !mExpired && now >= mDeadline)
        {
            mExpired = true;
            ShutDownLocked();
        }
        if (mSpeedWatched && now >= mPeriodEnd)
        {
            // The exchange also starts the next count at zero. With a floor of 1000 bytes, 999 end
            // the connection and 1000 begin another period.
            if (mCounted.exchange(0) < mMinBytes)
            {
                mTooSlow = true;
                mSpeedWatched = false;
                ShutDownLocked();
            }
            else
            {
                // Measured from now rather than from the old end, so a late wake does not shorten
                // the next period.
                mPeriodEnd = now + mPeriod;
            }
        }
    }
}

void ConnectionWatch::Arm(std::chrono::steady_clock::time_point deadline)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = true;
        mExpired = false;
        mTooSlow = false;
        mDeadline = deadline;
        StartTimerLocked();
    }
    mChanged.notify_all();
}

bool ConnectionWatch::Disarm()
{
    bool expired = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mArmed = false;
        // Read under the same lock that disarms: when false, this deadline has not shut the
        // connection down and no longer will.
        expired = mExpired;
    }
    mChanged.notify_all();
    return expired;
}

bool ConnectionWatch::HasExpired() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mExpired;
}

void ConnectionWatch::WatchSpeed(int64_t minBytes, std::chrono::milliseconds period)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTooSlow = false;
        mSpeedWatched = minBytes > 0 && period.count() > 0;
        if (!mSpeedWatched)
            return;
        mMinBytes = minBytes;
        mPeriod = period;
        mPeriodEnd = std::chrono::steady_clock::now() + period;
        mCounted = 0;
        StartTimerLocked();
    }
    mChanged.notify_all();
}

void ConnectionWatch::StopSpeedWatch()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSpeedWatched = false;
    }
    mChanged.notify_all();
}

bool ConnectionWatch::WasTooSlow() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTooSlow;
}

void ConnectionWatch::Attach(int socket)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSocket >= 0)
        close(mSocket);
    mSocket = socket >= 0 ? fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
    // The timer acts on a deadline once, so a socket attached after that, or after an abort, must
    // be shut down here.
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
