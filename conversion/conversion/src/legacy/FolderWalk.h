#pragma once

#include <boost/filesystem.hpp>
#include <string>
#include <vector>

#include "QuotedText.h"
#include "foundation/Log.h"

namespace Brivant
{
/** Logs a folder or file below a product's legacy folder that could not be read; the scan goes on without it. */
inline void LogUnreadable(const boost::filesystem::path& path, const boost::system::error_code& error)
{
    BrivantLog("preset", kLogError, "Could not read ", QuotedText(path.string()), " : ", error.message(),
               "; the presets in it are not listed");
}

/**
    Calls visit(entry) for every entry of folder (not below it), in the order the file system lists
    them. A folder that cannot be opened or read to its end is named in the log; what was visited
    of it stands.
*/
template <typename Visit>
void ForEachEntry(const boost::filesystem::path& folder, Visit visit)
{
    namespace fs = boost::filesystem;
    boost::system::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        visit(*entries);
    if (error)
        LogUnreadable(folder, error);
}

/**
    Calls visit(path) for every regular file below folder, at any depth, in the order the file
    system lists them, each folder's content before the next entry of its parent; folder links are
    not followed. passOver(path, isFolder) is called for every other entry: a folder (before it is
    entered), and a fifo, socket or device, or a link to one or to a folder, which the walk passes
    over (a link to nothing is none). A folder that cannot be opened or read to its end (no
    permission, a path beyond the system's limit, removed meanwhile) is named in the log and skipped
    alone, with what was visited of it; the walk goes on with the rest.
*/
template <typename Visit, typename PassOver>
void ForEachRegularFile(const std::string& folder, Visit visit, PassOver passOver)
{
    namespace fs = boost::filesystem;
    std::vector<fs::directory_iterator> open;
    const auto enter = [&](const fs::path& path) {
        boost::system::error_code error;
        fs::directory_iterator entries(path, error);
        if (error)
            LogUnreadable(path, error);
        else
            open.push_back(std::move(entries));
    };
    enter(folder);
    while (!open.empty())
    {
        fs::directory_iterator& entries = open.back();
        if (entries == fs::directory_iterator())
        {
            open.pop_back();
            continue;
        }
        const fs::path path = entries->path();
        boost::system::error_code error;
        const fs::file_status link = entries->symlink_status(error);
        const bool isFolder = !error && fs::is_directory(link);
        const bool isFile = !error && !isFolder && fs::is_regular_file(entries->status(error)) && !error;
        // A link to nothing is no preset; an entry that cannot be examined is named.
        if (error && error != boost::system::errc::no_such_file_or_directory)
            LogUnreadable(path, error);
        // The entry is taken before the iterator moves on: entering a folder adds to open.
        boost::system::error_code next;
        entries.increment(next);
        if (next)
        {
            LogUnreadable(path.parent_path(), next);
            open.pop_back();
        }
        if (isFolder)
        {
            passOver(path, true);
            enter(path);
        }
        else if (isFile)
            visit(path);
        else if (!error)
            passOver(path, false);
    }
}

/** ForEachRegularFile, passing over what is no regular file without a word. */
template <typename Visit>
void ForEachRegularFile(const std::string& folder, Visit visit)
{
    ForEachRegularFile(folder, visit, [](const boost::filesystem::path&, bool) {});
}
} // namespace Brivant
