#pragma once

#include <string>
#include <utility>

namespace Brivant::UpdateManager
{
/** One product of the update service: (sku, type), ordered by sku, then type. */
using ProductKey = std::pair<std::string, std::string>;

/** The product types of the update service. */
namespace ProductType
{
inline const std::string kSoft = "soft";
inline const std::string kFirmware = "firmware";
inline const std::string kManual = "manual";
} // namespace ProductType

/** Base address of the production update service (scheme and host, no trailing "/"). */
extern const std::string kProdServer;
/** Base address of the staging update service. */
extern const std::string kStagingServer;
/** Base address of the development update service (port 9090). */
extern const std::string kDevServer;

/** The update state of one product. */
enum UpdateStatus
{
    kUnknown = 0,
    kUpToDate = 1,
    kUpdateNeeded = 2,
    kDownloadInProgress = 3,
    kDownloadPaused = 4,
    kDownloadError = 5,
    kInstallerAvailable = 6,
    kInstallerStart = 7,
    kInstallInProgress = 8,
    kInstallComplete = 9,
    kOsNotSupported = 10,
    kError = 11
};

/** The display name of a status; "<error state unknown>" for a value outside the enumeration. */
std::string ToString(UpdateStatus status);

/** Sent at the end of every status refresh. */
struct ProductListChangedEvent
{
};

/** Sent when a product's status changed or it was seen for the first time. */
struct ProductChangedEvent
{
    std::string mSku;
    std::string mType;
};

/** Sent while a product downloads (progress 0..1) and once when its file is verified (100.0, finished). */
struct DownloadProgressEvent
{
    std::string mSku;
    std::string mType;
    double mProgress = 0.0;
    bool mFinished = false;
};

/** Sent when an installer came back from the install thread. */
struct InstallFinishedEvent
{
    std::string mSku;
    std::string mType;
    bool mSuccess = false;
};
} // namespace Brivant::UpdateManager
