#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/filesystem/fstream.hpp>
#include <chrono>
#include <iostream>
#include <iterator>
#include <sys/stat.h>

#include "AutoUpdateLauncher.h"
#include "updatemanager_testsupport/HttpFixture.h"
#include "patchmigrator_constants/ProgramConstants.h"
#include "updatemanager_testsupport/TestHttpsServer.h"
#include "foundation/Resources.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "testmain/TimeBounds.h"
#include "updatemanager/UpdateManager.h"

namespace Brivant
{
namespace
{
namespace fs = boost::filesystem;
using UpdateManager::Testing::Route;
using UpdateManager::Testing::TestHttpsServer;

std::string ResourcePath()
{
    return std::string("/api/resources/soft/") + PatchMigrator::kProductSku + "/" +
           UpdateManager::UpdateManager::kNativePlatform + "/latest";
}

/** The service's answer for the program's product at version, with extra JSON members. */
std::string Reply(const std::string& version, const std::string& extra = "")
{
    return std::string("{\"total\": 1, \"resources\": [{\"product_sku\": \"") + PatchMigrator::kProductSku +
           "\", \"name\": \"KS4 Preset Updater\", \"permalink\": \"https://example.invalid/Setup.tar\", "
           "\"version\": \"" + version + "\", \"resources_site_link\": \"https://example.invalid\", \"size\": 10, "
           "\"checksum\": \"0123456789abcdef0123456789abcdef\"" + extra + "}]}";
}

std::string ReadFile(const fs::path& path)
{
    fs::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

/** Asks a test update service, trusting the test CA with a short time-out. */
class AutoUpdateLauncherTest : public UpdateManager::Testing::TrustTestCa
{
protected:
    std::unique_ptr<AutoUpdateLauncher> Launcher(const std::string& server, const std::string& resources = "/opt/pm")
    {
        return std::make_unique<AutoUpdateLauncher>(PatchMigrator::kProductName, PatchMigrator::kProductSku, resources,
                                                    PatchMigrator::kLocalVersion, server);
    }

    /** "<program data>/Brivant/KS4 Preset Updater", the folder the temporary copy goes into. */
    static fs::path ProductDataFolder()
    {
        return fs::path(CSingleton<Resources>::getInstance()->GetProgramDataPath()) / "Brivant" / PatchMigrator::kProductName;
    }

    /** An installation folder holding an update program folder with a program, a sub-folder and a link. */
    fs::path MakeInstallation() const
    {
        const fs::path install = mFolder.Path() / "install";
        mFolder.WriteFile("install/updater/updater", "#!/bin/sh\nexit 0\n");
        ::chmod((install / "updater" / "updater").c_str(), 0755);
        mFolder.WriteFile("install/updater/data/notes.txt", "notes");
        fs::create_symlink("data/notes.txt", install / "updater" / "notes-link");
        return install;
    }

    TestHttpsServer mService;
    Testing::TempFolder mFolder;
};
} // namespace

TEST_F(AutoUpdateLauncherTest, AnUpdateIsANewerReleaseThatSupportsThisSystem)
{
    struct Case
    {
        const char* name;
        std::string reply;
        bool available;
    };
    const Case cases[] = {
        {"same release", Reply(PatchMigrator::kLocalVersion), false},
        {"older release", Reply("1.1.0.1000"), false},
        {"newer release", Reply("1.1.0.1102"), true},
        {"newer by its first number", Reply("2.0"), true},
        {"newer release for a later system", Reply("1.2.0.0", ", \"platform_min_version\": \"999.0.0\""), false},
        {"no usable version", Reply("latest"), false},
        {"no reply body", "", false},
    };
    for (const Case& c : cases)
    {
        mService.SetRoute(ResourcePath(), Route{c.reply});
        EXPECT_EQ(Launcher(mService.Url(""))->IsUpdateAvailable(), c.available) << c.name;
    }
}

TEST_F(AutoUpdateLauncherTest, AnUnreachableServiceGivesNoUpdateAtOnce)
{
    // A port that refuses: the service's port once it is stopped. A refused connection ends the
    // check well before the time-out, within a third of it: the time-out is long here (30 s),
    // so that a check that waited for it, or tried again, would be plain.
    std::string server;
    {
        TestHttpsServer stopped;
        server = stopped.Url("");
    }
    const auto timeout = 6 * Brivant::Testing::kLoadedMachineMargin;
    UpdateManager::HttpClient::SetTimeout(timeout);
    Brivant::Testing::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Launcher(server)->IsUpdateAvailable());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, timeout / 3) << Brivant::Testing::InMilliseconds(elapsed);
    EXPECT_TRUE(log.Has(" Could not connect to resources server."));
    std::cout << "update check against a refused port: " << Brivant::Testing::InMilliseconds(elapsed) << "\n";
}

TEST_F(AutoUpdateLauncherTest, ATricklingServiceIsGivenUpWithinTheTimeOut)
{
    // One byte every 100 ms: every receive gets a byte, the reply would take a minute, and the
    // request deadline (30 s) and the low-speed floor (30 s) are far off: only the check's own
    // bound, the time-out of 3 s, ends it in time.
    Route trickle{Reply("2.0")};
    trickle.mBlockSize = 1;
    trickle.mBlockDelay = std::chrono::milliseconds(100);
    mService.SetRoute(ResourcePath(), trickle);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Launcher(mService.Url(""))->IsUpdateAvailable());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, UpdateManager::HttpClient::GetTimeout() + Brivant::Testing::kLoadedMachineMargin)
        << Brivant::Testing::InMilliseconds(elapsed);
    std::cout << "update check against a trickling service, time-out "
              << Brivant::Testing::InMilliseconds(UpdateManager::HttpClient::GetTimeout()) << ": "
              << Brivant::Testing::InMilliseconds(elapsed) << "\n";
}

TEST_F(AutoUpdateLauncherTest, TheResourcesPathEndsWithOneSeparator)
{
    mService.SetRoute(ResourcePath(), Route{Reply("1.0")});
    EXPECT_EQ(Launcher(mService.Url(""), "/opt/pm")->GetResourcesPath(), "/opt/pm/");
    EXPECT_EQ(Launcher(mService.Url(""), "/opt/pm/")->GetResourcesPath(), "/opt/pm/");
}

TEST_F(AutoUpdateLauncherTest, TheUpdateProgramGetsTheProductTheServerAndTheRelaunchCommand)
{
    mService.SetRoute(ResourcePath(), Route{Reply("1.0")});
    const auto launcher = Launcher(mService.Url(""));
    const std::vector<std::string> expected = {"/data/temp/updater/updater", "--product-sku", "ks5-preset-updater",
                                               "--server", mService.Url(""), "--", "\"/opt/pm/patch migrator\""};
    EXPECT_EQ(launcher->BuildUpdaterArguments("/data/temp/updater/updater", "/opt/pm/patch migrator", {}), expected);
    auto withExtras = expected;
    withExtras.insert(withExtras.end(), {"\"-x\"", "\"already quoted\""});
    EXPECT_EQ(launcher->BuildUpdaterArguments("/data/temp/updater/updater", "/opt/pm/patch migrator",
                                              {"-x", "\"already quoted\""}),
              withExtras);
}

TEST(QuoteArgument, PutsOneDoubleQuoteAtEitherEndThatLacksIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "\""},          {"a b", "\"a b\""}, {"\"a b\"", "\"a b\""},
        {"\"a", "\"a\""},    {"a\"", "\"a\""},   {"\"", "\""},
        {"a\"b", "\"a\"b\""},
    };
    for (const auto& [argument, quoted] : cases)
        EXPECT_EQ(QuoteArgument(argument), quoted) << argument;
}

TEST_F(AutoUpdateLauncherTest, CopiesReplaceTheirTargetWithFilesLinksAndPermissions)
{
    const fs::path install = MakeInstallation();
    const fs::path destination = mFolder.Path() / "destination";
    fs::create_directories(destination / "updater" / "stale");
    mFolder.WriteFile("destination/updater/stale/old.txt", "old");

    ASSERT_TRUE(CopyFolderRecursively((install / "updater").string(), destination.string()));
    EXPECT_FALSE(fs::exists(destination / "updater" / "stale"));
    EXPECT_EQ(ReadFile(destination / "updater" / "data" / "notes.txt"), "notes");
    EXPECT_EQ(ReadFile(destination / "updater" / "updater"), "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE((fs::status(destination / "updater" / "updater").permissions() & fs::owner_exe) != 0);
    ASSERT_TRUE(fs::is_symlink(destination / "updater" / "notes-link"));
    EXPECT_EQ(fs::read_symlink(destination / "updater" / "notes-link"), fs::path("data/notes.txt"));

    EXPECT_FALSE(CopyFolderRecursively((install / "missing").string(), destination.string()));
}

TEST_F(AutoUpdateLauncherTest, TheCopyGoesToTheTemporaryFolderOfTheProductsDataFolder)
{
    mService.SetRoute(ResourcePath(), Route{Reply("1.0")});
    const fs::path install = MakeInstallation();
    const auto launcher = Launcher(mService.Url(""), install.string());
    const std::string bundle = (install / "updater").string();
    const std::string executable = (install / "updater" / "updater").string();
    fs::remove_all(ProductDataFolder());

    // The product's data folder must exist: only its "temp" folder is created.
    {
        Brivant::Testing::LogCapture log;
        std::string destination;
        EXPECT_FALSE(launcher->CopyUpdaterToDataFolder(bundle, executable, destination));
        EXPECT_TRUE(log.Has("Failed to copy updater to data."));
        log.Clear();
        EXPECT_FALSE(launcher->LaunchUpdater("/opt/pm/patchmigrator", {}));
        EXPECT_TRUE(log.Has("Failed to copy updater to data."));
        EXPECT_TRUE(log.Has("Aborting Auto Update."));
    }
    {
        Brivant::Testing::LogCapture log;
        std::string destination;
        EXPECT_FALSE(launcher->CopyUpdaterToDataFolder(bundle, (install / "none").string(), destination));
        EXPECT_TRUE(log.Has("Updater tool not found."));
    }
    fs::create_directories(ProductDataFolder());
    fs::create_directories(ProductDataFolder() / "temp" / "updater");
    {
        boost::filesystem::ofstream stale(ProductDataFolder() / "temp" / "updater" / "stale.txt");
    }
    std::string destination;
    ASSERT_TRUE(launcher->CopyUpdaterToDataFolder(bundle, executable, destination));
    EXPECT_EQ(destination, (ProductDataFolder() / "temp").string());
    EXPECT_TRUE(fs::exists(ProductDataFolder() / "temp" / "updater" / "updater"));
    EXPECT_FALSE(fs::exists(ProductDataFolder() / "temp" / "updater" / "stale.txt"));
    fs::remove_all(ProductDataFolder());
}
} // namespace Brivant
