#pragma once

#include <string>
#include <sys/types.h>

namespace Brivant::UpdateManager::Testing
{
/** Debian's nginx serving a folder over HTTPS on 127.0.0.1 with a free port, for real "Range" answers. */
class NginxServer
{
public:
    /** The nginx binary. */
    static const char* const kBinary;

    /** Starts nginx on docRoot with the given server certificate; its files go to workFolder. */
    NginxServer(const std::string& docRoot, const std::string& workFolder, const std::string& certFile,
                const std::string& keyFile);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    /** True once nginx accepts connections. */
    bool IsRunning() const { return mRunning; }

    /** "https://127.0.0.1:<port>" followed by path. */
    std::string Url(const std::string& path) const;

    int Port() const { return mPort; }

private:
    pid_t mPid = -1;
    int mPort = 0;
    bool mRunning = false;
};
} // namespace Brivant::UpdateManager::Testing
