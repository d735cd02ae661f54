#include "platform/BundleInfo.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/XmlNesting.h"

namespace Brivant::UpdateManager::Platform
{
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
    // The parser recurses per element: refuse documents nested deeper than a property list needs.
    if (!XmlNestingWithin(content.data(), 64))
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
