#pragma once
// What the fuzz targets of readers share: a folder of their own and the file through which each
// input reaches a reader that takes a path, and a standard output that goes nowhere.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Brivant::Fuzzing
{
/**
    Sends standard output to /dev/null, for the whole run: what the log and the readers print there
    for each damaged input comes to hundreds of megabytes in a few minutes, and libFuzzer reports on
    standard error.
*/
inline void DropStandardOutput()
{
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
    {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

/** The largest input handed on: larger ones only slow the run down. */
constexpr std::size_t kMaxInputSize = 64 * 1024;

/** A new temporary folder named after the target; "" when it cannot be made. */
inline std::string NewFolder(const std::string& target)
{
    std::string folder = "/tmp/" + target + "_XXXXXX";
    return mkdtemp(folder.data()) != nullptr ? folder : std::string();
}

/** Writes the input to path; false without a path, for an input above kMaxInputSize or when the write fails. */
inline bool WriteInput(const std::string& path, const uint8_t* data, std::size_t size)
{
    if (path.empty() || size > kMaxInputSize)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
} // namespace Brivant::Fuzzing
