#include "platform/HelperSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace Brivant::UpdateManager::Platform
{
namespace
{
std::mutex gFolderMutex;
std::string gRuntimeFolder = "/run/brivant";

void AppendLength(std::string& out, size_t length)
{
    // The highest byte goes first, whatever the host's byte order: 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((length >> shift) & 0xFF);
}

bool ReadLength(const std::string& data, size_t& pos, uint32_t& length)
{
    // Callers keep pos at or below data.size(), so the unsigned subtraction cannot wrap.
    if (data.size() - pos < 4)
        return false;
    length = 0;
    for (int i = 0; i < 4; ++i)
        length = (length << 8) | static_cast<unsigned char>(data[pos + static_cast<size_t>(i)]);
    pos += 4;
    return true;
}

bool ReadString(const std::string& data, size_t& pos, std::string& text)
{
    uint32_t length = 0;
    // Comparing with the bytes left, not pos + length with the size, keeps a huge length from
    // overflowing the sum.
    if (!ReadLength(data, pos, length) || data.size() - pos < length)
        return false;
    text.assign(data, pos, length);
    pos += length;
    return true;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t received = recv(fd, data, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        data += received;
        size -= static_cast<size_t>(received);
    }
    return true;
}
} // namespace

std::string GetHelperRuntimeFolder()
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    return gRuntimeFolder;
}

void SetHelperRuntimeFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gRuntimeFolder = folder;
}

std::string HelperSocketPath(const std::string& serviceName)
{
    return GetHelperRuntimeFolder() + "/" + serviceName + ".sock";
}

int ConnectToHelper(const std::string& serviceName, bool privileged)
{
    const std::string path = HelperSocketPath(serviceName);
    sockaddr_un address{};
    // The path must fit with its terminating zero: a 108-byte sun_path takes at most 107
    // characters.
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    if (privileged)
    {
        // The kernel supplies these credentials, so they do not depend on anything the peer sends.
        ucred peer{};
        socklen_t length = sizeof(peer);
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || (peer.uid != 0 && peer.uid != getuid()))
        {
            close(fd);
            return -1;
        }
    }
    return fd;
}

bool WriteHelperMessage(int fd, const HelperMessage& message)
{
    std::string body;
    for (const auto& [key, value] : message)
    {
        AppendLength(body, key.size());
        body += key;
        AppendLength(body, value.size());
        body += value;
    }
    if (body.size() > kMaxHelperMessageSize)
        return false;
    std::string frame;
    AppendLength(frame, body.size());
    frame += body;
    return WriteAll(fd, frame.data(), frame.size());
}

bool ReadHelperMessage(int fd, HelperMessage& message)
{
    char header[4];
    if (!ReadAll(fd, header, sizeof(header)))
        return false;
    size_t pos = 0;
    uint32_t size = 0;
    ReadLength(std::string(header, sizeof(header)), pos, size);
    if (size > kMaxHelperMessageSize)
        return false;
    std::string body(size, '\0');
    if (size > 0 && !ReadAll(fd, body.data(), size))
        return false;
    message.clear();
    for (pos = 0; pos < body.size();)
    {
        std::string key;
        std::string value;
        if (!ReadString(body, pos, key) || !ReadString(body, pos, value))
            return false;
        message[key] = value;
    }
    return true;
}
} // namespace Brivant::UpdateManager::Platform
