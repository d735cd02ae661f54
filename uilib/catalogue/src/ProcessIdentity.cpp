#include "catalogue/ProcessIdentity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace Brivant::JuceBrivantLib
{
namespace
{
// Linux names a boot, a process namespace and a process's start; "/proc" tells them.
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::string HostName()
{
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof(buffer) - 1) != 0)
        return {};
    return buffer;
}

std::string BootId()
{
    return ReadFirstLine("/proc/sys/kernel/random/boot_id");
}

std::string ProcessNamespace()
{
    char buffer[64] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

/** A process's state letter (field 3 of its stat) and its start time in clock ticks since the boot (field 22). */
struct ProcessStat
{
    std::string state;
    std::string start;
};

ProcessStat ReadStat(long pid)
{
    const std::string stat = ReadFirstLine("/proc/" + std::to_string(pid) + "/stat");
    // The command name (field 2) may hold blanks and parentheses: the fields after it follow its last ')'.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(end + 1));
    ProcessStat result;
    std::string field;
    for (int index = 3; index <= 22; ++index)
    {
        if (!(fields >> field))
            return {};
        if (index == 3)
            result.state = field;
    }
    result.start = field;
    return result;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

constexpr char kSeparator = '|';
} // namespace

std::string CurrentProcessIdentity()
{
    const long pid = static_cast<long>(::getpid());
    const std::string host = HostName();
    const std::string boot = BootId();
    const std::string space = ProcessNamespace();
    const std::string start = ReadStat(pid).start;
    if (host.empty() || host.find(kSeparator) != std::string::npos || boot.empty() || space.empty() || start.empty())
        return {};
    return host + kSeparator + boot + kSeparator + space + kSeparator + std::to_string(pid) + kSeparator + start;
}

ProcessState GetProcessState(const std::string& identity)
{
    const std::vector<std::string> parts = Split(identity, kSeparator);
    if (parts.size() != 5 || parts[3].empty() || parts[3].find_first_not_of("0123456789") != std::string::npos ||
        parts[3].size() > 9)
        return ProcessState::Unknown;
    // A process of another machine, or of another process namespace (whose ids are its own), tells nothing here.
    if (parts[0] != HostName() || parts[2] != ProcessNamespace())
        return ProcessState::Unknown;
    const std::string boot = BootId();
    if (boot.empty())
        return ProcessState::Unknown;
    if (parts[1] != boot)
        return ProcessState::Gone;
    const long pid = std::stol(parts[3]);
    if (pid <= 0)
        return ProcessState::Unknown;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return ProcessState::Gone;
    const ProcessStat stat = ReadStat(pid);
    // Ended but not yet reaped by its parent: a zombie ('Z') or dead ('X') process.
    if (stat.start.empty() || stat.state == "Z" || stat.state == "X")
        return ProcessState::Gone;
    // The same id given to a later process.
    return stat.start == parts[4] ? ProcessState::Running : ProcessState::Gone;
}
} // namespace Brivant::JuceBrivantLib
