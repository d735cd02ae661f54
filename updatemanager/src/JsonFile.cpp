#include "JsonFile.h"

#include <boost/property_tree/json_parser.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "LogText.h"

namespace Brivant::UpdateManager
{
bool WriteJsonFile(const boost::filesystem::path& file, const boost::property_tree::ptree& tree, std::string& error)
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
    size_t written = 0;
    while (written < content.size())
    {
        const ssize_t count = ::write(fd, content.data() + written, content.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += static_cast<size_t>(count);
    }
    const bool stored = written == content.size() && ::fsync(fd) == 0;
    const int storeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!stored || !closed || std::rename(temporary.c_str(), file.c_str()) != 0)
    {
        error = file.string() + ": " + std::strerror(stored && closed ? errno : storeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadJsonFile(const boost::filesystem::path& file, boost::property_tree::ptree& tree, std::string& error)
{
    std::ifstream stream(file.string(), std::ios::in | std::ios::binary);
    if (!stream.is_open())
    {
        error = file.string() + ": cannot open file";
        return false;
    }
    std::string text;
    char block[8192];
    while (stream.read(block, sizeof(block)) || stream.gcount() > 0)
    {
        if (text.size() + static_cast<size_t>(stream.gcount()) > kMaxJsonFileSize)
        {
            error = file.string() + ": file too large";
            return false;
        }
        text.append(block, static_cast<size_t>(stream.gcount()));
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
