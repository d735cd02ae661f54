#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>
#include <string>

namespace Brivant::UpdateManager
{
/** Largest JSON file read (confirm files, scanner definitions). */
constexpr size_t kMaxJsonFileSize = 4u << 20;

/**
    Reads a JSON file of bounded size and nesting and number of values into tree; false with the reason in
    error, which names the file (a file that is no regular one, past the bound or without rights is refused unread).
*/
bool ReadJsonFile(const boost::filesystem::path& file, boost::property_tree::ptree& tree, std::string& error);
} // namespace Brivant::UpdateManager
