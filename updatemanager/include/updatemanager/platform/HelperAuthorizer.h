#pragma once

#include <string>

#include "updatemanager/platform/Replaceable.h"

namespace Brivant::UpdateManager::Platform
{
/** Obtains the right to use the privileged installer helper and makes sure the helper is installed. */
class IHelperAuthorizer
{
public:
    virtual ~IHelperAuthorizer() = default;

    /** True when the helper service named label may be used; false when refused or when it failed. */
    virtual bool AuthorizeHelper(const std::string& label) = 0;
};

/**
    The Linux form: the helper is a system service installed with the package, which checks every
    caller itself; the right is there when the service's socket exists in the runtime folder.
*/
class SocketHelperAuthorizer : public IHelperAuthorizer
{
public:
    bool AuthorizeHelper(const std::string& label) override;
};

/** The authorizer the installer uses. */
Replaceable<IHelperAuthorizer>& HelperAuthorizer();
} // namespace Brivant::UpdateManager::Platform
