#pragma once

#include <string>

namespace Brivant::UpdateManager::Platform
{
/** The running system's version; a number the system does not tell is 0. */
struct OsVersion
{
    unsigned mMajor = 0;
    unsigned mMinor = 0;
    unsigned mBugFix = 0;
};

/** Tells the running system's version. */
class IOsVersionSource
{
public:
    virtual ~IOsVersionSource() = default;

    /** The version of the running system. */
    virtual OsVersion GetRunningVersion() const = 0;
};

/** The kernel release that uname reports, read as major.minor.bug-fix. */
class UnameOsVersionSource : public IOsVersionSource
{
public:
    OsVersion GetRunningVersion() const override;
};

/** Reads the leading "major.minor.patch" numbers of a kernel release such as "6.1.0-18-amd64". */
OsVersion ParseKernelRelease(const std::string& release);

/** The source the update manager asks; the uname source unless one was installed. */
const IOsVersionSource& GetOsVersionSource();

/** Installs source (not owned; null restores the uname source). */
void SetOsVersionSource(const IOsVersionSource* source);
} // namespace Brivant::UpdateManager::Platform
