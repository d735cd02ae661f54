#pragma once

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace Brivant
{
/** A file that ReadRegularFile will not read: a special file, one beyond its bound, a failed read. The text names it. */
class FileRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** Why the file at path, of the given mode, is refused for not being a regular one: it names the file and its kind. */
std::string NotRegularFileText(const std::string& path, mode_t mode);

/**
    Whether the file at path opens for reading, or is one that ReadRegularFile refuses by name (a
    socket never opens): what a reader does not take for missing. A fifo or a device is opened
    without blocking, so one with no writer answers at once.
*/
bool CanOpenForReading(const std::string& path);

/**
    Reads the regular file at path whole into text (its former content replaced), at most maxBytes.
    False, with text empty, when nothing opens at path (missing, no permission). Throws FileRefused
    naming the file for a folder, fifo, socket or device, refused without blocking on it (the check
    is made on the opened file, so no link or swap between a look and the opening slips one
    through), for a file of more than maxBytes (refused before it is read), and for a failed read.
*/
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text);

/**
    The regular file at path, read whole as ReadRegularFile reads it, for a reader that takes what
    does not open for a refusal as well: throws FileRefused for everything ReadRegularFile refuses
    and for a path where nothing opens, with the system's reason ("Cannot read <path> : No such file
    or directory", "... : Permission denied").
*/
std::string ReadOutsideFile(const std::string& path, std::size_t maxBytes);

/**
    Throws FileRefused as ReadRegularFile would when what is at path is no regular file (a folder,
    fifo, socket or device, itself or at the end of links), looked at without opening it; returns
    for a regular file and where nothing is. For a walk that names what it passes over.
*/
void RefuseSpecialFile(const std::string& path);

/**
    Reads the regular file name of the folder open as folder, as ReadRegularFile does, without
    following a symbolic link (one is refused as such); shownPath names the file in a refusal.
*/
bool ReadRegularFileAt(int folder, const std::string& name, const std::string& shownPath, std::size_t maxBytes,
                       std::string& text);
} // namespace Brivant
