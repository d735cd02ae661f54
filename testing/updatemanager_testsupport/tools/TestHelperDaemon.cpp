// A stand-in for the privileged installer helper: serves one Unix-domain socket, accepts only
// callers of the expected user id and only the install request, and installs the package (a tar
// payload) that came with it as a descriptor into its target root with an argument vector. The
// path in the request is never looked up: what the caller checked is what is installed.
//
// updatemanager_test_helper <socket> <target root> <mode> <request log> <uid>
// mode: ok (install, reply "ok"), wrong (reply "OK"), die (exit on the first request),
//       silent (never reply), nomessage (reply without "message").
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager/platform/Process.h"

namespace Platform = Brivant::UpdateManager::Platform;

namespace
{
const std::string kRequestStart = "run /usr/sbin/installer -verboseR -target / -pkg ";

std::string Install(const std::string& request, int package, const std::string& targetRoot)
{
    if (request.rfind(kRequestStart, 0) != 0)
        return "refused: unknown request";
    const std::string path = request.substr(kRequestStart.size());
    struct stat info {};
    if (path.empty() || path[0] != '/' || package < 0 || fstat(package, &info) != 0 || !S_ISREG(info.st_mode))
        return "refused: no package";
    const int status =
        Platform::RunProcess({"/usr/bin/tar", "-x", "--no-same-owner", "-f", "/dev/fd/0", "-C", targetRoot},
                             std::string(), 0, nullptr, Platform::ToolFiles{package, -1, false});
    return status == 0 ? "ok" : "install failed";
}

void Serve(int client, const std::string& targetRoot, const std::string& mode, const std::string& requestLog,
           uid_t expectedUid)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != expectedUid)
        return;
    Platform::HelperMessage request;
    int package = -1;
    while (Platform::ReadHelperMessage(client, request, &package))
    {
        {
            std::ofstream log(requestLog, std::ios::app);
            log << request["source"] << '\t' << request["message"] << '\n';
        }
        if (mode == "die")
            _exit(3);
        if (mode == "silent")
        {
            pause();
            continue;
        }
        Platform::HelperMessage reply;
        if (mode == "wrong")
            reply["message"] = "OK";
        else if (mode != "nomessage")
            reply["message"] =
                request["source"] == "updater" ? Install(request["message"], package, targetRoot) : "refused";
        if (package >= 0)
            close(package);
        if (!Platform::WriteHelperMessage(client, reply))
            return;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const std::string socketPath = argv[1];
    const std::string targetRoot = argv[2];
    const std::string mode = argv[3];
    const std::string requestLog = argv[4];
    const uid_t expectedUid = static_cast<uid_t>(std::stoul(argv[5]));
    signal(SIGPIPE, SIG_IGN);

    sockaddr_un address{};
    if (socketPath.size() >= sizeof(address.sun_path))
        return 2;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    const std::string temporary = socketPath + ".new";
    sockaddr_un bound = address;
    std::memcpy(bound.sun_path, temporary.c_str(), temporary.size() + 1);
    unlink(temporary.c_str());
    if (temporary.size() >= sizeof(address.sun_path) ||
        bind(server, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0 || listen(server, 8) != 0 ||
        rename(temporary.c_str(), socketPath.c_str()) != 0)
        return 2;
    while (true)
    {
        const int client = accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        Serve(client, targetRoot, mode, requestLog, expectedUid);
        close(client);
    }
}
