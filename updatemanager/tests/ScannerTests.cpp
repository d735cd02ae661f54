#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "updatemanager_testsupport/Archives.h"
#include "testmain/HostileFiles.h"
#include "logcapture/LogCapture.h"
#include "testmain/TempFolder.h"
#include "testmain/Unprivileged.h"
#include "updatemanager/Scanner.h"

namespace Brivant::UpdateManager
{
namespace
{
namespace fs = boost::filesystem;
using Brivant::Testing::LogCapture;

std::string Json(const std::string& text)
{
    std::string result = text;
    for (auto& c : result)
        if (c == '\'')
            c = '"';
    return result;
}
} // namespace

TEST(VersionScanner, WithoutDefinitionsKnowsNothing)
{
    LogCapture log;
    const Scanner scanner("");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(scanner.IsInitialized());
    EXPECT_EQ(scanner.Scan("ks5-preset-updater").version, "not_installed");
    EXPECT_EQ(scanner.Scan("ks5-preset-updater").type, "soft");
    EXPECT_TRUE(scanner.Scan().empty());
}

TEST(VersionScanner, UnreadableDefinitionFilesAreReported)
{
    Brivant::Testing::TempFolder folder;
    struct Case
    {
        std::string name, content; // content "-": no file
        bool initialized;
        std::string level, start;
    };
    const std::vector<Case> cases = {
        {"missing file", "-", false, "warning", "Could not find scanner definition file: "},
        {"not json", "{", false, "error", " Caught exception while parsing json file "},
        {"no scanner node", "{}", true, "error", "'scanner' node not found in scanner definition file: No such node (scanner)"},
    };
    for (const auto& c : cases)
    {
        const fs::path file = folder.Path() / "scanner.json";
        fs::remove(file);
        if (c.content != "-")
            folder.WriteFile("scanner.json", c.content);
        LogCapture log;
        const Scanner scanner(file);
        EXPECT_EQ(scanner.IsInitialized(), c.initialized) << c.name;
        const auto lines = log.Messages("update_manager", c.level);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].rfind(c.start, 0), 0u) << lines[0];
    }
}

TEST(VersionScanner, PlaceholdersExpandToKnownLocations)
{
    const std::string home = std::getenv("HOME");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<pf64>/Applications/X.app", "/Applications/X.app"},
        {"<pf86>/Applications/X.app", "/Applications/X.app"},
        {"<data>Sound/X.app", "/Library/Sound/X.app"},
        {"<user>Apps/X.app", home + "/Apps/X.app"},
        {"<other>Apps/X.app", "<other>Apps/X.app"},
        {"<user", "<user"},
        {"/plain/X.app", "/plain/X.app"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(FileVersionFinder::ReplaceKnownLocation(path), expected) << path;
}

TEST(VersionScanner, BundleVersionsReadAsThreeOrFourNumbers)
{
    Brivant::Testing::TempFolder folder;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3.1.0", "3.1.0"},
        {"1.02.3", "1.2.3"},
        {"1.2.3.4.5", "1.2.3.4"},
        {"1.2.3.x", "1.2.3"},
        {"1.2", "unknown"},
        {"a.b.c", "unknown"},
        {"1.2.3." + std::string(30, '4'), "unknown"},
        {"99999999999999999999.1.2", "unknown"},
    };
    int index = 0;
    for (const auto& [bundleVersion, answer] : cases)
    {
        const fs::path bundle = folder.Path() / ("B" + std::to_string(index++) + ".app");
        Testing::MakeBundle(bundle, bundleVersion);
        const std::string definition = Json("{'scanner': [{'name': 'N', 'sku': 'x', 'rules': [{'file': '" +
                                            bundle.string() + "'}]}]}");
        const Scanner scanner(folder.WriteFile("s.json", definition));
        EXPECT_EQ(scanner.Scan("x").version, answer) << bundleVersion;
    }
}

// The property list parser recurses per element: a list nested deeper than any bundle's is not read,
// however its tags hide from a naive count, and the scan goes on.
TEST(VersionScanner, DeeplyNestedPropertyListsAreNotRead)
{
    Brivant::Testing::TempFolder folder;
    const auto nested = [](int levels, const std::string& open) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {nested(40, "<a>"), "3.1.0"},
        {nested(50000, "<a>"), "unknown"},
        {nested(50000, "<a x=\"</\">"), "unknown"},
        {nested(50000, "<a x='>'>"), "unknown"},
    };
    int index = 0;
    for (const auto& [inner, answer] : cases)
    {
        const fs::path bundle = folder.Path() / ("D" + std::to_string(index++) + ".app");
        Testing::MakeBundle(bundle, "3.1.0");
        folder.WriteFile(fs::relative(bundle / "Contents" / "Info.plist", folder.Path()).string(),
                         "<plist version=\"1.0\"><dict><key>CFBundleVersion</key><string>3.1.0</string>" + inner +
                             "</dict></plist>");
        const std::string definition =
            Json("{'scanner': [{'name': 'N', 'sku': 'x', 'rules': [{'file': '" + bundle.string() + "'}]}]}");
        const Scanner scanner(folder.WriteFile("s.json", definition));
        EXPECT_EQ(scanner.Scan("x").version, answer) << inner.substr(0, 16);
    }
}

TEST(VersionScanner, RulesAreTriedInOrderAndRegistryRulesNeverFind)
{
    Brivant::Testing::TempFolder folder;
    const fs::path installed = folder.Path() / "Installed.app";
    Testing::MakeBundle(installed, "3.1.0");
    const std::string definition = Json(
        "{'scanner': ["
        "{'name': 'Two rules', 'sku': 'two', 'rules': [{'file': '/absent/X.app'}, {'file': '" + installed.string() + "'}]},"
        "{'name': 'Registry', 'sku': 'reg', 'rules': [{'regkey': ['HKLM/Software/X', 'Version']}, {'regkey': ['a', 'b', 'c']}]},"
        "{'name': 'Bad keys', 'sku': 'bad', 'rules': [{'regkey': ['one']}, {'regkey': ['1', '2', '3', '4']}, {'url': 'x'}, {}]},"
        "{'name': 'No sku', 'rules': []},"
        "{'name': 'Missing', 'sku': 'missing', 'rules': [{'file': '/absent/Y.app'}]}"
        "]}");
    LogCapture log;
    log.SetLevel("update_manager", kLogInfo);
    const Scanner scanner(folder.WriteFile("s.json", definition));
    EXPECT_TRUE(scanner.IsInitialized());
    EXPECT_EQ(scanner.Scan("two").version, "3.1.0");
    EXPECT_EQ(scanner.Scan("reg").version, "not_installed");
    EXPECT_EQ(scanner.Scan("bad").version, "not_installed");
    EXPECT_EQ(scanner.Scan("missing").version, "not_installed");
    EXPECT_TRUE(scanner.HasDefinition("bad"));
    EXPECT_FALSE(scanner.HasDefinition("No sku"));

    EXPECT_EQ(log.Messages("update_manager", "warning"),
              (std::vector<std::string>{
                  "Missing a string in RegkeyVersionFinder definition in json 'regkey'",
                  "Could not add Unknown Rule 'regkey'",
                  "Missing a string in RegkeyVersionFinder definition in json 'regkey'",
                  "Could not add Unknown Rule 'regkey'",
                  "Could not add Unknown Rule 'url'",
                  "Bad scanner definition for product 'No sku': No such node (sku)",
              }));
    const auto info = log.Messages("update_manager", "info");
    EXPECT_NE(std::find(info.begin(), info.end(), "2 scan rules to find two"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "0 scan rules to find bad"), info.end());

    const auto all = scanner.Scan();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.at(ProductKey("two", "soft")), "3.1.0");
    EXPECT_EQ(all.at(ProductKey("missing", "soft")), "not_installed");
}
} // namespace Brivant::UpdateManager

namespace Brivant::UpdateManager
{
// The scanner's definition file and a bundle's Info.plist that are no regular file, far larger
// than any or closed to their user: a fifo blocked the readers. Each is refused at once within a
// small memory, named in the log with why, and the scan goes on: no definitions, or a version
// that is not known.
TEST(VersionScanner, HostileDefinitionFilesAndPropertyListsAreRefusedAtOnce)
{
    for (const auto& kind : Brivant::Testing::HostileKinds())
    {
        SCOPED_TRACE(kind.what);
        Brivant::Testing::TempFolder folder;
        const fs::path bundle = folder.Path() / "B.app";
        Testing::MakeBundle(bundle, "3.1.0");
        const std::string plist = (bundle / "Contents" / "Info.plist").string();
        const std::string definition = folder
                                           .WriteFile("s.json", Json("{'scanner': [{'name': 'N', 'sku': 'x', 'rules': "
                                                                     "[{'file': '" + bundle.string() + "'}]}]}"))
                                           .string();
        const std::string hostileDefinition = folder.WriteFile("hostile.json", "{}").string();
        ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(hostileDefinition, kind.kind));
        ASSERT_NO_FATAL_FAILURE(Brivant::Testing::MakeHostileFileAt(plist, kind.kind));
        Brivant::Testing::OpenToOtherUsers(folder.Path().string());
        Brivant::Testing::OpenToOtherUsers((bundle / "Contents").string());

        const auto body = [&] {
            LogCapture log;
            std::string outcome;
            Brivant::Testing::RunGuarded(
                kind.what,
                [&] {
                    outcome += Scanner(hostileDefinition).IsInitialized() ? "read\n" : "not read\n";
                    outcome += "version " + Scanner(definition).Scan("x").version + "\n";
                },
                std::chrono::seconds(20), std::size_t(512) << 20);
            for (const std::string& line : log.Messages("update_manager"))
                if (line.find(hostileDefinition) != std::string::npos || line.find(plist) != std::string::npos)
                    outcome += line + "\n";
            return outcome;
        };
        const std::optional<std::string> outcome = Brivant::Testing::RunAsReaderOf(kind.kind, body);
        ASSERT_TRUE(outcome) << "the case did not end as the user nobody";
        EXPECT_EQ(*outcome, "not read\nversion unknown\n Caught exception while parsing json file " + hostileDefinition +
                                ": " + Brivant::Testing::HostileRefusal(kind.kind, hostileDefinition, "4 MiB") +
                                "\nCould not read the bundle version of " + bundle.string() + " : " +
                                Brivant::Testing::HostileRefusal(kind.kind, plist, "1 MiB") + "\n");
    }
}
} // namespace Brivant::UpdateManager
