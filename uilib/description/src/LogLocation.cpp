/*
 * Formats a log prefix without the file's folders: "src/a.cpp", 12 and "f" give "a.cpp:12 [ f ] ".
 */
#include "description/LogLocation.h"

#include <cstring>

namespace Brivant::JuceBrivantLib::DeclarativeUI
{
std::string LogLocation(const char* file, int line, const char* function)
{
    const char* base = std::strrchr(file, '/');
    base = base != nullptr ? base + 1 : file;
    return std::string(base) + ":" + std::to_string(line) + " [ " + function + " ] ";
}
} // namespace Brivant::JuceBrivantLib::DeclarativeUI
