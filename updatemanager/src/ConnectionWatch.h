#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Brivant::UpdateManager
{
/**
    Ends a blocked or crawling transfer from outside: shuts the watched connection down when a
    deadline passes, when fewer bytes than a floor arrive within a period, or when asked to. The
    connection is watched through a duplicate of its socket, so the number stays valid whatever
    the session does with its own; shutting its receiving side down makes a read that waits on it
    (a TLS handshake included) return at once. One timer thread, started on first use, serves
    the deadline and the speed watch.
*/
class ConnectionWatch
{
public:
    ConnectionWatch() = default;
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    /** Shuts the connection (this one and any attached later) down once deadline has passed, until Disarm. */
    void Arm(std::chrono::steady_clock::time_point deadline);
    /** Stops the deadline; true when it had passed. */
    bool Disarm();
    /** True when the deadline armed last had passed. */
    bool HasExpired() const;

    /**
        From now until StopSpeedWatch, shuts the connection down at the end of any period in which
        fewer than minBytes were counted.
    */
    void WatchSpeed(int64_t minBytes, std::chrono::milliseconds period);
    void StopSpeedWatch();
    /** Counts bytes received. Any thread, without waiting. */
    void Count(int64_t bytes) { mCounted.fetch_add(bytes, std::memory_order_relaxed); }
    /** True when the speed watch started last shut the connection down. */
    bool WasTooSlow() const;

    /** Watches the connection of socket (a duplicate of it is kept until Detach). */
    void Attach(int socket);
    void Detach();

    /** Shuts the connection down now, and every one attached until ClearAbort. Any thread. */
    void Abort();
    void ClearAbort();
    bool IsAborted() const;

private:
    void StartTimerLocked();
    void RunTimer();
    void ShutDownLocked();

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    int mSocket = -1;
    bool mArmed = false;
    bool mExpired = false;
    bool mAborted = false;
    std::chrono::steady_clock::time_point mDeadline;
    bool mSpeedWatched = false;
    bool mTooSlow = false;
    int64_t mMinBytes = 0;
    std::chrono::milliseconds mPeriod{0};
    std::chrono::steady_clock::time_point mPeriodEnd;
    std::atomic<int64_t> mCounted{0};
    bool mStopping = false;
    std::thread mTimer;
};
} // namespace Brivant::UpdateManager
