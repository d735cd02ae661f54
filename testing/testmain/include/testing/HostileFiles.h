#pragma once

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Brivant::Testing
{
/** A file where a reader of outside files expects one of its own, and the start of the refusal it should end in. */
struct HostileFile
{
    std::string what;
    /** The full path. */
    std::string path;
    /** The same file named from the folder it was made in ("fifo", "../../dev/zero"). */
    std::string relative;
    /** The refusal without the path: "Not a regular file (a fifo) ", "More than 64 MiB in ". */
    std::string refusal;
};

/**
    What a reader of outside files must refuse at once, made in folder: /dev/zero and /dev/urandom
    by their paths, through a symbolic link and through "../"; a fifo that no one writes; a socket;
    a folder; and a sparse file of maxBytes + 1 bytes (maxBytesText is the bound as the refusal
    writes it, "64 MiB").
*/
std::vector<HostileFile> MakeHostileFiles(const boost::filesystem::path& folder, std::size_t maxBytes,
                                          const std::string& maxBytesText);

/**
    Runs body on this thread and, should it not have returned within limit or should the process
    have grown by more than maxGrowthBytes meanwhile (see PeakGrowthBytes for what counts), ends the
    process with a message naming what: a test of a reader that blocks on a fifo or reads without end
    fails instead of hanging or taking the machine's memory.
*/
void RunGuarded(const std::string& what, const std::function<void()>& body,
                std::chrono::seconds limit = std::chrono::seconds(60),
                std::size_t maxGrowthBytes = std::size_t(512) << 20);

/**
    How far the process's memory rose above what it was when body started, at its highest while body
    ran: its resident size (the kernel's peak, reset first; -1 where the kernel does not tell), or
    under a sanitizer, whose quarantine and shadow memory swell the resident size, the heap bytes
    allocated and not yet freed.
*/
long long PeakGrowthBytes(const std::function<void()>& body);
} // namespace Brivant::Testing
