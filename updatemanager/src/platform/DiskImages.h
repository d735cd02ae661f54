#pragma once

#include <cstdint>
#include <string>

#include "updatemanager/platform/Replaceable.h"

namespace Brivant::UpdateManager::Platform
{
class ToolStop;

/**
    Mounts and unmounts installer disk images, by descriptor: the image read is the file open
    (never a path looked up again), and the mount folder is the folder open, whatever its path
    names meanwhile.
*/
class IDiskImages
{
public:
    virtual ~IDiskImages() = default;

    /**
        Mounts the image open as image (read from its start) in the empty folder open as folder;
        0 on success, else the tool's wait status. stop (may be null) ends the mount from another
        thread. What a failed mount left in the folder is for Detach to remove.
    */
    virtual int Attach(int image, int folder, ToolStop* stop) = 0;

    /** Unmounts the mount point name of the folder open as parent, and removes it; 0 on success. */
    virtual int Detach(int parent, const std::string& name) = 0;

    /** The command line Attach runs, for the log. */
    virtual std::string AttachCommand(const std::string& image, const std::string& mountPoint) const = 0;
};

/**
    The Linux form: a disk image is a tar archive (compressed or not: the tool recognises the
    compression by itself). Mounting extracts it with "/usr/bin/tar", which reads the open image as
    its standard input and works in the open folder, with neither owners nor set-user-id,
    set-group-id and sticky bits kept whoever runs it and every file its user's alone (umask 077),
    once its listing shows that it holds only files, folders and links, and that it expands within
    ExpansionLimit and to at most kMaxImageEntries entries; unmounting removes that folder. The
    tool dies with the thread that waits for it, so a killed program leaves no extraction running
    on.
*/
class TarDiskImages : public IDiskImages
{
public:
    /** The most entries an image may hold. */
    static constexpr uint64_t kMaxImageEntries = 100000;
    /** An image may expand to this many times its own size (or kMinExpansion)... */
    static constexpr uint64_t kMaxExpansionRatio = 20;
    static constexpr uint64_t kMinExpansion = 16u << 20;
    /** ...within the free space of the disk less this reserve. */
    static constexpr uint64_t kFreeSpaceReserve = 64u << 20;

    /** The most bytes an image of imageSize bytes may expand to on a disk with freeSpace bytes free. */
    static uint64_t ExpansionLimit(uint64_t imageSize, uint64_t freeSpace);

    int Attach(int image, int folder, ToolStop* stop) override;
    int Detach(int parent, const std::string& name) override;
    std::string AttachCommand(const std::string& image, const std::string& mountPoint) const override;
};

/** The disk-image service the installer uses. */
Replaceable<IDiskImages>& DiskImages();

/**
    Removes the tree name of the folder open as parent whatever the modes in it (an image may hold
    read-only folders), never following a link; true when nothing is left, else the reason in error.
*/
bool RemoveTree(int parent, const std::string& name, std::string& error);

/** Folder that receives mount points ("<program data>/Brivant/Volumes" unless set). */
std::string GetVolumesFolder();
void SetVolumesFolder(const std::string& folder);
} // namespace Brivant::UpdateManager::Platform
