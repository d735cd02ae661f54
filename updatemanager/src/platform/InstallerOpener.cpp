#include "updatemanager/platform/InstallerOpener.h"

#include "updatemanager/platform/Process.h"

namespace Brivant::UpdateManager::Platform
{
OpenResult XdgInstallerOpener::Open(const std::string& path)
{
    return RunProcess({mTool, path}) == 0 ? OpenResult::kHandedToUser : OpenResult::kFailed;
}

Replaceable<IInstallerOpener>& InstallerOpener()
{
    static XdgInstallerOpener sReal;
    static Replaceable<IInstallerOpener> sOpener(sReal);
    return sOpener;
}
} // namespace Brivant::UpdateManager::Platform
