#include "LogText.h"

#include <cctype>

namespace Brivant::UpdateManager
{
std::string UrlForLog(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const size_t at = url.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart || (authorityEnd != std::string::npos && at >= authorityEnd))
        return url;
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

std::string TextForLog(const std::string& text, size_t maxLength)
{
    std::string shown = text.substr(0, maxLength);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text.size() > maxLength ? shown + "..." : shown;
}

bool HasScheme(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && std::isalpha(static_cast<unsigned char>(url[i])))
        ++i;
    return i > 0 && url.compare(i, 3, "://") == 0;
}

std::string SafeFileName(const std::string& name, size_t maxLength)
{
    if (name == "." || name == "..")
        return {};
    std::string safe = name.size() > maxLength ? name.substr(name.size() - maxLength) : name;
    for (char& c : safe)
    {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = byte < 0x80 && (std::isalnum(byte) || c == '.' || c == '_' || c == '-' || c == '+' || c == '%');
        if (!kept)
            c = '_';
    }
    if (!safe.empty() && safe[0] == '-')
        safe[0] = '_';
    return safe;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool JsonDepthWithin(const std::string& text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if ((c == '}' || c == ']') && depth > 0)
            --depth;
    }
    return true;
}
} // namespace Brivant::UpdateManager
