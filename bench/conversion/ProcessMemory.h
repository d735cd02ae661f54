#pragma once

#include <fstream>
#include <string>

// The process's resident memory, as the conversion benchmarks report it.
namespace Brivant::Bench
{
/** A field of /proc/self/status in kB ("VmRSS", "VmHWM"). */
inline double StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1));
    return 0.0;
}

/** Starts the peak resident size (VmHWM) afresh from the current one. */
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
} // namespace Brivant::Bench
