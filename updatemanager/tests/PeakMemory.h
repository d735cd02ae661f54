#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace Brivant::UpdateManager::Testing
{
/**
    The growth of the process's peak resident memory from construction on: the kernel's high-water
    mark is reset to the current size (clear_refs) and read back (VmHWM). Each test runs in a
    process of its own, so what other threads hold stays small.
*/
class PeakMemory
{
public:
    PeakMemory()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        mStart = Read("VmHWM:");
    }

    /**
        A bound of mb megabytes as it holds in this build: AddressSanitizer's redzones and the
        freed memory it keeps in quarantine triple what the same work takes.
    */
    static constexpr double Bound(double mb)
    {
#if defined(__SANITIZE_ADDRESS__)
        return 3 * mb;
#else
        return mb;
#endif
    }

    /** Peak growth in megabytes (of 2^20 bytes). */
    double GrowthMb() const { return static_cast<double>(Read("VmHWM:") - mStart) / 1024.0; }

private:
    // A value of /proc/self/status, in kB.
    static int64_t Read(const std::string& key)
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(key, 0) == 0)
                return std::stoll(line.substr(key.size()));
        return 0;
    }

    int64_t mStart = 0;
};
} // namespace Brivant::UpdateManager::Testing
