#pragma once

#include "testmain/FileSizeLimit.h"

namespace Brivant::Testing
{
/**
    Runs action under a FileSizeLimit of bytes (a write past it fails instead of ending the process);
    false, without running it, when the limit cannot be set.
*/
template <typename Action>
bool WithFileSizeLimit(rlim_t bytes, Action action)
{
    rlimit current{};
    if (::getrlimit(RLIMIT_FSIZE, &current) != 0 || (current.rlim_max != RLIM_INFINITY && bytes > current.rlim_max))
        return false;
    {
        FileSizeLimit limit(bytes);
        action();
    }
    return true;
}
} // namespace Brivant::Testing
