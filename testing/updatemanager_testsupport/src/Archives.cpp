#include "updatemanager_testsupport/Archives.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "updatemanager_servers/Process.h"

namespace Brivant::UpdateManager::Testing
{
bool MakeTar(const boost::filesystem::path& folder, const boost::filesystem::path& archive, const std::string& compressor)
{
    std::vector<std::string> arguments = {"/usr/bin/tar", "-c", "-f", archive.string(), "-C", folder.string(), "."};
    if (!compressor.empty())
        arguments.insert(arguments.begin() + 1, "--use-compress-program=" + compressor);
    return RunProgram(arguments) == 0;
}

namespace
{
constexpr size_t kBlock = 512;

// An octal field of width bytes: width - 1 digits, then a NUL.
void PutOctal(char* field, size_t width, unsigned long long value)
{
    for (size_t i = width - 1; i-- > 0; value /= 8)
        field[i] = static_cast<char>('0' + value % 8);
    field[width - 1] = '\0';
}

std::string ReadText(const boost::filesystem::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

bool WriteTar(const boost::filesystem::path& archive, const std::vector<TarMember>& members)
{
    std::ofstream out(archive.string(), std::ios::binary | std::ios::trunc);
    for (const TarMember& member : members)
    {
        char header[kBlock] = {};
        std::strncpy(header, member.mName.c_str(), 99);
        PutOctal(header + 100, 8, member.mMode);
        PutOctal(header + 108, 8, 0);
        PutOctal(header + 116, 8, 0);
        PutOctal(header + 124, 12, member.mType == '0' ? member.mContent.size() : 0);
        PutOctal(header + 136, 12, 1798416000);
        header[156] = member.mType;
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        std::strcpy(header + 265, "root");
        std::strcpy(header + 297, "root");
        PutOctal(header + 329, 8, member.mMajor);
        PutOctal(header + 337, 8, member.mMinor);
        // The checksum counts its own field as blanks.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (const char c : header)
            sum += static_cast<unsigned char>(c);
        PutOctal(header + 148, 7, sum);
        out.write(header, kBlock);
        if (member.mType == '0')
        {
            out << member.mContent;
            out << std::string((kBlock - member.mContent.size() % kBlock) % kBlock, '\0');
        }
    }
    out << std::string(2 * kBlock, '\0');
    return static_cast<bool>(out);
}

SlowXz::SlowXz(const boost::filesystem::path& folder, std::chrono::seconds delay)
    : mFolder(folder)
{
    boost::filesystem::create_directories(folder);
    const boost::filesystem::path script = folder / "xz";
    std::ofstream(script.string(), std::ios::trunc)
        << "#!/bin/sh\n"
        << "echo $$ >> '" << (folder / "starts").string() << "'\n"
        << "sleep " << delay.count() << "\n"
        << "exec /usr/bin/xz \"$@\"\n";
    boost::filesystem::permissions(script, boost::filesystem::owner_all | boost::filesystem::group_exe |
                                               boost::filesystem::others_exe | boost::filesystem::group_read |
                                               boost::filesystem::others_read);
}

std::string SlowXz::SearchPath() const
{
    const char* path = std::getenv("PATH");
    return mFolder.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

std::vector<pid_t> SlowXz::Starts() const
{
    std::vector<pid_t> starts;
    std::istringstream lines(ReadText(mFolder / "starts"));
    for (long pid = 0; lines >> pid;)
        starts.push_back(static_cast<pid_t>(pid));
    return starts;
}

bool SlowXz::WaitForStarts(size_t count, std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Starts().size() < count)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool IsRunning(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool WaitUntilEnded(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (IsRunning(pid))
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void MakeBundle(const boost::filesystem::path& bundle, const std::string& version)
{
    boost::filesystem::create_directories(bundle / "Contents");
    std::ofstream plist((bundle / "Contents" / "Info.plist").string(), std::ios::trunc);
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          << "<plist version=\"1.0\">\n<dict>\n"
          << "  <key>CFBundleName</key>\n  <string>Bundle</string>\n"
          << "  <key>CFBundleVersion</key>\n  <string>" << version << "</string>\n"
          << "</dict>\n</plist>\n";
}
} // namespace Brivant::UpdateManager::Testing
