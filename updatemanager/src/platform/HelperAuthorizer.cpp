#include "updatemanager/platform/HelperAuthorizer.h"

#include <boost/filesystem.hpp>

#include "foundation/Log.h"
#include "updatemanager/platform/HelperSocket.h"

namespace Brivant::UpdateManager::Platform
{
bool SocketHelperAuthorizer::AuthorizeHelper(const std::string& label)
{
    const boost::filesystem::path socket(HelperSocketPath(label));
    boost::system::error_code error;
    if (boost::filesystem::status(socket, error).type() == boost::filesystem::socket_file)
        return true;
    BrivantLog("install", kLogError, "The installer helper is not running: no socket ", socket);
    return false;
}

Replaceable<IHelperAuthorizer>& HelperAuthorizer()
{
    static SocketHelperAuthorizer sReal;
    static Replaceable<IHelperAuthorizer> sAuthorizer(sReal);
    return sAuthorizer;
}
} // namespace Brivant::UpdateManager::Platform
