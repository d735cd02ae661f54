#pragma once

#include <string>

#include "updatemanager/platform/Replaceable.h"

namespace Brivant::UpdateManager::Platform
{
/** How opening an installer for the user ended. */
enum class OpenResult
{
    /** The tool could not open it. */
    kFailed,
    /** The installer that the tool opened has ended: the user is done with it. */
    kInstallerEnded,
    /** Opened, but the tool cannot wait for the installer: the install is left to the user. */
    kHandedToUser
};

/** Opens an installer for the user and waits for the opening tool. */
class IInstallerOpener
{
public:
    virtual ~IInstallerOpener() = default;

    /** Opens path; whether the user is known to be done with it. */
    virtual OpenResult Open(const std::string& path) = 0;
};

/**
    The Linux form: "/usr/bin/xdg-open" with the path, started directly and waited for. The tool
    returns as soon as it has handed the file to an application and cannot wait for it, so an
    opened installer is handed to the user.
*/
class XdgInstallerOpener : public IInstallerOpener
{
public:
    explicit XdgInstallerOpener(std::string tool = "/usr/bin/xdg-open")
        : mTool(std::move(tool))
    {
    }
    OpenResult Open(const std::string& path) override;

private:
    std::string mTool;
};

/** The opener the installer uses. */
Replaceable<IInstallerOpener>& InstallerOpener();
} // namespace Brivant::UpdateManager::Platform
