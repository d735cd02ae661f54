#include "updatemanager_servers/NginxServer.h"

#include <boost/filesystem.hpp>
#include <chrono>
#include <fstream>
#include <thread>

#include "updatemanager_servers/Process.h"

namespace Brivant::UpdateManager::Testing
{
const char* const NginxServer::kBinary = "/usr/sbin/nginx";

NginxServer::NginxServer(const std::string& docRoot, const std::string& workFolder, const std::string& certFile,
                         const std::string& keyFile)
{
    boost::filesystem::create_directories(workFolder);
    for (int attempt = 0; attempt < 5 && !mRunning; ++attempt)
    {
        mPort = FreePort();
        const std::string config = workFolder + "/nginx.conf";
        {
            std::ofstream out(config, std::ios::trunc);
            out << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                << "pid " << workFolder << "/nginx.pid;\n"
                << "error_log " << workFolder << "/error.log warn;\n"
                << "events { worker_connections 64; }\n"
                << "http {\n"
                << "  access_log off;\n  default_type application/octet-stream;\n  sendfile on;\n"
                << "  client_body_temp_path " << workFolder << "/body;\n"
                << "  proxy_temp_path " << workFolder << "/proxy;\n"
                << "  fastcgi_temp_path " << workFolder << "/fastcgi;\n"
                << "  uwsgi_temp_path " << workFolder << "/uwsgi;\n"
                << "  scgi_temp_path " << workFolder << "/scgi;\n"
                << "  server {\n"
                << "    listen 127.0.0.1:" << mPort << " ssl;\n"
                << "    ssl_certificate " << certFile << ";\n"
                << "    ssl_certificate_key " << keyFile << ";\n"
                << "    root " << docRoot << ";\n"
                << "  }\n"
                << "}\n";
        }
        mPid = StartProgram({kBinary, "-e", workFolder + "/error.log", "-p", workFolder + "/", "-c", config},
                            workFolder + "/nginx.out");
        if (mPid < 0)
            return;
        for (int i = 0; i < 100 && !mRunning; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            mRunning = PortAccepts(mPort);
        }
        if (!mRunning)
        {
            StopProgram(mPid);
            mPid = -1;
        }
    }
}

NginxServer::~NginxServer()
{
    StopProgram(mPid);
}

std::string NginxServer::Url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(mPort) + path;
}
} // namespace Brivant::UpdateManager::Testing
