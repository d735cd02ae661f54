#include "platform/HelperAuthorizer.h"

#include <boost/filesystem.hpp>

#include "platform/HelperSocket.h"

namespace Brivant::UpdateManager::Platform
{
bool SocketHelperAuthorizer::AuthorizeHelper(const std::string& label)
{
    boost::system::error_code error;
    return boost::filesystem::status(HelperSocketPath(label), error).type() == boost::filesystem::socket_file;
}

Replaceable<IHelperAuthorizer>& HelperAuthorizer()
{
    static SocketHelperAuthorizer sReal;
    static Replaceable<IHelperAuthorizer> sAuthorizer(sReal);
    return sAuthorizer;
}
} // namespace Brivant::UpdateManager::Platform
