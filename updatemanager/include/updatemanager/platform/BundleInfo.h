#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/** Largest Info.plist read. */
constexpr size_t kMaxInfoPlistSize = 1u << 20;

/**
    The text of "CFBundleVersion" in the bundle folder's Contents/Info.plist; false when there is none. A file
    that cannot be read (missing, no regular file, past the bound, without rights) is named in the log with why.
*/
bool ReadBundleVersionText(const std::string& bundlePath, std::string& text);
} // namespace Brivant::UpdateManager::Platform
