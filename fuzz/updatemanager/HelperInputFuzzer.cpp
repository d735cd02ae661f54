// Inputs from outside the process on the install side: helper reply frames and bundle Info.plist files.
// The first byte chooses which reader gets the rest.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "updatemanager/platform/BundleInfo.h"
#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager/Scanner.h"

namespace Platform = Brivant::UpdateManager::Platform;

namespace
{
void ReadFrames(const uint8_t* data, size_t size)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return;
    if (size > 0)
        (void)!write(fds[0], data, size);
    // Ends the stream after the last byte, so a reader waiting for the rest of a cut frame sees
    // the end of the data instead of blocking.
    shutdown(fds[0], SHUT_WR);
    Platform::HelperMessage message;
    while (Platform::ReadHelperMessage(fds[1], message))
    {
    }
    close(fds[0]);
    close(fds[1]);
}

void ReadPlist(const uint8_t* data, size_t size)
{
    // Runs once per process; later inputs reuse the folder, and opening the plist with "wb"
    // empties it each time.
    static const std::string bundle = [] {
        char folder[] = "/tmp/fuzz-bundle-XXXXXX";
        // mkdtemp fills in the X characters in place, so folder holds the real name afterwards.
        const std::string made = mkdtemp(folder) != nullptr ? folder : "/tmp";
        mkdir((made + "/Contents").c_str(), 0700);
        return made;
    }();
    if (FILE* file = std::fopen((bundle + "/Contents/Info.plist").c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::string version;
    Brivant::SharedObject::GetBundleVersionMac(bundle, version);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The selector byte is not passed on: first byte 4 sends the rest to ReadFrames, 7 sends it to
    // ReadPlist.
    if (data[0] % 2 == 0)
        ReadFrames(data + 1, size - 1);
    else
        ReadPlist(data + 1, size - 1);
    return 0;
}
