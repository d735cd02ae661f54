#include "basictools/CException.h"

#include <cstring>

namespace Brivant
{
namespace
{
/**
    A source file named by its path in the source tree. __FILE__ is the path the compiler was given:
    absolute, or relative to the build folder (as a compiler cache passes it), and neither belongs
    in a text the user reads. Other texts (function names) stay as they are.
*/
std::string SourceText(const char* where)
{
    if (where == nullptr)
        return "";
    for (const char* root : {BRIVANT_SOURCE_ROOT "/", BRIVANT_SOURCE_FROM_BUILD "/"})
        if (std::strncmp(where, root, std::strlen(root)) == 0)
            return where + std::strlen(root);
    return where;
}
} // namespace

CException::CException(const std::string& message, const char* where, int line)
    : mText(message + "(" + SourceText(where) + "::Line " + std::to_string(line) + ")")
{
}
} // namespace Brivant
