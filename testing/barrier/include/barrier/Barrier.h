#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// A barrier between a test and a program it started: a named pipe (mkfifo) that the program opens
// for reading and waits at until the test writes a byte. The test can open the pipe for writing
// only once the program has opened it, so it knows when the program has got there.
namespace Brivant::Testing
{
/** In the program: waits at the barrier until the test lets it go; false when it cannot wait there. */
inline bool WaitAtBarrier(const std::string& barrier)
{
    const int descriptor = ::open(barrier.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char released = 0;
    ssize_t count = 0;
    while ((count = ::read(descriptor, &released, 1)) < 0 && errno == EINTR)
    {
    }
    ::close(descriptor);
    return count == 1;
}

/**
    In the test: the barrier opened for writing once a program waits at it; -1 when none has come
    there within limit, or as soon as gone (when given) says that the program has ended.
*/
inline int OpenBarrierOnceReached(const std::string& barrier, std::chrono::steady_clock::duration limit,
                                  const std::function<bool()>& gone = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // Without a reader the open fails at once, with ENXIO.
        const int descriptor = ::open(barrier.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > deadline || (gone && gone()))
            return descriptor;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

/** In the test: lets the program waiting at the opened barrier go, and closes it; false when that failed. */
inline bool LetGo(int barrier)
{
    const bool written = barrier >= 0 && ::write(barrier, "g", 1) == 1;
    if (barrier >= 0)
        ::close(barrier);
    return written;
}
} // namespace Brivant::Testing
