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
namespace
{
// Moves temporary to file, never over a file that is there.
int RenameWithoutReplacing(const char* temporary, const char* file)
{
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, file, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // A file system without the flag: a link fails as well where the name is taken.
    if (::link(temporary, file) != 0)
        return -1;
    ::unlink(temporary);
    return 0;
}
} // namespace

bool WriteJsonFile(const boost::filesystem::path& file, const boost::property_tree::ptree& tree, std::string& error,
                   JsonPlacement placement, FileIdentity* written)
{
    std::ostringstream text;
    boost::property_tree::write_json(text, tree, true);
    const std::string content = text.str();

    std::string pattern = file.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
    {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    const std::string temporary(name.data());
    size_t count = 0;
    while (count < content.size())
    {
        const ssize_t wrote = ::write(fd, content.data() + count, content.size() - count);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;
        count += static_cast<size_t>(wrote);
    }
    const bool stored = count == content.size() && ::fsync(fd) == 0 &&
                        (written == nullptr || DownloadMarks::Identify(fd, *written));
    const int storeErrno = errno;
    const bool closed = ::close(fd) == 0;
    const bool placed = stored && closed &&
                        (placement == JsonPlacement::kReplace ? std::rename(temporary.c_str(), file.c_str())
                                                              : RenameWithoutReplacing(temporary.c_str(), file.c_str())) == 0;
    if (!placed)
    {
        error = file.string() + ": " + std::strerror(stored && closed ? errno : storeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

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
