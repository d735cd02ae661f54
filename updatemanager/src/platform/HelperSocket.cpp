#include "updatemanager/platform/HelperSocket.h"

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
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((length >> shift) & 0xFF);
}

bool ReadLength(const std::string& data, size_t& pos, uint32_t& length)
{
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
    if (!ReadLength(data, pos, length) || data.size() - pos < length)
        return false;
    text.assign(data, pos, length);
    pos += length;
    return true;
}

/** One socket message of bytes with room for one descriptor beside them. */
struct RightsMessage
{
    RightsMessage(char* data, size_t size)
        : mPart{data, size}
    {
        mHeader.msg_iov = &mPart;
        mHeader.msg_iovlen = 1;
        mHeader.msg_control = mControl;
        mHeader.msg_controllen = sizeof mControl;
    }
    RightsMessage(const RightsMessage&) = delete;
    RightsMessage& operator=(const RightsMessage&) = delete;

    iovec mPart;
    alignas(cmsghdr) char mControl[CMSG_SPACE(sizeof(int))] = {};
    msghdr mHeader{};
};

// Sends the first bytes of data with attached as ancillary data.
ssize_t SendWithDescriptor(int fd, const char* data, size_t size, int attached)
{
    RightsMessage message(const_cast<char*>(data), size);
    cmsghdr* rights = CMSG_FIRSTHDR(&message.mHeader);
    rights->cmsg_level = SOL_SOCKET;
    rights->cmsg_type = SCM_RIGHTS;
    rights->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(rights), &attached, sizeof(int));
    return sendmsg(fd, &message.mHeader, MSG_NOSIGNAL);
}

// Receives the first bytes of a frame, keeping a descriptor that came with them (and closing any other).
ssize_t ReceiveWithDescriptor(int fd, char* data, size_t size, int& attached)
{
    RightsMessage message(data, size);
    const ssize_t received = recvmsg(fd, &message.mHeader, MSG_CMSG_CLOEXEC);
    for (cmsghdr* item = CMSG_FIRSTHDR(&message.mHeader); received > 0 && item != nullptr;
         item = CMSG_NXTHDR(&message.mHeader, item))
    {
        if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i)
        {
            int descriptor = -1;
            std::memcpy(&descriptor, CMSG_DATA(item) + i * sizeof(int), sizeof(int));
            if (attached < 0)
                attached = descriptor;
            else
                close(descriptor);
        }
    }
    return received;
}

bool WriteAll(int fd, const char* data, size_t size, int attached)
{
    while (size > 0)
    {
        const ssize_t written =
            attached >= 0 ? SendWithDescriptor(fd, data, size, attached) : send(fd, data, size, MSG_NOSIGNAL);
        if (written > 0)
            attached = -1;
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, char* data, size_t size, int* attached)
{
    while (size > 0)
    {
        int descriptor = attached != nullptr ? *attached : -1;
        const ssize_t received = ReceiveWithDescriptor(fd, data, size, descriptor);
        const int receiveErrno = errno;
        if (attached != nullptr)
            *attached = descriptor;
        else if (descriptor >= 0)
            close(descriptor);
        if (received < 0 && receiveErrno == EINTR)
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

bool WriteHelperMessage(int fd, const HelperMessage& message, int attached)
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
    return WriteAll(fd, frame.data(), frame.size(), attached);
}

bool ReadHelperMessage(int fd, HelperMessage& message, int* attached)
{
    if (attached != nullptr)
        *attached = -1;
    const auto fail = [attached] {
        if (attached != nullptr && *attached >= 0)
        {
            close(*attached);
            *attached = -1;
        }
        return false;
    };
    char header[4];
    if (!ReadAll(fd, header, sizeof(header), attached))
        return fail();
    size_t pos = 0;
    uint32_t size = 0;
    ReadLength(std::string(header, sizeof(header)), pos, size);
    if (size > kMaxHelperMessageSize)
        return fail();
    std::string body(size, '\0');
    if (size > 0 && !ReadAll(fd, body.data(), size, attached))
        return fail();
    message.clear();
    for (pos = 0; pos < body.size();)
    {
        std::string key;
        std::string value;
        if (!ReadString(body, pos, key) || !ReadString(body, pos, value))
            return fail();
        message[key] = value;
    }
    return true;
}
} // namespace Brivant::UpdateManager::Platform
