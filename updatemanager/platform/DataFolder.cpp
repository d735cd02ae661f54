#include "platform/DataFolder.h"

#include <cstdlib>

#include "foundation/Platform.h"

namespace Brivant::UpdateManager::Platform
{
std::string GetDataFolder()
{
    std::string data = Brivant::Platform::ProgramDataFolder();
    if (!data.empty() && data[0] == '~')
        if (const char* home = std::getenv("HOME"))
            data = home + data.substr(1);
    return data + "Brivant";
}
} // namespace Brivant::UpdateManager::Platform
