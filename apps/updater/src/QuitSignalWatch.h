#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace Brivant::Updater
{
/**
    Makes the system's request to quit (SIGINT) end the update service's requests in flight at
    once: the message loop, which quits on it, may be waiting inside one of them (the first
    request of the window's start, a re-read for the manual install). The signal still reaches the
    handler that was there before (the application framework's); a thread of its own then aborts
    every request of the process. One at a time in a process.
*/
class QuitSignalWatch
{
public:
    QuitSignalWatch();
    ~QuitSignalWatch();
    QuitSignalWatch(const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator=(const QuitSignalWatch&) = delete;

    /** True once the system asked to quit. */
    bool WasAsked() const { return mAsked.load(); }

private:
    static void OnSignal(int signal);
    void Run();

    int mPipe[2] = {-1, -1};
    struct sigaction mPrevious {};
    std::atomic<bool> mAsked{false};
    std::thread mThread;
};
} // namespace Brivant::Updater
