#include "foundation/Platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Brivant::Platform
{
namespace
{
bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return WithoutTrailingSlashes(home);
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry{};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || !IsAbsolute(found->pw_dir))
        return {};
    return WithoutTrailingSlashes(found->pw_dir);
}

std::string ProgramDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(xdg))
    {
        // The root folder is a data folder like any other.
        const std::string folder = WithoutTrailingSlashes(xdg);
        return folder == "/" ? folder : folder + "/";
    }
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + "/.local/share/";
}
} // namespace Brivant::Platform
