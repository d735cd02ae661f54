#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/** The updater's own data folder, "<program data>/Brivant" (a leading "~" taken from HOME), without a trailing "/". */
std::string GetDataFolder();
} // namespace Brivant::UpdateManager::Platform
