#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace Brivant::UpdateManager::Platform
{
bool ListFolder(int fd, std::vector<std::string>& names)
{
    names.clear();
    // A copy of the descriptor shares its position: the listing starts from the beginning.
    const int listing = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* folder = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (folder == nullptr)
    {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    return true;
}
} // namespace Brivant::UpdateManager::Platform
