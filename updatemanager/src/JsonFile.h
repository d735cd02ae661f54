#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>
#include <string>

#include "updatemanager/DownloadMarks.h"

namespace Brivant::UpdateManager
{
/** How WriteJsonFile puts its file in place: over any file of that name, or only where there is none. */
enum class JsonPlacement
{
    kReplace,
    kNewOnly
};

/** Largest JSON file read (confirm files, scanner definitions). */
constexpr size_t kMaxJsonFileSize = 4u << 20;

/**
    Writes tree as indented JSON to a temporary file of its own beside file, flushes it to the disk
    and renames it into place, so that a reader never sees half a file and no other file is
    touched; false with the reason in error. With kNewOnly, a file that is there already stays
    and the write fails. written, when given, receives the identity of the file written.
*/
bool WriteJsonFile(const boost::filesystem::path& file, const boost::property_tree::ptree& tree, std::string& error,
                   JsonPlacement placement = JsonPlacement::kReplace, FileIdentity* written = nullptr);

/**
    Reads a JSON file of bounded size and nesting and number of values into tree; false with the reason in
    error, which names the file (a file that is no regular one, past the bound or without rights is refused unread).
*/
bool ReadJsonFile(const boost::filesystem::path& file, boost::property_tree::ptree& tree, std::string& error);
} // namespace Brivant::UpdateManager
