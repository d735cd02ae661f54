#include "JsonFile.h"

#include <boost/property_tree/json_parser.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "updatemanager/LogText.h"

namespace Brivant::UpdateManager
{
bool ReadJsonFile(const boost::filesystem::path& file, boost::property_tree::ptree& tree, std::string& error)
{
    std::ifstream stream(file.string(), std::ios::in | std::ios::binary);
    if (!stream.is_open())
    {
        error = file.string() + ": cannot open file";
        return false;
    }
    std::string text;
    char block[8192];
    while (stream.read(block, sizeof(block)) || stream.gcount() > 0)
    {
        if (text.size() + static_cast<size_t>(stream.gcount()) > kMaxJsonFileSize)
        {
            error = file.string() + ": file too large";
            return false;
        }
        text.append(block, static_cast<size_t>(stream.gcount()));
    }
    std::string reason;
    if (!JsonWithinLimits(text, kJsonLimits, reason))
    {
        error = file.string() + ": " + reason;
        return false;
    }
    try
    {
        std::istringstream input(text);
        boost::property_tree::read_json(input, tree);
    }
    catch (const boost::property_tree::json_parser_error& parseError)
    {
        error = file.string() + "(" + std::to_string(parseError.line()) + "): " + parseError.message();
        return false;
    }
    return true;
}
} // namespace Brivant::UpdateManager
