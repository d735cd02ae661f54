#pragma once

#include <string>

namespace Brivant::Platform
{
/**
    The machine-wide program-data folder with a trailing "/": $XDG_DATA_HOME, or "~/.local/share/"
    when it is unset or empty (the "~" is expanded by the caller).
*/
std::string ProgramDataFolder();
} // namespace Brivant::Platform
