#include "platform/InstallerOpener.h"

#include "platform/Process.h"

namespace Brivant::UpdateManager::Platform
{
bool XdgInstallerOpener::Open(const std::string& path)
{
    return RunProcess({"/usr/bin/xdg-open", path}) == 0;
}

Replaceable<IInstallerOpener>& InstallerOpener()
{
    static XdgInstallerOpener sReal;
    static Replaceable<IInstallerOpener> sOpener(sReal);
    return sOpener;
}
} // namespace Brivant::UpdateManager::Platform
