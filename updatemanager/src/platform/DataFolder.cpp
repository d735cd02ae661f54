#include "platform/DataFolder.h"

#include "foundation/Platform.h"

namespace Brivant::UpdateManager::Platform
{
std::string GetDataFolder()
{
    // Without an absolute folder of the user's there is none: never one below the working folder.
    const std::string data = Brivant::Platform::ProgramDataFolder();
    return data.empty() ? std::string() : data + "Brivant";
}
} // namespace Brivant::UpdateManager::Platform
