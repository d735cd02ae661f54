#include "platform/DiskImages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>

#include "foundation/Log.h"
#include "platform/DataFolder.h"
#include "platform/FolderListing.h"
#include "updatemanager/platform/Process.h"

namespace Brivant::UpdateManager::Platform
{
namespace
{
const char* const kTar = "/usr/bin/tar";

std::mutex gVolumesMutex;
std::string gVolumesFolder;

// What one entry takes on disk at the least, however small it is.
constexpr uint64_t kBlockSize = 4096;

// The image is the tool's standard input, which it opens afresh by this name (as a regular
// file, so that it recognises a compression); it extracts into its working folder.
const char* const kImageInput = "/dev/fd/0";

std::vector<std::string> AttachArguments(const std::string& image)
{
    return {kTar, "-x", "--no-same-owner", "--no-same-permissions", "-f", image};
}

uint64_t FreeSpace(int folder)
{
    struct statvfs info {};
    if (fstatvfs(folder, &info) != 0)
        return 0;
    const uint64_t blocks = info.f_bavail;
    const uint64_t size = info.f_frsize;
    return size != 0 && blocks > std::numeric_limits<uint64_t>::max() / size ? std::numeric_limits<uint64_t>::max()
                                                                              : blocks * size;
}

// An entry's size in a verbose listing ("-rw-r--r-- 0/0 1234 2026-01-01 00:00 ./name"): its
// third field (a device shows "major,minor" there and takes no room); false when unreadable.
bool ListedSize(const std::string& line, uint64_t& size)
{
    std::istringstream fields(line);
    std::string mode, owner, text;
    if (!(fields >> mode >> owner >> text))
        return false;
    size = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return c == ',' && (mode[0] == 'c' || mode[0] == 'b');
        if (size > (std::numeric_limits<uint64_t>::max() - 9) / 10)
            return false;
        size = size * 10 + static_cast<uint64_t>(c - '0');
    }
    return !text.empty();
}

// What a listed entry is, by the first letter of its mode, when it is none of a file ("-"), a
// folder, a symbolic link or a hard link: empty for those.
std::string SpecialKind(char type)
{
    switch (type)
    {
    case '-':
    case 'd':
    case 'l':
    case 'h':
        return {};
    case 'b':
        return "a block device";
    case 'c':
        return "a character device";
    case 'p':
        return "a fifo";
    case 's':
        return "a socket";
    default:
        return "a member of another type";
    }
}

/** The names in the folder open as fd, with whether each is a folder (not followed). */
bool ListFolder(int fd, std::vector<std::pair<std::string, bool>>& entries)
{
    std::vector<std::string> names;
    if (!Platform::ListFolder(fd, names))
        return false;
    entries.clear();
    for (const std::string& name : names)
    {
        struct stat info {};
        entries.emplace_back(name, ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode));
    }
    return true;
}

/** Opens the folder name of parent, never through a link; a folder of the user's that denies the user is opened to the user first. */
int OpenFolderToEmpty(int parent, const std::string& name)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name.c_str(), flags);
    if (fd < 0 && errno == EACCES && ::fchmodat(parent, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) == 0)
        fd = ::openat(parent, name.c_str(), flags);
    // Whatever an image's folders said, the user may change them now: what is in them can go.
    if (fd >= 0)
        ::fchmod(fd, 0700);
    return fd;
}
} // namespace

bool RemoveTree(int root, const std::string& rootName, std::string& error)
{
    // Works down and up again by names, not by held descriptors, so any depth is removed.
    struct stat info {};
    if (::fstatat(root, rootName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    {
        const bool gone = errno == ENOENT;
        error = std::strerror(gone ? ENOENT : errno);
        return gone;
    }
    if (!S_ISDIR(info.st_mode))
    {
        const bool removed = ::unlinkat(root, rootName.c_str(), 0) == 0;
        error = removed ? std::string() : std::strerror(errno);
        return removed;
    }
    // One level a step: the folder open now, and at each level above, its folders still to remove.
    int current = OpenFolderToEmpty(root, rootName);
    std::vector<std::string> names{rootName};
    std::vector<std::vector<std::string>> waiting;
    bool failed = current < 0;
    if (failed)
        error = std::strerror(errno);
    bool listed = false;
    while (current >= 0)
    {
        if (!listed)
        {
            std::vector<std::pair<std::string, bool>> entries;
            std::vector<std::string> folders;
            if (!ListFolder(current, entries))
            {
                failed = true;
                error = std::strerror(errno);
            }
            for (const auto& [name, isFolder] : entries)
            {
                if (isFolder)
                    folders.push_back(name);
                else if (::unlinkat(current, name.c_str(), 0) != 0 && errno != ENOENT)
                {
                    failed = true;
                    error = std::strerror(errno);
                }
            }
            waiting.push_back(std::move(folders));
            listed = true;
        }
        // One list of folders still to remove for each level from the root down.
        assert(waiting.size() == names.size());
        // Up, removing each emptied folder, while a level has no folder left to remove.
        while (current >= 0 && waiting.back().empty())
        {
            waiting.pop_back();
            const int up = names.size() > 1 ? ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : root;
            ::close(current);
            current = -1;
            if (up < 0)
            {
                failed = true;
                error = std::strerror(errno);
                break;
            }
            if (::unlinkat(up, names.back().c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            {
                failed = true;
                error = std::strerror(errno);
            }
            names.pop_back();
            if (names.empty())
                break;
            current = up;
        }
        if (current < 0)
            break;
        // Down into the next folder to remove.
        const std::string next = waiting.back().back();
        waiting.back().pop_back();
        const int down = OpenFolderToEmpty(current, next);
        if (down < 0)
        {
            // Left as it is: its folder then stays too, and the removal fails.
            failed = true;
            error = std::strerror(errno);
            continue;
        }
        ::close(current);
        current = down;
        names.push_back(next);
        listed = false;
    }
    return !failed;
}

namespace
{
/** Where the file open as fd lies, for the log. */
boost::filesystem::path ImagePath(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? boost::filesystem::path(std::string(target, static_cast<size_t>(length)))
                      : boost::filesystem::path(link);
}

// Whether the image's listing holds only files, folders and links and keeps within limit bytes
// (every entry rounded up to whole blocks) and the entry bound; the tool is stopped at the first
// entry beyond them.
bool ExpandsWithin(int image, uint64_t limit, ToolStop* stop)
{
    uint64_t total = 0;
    uint64_t entries = 0;
    std::string refusal;
    const int status = RunProcessReadingLines(
        {kTar, "-t", "-v", "--numeric-owner", "-f", kImageInput}, [&](const std::string& line) {
            uint64_t size = 0;
            if (!ListedSize(line, size))
            {
                refusal = "its listing does not read";
                return false;
            }
            const std::string special = SpecialKind(line[0]);
            if (!special.empty())
            {
                refusal = "it holds " + special;
                return false;
            }
            constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
            const uint64_t blocks = std::max<uint64_t>(1, size / kBlockSize + (size % kBlockSize != 0));
            const uint64_t room = blocks > kMax / kBlockSize ? kMax : blocks * kBlockSize;
            total = room > kMax - total ? kMax : total + room;
            if (++entries > TarDiskImages::kMaxImageEntries)
                refusal = "it holds more than " + std::to_string(TarDiskImages::kMaxImageEntries) + " entries";
            else if (total > limit)
                refusal = "it expands to more than " + std::to_string(limit) + " bytes";
            return refusal.empty();
        },
        stop, ToolFiles{image, -1, false});
    if (!refusal.empty())
        BrivantLog("install", kLogError, "The image ", ImagePath(image), " is not mounted: ", refusal);
    return refusal.empty() && status == 0;
}
} // namespace

uint64_t TarDiskImages::ExpansionLimit(uint64_t imageSize, uint64_t freeSpace)
{
    const uint64_t bySize = imageSize > std::numeric_limits<uint64_t>::max() / kMaxExpansionRatio
                                ? std::numeric_limits<uint64_t>::max()
                                : imageSize * kMaxExpansionRatio;
    const uint64_t room = freeSpace > kFreeSpaceReserve ? freeSpace - kFreeSpaceReserve : 0;
    return std::min(std::max(bySize, kMinExpansion), room);
}

int TarDiskImages::Attach(int image, int folder, ToolStop* stop)
{
    struct stat info {};
    if (::fstat(image, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const uint64_t limit = ExpansionLimit(static_cast<uint64_t>(info.st_size), FreeSpace(folder));
    if (!ExpandsWithin(image, limit, stop) || (stop != nullptr && stop->IsStopped()))
        return -1;
    // The listing bounds the whole; the file size limit holds each file to it even so.
    return RunProcess(AttachArguments(kImageInput), std::string(), std::max<uint64_t>(limit, 1), stop,
                      ToolFiles{image, folder, true});
}

int TarDiskImages::Detach(int parent, const std::string& name)
{
    std::string reason;
    if (RemoveTree(parent, name, reason))
        return 0;
    BrivantLog("install", kLogError, "Could not remove ", boost::filesystem::path(name), ": ", reason);
    return -1;
}

std::string TarDiskImages::AttachCommand(const std::string& image, const std::string& mountPoint) const
{
    std::string command;
    for (const auto& argument : AttachArguments(image))
        command += (command.empty() ? "" : " ") + argument;
    return command + " -C " + mountPoint;
}

Replaceable<IDiskImages>& DiskImages()
{
    static TarDiskImages sReal;
    static Replaceable<IDiskImages> sImages(sReal);
    return sImages;
}

std::string GetVolumesFolder()
{
    std::lock_guard<std::mutex> lock(gVolumesMutex);
    if (!gVolumesFolder.empty())
        return gVolumesFolder;
    const std::string data = GetDataFolder();
    return data.empty() ? std::string() : data + "/Volumes";
}

void SetVolumesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gVolumesMutex);
    gVolumesFolder = folder;
}
} // namespace Brivant::UpdateManager::Platform
