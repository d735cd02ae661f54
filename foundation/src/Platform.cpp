/*
 * Gives the user data folder with a trailing slash; an empty XDG_DATA_HOME counts as unset.
 */
#include "foundation/Platform.h"

#include <cstdlib>

namespace Brivant::Platform
{
std::string ProgramDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] != '\0')
        return std::string(xdg) + "/";
    return "~/.local/share/";
}
} // namespace Brivant::Platform
