/*
 * Makes and removes a copy of one file inside a freshly created temporary folder. mFolder is
 * non-empty only while there is a folder to delete, and both the destructor and Remove rely on
 * that.
 */
#include "PrivateTemporaryCopy.h"

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace Brivant
{
namespace fs = boost::filesystem;

namespace
{
const char* const kCopyName = "PatchMigTemp";
} // namespace

PrivateTemporaryCopy::~PrivateTemporaryCopy()
{
    // With the error code, a failed removal does not throw out of the destructor.
    boost::system::error_code error;
    if (!mFolder.empty())
        fs::remove_all(mFolder, error);
}

void PrivateTemporaryCopy::Make(const std::string& source)
{
    Remove();
    const std::string pattern = (fs::temp_directory_path() / (std::string(kCopyName) + "-XXXXXX")).string();
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    // Set before mkdtemp so that GetPath has something to report if that call fails.
    mPath = pattern + "/" + kCopyName;
    if (::mkdtemp(folder.data()) == nullptr)
        throw fs::filesystem_error("mkdtemp", pattern, boost::system::error_code(errno, boost::system::system_category()));
    // Recorded before the copy, so a copy that throws still leaves the folder to be cleaned up.
    mFolder = folder.data();
    mPath = mFolder + "/" + kCopyName;
    fs::copy_file(source, mPath, fs::copy_options::overwrite_existing);
}

void PrivateTemporaryCopy::Remove()
{
    if (mFolder.empty())
        return;
    // If this throws, mFolder keeps its value and the removal can be tried again.
    fs::remove_all(mFolder);
    mFolder.clear();
}
} // namespace Brivant
