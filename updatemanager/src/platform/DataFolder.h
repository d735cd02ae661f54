#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/** Why a user has no data folder, for the refusals of what needs one. */
constexpr const char* kNoDataFolder = "neither HOME nor XDG_DATA_HOME names an absolute folder";

/** The updater's own data folder, "<program data>/Brivant" without a trailing "/"; empty when the user has none. */
std::string GetDataFolder();
} // namespace Brivant::UpdateManager::Platform
