/*
 * Gives a test its own uniquely named temporary directory, created with the object and removed
 * with it.
 */
#include "testmain/TempFolder.h"

#include <boost/filesystem/fstream.hpp>

namespace Brivant::Testing
{
TempFolder::TempFolder()
    : mPath(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("brivant-test-%%%%-%%%%-%%%%"))
{
    boost::filesystem::create_directories(mPath);
}

TempFolder::~TempFolder()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    boost::system::error_code ec;
    boost::filesystem::remove_all(mPath, ec);
}

boost::filesystem::path TempFolder::WriteFile(const std::string& relativePath, const std::string& content) const
{
    const auto target = mPath / relativePath;
    // An output stream creates no folders, so for a/b.txt the folder a must come first.
    boost::filesystem::create_directories(target.parent_path());
    boost::filesystem::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return target;
}
} // namespace Brivant::Testing
