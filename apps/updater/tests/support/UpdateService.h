#pragma once

#include <boost/filesystem/path.hpp>
#include <memory>
#include <string>
#include <vector>

#include "updatemanager_testsupport/TestHttpsServer.h"
#include "testmain/TempFolder.h"

namespace Brivant::UpdateManager::Testing
{
class TestHelperDaemon;
}

namespace Brivant::Updater::Testing
{
/** The product the tests update. */
extern const std::string kSku;

/** The service path of a product's latest release on this platform. */
std::string ResourcePath(const std::string& sku);

/** A service reply describing one release; extraFields ("\"key\": value, ...") go into the resource. */
std::string ReleaseReply(const std::string& sku, const std::string& version, const std::string& permalink,
                         const std::string& content, const std::string& extraFields = "");

std::string ReadFile(const boost::filesystem::path& path);

/** The argument vectors recorded by the recording stub, one per start, in order. */
std::vector<std::vector<std::string>> ReadRecordedStarts(const boost::filesystem::path& record);

/**
    A temporary root for one update: a home folder (whose Downloads receives the installer), the
    loopback update service, a target root for the installer helper and its socket folder.
*/
class UpdateScenario
{
public:
    UpdateScenario();
    ~UpdateScenario();
    UpdateScenario(const UpdateScenario&) = delete;
    UpdateScenario& operator=(const UpdateScenario&) = delete;

    /** Publishes version of the product with the package content; the download is cut after dropAfter bytes of each response when not negative. */
    void Publish(const std::string& version, const std::string& package, long dropAfter = -1,
                 const std::string& extraFields = "");

    /** A package (a tar payload) that installs the recording stub at ProgramInRoot(). */
    std::string StubPackage() const;

    /** Starts the installer helper in mode (see the test helper daemon); false when it did not come up. */
    bool StartHelper(const std::string& mode);
    /** Requests the helper received ("updater", a tab, the request). */
    std::vector<std::string> HelperRequests() const;

    boost::filesystem::path Home() const { return mFolder.Path() / "home"; }
    boost::filesystem::path Downloads() const { return Home() / "Downloads"; }
    boost::filesystem::path InstallerFile() const { return Downloads() / kPackageName; }
    boost::filesystem::path ConfirmFile() const { return Downloads() / (std::string(kPackageName) + ".confirm"); }
    boost::filesystem::path HelperFolder() const { return mFolder.Path() / "run"; }
    boost::filesystem::path TargetRoot() const { return mFolder.Path() / "root"; }
    /** Where the package puts the program that is started again (a blank in its name). */
    boost::filesystem::path ProgramInRoot() const;
    boost::filesystem::path Record() const { return mFolder.Path() / "starts.bin"; }
    boost::filesystem::path Folder() const { return mFolder.Path(); }

    UpdateManager::Testing::TestHttpsServer& Service() { return mService; }
    /** The requests for the installer file. */
    std::vector<UpdateManager::Testing::SeenRequest> DownloadRequests() const;

    static constexpr const char* kPackageName = "KS5-Installer.pkg";

private:
    Brivant::Testing::TempFolder mFolder;
    UpdateManager::Testing::TestHttpsServer mService;
    std::unique_ptr<UpdateManager::Testing::TestHelperDaemon> mHelper;
};
} // namespace Brivant::Updater::Testing
