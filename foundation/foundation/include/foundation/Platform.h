#pragma once

#include <string>

namespace Brivant::Platform
{
/**
    The user's home folder, by the XDG base directory rules: $HOME when it is an absolute path,
    else the home that the password database gives the user; empty when neither does. Never a
    path relative to the working folder.
*/
std::string HomeFolder();

/**
    The machine-wide program-data folder with a trailing "/": $XDG_DATA_HOME when it is an
    absolute path (a relative one is ignored, as the XDG rules say), else HomeFolder() +
    "/.local/share/". Empty when there is no home to put it in.
*/
std::string ProgramDataFolder();
} // namespace Brivant::Platform
