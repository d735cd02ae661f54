#include "platform/BundleInfo.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <fstream>
#include <vector>

namespace Brivant::UpdateManager::Platform
{
namespace
{
// The XML parser recurses per element: refuse documents nested deeper than a property list needs.
bool NestingWithin(const std::vector<char>& text, int maxDepth)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '<')
            continue;
        const char next = text[i + 1];
        if (next == '/')
            --depth;
        else if (next != '?' && next != '!')
        {
            size_t end = i + 1;
            while (end < text.size() && text[end] != '>')
                ++end;
            if (end >= text.size() || text[end - 1] != '/')
                ++depth;
            if (depth > maxDepth)
                return false;
        }
    }
    return true;
}
} // namespace

bool ReadBundleVersionText(const std::string& bundlePath, std::string& text)
{
    std::ifstream file(bundlePath + "/Contents/Info.plist", std::ios::in | std::ios::binary);
    if (!file.is_open())
        return false;
    std::vector<char> content;
    char block[8192];
    while (file.read(block, sizeof(block)) || file.gcount() > 0)
    {
        if (content.size() + static_cast<size_t>(file.gcount()) > kMaxInfoPlistSize)
            return false;
        content.insert(content.end(), block, block + file.gcount());
    }
    content.push_back('\0');
    if (!NestingWithin(content, 64))
        return false;

    try
    {
        rapidxml::xml_document<> document;
        document.parse<rapidxml::parse_default>(content.data());
        const rapidxml::xml_node<>* plist = document.first_node("plist");
        const rapidxml::xml_node<>* dict = plist != nullptr ? plist->first_node("dict") : nullptr;
        if (dict == nullptr)
            return false;
        for (const rapidxml::xml_node<>* key = dict->first_node("key"); key != nullptr; key = key->next_sibling("key"))
        {
            if (std::string(key->value(), key->value_size()) != "CFBundleVersion")
                continue;
            const rapidxml::xml_node<>* value = key->next_sibling();
            if (value == nullptr || std::strcmp(value->name(), "string") != 0)
                return false;
            text.assign(value->value(), value->value_size());
            return true;
        }
    }
    catch (const rapidxml::parse_error&)
    {
    }
    return false;
}
} // namespace Brivant::UpdateManager::Platform
