#pragma once

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <iterator>
#include <string>
#include <vector>

namespace Brivant::Testing
{
/** The whole content of the file at path. */
inline std::string ReadAll(const boost::filesystem::path& path)
{
    boost::filesystem::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/** Every regular file below folder, relative to it, sorted. */
inline std::vector<std::string> FilesBelow(const boost::filesystem::path& folder)
{
    namespace fs = boost::filesystem;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator entry(folder), end; entry != end; ++entry)
        if (fs::is_regular_file(entry->status()))
            files.push_back(fs::relative(entry->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}
} // namespace Brivant::Testing
