/*
 * Turns SIGINT, SIGTERM and SIGHUP into an orderly quit by way of a pipe. The constructor opens
 * the pipe, starts the thread, then puts OnSignal in place of the previous handlers. OnSignal
 * writes one byte and passes the signal on; Run reads that byte on its thread and does the work a
 * signal handler may not do. The destructor undoes the steps in reverse order.
 */
#include "QuitSignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "updatemanager/HttpClient.h"
#include "updatemanager/Installer.h"

namespace Brivant::Updater
{
namespace
{
// The signals watched, and what the watch in place makes of them: the signal handler reaches it
// through these, which are set before the handler is installed and cleared after it is removed.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// mPrevious in the class has three entries, so a further signal needs a larger array there.
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
std::atomic<int> gWakeUp{-1};
std::atomic<bool> gHandled{false};
struct sigaction gPrevious[kSignalCount] {};

constexpr char kQuit = 'q';
constexpr char kStop = 's';
} // namespace

QuitSignalWatch::QuitSignalWatch(std::function<void()> onQuit)
    : mOnQuit(std::move(onQuit))
{
    if (pipe2(mPipe, O_CLOEXEC) != 0)
        return;
    mThread = std::thread([this] { Run(); });
    for (int i = 0; i < kSignalCount; ++i)
    {
        sigaction(kSignals[i], nullptr, &mPrevious[i]);
        gPrevious[i] = mPrevious[i];
    }
    gHandled = static_cast<bool>(mOnQuit);
    gWakeUp = mPipe[1];
    struct sigaction action {};
    action.sa_handler = &QuitSignalWatch::OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

QuitSignalWatch::~QuitSignalWatch()
{
    // The pipe could not be opened, so neither thread nor handlers exist to be undone.
    if (mPipe[1] < 0)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &mPrevious[i], nullptr);
    gWakeUp = -1;
    const char stop = kStop;
    while (write(mPipe[1], &stop, 1) < 0 && errno == EINTR)
    {
    }
    // Run still reads the pipe until it meets the stop byte, so the descriptors are closed only
    // after the join.
    mThread.join();
    close(mPipe[0]);
    close(mPipe[1]);
}

void QuitSignalWatch::OnSignal(int signal)
{
    const int savedErrno = errno;
    const int wakeUp = gWakeUp.load();
    if (wakeUp >= 0)
    {
        const char quit = kQuit;
        (void)!write(wakeUp, &quit, 1);
    }
    int index = 0;
    while (index < kSignalCount - 1 && kSignals[index] != signal)
        ++index;
    const struct sigaction& previous = gPrevious[index];
    // The flag is tested first because sa_handler holds the handler only without SA_SIGINFO.
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN)
    {
        previous.sa_handler(signal);
    }
    else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL && !gHandled.load())
    {
        // Nothing else handles it: the default action, once the requests are told.
        std::signal(signal, SIG_DFL);
        // The signal is blocked while its own handler runs, so the raised one takes effect on
        // return.
        raise(signal);
    }
    errno = savedErrno;
}

void QuitSignalWatch::Run()
{
    char byte = 0;
    while (true)
    {
        const ssize_t count = read(mPipe[0], &byte, 1);
        if (count < 0 && errno == EINTR)
            continue;
        // Bytes arrive in order: a quit written before the stop byte is still carried out.
        if (count <= 0 || byte == kStop)
            return;
        // Set before the callback, so that whatever the quit sets off already finds WasAsked true.
        mAsked = true;
        UpdateManager::HttpClient::AbortAll();
        UpdateManager::Installer::CancelAll();
        if (mOnQuit)
            mOnQuit();
    }
}
} // namespace Brivant::Updater
