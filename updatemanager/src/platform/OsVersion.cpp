#include "platform/OsVersion.h"

#include <sys/utsname.h>

#include <atomic>
#include <cctype>

namespace Brivant::UpdateManager::Platform
{
namespace
{
std::atomic<const IOsVersionSource*> gSource{nullptr};

// Reads a run of digits at pos (saturating); false when none.
bool ReadNumber(const std::string& text, size_t& pos, unsigned& value)
{
    const size_t start = pos;
    unsigned long long result = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
    {
        result = result * 10 + static_cast<unsigned>(text[pos] - '0');
        if (result > 0xFFFFFFFFull)
            result = 0xFFFFFFFFull;
        ++pos;
    }
    value = static_cast<unsigned>(result);
    return pos > start;
}
} // namespace

OsVersion ParseKernelRelease(const std::string& release)
{
    OsVersion version;
    unsigned* fields[] = {&version.mMajor, &version.mMinor, &version.mBugFix};
    size_t pos = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        if (!ReadNumber(release, pos, *fields[i]))
            break;
        if (pos >= release.size() || release[pos] != '.')
            break;
        ++pos;
    }
    return version;
}

OsVersion UnameOsVersionSource::GetRunningVersion() const
{
    struct utsname names {};
    if (uname(&names) != 0)
        return {};
    return ParseKernelRelease(names.release);
}

const IOsVersionSource& GetOsVersionSource()
{
    static const UnameOsVersionSource sUname;
    const IOsVersionSource* source = gSource.load(std::memory_order_acquire);
    return source != nullptr ? *source : sUname;
}

void SetOsVersionSource(const IOsVersionSource* source)
{
    gSource.store(source, std::memory_order_release);
}
} // namespace Brivant::UpdateManager::Platform
