#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <Poco/Crypto/DigestEngine.h>
#include <Poco/HMACEngine.h>
#include <Poco/SHA1Engine.h>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "updatemanager_testsupport/Archives.h"
#include "updatemanager_testsupport/HttpFixture.h"
#include "logcapture/LogCapture.h"
#include "updatemanager_testsupport/PlatformFakes.h"
#include "updatemanager/platform/HelperSocket.h"
#include "updatemanager_servers/Process.h"
#include "updatemanager_testsupport/TestHttpsServer.h"
#include "platform/DiskImages.h"
#include "platform/VolumeLock.h"
#include "testmain/HostileFiles.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "testmain/Unprivileged.h"
#include "updatemanager/DownloadMarks.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant::UpdateManager
{
namespace
{
namespace fs = boost::filesystem;
using Brivant::Testing::LogCapture;
using Testing::Route;
using Testing::TestHttpsServer;

const std::string kSku = "ks5-preset-updater";
const ProductKey kKey{kSku, ProductType::kSoft};

std::string Md5(const std::string& data)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(data);
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Reply(const std::string& sku, const std::string& version, const std::string& permalink,
                  const std::string& content)
{
    return "{\"total\": 1, \"resources\": [{\"product_sku\": \"" + sku + "\", \"name\": \"KS5 Preset Updater\", " +
           "\"permalink\": \"" + permalink + "\", \"version\": \"" + version + "\", " +
           "\"resources_site_link\": \"https://example.invalid\", \"size\": " + std::to_string(content.size()) +
           ", \"checksum\": \"" + Md5(content) + "\"}]}";
}

std::string ResourcePath(const std::string& sku, const std::string& type = "soft")
{
    return "/api/resources/" + type + "/" + sku + "/" + UpdateManager::kNativePlatform + "/latest";
}

/** Records every event of a manager as text. */
class Events : public IEventListener<ProductListChangedEvent>,
               public IEventListener<ProductChangedEvent>,
               public IEventListener<DownloadProgressEvent>,
               public IEventListener<InstallFinishedEvent>
{
public:
    explicit Events(UpdateManager& manager)
        : mManager(manager)
    {
        manager.AddListener(static_cast<IEventListener<ProductListChangedEvent>*>(this));
        manager.AddListener(static_cast<IEventListener<ProductChangedEvent>*>(this));
        manager.AddListener(static_cast<IEventListener<DownloadProgressEvent>*>(this));
        manager.AddListener(static_cast<IEventListener<InstallFinishedEvent>*>(this));
    }
    ~Events() override
    {
        mManager.RemoveListener(static_cast<IEventListener<ProductListChangedEvent>*>(this));
        mManager.RemoveListener(static_cast<IEventListener<ProductChangedEvent>*>(this));
        mManager.RemoveListener(static_cast<IEventListener<DownloadProgressEvent>*>(this));
        mManager.RemoveListener(static_cast<IEventListener<InstallFinishedEvent>*>(this));
    }

    void notify(const ProductListChangedEvent&) override { mSeen.push_back("list"); }
    void notify(const ProductChangedEvent& e) override { mSeen.push_back("changed " + e.mSku + " " + e.mType); }
    void notify(const DownloadProgressEvent& e) override
    {
        if (e.mFinished)
            mSeen.push_back("downloaded " + e.mSku + " " + std::to_string(static_cast<int>(e.mProgress)));
    }
    void notify(const InstallFinishedEvent& e) override
    {
        mSeen.push_back("installed " + e.mSku + (e.mSuccess ? " success" : " failure"));
    }

    size_t Count(const std::string& text) const { return static_cast<size_t>(std::count(mSeen.begin(), mSeen.end(), text)); }

    std::vector<std::string> mSeen;

private:
    UpdateManager& mManager;
};

class UpdateManagerTest : public Testing::TrustTestCa
{
protected:
    void SetUp() override
    {
        TrustTestCa::SetUp();
        Platform::SetVolumesFolder((mFolder.Path() / "Volumes").string());
        Platform::SetHelperRuntimeFolder((mFolder.Path() / "run").string());
    }

    void TearDown() override
    {
        Platform::SetVolumesFolder("");
        Platform::SetHelperRuntimeFolder("/run/brivant");
        TrustTestCa::TearDown();
    }

    std::unique_ptr<UpdateManager> Manager(const std::string& server, const std::string& scanner = "")
    {
        auto manager = std::make_unique<UpdateManager>(scanner, server, UpdateManager::kNativePlatform);
        manager->SetDownloadDirectory(Downloads().string() + "/");
        return manager;
    }

    fs::path Downloads() const { return mFolder.Path() / "Downloads"; }

    // Polls until the product reaches status or the time runs out.
    static bool PollUntil(UpdateManager& manager, UpdateStatus status, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end)
        {
            manager.ProcessState();
            if (manager.GetProduct(kKey).mInstaller.GetStatus() == status)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Polls and collects finished installers until events reports one.
    static bool PollUntilInstalled(UpdateManager& manager, const Events& events)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            manager.ProcessState();
            manager.ProcessCompletedInstallers();
            for (const auto& seen : events.mSeen)
                if (seen.rfind("installed ", 0) == 0)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    Brivant::Testing::TempFolder mFolder;
};
} // namespace

TEST_F(UpdateManagerTest, TheDownloadFolderFollowsHome)
{
    const std::string home = std::getenv("HOME");
    EXPECT_EQ(UpdateManager("", kProdServer, "linux").GetDownloadDirectory(), home + "/Downloads/");
    unsetenv("HOME");
    const std::string unexpanded = UpdateManager("", kProdServer, "linux").GetDownloadDirectory();
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(unexpanded, "~/Downloads/");
}

TEST_F(UpdateManagerTest, WhatAKilledRunLeftInTheVolumesFolderGoesAtTheNextStart)
{
    // A run killed while it extracts an image: its mount point holds part of a package.
    const fs::path volumes = mFolder.Path() / "Volumes";
    const fs::path left = volumes / "updatemanager";
    fs::create_directories(volumes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        Platform::VolumeLock lock;
        if (lock.Acquire(left.string()) && mkdir(left.c_str(), 0700) == 0)
        {
            std::ofstream((left / "zeros.pkg").string()) << std::string(100000, '\0');
            raise(SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(left / "zeros.pkg"));
    // A mount point that a running install holds stays.
    Platform::VolumeLock running;
    ASSERT_TRUE(running.Acquire((volumes / "updatemanager-1").string()));
    fs::create_directories(volumes / "updatemanager-1");

    auto manager = Manager("https://127.0.0.1:1");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(Platform::VolumeLock::LockFile(left.string())));
    EXPECT_TRUE(fs::exists(volumes / "updatemanager-1"));
}

TEST_F(UpdateManagerTest, InstallerFilesAreTheLastSegmentOfTheAddressMadeSafeInTheDownloadFolder)
{
    TestHttpsServer service;
    const std::string folder = Downloads().string() + "/";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://example.invalid/dl/Setup%20KS5.dmg", folder + "Setup%20KS5.dmg"},
        {"https://example.invalid/dl/Setup.dmg?id=3", folder + "Setup.dmg_id_3"},
        {"Setup.dmg", folder + "Setup.dmg"},
        {"https://example.invalid/dl/", folder},
        {"", folder},
        {"https://example.invalid/dl/..", folder},
        {"https://example.invalid/dl/KS5 -target /elsewhere -allowUntrusted x.pkg", folder + "elsewhere_-allowUntrusted_x.pkg"},
        {"https://example.invalid/dl/-allowUntrusted x.pkg", folder + "_allowUntrusted_x.pkg"},
        {"https://example.invalid/dl/Setup\\tKS5\\n.pkg", folder + "Setup_KS5_.pkg"},
        {"https://example.invalid/dl/Sétup.pkg", folder + "S__tup.pkg"},
        {"https://joe:secret@example.invalid", folder + "example.invalid"},
        {"https://example.invalid/dl/" + std::string(300, 'a') + ".dmg", folder + std::string(124, 'a') + ".dmg"},
    };
    auto manager = Manager(service.Url(""));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string sku = "p" + std::to_string(i);
        service.SetRoute(ResourcePath(sku), Route{Reply(sku, "2.0", cases[i].first, "x")});
        manager->AddProduct(sku, "soft", "1.0");
        EXPECT_EQ(manager->GetProduct(sku, "soft").mInstaller.GetFile(), fs::path(cases[i].second)) << cases[i].first;
        EXPECT_EQ(manager->GetProduct(sku, "soft").mDescription.mVersion, "2.0");
        // An address that names no file is refused as such.
        if (cases[i].second == folder)
        {
            EXPECT_FALSE(manager->LaunchDownload(ProductKey(sku, "soft"), true)) << cases[i].first;
            EXPECT_EQ(manager->GetFailureReason(ProductKey(sku, "soft")),
                      "The download address " + cases[i].first + " names no file")
                << cases[i].first;
        }
    }
}

TEST_F(UpdateManagerTest, AnUnreachableServiceLeavesTheProductUnknownForOneCall)
{
    LogCapture log;
    auto manager = Manager("https://127.0.0.1:" + std::to_string(Testing::FreePort()));
    Events events(*manager);
    manager->AddProduct(kKey, "1.1.0.1101");
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUnknown);
    EXPECT_EQ(manager->GetProduct(kKey).mDescription.mLocalVersion, "1.1.0.1101");
    EXPECT_EQ(events.mSeen, (std::vector<std::string>{"changed " + kSku + " soft", "list"}));
    EXPECT_EQ(log.Messages("update_manager", "error"), std::vector<std::string>{" Could not connect to resources server."});

    manager->AddProduct("other", "soft", "1.0");
    EXPECT_EQ(log.Messages("update_manager", "error").size(), 2u);

    // Registering a key again refreshes it without announcing it as new.
    events.mSeen.clear();
    manager->AddProduct(kKey, "1.2");
    EXPECT_EQ(events.mSeen, std::vector<std::string>{"list"});
    EXPECT_EQ(manager->GetProduct(kKey).mDescription.mLocalVersion, "1.2");
}

TEST_F(UpdateManagerTest, ReReadingRegistersSoftProductsOnlyAndUnknownKeysThrow)
{
    auto manager = Manager("https://127.0.0.1:" + std::to_string(Testing::FreePort()));
    manager->SetOnlineMode(false);
    LogCapture log;
    log.SetLevel("update_manager", kLogInfo);
    log.SetLevel("timing", kLogNotice);
    manager->Update(ProductKey("firm", ProductType::kFirmware));
    EXPECT_TRUE(manager->GetProducts().empty());
    EXPECT_EQ(log.Messages("update_manager"), std::vector<std::string>{" Getting descriptions for all products"});
    ASSERT_EQ(log.Messages("timing").size(), 1u);
    EXPECT_EQ(log.Messages("timing")[0].rfind("ProcessProductInfo : ", 0), 0u);

    manager->Update(kKey);
    EXPECT_EQ(manager->GetProduct(kKey).mDescription.mLocalVersion, "not_installed");
    try
    {
        manager->GetProduct("absent", "soft");
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "map::at:  key not found");
    }
}

TEST_F(UpdateManagerTest, DownloadsStartOnlyWhereTheStatusAllowsUnlessForced)
{
    TestHttpsServer service;
    const std::string content(30000, 'k');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "1.2", service.Url("/dl/Setup.tar"), content)});
    service.SetRoute("/dl/Setup.tar", Route{content});
    auto manager = Manager(service.Url(""));
    fs::create_directories(Downloads());
    // A download of an earlier run, with its confirm file, which the forced start discards.
    std::ofstream((Downloads() / "Setup.tar").string()) << "stale";
    ASSERT_TRUE(Testing::MarkAsDownloaded(Downloads() / "Setup.tar"));
    ASSERT_TRUE(Installer("u", Downloads() / "Setup.tar", kUnknown).ConfirmDownload(""));
    manager->AddProduct(kKey, "1.2");
    ASSERT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpToDate);

    LogCapture log;
    EXPECT_FALSE(manager->LaunchDownload(kKey, false));
    EXPECT_EQ(log.Messages("update_manager", "warning"),
              std::vector<std::string>{" Attempt to launch download for KS5 Preset Updater (soft/" + kSku +
                                       ") but status is up-to-date"});
    EXPECT_FALSE(manager->LaunchDownload("absent", "soft", true));
    EXPECT_FALSE(manager->LaunchInstall(kKey, true));

    EXPECT_TRUE(manager->LaunchDownload(kKey, true));
    // The earlier confirm file went with its download; the download under way writes none.
    EXPECT_FALSE(fs::exists(Downloads() / "Setup.tar.confirm"));
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kDownloadInProgress);
    EXPECT_FALSE(manager->SetDownloadDirectory((mFolder.Path() / "elsewhere").string()));
    EXPECT_TRUE(manager->SetDownloadDirectory(manager->GetDownloadDirectory()));
    ASSERT_TRUE(PollUntil(*manager, kUpToDate));
    EXPECT_EQ(ReadFile(Downloads() / "Setup.tar"), content);
    EXPECT_TRUE(manager->CancelDownload(kKey));
    EXPECT_FALSE(fs::exists(Downloads() / "Setup.tar"));
}

TEST_F(UpdateManagerTest, FilesOfTheUsersAreNeverTouchedAndTheDownloadTakesAFreeNameItResumesFrom)
{
    // The user's own files under the name the address gives, one of them with a ".confirm" beside it.
    fs::create_directories(Downloads());
    const std::map<std::string, std::string> users = {
        {"thesis.pdf", std::string(9900, 't')}, {"thesis.pdf.confirm", "my notes"}, {"thesis-1.pdf", "draft"},
        {"thesis-3.pdf.confirm", "{\"size\": \"5\", \"checksum\": \"\", \"by\": \"me\"}"}};
    for (const auto& [name, content] : users)
        std::ofstream((Downloads() / name).string(), std::ios::binary) << content;
    const auto untouched = [&] {
        for (const auto& [name, content] : users)
            EXPECT_EQ(ReadFile(Downloads() / name), content) << name;
    };

    TestHttpsServer service;
    const std::string content(10240, 'n');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/thesis.pdf"), content)});
    Route cut{content};
    cut.mDropAfter = 4000;
    service.SetRoute("/dl/thesis.pdf", cut);
    const fs::path ours = Downloads() / "thesis-2.pdf";
    {
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpdateNeeded);
        EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetFile(), ours);
        ASSERT_TRUE(manager->LaunchDownload(kKey, true));
        ASSERT_TRUE(PollUntil(*manager, kDownloadPaused));
        // Kept where the user's files are not, and under no name of the download folder.
        EXPECT_EQ(ReadFile(DownloadMarks::PartialFileOf(ours)), content.substr(0, 4000));
        EXPECT_FALSE(fs::exists(ours));
        untouched();
    }

    // The next start finds its partial download by its mark and resumes it.
    service.SetRoute("/dl/thesis.pdf", Route{content});
    auto manager = Manager(service.Url(""));
    manager->AddProduct(kKey, "1.0");
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetFile(), ours);
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kDownloadPaused);
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    EXPECT_EQ(service.Requests().back().mRange, "bytes=4000-");
    EXPECT_EQ(ReadFile(ours), content);
    EXPECT_FALSE(fs::exists(DownloadMarks::PartialFileOf(ours)));
    untouched();

    // Cancelling deletes what the updater wrote, and only that.
    EXPECT_TRUE(manager->CancelDownload(kKey));
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_FALSE(fs::exists(ours.string() + ".confirm"));
    untouched();
    std::vector<std::string> left;
    for (fs::directory_iterator entry(Downloads()); entry != fs::directory_iterator(); ++entry)
        left.push_back(entry->path().filename().string());
    EXPECT_EQ(left.size(), users.size());
}

TEST_F(UpdateManagerTest, AFailedDownloadIsCancelledBeforeItStartsAgain)
{
    TestHttpsServer service;
    const std::string content(20000, 'e');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/Setup.tar"), content)});
    Route wrong{std::string(20000, 'w')};
    service.SetRoute("/dl/Setup.tar", wrong);
    auto manager = Manager(service.Url(""));
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kDownloadError));
    // A download that fails its checks is not kept, under its name or elsewhere.
    EXPECT_FALSE(fs::exists(Downloads() / "Setup.tar"));
    EXPECT_FALSE(fs::exists(DownloadMarks::PartialFileOf(Downloads() / "Setup.tar")));

    service.SetRoute("/dl/Setup.tar", Route{content});
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    EXPECT_EQ(service.Requests().back().mRange, "");
    EXPECT_EQ(ReadFile(Downloads() / "Setup.tar"), content);
}

TEST_F(UpdateManagerTest, AnInstallOpenedForTheUserCompletesButTheProductStaysOutdated)
{
    TestHttpsServer service;
    const std::string content(10000, 'p');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/KS5.pkg"), content)});
    service.SetRoute("/dl/KS5.pkg", Route{content});
    Testing::FakeOpener opener;
    auto manager = Manager(service.Url(""));
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    EXPECT_FALSE(manager->LaunchInstall(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));

    Events events(*manager);
    LogCapture log;
    log.SetLevel("update_manager", kLogInfo);
    ASSERT_TRUE(manager->LaunchInstall(kKey, false));
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kInstallerStart);
    manager->ProcessState();
    EXPECT_TRUE(log.Contains("update_manager", "State for product " + kSku +
                                                   " (soft) switch from installer start to install in progress"));
    ASSERT_TRUE(PollUntil(*manager, kInstallComplete));
    const size_t changedBefore = events.Count("changed " + kSku + " soft");
    manager->ProcessState();
    manager->ProcessState();
    EXPECT_EQ(events.Count("changed " + kSku + " soft"), changedBefore + 2);

    ASSERT_TRUE(PollUntilInstalled(*manager, events));
    EXPECT_EQ(events.mSeen.back(), "installed " + kSku + " failure");
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{(Downloads() / "KS5.pkg").string()});
    EXPECT_TRUE(log.Contains("update_manager", "Install of product 'soft/" + kSku + "' failed or was cancelled"));
}

TEST_F(UpdateManagerTest, AProductGoesFromUpdateNeededThroughDownloadAndHelperInstallToComplete)
{
    // The release: a disk image holding a package whose payload is the new bundle.
    const fs::path root = mFolder.Path() / "root";
    const fs::path staging = mFolder.Path() / "staging";
    Testing::MakeBundle(staging / "payload" / "Applications" / "KS5.app", "1.2.0.5");
    fs::create_directories(staging / "image");
    ASSERT_TRUE(Testing::MakeTar(staging / "payload", staging / "image" / "KS5.pkg"));
    ASSERT_TRUE(Testing::MakeTar(staging / "image", staging / "Setup KS5.dmg"));
    const std::string image = ReadFile(staging / "Setup KS5.dmg");

    TestHttpsServer service;
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "1.2.0.5", service.Url("/dl/Setup%20KS5.dmg"), image)});
    service.SetRoute("/dl/Setup KS5.dmg", Route{image});
    const std::string scanner = mFolder.WriteFile("scanner.json",
        "{\"scanner\": [{\"name\": \"KS5\", \"sku\": \"" + kSku + "\", \"rules\": [{\"file\": \"" +
        (root / "Applications" / "KS5.app").string() + "\"}]}]}").string();
    Testing::FakeAuthorizer authorizer;
    Testing::TestHelperDaemon helper((mFolder.Path() / "run").string(), root.string(), "ok");
    ASSERT_TRUE(helper.IsRunning());

    LogCapture log;
    log.SetLevel("update_manager", kLogInfo);
    auto manager = Manager(service.Url(""), scanner);
    Events events(*manager);
    manager->AddProduct(kKey, "1.1.0.1101");
    ASSERT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpdateNeeded);

    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    EXPECT_EQ(events.Count("downloaded " + kSku + " 100"), 1u);
    const fs::path file = Downloads() / "Setup%20KS5.dmg";
    EXPECT_EQ(ReadFile(file), image);

    ASSERT_TRUE(manager->LaunchInstall(kKey, true));
    ASSERT_TRUE(PollUntilInstalled(*manager, events));
    EXPECT_EQ(events.mSeen.back(), "installed " + kSku + " success");
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpToDate);
    EXPECT_EQ(manager->GetProduct(kKey).mDescription.mLocalVersion, "1.2.0.5");
    EXPECT_EQ(helper.Requests(), std::vector<std::string>{"updater\trun /usr/sbin/installer -verboseR -target / -pkg " +
                                                          (mFolder.Path() / "Volumes" / "updatemanager" / "KS5.pkg").string()});

    const auto info = log.Messages("update_manager", "info");
    for (const std::string& line :
         {" Launch download for KS5 Preset Updater (soft/" + kSku + ")",
          "State for product " + kSku + " (soft) switch from download in progress to installer available",
          "State for product " + kSku + " (soft) switch from installer start to install in progress",
          "Installation of KS5 Preset Updater\"" + file.string() + "\" complete with status install complete"})
        EXPECT_NE(std::find(info.begin(), info.end(), line), info.end()) << line;
    EXPECT_EQ(log.Messages("update_manager", "notice"),
              std::vector<std::string>{"Install of product 'soft/" + kSku + "' succeeded"});
}

TEST_F(UpdateManagerTest, APermalinkOfAnotherSchemeFailsTheDownloadAtOnceAndWritesNothing)
{
    TestHttpsServer service;
    const int port = service.Port();
    for (const std::string& permalink :
         {std::string("ftp://127.0.0.1/dl/Setup.dmg"), "http://127.0.0.1:" + std::to_string(port) + "/dl/Setup.dmg",
          std::string("file:///etc/hostname")})
    {
        service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", permalink, "x")});
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        ASSERT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpdateNeeded) << permalink;
        fs::remove_all(Downloads());
        ASSERT_TRUE(manager->LaunchDownload(kKey, false)) << permalink;
        EXPECT_TRUE(PollUntil(*manager, kDownloadError, std::chrono::seconds(2))) << permalink;
        std::vector<std::string> written;
        for (fs::directory_iterator entry(Downloads()); entry != fs::directory_iterator(); ++entry)
            written.push_back(entry->path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{}) << permalink;
    }
}

TEST_F(UpdateManagerTest, AnInstallerNamedLikeTheMarkOfAUsersFileNeverMakesThatFileTheUpdaters)
{
    // The user's own file, under the name the server gives its installer at the second check.
    fs::create_directories(Downloads());
    const fs::path thesis = Downloads() / "thesis.pdf";
    std::string mine;
    for (int i = 0; i < 9000; ++i)
        mine += static_cast<char>('a' + i % 26);
    std::ofstream(thesis.string(), std::ios::binary) << mine;

    // First check: an installer named like the updater's mark for that file, and holding one.
    TestHttpsServer service;
    const std::string forged = "{\"size\":\"0\",\"checksum\":\"\"}";
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/thesis.pdf.confirm"), forged)});
    service.SetRoute("/dl/thesis.pdf.confirm", Route{forged});
    {
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        ASSERT_TRUE(manager->LaunchDownload(kKey, true));
        ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
        EXPECT_NE(manager->GetProduct(kKey).mInstaller.GetFile(), fs::path(thesis.string() + ".confirm"));
    }

    // Second check, by the next run: the installer is named after the user's file. The update
    // program forces its download, installs, and cancels what is left.
    const std::string installer(12000, 'i');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "3.0", service.Url("/dl/thesis.pdf"), installer)});
    service.SetRoute("/dl/thesis.pdf", Route{installer});
    Testing::FakeOpener opener;
    auto manager = Manager(service.Url(""));
    Events events(*manager);
    manager->AddProduct(kKey, "1.0");
    EXPECT_NE(manager->GetProduct(kKey).mInstaller.GetFile(), thesis);
    ASSERT_TRUE(manager->LaunchDownload(kKey, true));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    ASSERT_TRUE(manager->LaunchInstall(kKey, false));
    ASSERT_TRUE(PollUntilInstalled(*manager, events));
    EXPECT_TRUE(manager->CancelDownload(kKey));

    EXPECT_EQ(Md5(ReadFile(thesis)), Md5(mine));
    EXPECT_EQ(opener.Paths(), std::vector<std::string>{(Downloads() / "thesis-1.pdf").string()});
    EXPECT_FALSE(fs::exists(Downloads() / "thesis-1.pdf"));
}

TEST_F(UpdateManagerTest, AMarkPlantedBesideAUsersFileLeavesTheFileTheUsers)
{
    std::string mine;
    for (int i = 0; i < 7000; ++i)
        mine += static_cast<char>('A' + i % 26);
    // Marks as the updater writes them: of a download under way, and of a complete one that
    // names the user's file by its size and checksum.
    const std::vector<std::pair<std::string, std::string>> marks = {
        {"under way", "{\n    \"size\": \"0\",\n    \"checksum\": \"\"\n}\n"},
        {"complete", "{\n    \"size\": \"" + std::to_string(mine.size()) + "\",\n    \"checksum\": \"" + Md5(mine) +
                         "\"\n}\n"},
    };
    const std::string installer(12000, 'i');
    TestHttpsServer service;
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/thesis.pdf"), installer)});
    service.SetRoute("/dl/thesis.pdf", Route{installer});
    for (const auto& [name, mark] : marks)
    {
        fs::remove_all(Downloads());
        fs::create_directories(Downloads());
        const fs::path thesis = Downloads() / "thesis.pdf";
        std::ofstream(thesis.string(), std::ios::binary) << mine;
        std::ofstream(thesis.string() + ".confirm", std::ios::binary) << mark;

        Testing::FakeOpener opener;
        auto manager = Manager(service.Url(""));
        Events events(*manager);
        manager->AddProduct(kKey, "1.0");
        EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpdateNeeded) << name;
        ASSERT_TRUE(manager->LaunchDownload(kKey, true)) << name;
        ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable)) << name;
        ASSERT_TRUE(manager->LaunchInstall(kKey, false)) << name;
        ASSERT_TRUE(PollUntilInstalled(*manager, events)) << name;
        EXPECT_TRUE(manager->CancelDownload(kKey)) << name;

        EXPECT_EQ(Md5(ReadFile(thesis)), Md5(mine)) << name;
        EXPECT_EQ(ReadFile(thesis.string() + ".confirm"), mark) << name;
        EXPECT_EQ(opener.Paths(), std::vector<std::string>{(Downloads() / "thesis-1.pdf").string()}) << name;
    }
}

TEST_F(UpdateManagerTest, DestroyingTheManagerWhileAnImageIsListedEndsTheToolAtOnceAndExtractsNothing)
{
    // A disk image whose decompression takes a minute: its listing is under way when the program quits.
    const fs::path staging = mFolder.Path() / "staging";
    fs::create_directories(staging / "image");
    std::ofstream((staging / "image" / "KS5.pkg").string()) << "package";
    ASSERT_TRUE(Testing::MakeTar(staging / "image", staging / "Setup.dmg", "xz -0"));
    const std::string image = ReadFile(staging / "Setup.dmg");
    TestHttpsServer service;
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/Setup.dmg"), image)});
    service.SetRoute("/dl/Setup.dmg", Route{image});

    const Testing::SlowXz xz(mFolder.Path() / "slow", std::chrono::seconds(60));
    const std::string path = std::getenv("PATH");
    setenv("PATH", xz.SearchPath().c_str(), 1);
    Testing::FakeOpener opener;
    auto manager = Manager(service.Url(""));
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    ASSERT_TRUE(manager->LaunchInstall(kKey, false));
    manager->ProcessState();
    const bool listing = xz.WaitForStarts(1, std::chrono::seconds(30));
    const auto start = std::chrono::steady_clock::now();
    manager.reset();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    setenv("PATH", path.c_str(), 1);

    ASSERT_TRUE(listing);
    EXPECT_LT(elapsed, Brivant::Testing::kLoadedMachineMargin.count());
    const std::vector<pid_t> starts = xz.Starts();
    EXPECT_EQ(starts.size(), 1u);
    for (const pid_t tool : starts)
        EXPECT_TRUE(Testing::WaitUntilEnded(tool, Brivant::Testing::kLoadedMachineMargin));
    EXPECT_TRUE(opener.Paths().empty());
    std::vector<std::string> left;
    for (fs::directory_iterator entry(mFolder.Path() / "Volumes"); entry != fs::directory_iterator(); ++entry)
        left.push_back(entry->path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(UpdateManagerTest, AHostilePermalinkNameAddsNoWordToTheHelperCommandLine)
{
    const fs::path root = mFolder.Path() / "root";
    const fs::path payload = mFolder.Path() / "payload";
    fs::create_directories(payload / "opt");
    std::ofstream((payload / "opt" / "KS5.txt").string()) << "installed";
    ASSERT_TRUE(Testing::MakeTar(payload, mFolder.Path() / "package.tar"));
    const std::string package = ReadFile(mFolder.Path() / "package.tar");

    TestHttpsServer service;
    const std::string hostile = "/dl/KS5 -target /elsewhere -allowUntrusted x.pkg";
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url(hostile), package)});
    service.SetRoute(hostile, Route{package});
    Testing::FakeAuthorizer authorizer;
    Testing::TestHelperDaemon helper((mFolder.Path() / "run").string(), root.string(), "ok");
    ASSERT_TRUE(helper.IsRunning());
    auto manager = Manager(service.Url(""));
    Events events(*manager);
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    ASSERT_TRUE(manager->LaunchInstall(kKey, true));
    ASSERT_TRUE(PollUntilInstalled(*manager, events));

    ASSERT_EQ(helper.Requests().size(), 1u);
    const std::string request = helper.Requests()[0];
    const std::string file = (Downloads() / "elsewhere_-allowUntrusted_x.pkg").string();
    ASSERT_EQ(file.find(' '), std::string::npos) << "the test folder must have no blank";
    EXPECT_EQ(request, "updater\trun /usr/sbin/installer -verboseR -target / -pkg " + file);
    std::vector<std::string> words;
    std::istringstream split(request.substr(request.find('\t') + 1));
    for (std::string word; split >> word;)
        words.push_back(word);
    EXPECT_EQ(words, (std::vector<std::string>{"run", "/usr/sbin/installer", "-verboseR", "-target", "/", "-pkg", file}));
    EXPECT_EQ(ReadFile(root / "opt" / "KS5.txt"), "installed");
}

TEST_F(UpdateManagerTest, ServerTextWithLineBreaksLogsNoLineThatPassesForAnEntry)
{
    // JSON escapes: the texts hold a real line break, tab and carriage return once read.
    const std::string forged = "\\n[LOG] 1 | 0x0 | install | error | FORGED\\t\\r";
    TestHttpsServer service;
    const std::string content(5000, 'f');
    service.SetRoute(ResourcePath("other"), Route{Reply("another" + forged, "2.0", service.Url("/dl/x.tar"), content)});
    std::string reply = Reply(kSku, "2.0", service.Url("/dl/x.tar"), content);
    reply.replace(reply.find("KS5 Preset Updater"), std::string("KS5 Preset Updater").size(), "KS5" + forged);
    reply.replace(reply.find(Md5(content)), Md5(content).size(), "0123" + forged);
    service.SetRoute(ResourcePath(kSku), Route{reply});
    service.SetRoute(ResourcePath("versioned"),
                     Route{Reply("versioned", "2.0" + forged, service.Url("/dl/x.tar" + forged), content)});
    service.SetRoute("/dl/x.tar", Route{content});

    LogCapture log({"update_manager", "description", "download", "web", "install"});
    auto manager = Manager(service.Url(""));
    manager->AddProduct("other", "soft", "1.0");
    manager->AddProduct("versioned", "soft", "1.0");
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, false));
    ASSERT_TRUE(PollUntil(*manager, kDownloadError));

    const std::string shown = "\\x0a[LOG] 1 | 0x0 | install | error | FORGED\\x09\\x0d";
    for (const std::string& text : {"[LOG] ## sku = another" + shown, " Launch download for KS5" + shown,
                                    "checksum: 0123" + shown, "  Latest Version: 2.0" + shown})
        EXPECT_TRUE(log.Contains(text)) << text;
    for (const std::string& line : log.Lines())
    {
        ASSERT_EQ(line.rfind("[LOG] ", 0), 0u) << line;
        for (size_t end = line.find('\n'); end + 1 < line.size(); end = line.find('\n', end + 1))
            EXPECT_EQ(line.compare(end + 1, 9, "[LOG] ## "), 0) << line;
    }
}
} // namespace Brivant::UpdateManager

namespace Brivant::UpdateManager
{
namespace
{
/** The manager with a data folder of the test's own: its marks start empty. */
class OwnFilesTest : public UpdateManagerTest
{
protected:
    void SetUp() override
    {
        UpdateManagerTest::SetUp();
        mSavedDataHome = std::getenv("XDG_DATA_HOME");
        mSavedHome = std::getenv("HOME");
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        fs::create_directories(Downloads());
    }

    void TearDown() override
    {
        setenv("XDG_DATA_HOME", mSavedDataHome.c_str(), 1);
        setenv("HOME", mSavedHome.c_str(), 1);
        UpdateManagerTest::TearDown();
    }

    fs::path DataHome() const { return mFolder.Path() / "data"; }
    fs::path Marks() const { return DataHome() / "Brivant" / "Marks"; }

    /** Files of the user's in the download folder, one of them under the name the service gives its installer. */
    void WriteUsersFiles(const std::string& installerName)
    {
        std::string thesis;
        for (int i = 0; i < 9000; ++i)
            thesis += static_cast<char>('a' + i % 26);
        mUsers = {{"thesis.pdf", thesis}, {installerName, "my own installer"}};
        for (const auto& [name, content] : mUsers)
            std::ofstream((Downloads() / name).string(), std::ios::binary) << content;
    }

    /** The user's files are there byte for byte, and nothing of the updater's is left but the secret of its seals. */
    void ExpectOnlyTheUsersFiles(const std::string& when) const
    {
        std::vector<std::string> expected;
        for (const auto& [name, content] : mUsers)
        {
            expected.push_back(name);
            EXPECT_EQ(ReadFile(Downloads() / name), content) << name << ", " << when;
        }
        EXPECT_EQ(Names(Downloads()), expected) << when;
        const std::vector<std::string> marks = Names(Marks());
        EXPECT_TRUE(marks.empty() || marks == std::vector<std::string>{"secret"}) << ::testing::PrintToString(marks)
                                                                                 << ", " << when;
    }

    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        boost::system::error_code error;
        for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
             entry.increment(error))
            names.push_back(entry->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /** The one record in the marks folder. */
    fs::path TheRecord() const
    {
        for (const std::string& name : Names(Marks()))
            if (fs::path(name).extension() == ".json")
                return Marks() / name;
        return {};
    }

    /** A download of the service's installer cut after cut bytes, left paused by a manager that then ends. */
    void LeavePartialDownload(TestHttpsServer& service, const std::string& name, long cut)
    {
        const std::string content(20000, 'p');
        service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/" + name), content)});
        Route dropping{content};
        dropping.mDropAfter = cut;
        service.SetRoute("/dl/" + name, dropping);
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        ASSERT_TRUE(manager->LaunchDownload(kKey, false));
        ASSERT_TRUE(PollUntil(*manager, kDownloadPaused));
        ASSERT_EQ(fs::file_size(DownloadMarks::PartialFileOf(Downloads() / name)), static_cast<uintmax_t>(cut));
        ASSERT_FALSE(fs::exists(Downloads() / name));
    }

    /** A whole update of the release named name: downloaded, installed (opened for the user) and cancelled. */
    void UpdateThrough(TestHttpsServer& service, const std::string& name, const std::string& when)
    {
        const std::string content(12000, 'r');
        service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "3.0", service.Url("/dl/" + name), content)});
        service.SetRoute("/dl/" + name, Route{content});
        Testing::FakeOpener opener;
        auto manager = Manager(service.Url(""));
        Events events(*manager);
        manager->AddProduct(kKey, "1.0");
        ASSERT_TRUE(manager->LaunchDownload(kKey, true)) << when;
        ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable)) << when;
        ASSERT_TRUE(manager->LaunchInstall(kKey, false)) << when;
        ASSERT_TRUE(PollUntilInstalled(*manager, events)) << when;
        EXPECT_TRUE(manager->CancelDownload(kKey)) << when;
        ASSERT_EQ(opener.Paths().size(), 1u) << when;
    }

    std::map<std::string, std::string> mUsers;
    std::string mSavedDataHome;
    std::string mSavedHome;
};

/** A record as the updater writes it, binding the file at path (as it is now) as its download. */
std::string PlantedRecordFor(const fs::path& path)
{
    FileIdentity identity;
    EXPECT_TRUE(DownloadMarks::Identify(path, identity));
    EXPECT_NE(identity.mBirth, 0) << "the planted record binds by birth time";
    return "{\"file\": \"" + DownloadMarks::KeyOf(path) + "\", \"product\": \"soft/" + kSku +
           "\", \"installer\": {\"device\": \"" + std::to_string(identity.mDevice) + "\", \"inode\": \"" +
           std::to_string(identity.mInode) + "\", \"birth\": \"" + std::to_string(identity.mBirth) + "\", \"size\": \"" +
           std::to_string(identity.mSize) + "\", \"modified\": \"" + std::to_string(identity.mModified) + "\"}}";
}

std::string RecordNameOf(const fs::path& path)
{
    Poco::Crypto::DigestEngine engine("MD5");
    engine.update(DownloadMarks::KeyOf(path));
    return Poco::Crypto::DigestEngine::digestToHex(engine.digest()) + ".json";
}
} // namespace

// Whoever can write the marks folder could plant records that make any file of the user's the
// updater's: a folder that is not the user's private one is refused, and then nothing is
// resumed, confirmed, installed or deleted, and nothing is written.
TEST_F(OwnFilesTest, TheMarksAreTrustedOnlyInAFolderOfTheUsersThatNoOtherCanWrite)
{
    TestHttpsServer service;
    const std::string content(12000, 'i');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/KS5.pkg"), content)});
    service.SetRoute("/dl/KS5.pkg", Route{content});
    // Records in folder that make the user's two files the updater's downloads.
    const auto plant = [&](const fs::path& folder) {
        fs::create_directories(folder);
        for (const char* name : {"KS5.pkg", "thesis.pdf"})
            std::ofstream((folder / RecordNameOf(Downloads() / name)).string()) << PlantedRecordFor(Downloads() / name);
    };
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        std::string mWhy;
    };
    std::vector<Case> cases = {
        {"a link to a folder of records",
         [&] {
             plant(DataHome() / "elsewhere");
             fs::create_symlink(DataHome() / "elsewhere", Marks());
         },
         "it is a symbolic link"},
        {"a folder that others may write",
         [&] {
             plant(Marks());
             fs::permissions(Marks(), fs::all_all);
         },
         "other users may write to it (mode 0777)"},
        {"a folder that its group may write",
         [&] {
             plant(Marks());
             fs::permissions(Marks(), fs::owner_all | fs::group_all);
         },
         "other users may write to it (mode 0770)"},
        {"a file", [&] { std::ofstream(Marks().string()) << "{}"; }, "it is not a folder"},
    };
    if (::geteuid() == 0)
        cases.push_back({"a folder of another user",
                         [&] {
                             plant(Marks());
                             fs::permissions(Marks(), fs::owner_all);
                             ASSERT_EQ(::chown(Marks().c_str(), 65534, 65534), 0);
                         },
                         "it belongs to another user (user id 65534)"});
    for (const Case& c : cases)
    {
        fs::remove_all(DataHome());
        fs::create_directories(Marks().parent_path());
        WriteUsersFiles("KS5.pkg");
        c.mMake();
        const std::vector<std::string> before = Names(Marks());

        LogCapture log;
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kUpdateNeeded) << c.mName;
        EXPECT_FALSE(manager->LaunchDownload(kKey, true)) << c.mName;
        const std::string refusal = "The folder of the updater's marks \"" + Marks().string() + "\" is refused: " + c.mWhy +
                                    "; nothing of the updater's is resumed, confirmed, installed or deleted";
        EXPECT_EQ(manager->GetFailureReason(kKey), refusal) << c.mName;
        EXPECT_TRUE(log.Contains("update_manager", refusal)) << c.mName;
        EXPECT_FALSE(DownloadMarks::RemoveFile(Downloads() / "KS5.pkg")) << c.mName;
        manager.reset();

        EXPECT_EQ(Names(Downloads()), (std::vector<std::string>{"KS5.pkg", "thesis.pdf"})) << c.mName;
        for (const auto& [name, text] : mUsers)
            EXPECT_EQ(ReadFile(Downloads() / name), text) << name << ", " << c.mName;
        EXPECT_EQ(Names(Marks()), before) << c.mName;
        for (const auto& request : service.Requests())
            EXPECT_NE(request.mPath, "/dl/KS5.pkg") << c.mName;
    }

    // A folder of root's, to a user.
    fs::remove_all(DataHome());
    fs::create_directories(DataHome());
    WriteUsersFiles("KS5.pkg");
    plant(Marks());
    fs::permissions(Marks(), fs::owner_all | fs::group_read | fs::group_exe | fs::others_read | fs::others_exe);
    Brivant::Testing::OpenToOtherUsers(Downloads().string());
    Brivant::Testing::OpenToOtherUsers(Marks().string());
    if (::geteuid() == 0)
    {
        const std::optional<std::string> asUser = Brivant::Testing::RunUnprivileged([&] {
            std::string reason;
            const bool taken = DownloadMarks::Take(reason) != nullptr;
            return std::string(taken ? "taken" : reason) + "\n" +
                   (DownloadMarks::IsMarkedFile(Downloads() / "KS5.pkg") ? "marked" : "not marked") + "\n" +
                   (DownloadMarks::RemoveFile(Downloads() / "KS5.pkg") ? "removed" : "not removed");
        });
        ASSERT_TRUE(asUser.has_value());
        EXPECT_EQ(*asUser, "The folder of the updater's marks \"" + Marks().string() +
                               "\" is refused: it belongs to another user (user id 0); nothing of the updater's is "
                               "resumed, confirmed, installed or deleted\nnot marked\nnot removed");
        for (const auto& [name, text] : mUsers)
            EXPECT_EQ(ReadFile(Downloads() / name), text) << name << ", a folder of root's";
    }

    // A folder of the user's that others may only read is narrowed to the user's alone, and used.
    fs::remove_all(DataHome());
    fs::create_directories(Marks());
    fs::permissions(Marks(), fs::owner_all | fs::group_read | fs::group_exe | fs::others_read | fs::others_exe);
    auto manager = Manager(service.Url(""));
    manager->AddProduct(kKey, "1.0");
    ASSERT_TRUE(manager->LaunchDownload(kKey, true));
    EXPECT_EQ(fs::status(Marks()).permissions(), fs::owner_all);
    ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable));
    EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetFile(), Downloads() / "KS5-1.pkg");
    EXPECT_EQ(ReadFile(Downloads() / "KS5.pkg"), "my own installer");
}

// A record that does not read (garbage, cut short, huge, a fifo, a folder or a link) neither
// holds up the start nor keeps the updater's earlier download for good, even when the service
// now names another file.
TEST_F(OwnFilesTest, ADamagedRecordNeitherHoldsUpTheStartNorKeepsTheUpdatersFileForGood)
{
    struct Case
    {
        const char* mName;
        std::function<void(const fs::path& record)> mDamage;
        std::string mRefusal; // how the log tells the damage
    };
    const std::vector<Case> cases = {
        {"garbage", [](const fs::path& record) { std::ofstream(record.string(), std::ios::trunc) << "not a record {"; },
         "it is no record"},
        {"cut short",
         [](const fs::path& record) {
             const std::string text = ReadFile(record);
             std::ofstream(record.string(), std::ios::trunc) << text.substr(0, text.size() / 2);
         },
         "it is no record"},
        {"64 MiB",
         [](const fs::path& record) {
             std::ofstream(record.string(), std::ios::trunc).close();
             fs::resize_file(record, 64u << 20);
         },
         "More than 64 KiB in "},
        {"a fifo",
         [](const fs::path& record) {
             fs::remove(record);
             ASSERT_EQ(::mkfifo(record.c_str(), 0600), 0);
         },
         "Not a regular file (a fifo) "},
        {"an empty folder",
         [](const fs::path& record) {
             fs::remove(record);
             fs::create_directory(record);
         },
         "Not a regular file (a folder) "},
        {"a link to a record elsewhere",
         [](const fs::path& record) {
             fs::rename(record, record.parent_path().parent_path() / "moved.json");
             fs::create_symlink(record.parent_path().parent_path() / "moved.json", record);
         },
         "Not a regular file (a symbolic link) "},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(DataHome());
        fs::remove_all(Downloads());
        fs::create_directories(Downloads());
        WriteUsersFiles("Setup-3.0.tar");
        TestHttpsServer service;
        LeavePartialDownload(service, "Setup-2.0.tar", 4000);
        const fs::path record = TheRecord();
        ASSERT_FALSE(record.empty()) << c.mName;
        c.mDamage(record);

        LogCapture log;
        Brivant::Testing::RunGuarded(c.mName, [&] { UpdateThrough(service, "Setup-3.0.tar", c.mName); },
                                     std::chrono::seconds(60));
        EXPECT_TRUE(log.Contains("update_manager", "The record \"" + record.string() + "\" of the updater's marks is damaged (" +
                                                      (c.mRefusal.back() == ' ' ? c.mRefusal + record.string() : c.mRefusal)))
            << c.mName;
        ExpectOnlyTheUsersFiles(c.mName);
    }
}

// Keys are canonical paths: the download of one run is the next run's however its home is written.
TEST_F(OwnFilesTest, AHomeWrittenWithTrailingSlashesNamesTheSameDownload)
{
    const fs::path home = mFolder.Path() / "home";
    fs::create_directories(home / "Downloads");
    const std::string content(30000, 'h');
    TestHttpsServer service;
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/Setup.tar"), content)});
    Route dropping{content};
    dropping.mDropAfter = 5000;
    service.SetRoute("/dl/Setup.tar", dropping);
    const std::vector<std::string> homes = {home.string() + "/", home.string(), home.string() + "//", home.string()};
    for (size_t run = 0; run < homes.size(); ++run)
    {
        setenv("HOME", homes[run].c_str(), 1);
        UpdateManager manager("", service.Url(""), UpdateManager::kNativePlatform);
        manager.AddProduct(kKey, "1.0");
        const Installer& installer = manager.GetProduct(kKey).mInstaller;
        EXPECT_EQ(fs::path(installer.GetFile()).filename(), "Setup.tar") << homes[run];
        EXPECT_EQ(installer.GetStatus(), run == 0 ? kUpdateNeeded : kDownloadPaused) << homes[run];
        EXPECT_EQ(installer.GetStartingPosition(), 5000u * run) << homes[run];
        ASSERT_TRUE(manager.LaunchDownload(kKey, false)) << homes[run];
        ASSERT_TRUE(PollUntil(manager, kDownloadPaused)) << homes[run];
        EXPECT_EQ(service.Requests().back().mRange, run == 0 ? "" : "bytes=" + std::to_string(5000 * run) + "-")
            << homes[run];
    }
    EXPECT_EQ(Names(home / "Downloads"), std::vector<std::string>{DownloadMarks::kPartialFolderName});
    EXPECT_EQ(Names(home / "Downloads" / DownloadMarks::kPartialFolderName), std::vector<std::string>{"Setup.tar"});
}

// A partial download is taken up while the service names its file, and goes once it names another.
TEST_F(OwnFilesTest, APartialDownloadGoesWhenTheServiceNamesAnotherFile)
{
    WriteUsersFiles("Setup-1.0.tar");
    TestHttpsServer service;
    LeavePartialDownload(service, "Setup-2.0.tar", 3000);
    {
        // The same name again: taken up.
        auto manager = Manager(service.Url(""));
        manager->AddProduct(kKey, "1.0");
        EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetStatus(), kDownloadPaused);
        EXPECT_TRUE(fs::exists(DownloadMarks::PartialFileOf(Downloads() / "Setup-2.0.tar")));
    }
    LogCapture log;
    log.SetLevel("update_manager", kLogNotice);
    UpdateThrough(service, "Setup-3.0.tar", "another name");
    EXPECT_TRUE(log.Contains("update_manager", "Removed the earlier download \"" + (Downloads() / "Setup-2.0.tar").string() +
                                                   "\" of soft/" + kSku + ": the update service names another file"));
    ExpectOnlyTheUsersFiles("after the update of another name");
}
// The secret of the seals proves nothing unless it is a regular file of the user's, mode 0600, in
// the checked marks folder: one that others could read or write (or that another user wrote, of a
// value that user knows) is made anew with a warning that says why, so that no seal made with it
// makes a file of the user's the updater's; and nothing in its place blocks an update.
TEST_F(OwnFilesTest, TheSecretIsTrustedOnlyAsAFileOfTheUsersThatNoOtherCanRead)
{
    TestHttpsServer service;
    const std::string content(12000, 's');
    service.SetRoute(ResourcePath(kSku), Route{Reply(kSku, "2.0", service.Url("/dl/KS5.pkg"), content)});
    service.SetRoute("/dl/KS5.pkg", Route{content});
    const std::string known(64, 'a');
    const fs::path secret = Marks() / "secret";
    // A seal of the user's file under the known secret, as the updater writes one.
    const auto forgeSeal = [&](const fs::path& file) {
        FileIdentity identity;
        ASSERT_TRUE(DownloadMarks::Identify(file, identity));
        Poco::HMACEngine<Poco::SHA1Engine> engine(known);
        engine.update(DownloadMarks::KeyOf(file) + "\n" + std::to_string(identity.mDevice) + "\n" +
                      std::to_string(identity.mInode) + "\n" + std::to_string(identity.mSize) + "\n" +
                      std::to_string(identity.mModified));
        const std::string seal = Poco::DigestEngine::digestToHex(engine.digest());
        ASSERT_EQ(::setxattr(file.c_str(), "user.brivant.mark", seal.data(), seal.size(), 0), 0);
    };
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        std::string mWhy;
    };
    std::vector<Case> cases = {
        {"readable by others", [&] {
             std::ofstream(secret.string()) << known;
             fs::permissions(secret, fs::owner_read | fs::owner_write | fs::group_read | fs::others_read);
         },
         "its mode is 0644, not 0600"},
        {"a folder holding a file", [&] {
             fs::create_directories(secret / "inner");
             std::ofstream((secret / "inner" / "file").string()) << known;
         },
         "it is a folder"},
        {"a link to a secret elsewhere", [&] {
             std::ofstream((DataHome() / "elsewhere").string()) << known;
             fs::permissions(DataHome() / "elsewhere", fs::owner_read | fs::owner_write);
             fs::create_symlink(DataHome() / "elsewhere", secret);
         },
         "it is a symbolic link"},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(secret.c_str(), 0600), 0); }, "it is no regular file"},
        {"no secret in it", [&] {
             std::ofstream(secret.string()) << "hello";
             fs::permissions(secret, fs::owner_read | fs::owner_write);
         },
         "it holds no secret"},
    };
    if (::geteuid() == 0)
        cases.push_back({"another user's", [&] {
                             std::ofstream(secret.string()) << known;
                             fs::permissions(secret, fs::owner_read | fs::owner_write);
                             ASSERT_EQ(::chown(secret.c_str(), 65534, 65534), 0);
                         },
                         "it belongs to another user (user id 65534)"});
    for (const Case& c : cases)
    {
        fs::remove_all(DataHome());
        fs::create_directories(Marks());
        fs::permissions(Marks(), fs::owner_all);
        WriteUsersFiles("KS5.pkg");
        forgeSeal(Downloads() / "KS5.pkg");
        c.mMake();

        LogCapture log;
        {
            Testing::FakeOpener opener;
            auto manager = Manager(service.Url(""));
            Events events(*manager);
            manager->AddProduct(kKey, "1.0");
            EXPECT_EQ(manager->GetProduct(kKey).mInstaller.GetFile(), Downloads() / "KS5-1.pkg") << c.mName;
            ASSERT_TRUE(manager->LaunchDownload(kKey, true)) << c.mName << ": " << manager->GetFailureReason(kKey);
            ASSERT_TRUE(PollUntil(*manager, kInstallerAvailable)) << c.mName;
            ASSERT_TRUE(manager->LaunchInstall(kKey, false)) << c.mName;
            ASSERT_TRUE(PollUntilInstalled(*manager, events)) << c.mName;
            EXPECT_TRUE(manager->CancelDownload(kKey)) << c.mName;
        }
        EXPECT_TRUE(log.Contains("update_manager", "The secret of the updater's marks \"" + secret.string() +
                                                       "\" is made anew (" + c.mWhy +
                                                       "): files sealed before are known as the updater's by their "
                                                       "records alone"))
            << c.mName;
        struct stat made {};
        ASSERT_EQ(::lstat(secret.c_str(), &made), 0) << c.mName;
        EXPECT_TRUE(S_ISREG(made.st_mode)) << c.mName;
        EXPECT_EQ(made.st_uid, ::geteuid()) << c.mName;
        EXPECT_EQ(made.st_mode & 07777, 0600u) << c.mName;
        const std::string now = ReadFile(secret);
        EXPECT_EQ(now.size(), 64u) << c.mName;
        EXPECT_NE(now, known) << c.mName;
        ExpectOnlyTheUsersFiles(c.mName);
    }
}

// A user without an absolute folder of his own (no HOME, a relative XDG_DATA_HOME, no home of his
// in the user database) has no marks: none are made below the working folder.
TEST(DownloadMarksWithoutAHome, AreRefusedAndNothingIsMadeInTheWorkingFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a user id without an entry in the user database needs root rights";
    Brivant::Testing::TempFolder folder;
    fs::permissions(folder.Path(), fs::all_all);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        std::string said = "rights not dropped";
        if (::chdir(folder.Path().c_str()) == 0 && ::setgid(65533) == 0 && ::setuid(65533) == 0)
        {
            ::unsetenv("HOME");
            ::setenv("XDG_DATA_HOME", "data", 1);
            std::string reason;
            said = DownloadMarks::Take(reason) != nullptr ? "taken" : reason;
        }
        const ssize_t written = ::write(pipeEnds[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(said, "The updater has no folder for its marks: neither HOME nor XDG_DATA_HOME names an absolute folder");
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}
} // namespace Brivant::UpdateManager
