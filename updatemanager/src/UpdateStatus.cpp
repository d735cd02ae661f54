#include "updatemanager/UpdateStatus.h"

#ifndef BRIVANT_UPDATE_PROD_SERVER
#define BRIVANT_UPDATE_PROD_SERVER "https://updates.brivant.invalid"
#endif
#ifndef BRIVANT_UPDATE_STAGING_SERVER
#define BRIVANT_UPDATE_STAGING_SERVER "https://staging-updates.brivant.invalid"
#endif
#ifndef BRIVANT_UPDATE_DEV_SERVER
#define BRIVANT_UPDATE_DEV_SERVER "https://dev-updates.brivant.invalid:9090"
#endif

namespace Brivant::UpdateManager
{
const std::string kProdServer = BRIVANT_UPDATE_PROD_SERVER;
const std::string kStagingServer = BRIVANT_UPDATE_STAGING_SERVER;
const std::string kDevServer = BRIVANT_UPDATE_DEV_SERVER;

std::string ToString(UpdateStatus status)
{
    switch (status)
    {
    case kUnknown: return "unknown";
    case kUpToDate: return "up-to-date";
    case kUpdateNeeded: return "update needed";
    case kDownloadInProgress: return "download in progress";
    case kDownloadPaused: return "download paused";
    case kDownloadError: return "download error";
    case kInstallerAvailable: return "installer available";
    case kInstallerStart: return "installer start";
    case kInstallInProgress: return "install in progress";
    case kInstallComplete: return "install complete";
    case kOsNotSupported: return "latest update doesn't support this OS";
    case kError: return "error";
    }
    return "<error state unknown>";
}
} // namespace Brivant::UpdateManager
