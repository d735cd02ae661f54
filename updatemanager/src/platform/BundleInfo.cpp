#include "updatemanager/platform/BundleInfo.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <vector>

#include "foundation/FileReading.h"
#include "foundation/Log.h"
#include "xmlcheck/XmlCheck.h"

namespace Brivant::UpdateManager::Platform
{
bool ReadBundleVersionText(const std::string& bundlePath, std::string& text)
{
    std::string file;
    try
    {
        // A regular file within the bound alone: a fifo blocked the reader.
        file = ReadOutsideFile(bundlePath + "/Contents/Info.plist", kMaxInfoPlistSize);
    }
    catch (const FileRefused& refused)
    {
        BrivantLog("update_manager", kLogWarning, "Could not read the bundle version of ", bundlePath, " : ",
                   refused.what());
        return false;
    }
    // The parser recurses per element: refuse documents nested deeper than a property list needs.
    XmlBounds bounds;
    bounds.maxDepth = 64;
    if (const std::string problem = FindXmlProblem(file, bounds); !problem.empty())
    {
        BrivantLog("update_manager", kLogWarning, "Could not read the bundle version of ", bundlePath, " : ", problem);
        return false;
    }
    // The parser writes into its text, which ends with a NUL byte.
    std::vector<char> content(file.begin(), file.end());
    content.push_back('\0');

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
