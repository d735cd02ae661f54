#include "UpdateService.h"

#include <Poco/Crypto/DigestEngine.h>
#include <boost/filesystem.hpp>
#include <fstream>

#include "updatemanager_testsupport/Archives.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant::Updater::Testing
{
namespace fs = boost::filesystem;

const std::string kSku = "ks5-preset-updater";

namespace
{
std::string Md5(const std::string& data)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(data);
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest());
}

const char* const kProgramPath = "opt/Brivant/KS4 Preset Updater/patchmigrator";
const char* const kDownloadPath = "/dl/KS5-Installer.pkg";
} // namespace

std::string ResourcePath(const std::string& sku)
{
    return "/api/resources/soft/" + sku + "/" + UpdateManager::UpdateManager::kNativePlatform + "/latest";
}

std::string ReleaseReply(const std::string& sku, const std::string& version, const std::string& permalink,
                         const std::string& content, const std::string& extraFields)
{
    return "{\"total\": 1, \"resources\": [{" + extraFields + "\"product_sku\": \"" + sku +
           "\", \"name\": \"KS4 Preset Updater\", \"permalink\": \"" + permalink + "\", \"version\": \"" + version +
           "\", \"resources_site_link\": \"https://example.invalid\", \"size\": " + std::to_string(content.size()) +
           ", \"checksum\": \"" + Md5(content) + "\"}]}";
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::vector<std::string>> ReadRecordedStarts(const fs::path& record)
{
    // Per start: the argument count in decimal, then that many entries, each ended by a NUL byte.
    std::vector<std::vector<std::string>> starts;
    const std::string content = ReadFile(record);
    size_t begin = 0;
    auto next = [&](std::string& entry) {
        const size_t end = content.find('\0', begin);
        if (end == std::string::npos)
            return false;
        entry = content.substr(begin, end - begin);
        begin = end + 1;
        return true;
    };
    std::string count;
    while (next(count))
    {
        std::vector<std::string> start(std::stoul(count));
        for (std::string& entry : start)
            if (!next(entry))
                return starts;
        starts.push_back(start);
    }
    return starts;
}

UpdateScenario::UpdateScenario()
{
    fs::create_directories(Downloads());
    fs::create_directories(TargetRoot());
    fs::create_directories(HelperFolder());
}

UpdateScenario::~UpdateScenario()
{
    mHelper.reset();
    UpdateManager::Platform::SetHelperRuntimeFolder("/run/brivant");
}

fs::path UpdateScenario::ProgramInRoot() const
{
    return TargetRoot() / kProgramPath;
}

void UpdateScenario::Publish(const std::string& version, const std::string& package, long dropAfter,
                             const std::string& extraFields)
{
    mService.SetRoute(ResourcePath(kSku),
                      UpdateManager::Testing::Route{ReleaseReply(kSku, version, mService.Url(kDownloadPath), package,
                                                                 extraFields)});
    UpdateManager::Testing::Route download{package};
    download.mDropAfter = dropAfter;
    mService.SetRoute(kDownloadPath, download);
}

std::string UpdateScenario::StubPackage() const
{
    const fs::path payload = mFolder.Path() / "payload";
    const fs::path program = payload / kProgramPath;
    fs::create_directories(program.parent_path());
    fs::copy_file(RECORDING_STUB_PATH, program, fs::copy_options::overwrite_existing);
    const fs::path archive = mFolder.Path() / "package.tar";
    if (!UpdateManager::Testing::MakeTar(payload, archive))
        return {};
    return ReadFile(archive);
}

bool UpdateScenario::StartHelper(const std::string& mode)
{
    // A helper that runs already goes first: the new one takes its socket.
    mHelper.reset();
    mHelper = std::make_unique<UpdateManager::Testing::TestHelperDaemon>(HelperFolder().string(),
                                                                         TargetRoot().string(), mode);
    return mHelper->IsRunning();
}

std::vector<std::string> UpdateScenario::HelperRequests() const
{
    return mHelper ? mHelper->Requests() : std::vector<std::string>{};
}

std::vector<UpdateManager::Testing::SeenRequest> UpdateScenario::DownloadRequests() const
{
    std::vector<UpdateManager::Testing::SeenRequest> downloads;
    for (const auto& request : mService.Requests())
        if (request.mPath == kDownloadPath)
            downloads.push_back(request);
    return downloads;
}
} // namespace Brivant::Updater::Testing
