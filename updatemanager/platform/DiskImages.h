#pragma once

#include <string>

#include "platform/Replaceable.h"

namespace Brivant::UpdateManager::Platform
{
/** Mounts and unmounts installer disk images. */
class IDiskImages
{
public:
    virtual ~IDiskImages() = default;

    /** Mounts image on mountPoint (which must not exist); 0 on success, else the tool's wait status. */
    virtual int Attach(const std::string& image, const std::string& mountPoint) = 0;

    /** Unmounts mountPoint; 0 on success. */
    virtual int Detach(const std::string& mountPoint) = 0;

    /** The command line Attach runs, for the log. */
    virtual std::string AttachCommand(const std::string& image, const std::string& mountPoint) const = 0;
};

/**
    The Linux form: a disk image is a tar archive. Mounting extracts it with "/usr/bin/tar" into a
    fresh folder (no owners kept); unmounting removes that folder.
*/
class TarDiskImages : public IDiskImages
{
public:
    int Attach(const std::string& image, const std::string& mountPoint) override;
    int Detach(const std::string& mountPoint) override;
    std::string AttachCommand(const std::string& image, const std::string& mountPoint) const override;
};

/** The disk-image service the installer uses. */
Replaceable<IDiskImages>& DiskImages();

/** Folder that receives mount points ("<program data>/Brivant/Volumes" unless set). */
std::string GetVolumesFolder();
void SetVolumesFolder(const std::string& folder);
} // namespace Brivant::UpdateManager::Platform
