#pragma once

#include <string>
#include <vector>

namespace Brivant::UpdateManager::Platform
{
/** The names in the folder open as fd, from its start, but "." and ".."; false when it cannot be read. */
bool ListFolder(int fd, std::vector<std::string>& names);
} // namespace Brivant::UpdateManager::Platform
