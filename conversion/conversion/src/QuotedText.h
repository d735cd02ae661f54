#pragma once

#include <string>

namespace Brivant
{
/** text in double quotes, a double quote or "&" inside it preceded by "&". */
inline std::string QuotedText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace Brivant
