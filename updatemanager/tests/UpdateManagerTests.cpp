#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Poco/Crypto/DigestEngine.h>
#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Archives.h"
#include "HttpFixture.h"
#include "testing/LogCapture.h"
#include "PlatformFakes.h"
#include "platform/HelperSocket.h"
#include "Process.h"
#include "TestHttpsServer.h"
#include "platform/DiskImages.h"
#include "platform/VolumeLock.h"
#include "testing/TempFolder.h"
#include "testing/TimeBounds.h"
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
        EXPECT_EQ(ReadFile(ours), content.substr(0, 4000));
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
    EXPECT_TRUE(fs::exists(Downloads() / "Setup.tar"));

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
