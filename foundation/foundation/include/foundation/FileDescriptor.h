#pragma once

#include <unistd.h>

namespace Brivant
{
/** An open file descriptor (or -1), closed when the object goes. */
struct FileDescriptor
{
    /** Takes ownership of value; -1 (a failed open) owns nothing. */
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int fd;
};
} // namespace Brivant
