#pragma once

#include <boost/filesystem.hpp>
#include <string>

#include "foundation/Log.h"

namespace Brivant
{
/**
    Calls visit(path) for every regular file below folder, at any depth, in the order the file
    system lists them; folder links are not followed and unreadable folders are skipped. A walk
    error ends the walk with a log line: what was visited so far stands.
*/
template <typename Visit>
void ForEachRegularFile(const std::string& folder, Visit visit)
{
    namespace fs = boost::filesystem;
    boost::system::error_code error;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    for (const fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error))
    {
        boost::system::error_code statusError;
        if (fs::is_regular_file(entry->status(statusError)) && !statusError)
            visit(entry->path());
    }
    if (error)
        BrivantLog("preset", kLogError, "Could not walk ", folder, " : ", error.message());
}
} // namespace Brivant
