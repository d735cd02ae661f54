#include "presetfiles/RunMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include "presetfiles/ReplacementFile.h"
#include "foundation/FileReading.h"
#include "foundation/Log.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/** Far more than a mark holds. */
constexpr std::size_t kMaxMarkBytes = 4096;
} // namespace

RunMark::RunMark(const std::string& path, const std::string& text) : mPath(path)
{
    // In the folder the run saves into, which it may be the first to make.
    boost::system::error_code error;
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path(), error);
    ReplacementFile file(path);
    mWritten = file.Write(text) && file.Commit();
    if (!mWritten)
        BrivantLog("preset", kLogWarning, "Cannot mark the run under way at ", path);
}

RunMark::~RunMark()
{
    if (mWritten)
        ::unlink(mPath.c_str());
}

std::optional<std::string> RunMark::LeftAt(const std::string& path)
{
    try
    {
        std::string text;
        if (ReadRegularFileAt(AT_FDCWD, path, path, kMaxMarkBytes, text))
            return text;
    }
    catch (const FileRefused& refused)
    {
        BrivantLog("preset", kLogWarning, "Not a mark of a run : ", refused.what());
    }
    return std::nullopt;
}
} // namespace Brivant::JuceBrivantLib
