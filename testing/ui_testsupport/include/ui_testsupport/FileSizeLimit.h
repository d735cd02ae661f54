#pragma once

#include <sys/resource.h>

#include <csignal>

namespace Brivant::Testing
{
/**
    Runs action with the size of the files the process writes limited to bytes (the signal of an
    overrun ignored, so that the write fails instead), then restores the limit; false when the
    limit could not be set.
*/
template <typename Action>
bool WithFileSizeLimit(rlim_t bytes, Action action)
{
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
    {
        std::signal(SIGXFSZ, previousHandler);
        return false;
    }
    action();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    return true;
}
} // namespace Brivant::Testing
