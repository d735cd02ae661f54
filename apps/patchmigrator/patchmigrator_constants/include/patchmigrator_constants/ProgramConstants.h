#pragma once

namespace Brivant::PatchMigrator
{
/** The product's name: the window title and the program-data folder of the update hand-off. */
inline constexpr const char* kProductName = "KS4 Preset Updater";
/** The application's name, as the user is told about the program. */
inline constexpr const char* kApplicationName = "Patch Migrator";
/** The product's identifier at the update service. */
inline constexpr const char* kProductSku = "ks5-preset-updater";
/** The release of this program, asked about at the update service and shown by the main panel. */
inline constexpr const char* kLocalVersion = "1.1.0.1101";
/** The log configuration file of the resources folder. */
inline constexpr const char* kLogConfigurationFile = "log.conf";
/** The log and report file, relative to the resources folder. */
inline constexpr const char* kLogFile = "../conversion.log";
/** The lock file of the running program, in the product's program-data folder: one program a user. */
inline constexpr const char* kInstanceLockFile = "patchmigrator.lock";
/** The UI description of the window, in the resources folder. */
inline constexpr const char* kGuiFile = "patchMigrator.xml";
} // namespace Brivant::PatchMigrator
