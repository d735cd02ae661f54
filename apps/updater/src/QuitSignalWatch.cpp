#include "QuitSignalWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "updatemanager/HttpClient.h"

namespace Brivant::Updater
{
namespace
{
// The watch in place: the signal handler reaches it through these, which are set before the
// handler is installed and cleared after it is removed.
std::atomic<int> gWakeUp{-1};
struct sigaction gPrevious {};

constexpr char kQuit = 'q';
constexpr char kStop = 's';
} // namespace

QuitSignalWatch::QuitSignalWatch()
{
    if (pipe2(mPipe, O_CLOEXEC) != 0)
        return;
    mThread = std::thread([this] { Run(); });
    sigaction(SIGINT, nullptr, &mPrevious);
    gPrevious = mPrevious;
    gWakeUp = mPipe[1];
    struct sigaction action {};
    action.sa_handler = &QuitSignalWatch::OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

QuitSignalWatch::~QuitSignalWatch()
{
    if (mPipe[1] < 0)
        return;
    sigaction(SIGINT, &mPrevious, nullptr);
    gWakeUp = -1;
    const char stop = kStop;
    while (write(mPipe[1], &stop, 1) < 0 && errno == EINTR)
    {
    }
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
    if ((gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN)
    {
        gPrevious.sa_handler(signal);
    }
    else if ((gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler == SIG_DFL)
    {
        // Nothing else handles it: the default action, once the requests are told.
        std::signal(signal, SIG_DFL);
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
        if (count <= 0 || byte == kStop)
            return;
        mAsked = true;
        UpdateManager::HttpClient::AbortAll();
    }
}
} // namespace Brivant::Updater
