/*
 * Loads a JSON file into a property tree in three steps, each of which can refuse it: a bounded
 * read, a scan of the raw text against limits, and the parse.
 */
#include "JsonFile.h"

#include <boost/property_tree/json_parser.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "foundation/FileReading.h"
#include "updatemanager/LogText.h"

namespace Brivant::UpdateManager
{
bool ReadJsonFile(const boost::filesystem::path& file, boost::property_tree::ptree& tree, std::string& error)
{
    // A regular file within the bound alone: a fifo blocked the reader, a device took memory.
    std::string text;
    try
    {
        text = ReadOutsideFile(file.string(), kMaxJsonFileSize);
    }
    catch (const FileRefused& refused)
    {
        error = refused.what();
        return false;
    }
    std::string reason;
    // Scanned before read_json, so that a small file with extreme nesting or a flood of values is
    // turned away before a tree is built from it.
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
        // Takes the form path(line): message.
        error = file.string() + "(" + std::to_string(parseError.line()) + "): " + parseError.message();
        return false;
    }
    return true;
}
} // namespace Brivant::UpdateManager
