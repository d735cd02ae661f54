#pragma once

#include <cstdio>
#include <string>

namespace Brivant::Testing
{
/** Runs command through the shell; returns its exit status, with standard output and error in output. */
inline int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    return ::pclose(pipe);
}
} // namespace Brivant::Testing
