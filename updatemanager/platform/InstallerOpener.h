#pragma once

#include <string>

#include "platform/Replaceable.h"

namespace Brivant::UpdateManager::Platform
{
/** Opens an installer for the user and waits for the opening tool. */
class IInstallerOpener
{
public:
    virtual ~IInstallerOpener() = default;

    /** True when the tool opened path. */
    virtual bool Open(const std::string& path) = 0;
};

/** The Linux form: "/usr/bin/xdg-open" with the path, started directly and waited for. */
class XdgInstallerOpener : public IInstallerOpener
{
public:
    bool Open(const std::string& path) override;
};

/** The opener the installer uses. */
Replaceable<IInstallerOpener>& InstallerOpener();
} // namespace Brivant::UpdateManager::Platform
