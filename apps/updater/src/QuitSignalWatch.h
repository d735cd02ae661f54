#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace Brivant::Updater
{
/**
    Makes the system's requests to quit (SIGINT, SIGTERM, and SIGHUP when the terminal goes) end
    at once what the update is waiting for: the update service's requests in flight (the message
    loop, which quits on it, may be waiting inside one of them: the first request of the window's
    start, a re-read for the manual install) and the installs with the tools they run (an image's
    listing or extraction), so that the program ends as a quit does, whichever came. A signal
    still reaches the handler that was there before (the application framework's); a thread of its
    own then aborts every request and install of the process and calls the quit callback, if any.
    One at a time in a process.
*/
class QuitSignalWatch
{
public:
    /** onQuit runs on the watch's thread once a signal came; without one, a signal nothing handled takes its default action. */
    explicit QuitSignalWatch(std::function<void()> onQuit = {});
    ~QuitSignalWatch();
    QuitSignalWatch(const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator=(const QuitSignalWatch&) = delete;

    /** True once the system asked to quit. */
    bool WasAsked() const { return mAsked.load(); }

private:
    static void OnSignal(int signal);
    void Run();

    int mPipe[2] = {-1, -1};
    struct sigaction mPrevious[3] {};
    std::function<void()> mOnQuit;
    std::atomic<bool> mAsked{false};
    std::thread mThread;
};
} // namespace Brivant::Updater
