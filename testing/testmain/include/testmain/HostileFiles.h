#pragma once

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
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

/** The kinds of file that a hostile tree puts where a reader expects one of its own. */
enum class HostileKind
{
    kFifo,       ///< a fifo that no one writes
    kDeviceLink, ///< a link to /dev/zero
    kSparse,     ///< a sparse file of 2 GB
    kFolder,     ///< a folder
    kUnreadable  ///< the file as it was, without rights for anyone (root reads it still)
};

/** One kind and its description. */
struct HostileKindCase
{
    const char* what;
    HostileKind kind;
};

/** Every kind, in the order the tests of readers go through them. */
const std::vector<HostileKindCase>& HostileKinds();

/**
    Puts a file of kind at path, in place of what is there (folders on the way made); an unreadable
    one is the regular file already at path with its rights taken away. Fails the test when it cannot.
*/
void MakeHostileFileAt(const std::string& path, HostileKind kind);

/**
    The refusal that the reader of outside files gives for a file of kind at path, when the reader's
    bound is maxBytesText as the refusal writes it ("16 MiB").
*/
std::string HostileRefusal(HostileKind kind, const std::string& path, const std::string& maxBytesText);

/**
    Runs body as the user nobody for a file of kind kUnreadable, which root reads all the same, and
    in this process for any other kind; what body returned, nothing when a child as nobody did not
    end well (see RunUnprivileged).
*/
std::optional<std::string> RunAsReaderOf(HostileKind kind, const std::function<std::string()>& body);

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
