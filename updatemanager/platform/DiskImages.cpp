#include "platform/DiskImages.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <mutex>

#include "foundation/Platform.h"
#include "platform/Process.h"

namespace Brivant::UpdateManager::Platform
{
namespace
{
const char* const kTar = "/usr/bin/tar";

std::mutex gVolumesMutex;
std::string gVolumesFolder;

std::vector<std::string> AttachArguments(const std::string& image, const std::string& mountPoint)
{
    return {kTar, "-x", "--no-same-owner", "-f", image, "-C", mountPoint};
}
} // namespace

int TarDiskImages::Attach(const std::string& image, const std::string& mountPoint)
{
    boost::system::error_code error;
    const boost::filesystem::path parent = boost::filesystem::path(mountPoint).parent_path();
    if (!parent.empty())
        boost::filesystem::create_directories(parent, error);
    if (!boost::filesystem::create_directory(mountPoint, error) || error)
        return -1;
    const int status = RunProcess(AttachArguments(image, mountPoint));
    if (status != 0)
        boost::filesystem::remove_all(mountPoint, error);
    return status;
}

int TarDiskImages::Detach(const std::string& mountPoint)
{
    boost::system::error_code error;
    boost::filesystem::remove_all(mountPoint, error);
    return error ? -1 : 0;
}

std::string TarDiskImages::AttachCommand(const std::string& image, const std::string& mountPoint) const
{
    std::string command;
    for (const auto& argument : AttachArguments(image, mountPoint))
        command += (command.empty() ? "" : " ") + argument;
    return command;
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
    std::string data = Brivant::Platform::ProgramDataFolder();
    if (!data.empty() && data[0] == '~')
        if (const char* home = std::getenv("HOME"))
            data = home + data.substr(1);
    return data + "Brivant/Volumes";
}

void SetVolumesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gVolumesMutex);
    gVolumesFolder = folder;
}
} // namespace Brivant::UpdateManager::Platform
