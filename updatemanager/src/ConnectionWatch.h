#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Brivant::UpdateManager
{
/**
    Ends a blocked transfer from outside: shuts the watched connection down when a deadline
    passes or when asked to. The connection is watched through a duplicate of its socket, so the
    number stays valid whatever the session does with its own; shutting its receiving side down
    makes a read that waits on it (a TLS handshake included) return at once.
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

    /** Watches the connection of socket (a duplicate of it is kept until Detach). */
    void Attach(int socket);
    void Detach();

    /** Shuts the connection down now, and every one attached until ClearAbort. Any thread. */
    void Abort();
    void ClearAbort();
    bool IsAborted() const;

private:
    void ShutDownLocked();

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    int mSocket = -1;
    bool mArmed = false;
    bool mExpired = false;
    bool mAborted = false;
    std::chrono::steady_clock::time_point mDeadline;
    std::thread mTimer;
};
} // namespace Brivant::UpdateManager
