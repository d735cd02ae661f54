#pragma once

#include <cstdio>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <unistd.h>

#include "foundation/StlUtils.h"

namespace Brivant::Detail
{
/** Path of the main program (the loader reports only its invocation name). */
inline std::string MainProgramPath()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}
} // namespace Brivant::Detail

/**
    Full path of the image (program or shared library) that holds the calling code, or empty.

    Internal linkage on purpose: every image carries its own copy, so the answer is the caller's image.
*/
static inline std::string GetDyLibFullPath()
{
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&GetDyLibFullPath), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
    {
        std::fputs("dladdr failed\n", stderr);
        return {};
    }

    std::string path;
    if (map != nullptr && (map->l_name == nullptr || map->l_name[0] == '\0'))
        path = Brivant::Detail::MainProgramPath();
    else if (info.dli_fname != nullptr)
        path = info.dli_fname;

    return Brivant::stlutils::replace_all(path, "/./", "/");
}
