#include "foundation/FileReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/FileDescriptor.h"

namespace Brivant
{
namespace
{
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

/** What a file that is not a regular one is, for the refusal. */
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a fifo";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISLNK(mode))
        return "a symbolic link";
    return "a special file";
}

[[noreturn]] void RefuseKind(const std::string& path, mode_t mode)
{
    throw FileRefused(NotRegularFileText(path, mode));
}

std::string SizeText(std::size_t bytes)
{
    constexpr std::size_t kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return std::to_string(bytes / (kKiB * kKiB)) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0)
        return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

[[noreturn]] void RefuseSize(const std::string& path, std::size_t maxBytes)
{
    throw FileRefused("More than " + SizeText(maxBytes) + " in " + path);
}

// Reads the file open as fd, which path names in a refusal, whole into text within maxBytes.
bool ReadOpened(const FileDescriptor& file, const std::string& path, std::size_t maxBytes, std::string& text)
{
    struct stat opened{};
    if (::fstat(file.fd, &opened) != 0)
        throw FileRefused("Cannot read " + path + " : " + std::strerror(errno));
    if (!S_ISREG(opened.st_mode))
        RefuseKind(path, opened.st_mode);
    if (opened.st_size < 0 || static_cast<unsigned long long>(opened.st_size) > maxBytes)
        RefuseSize(path, maxBytes);

    // The size is read again as it goes: a file that grows meanwhile stops at the bound as well.
    text.resize(static_cast<std::size_t>(opened.st_size) + 1);
    std::size_t length = 0;
    for (;;)
    {
        if (length == text.size())
        {
            if (length > maxBytes)
                break;
            text.resize(std::min(maxBytes + 1, std::max<std::size_t>(length * 2, 4096)));
        }
        const ssize_t count = ::read(file.fd, &text[length], text.size() - length);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            const int error = errno;
            text.clear();
            throw FileRefused("Cannot read " + path + " : " + std::strerror(error));
        }
        if (count == 0)
            break;
        length += static_cast<std::size_t>(count);
    }
    if (length > maxBytes)
    {
        text.clear();
        RefuseSize(path, maxBytes);
    }
    text.resize(length);
    return true;
}
} // namespace

std::string NotRegularFileText(const std::string& path, mode_t mode)
{
    return std::string("Not a regular file (") + KindOf(mode) + ") " + path;
}

bool CanOpenForReading(const std::string& path)
{
    const FileDescriptor file(::open(path.c_str(), kOpenFlags));
    struct stat named{};
    return file.fd >= 0 || (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode));
}

void RefuseSpecialFile(const std::string& path)
{
    struct stat named{};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        RefuseKind(path, named.st_mode);
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text)
{
    text.clear();
    // A look first, so that a device is not even opened; the opened file is checked again below.
    RefuseSpecialFile(path);

    const FileDescriptor file(::open(path.c_str(), kOpenFlags));
    if (file.fd < 0)
        return false;
    return ReadOpened(file, path, maxBytes, text);
}

bool ReadRegularFileAt(int folder, const std::string& name, const std::string& shownPath, std::size_t maxBytes,
                       std::string& text)
{
    text.clear();
    struct stat named{};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode))
        RefuseKind(shownPath, named.st_mode);

    const FileDescriptor file(::openat(folder, name.c_str(), kOpenFlags | O_NOFOLLOW));
    if (file.fd < 0)
    {
        // A link put there after the look.
        if (errno == ELOOP)
            RefuseKind(shownPath, S_IFLNK);
        return false;
    }
    return ReadOpened(file, shownPath, maxBytes, text);
}

std::string ReadOutsideFile(const std::string& path, std::size_t maxBytes)
{
    std::string text;
    // Nothing runs between the failed opening and the return: errno is the opening's.
    if (!ReadRegularFile(path, maxBytes, text))
        throw FileRefused("Cannot read " + path + " : " + std::strerror(errno));
    return text;
}
} // namespace Brivant
