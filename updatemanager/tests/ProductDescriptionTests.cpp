#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <fstream>
#include <sstream>

#include "PeakMemory.h"
#include "logcapture/LogCapture.h"
#include "foundation/Resources.h"
#include "platform/OsVersion.h"
#include "testmain/TempFolder.h"
#include "updatemanager/ProductDescription.h"

namespace Brivant::UpdateManager
{
namespace
{
using Brivant::Testing::LogCapture;

boost::property_tree::ptree Json(const std::string& text)
{
    boost::property_tree::ptree tree;
    std::istringstream stream(text);
    boost::property_tree::read_json(stream, tree);
    return tree;
}

class FixedOsVersion : public Platform::IOsVersionSource
{
public:
    FixedOsVersion(unsigned major, unsigned minor, unsigned bugFix)
        : mVersion{major, minor, bugFix}
    {
        Platform::SetOsVersionSource(this);
    }
    ~FixedOsVersion() override { Platform::SetOsVersionSource(nullptr); }
    Platform::OsVersion GetRunningVersion() const override { return mVersion; }

private:
    Platform::OsVersion mVersion;
};

uint64_t Groups(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    return (a << 48) | (b << 32) | (c << 16) | d;
}

const char* const kResource = R"({
    "product_sku": "ks5-preset-updater",
    "product_id": "1234",
    "name": "KS5 Preset Updater",
    "permalink": "https://example.invalid/dl/Setup%20KS5.dmg",
    "version": "1.2.0.5",
    "links": {"product_page": {"href": "https://example.invalid/page"}},
    "resources_site_link": "https://example.invalid/site",
    "platform_min_version": "10.11",
    "platform_max_version": "10.14",
    "platform_display_version": "10.11 - 10.14",
    "size": 12345,
    "checksum": "0123456789abcdef0123456789abcdef"
})";
} // namespace

TEST(VersionNumbers, ConvertDottedTextsToFourSixteenBitGroups)
{
    const std::vector<std::pair<std::string, uint64_t>> cases = {
        {"1.2", Groups(1, 2, 0, 0)},
        {"1.1.0.1101", Groups(1, 1, 0, 0x044D)},
        {"10.15.7", Groups(10, 15, 7, 0)},
        {"1.2.3.4.5", Groups(1, 2, 3, 4)},
        {"+1.2", Groups(1, 2, 0, 0)},
        {"1.-1", Groups(1, 0xFFFF, 0, 0)},
        {"65535.65535.65535.65535", Groups(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF)},
        {"1", 0},
        {"", 0},
        {"1..2", 0},
        {"1.2a", 0},
        {" 1.2", 0},
        {"1.70000", 0},
        {"1.2.x", 0},
        {"1.2.", 0},
        {".1.2", 0},
        {"1.+-2", 0},
        {"1.+", 0},
        {"0.0", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ProductDescription::StringVersionToInt(text), expected) << '"' << text << '"';
}

TEST(VersionNumbers, ReadOnlyTheirFirstFourComponentsHoweverManyFollow)
{
    // Three-megabyte versions of 1.5 million dotted parts, as a reply may carry them.
    std::string parts;
    while (parts.size() < 3 * 1000 * 1000)
        parts += ".x";
    const std::string version = "1.2.3.4" + parts;
    const std::string badThird = "1.2.x" + parts;
    const std::string longFirst = "7" + std::string(3 * 1000 * 1000, '0') + ".1";
    Testing::PeakMemory peak;
    EXPECT_EQ(ProductDescription::StringVersionToInt(version), Groups(1, 2, 3, 4));
    EXPECT_EQ(ProductDescription::StringVersionToInt(badThird), 0u);
    EXPECT_EQ(ProductDescription::StringVersionToInt(longFirst), 0u);
    EXPECT_LT(peak.GrowthMb(), 2.0);
}

TEST(SupportedSystems, TheRunningVersionMustLieWithinTheRange)
{
    struct Case
    {
        unsigned major, minor, bugFix;
        std::string min, max;
        bool supported;
    };
    const std::vector<Case> cases = {
        {10, 13, 6, "10.11", "10.14", true},
        {10, 15, 1, "10.11", "10.14", false},
        {10, 10, 5, "10.11", "10.14", false},
        {10, 14, 9, "10.11", "10.14", true},
        {10, 14, 6, "", "10.14.6", true},
        {10, 14, 7, "", "10.14.6", false},
        {3, 0, 0, "", "", true},
        {99, 0, 0, "", "", true},
        {10, 13, 0, "", "abc", false},
        {1, 0, 0, "abc", "", true},
        {0, 0, 0, "10.11", "10.14", true},
    };
    for (const auto& c : cases)
    {
        FixedOsVersion os(c.major, c.minor, c.bugFix);
        ProductDescription description;
        description.mPlatformMinVersion = c.min;
        description.mPlatformMaxVersion = c.max;
        EXPECT_EQ(description.IsOsSupported(), c.supported)
            << c.major << "." << c.minor << "." << c.bugFix << " in [" << c.min << ", " << c.max << "]";
    }
}

TEST(SupportedSystems, KernelReleasesReadAsThreeNumbers)
{
    const std::vector<std::pair<std::string, std::vector<unsigned>>> cases = {
        {"6.1.0-18-amd64", {6, 1, 0}},
        {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
        {"6.8", {6, 8, 0}},
        {"", {0, 0, 0}},
        {"rc", {0, 0, 0}},
    };
    for (const auto& [release, expected] : cases)
    {
        const Platform::OsVersion version = Platform::ParseKernelRelease(release);
        EXPECT_EQ((std::vector<unsigned>{version.mMajor, version.mMinor, version.mBugFix}), expected) << release;
    }
    EXPECT_GT(Platform::UnameOsVersionSource().GetRunningVersion().mMajor, 0u);
}

TEST(DescriptionFromResource, FillsEveryFieldOfAMatchingResource)
{
    ProductDescriptionFactory factory;
    ProductDescription description{};
    ASSERT_TRUE(factory.Create("ks5-preset-updater", "soft", "1.1.0.1101", Json(kResource), description));
    EXPECT_EQ(description.mSku, "ks5-preset-updater");
    EXPECT_EQ(description.mType, "soft");
    EXPECT_EQ(description.mLocalVersion, "1.1.0.1101");
    EXPECT_EQ(description.mName, "KS5 Preset Updater");
    EXPECT_EQ(description.mPermalink, "https://example.invalid/dl/Setup%20KS5.dmg");
    EXPECT_EQ(description.mVersion, "1.2.0.5");
    EXPECT_EQ(description.mProductPageLink, "https://example.invalid/page");
    EXPECT_EQ(description.mReleaseNotesUrl, "");
    EXPECT_EQ(description.mPlatformMinVersion, "10.11");
    EXPECT_EQ(description.mPlatformMaxVersion, "10.14");
    EXPECT_EQ(description.mPlatformDisplayVersion, "10.11 - 10.14");
    EXPECT_EQ(description.mSize, 12345u);
    EXPECT_EQ(description.mChecksum, "0123456789abcdef0123456789abcdef");
}

TEST(DescriptionFromResource, AcceptsOrRefusesByIdentityAndRequiredKeys)
{
    struct Case
    {
        std::string name, sku, json;
        bool accepted;
        std::string errorLine;
    };
    const std::string rest = R"("name": "N", "permalink": "p", "version": "1.0", "resources_site_link": "s")";
    const std::vector<Case> cases = {
        {"matching product_id", "1234", R"({"product_sku": "other", "product_id": "1234", )" + rest + "}", true, ""},
        {"empty sku without product_id", "", R"({"product_sku": "x", )" + rest + "}", true, ""},
        {"another product", "mine", R"({"product_sku": "other", )" + rest + "}", false,
         "Failed to find sku\n[LOG] ## sku = other\n[LOG] ## inSKU = mine"},
        {"no product_sku", "1234", R"({"product_id": "1234", )" + rest + "}", false, "CreateNo such node (product_sku)"},
        {"no name", "a", R"({"product_sku": "a", "permalink": "p", "version": "1", "resources_site_link": "s"})", false,
         "CreateNo such node (name)"},
        {"no permalink", "a", R"({"product_sku": "a", "name": "n", "version": "1", "resources_site_link": "s"})", false,
         "CreateNo such node (permalink)"},
        {"no version", "a", R"({"product_sku": "a", "name": "n", "permalink": "p", "resources_site_link": "s"})", false,
         "CreateNo such node (version)"},
        {"no page link at all", "a", R"({"product_sku": "a", "name": "n", "permalink": "p", "version": "1"})", false,
         "CreateNo such node (resources_site_link)"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        ProductDescriptionFactory factory;
        ProductDescription description{};
        EXPECT_EQ(factory.Create(c.sku, "soft", "1.0", Json(c.json), description), c.accepted) << c.name;
        const auto errors = log.Messages("description", "error");
        if (c.errorLine.empty())
            EXPECT_TRUE(errors.empty()) << c.name;
        else
            EXPECT_EQ(errors, std::vector<std::string>{c.errorLine}) << c.name;
    }
}

TEST(DescriptionFromResource, OptionalFieldsFallBackQuietly)
{
    const std::vector<std::pair<std::string, uint64_t>> sizes = {
        {R"("size": "letters")", 0}, {R"("size": 1.5)", 0}, {R"("size": 1e3)", 0}, {R"("size": " 42 ")", 42},
        {R"("size": 5000000000)", 5000000000ull}, {R"("other": 1)", 0}};
    for (const auto& [member, expected] : sizes)
    {
        ProductDescriptionFactory factory;
        ProductDescription description{};
        const std::string json = R"({"product_sku": "a", "name": "n", "permalink": "p", "version": "1",
            "links": {"product_page": {"href": ""}}, "resources_site_link": "site", )" + member + "}";
        ASSERT_TRUE(factory.Create("a", "soft", "", Json(json), description)) << member;
        EXPECT_EQ(description.mSize, expected) << member;
        EXPECT_EQ(description.mProductPageLink, "site");
        EXPECT_EQ(description.mChecksum, "");
        EXPECT_EQ(description.mPlatformMinVersion, "");
    }
}

TEST(ReleaseNotes, WithoutResourcesFolderNothingIsWritten)
{
    LogCapture log;
    ProductDescriptionFactory factory;
    ProductDescription description{};
    const std::string json = R"({"product_sku": "a", "name": "n", "permalink": "p", "version": "1",
        "resources_site_link": "s", "release_notes_html": "<p>notes</p>"})";
    ASSERT_TRUE(factory.Create("a", "soft", "", Json(json), description));
    EXPECT_EQ(description.mReleaseNotesUrl, "");
    EXPECT_EQ(log.Messages("description", "error"), std::vector<std::string>{"Resources Folder not yet defined"});
}

TEST(ReleaseNotes, AreWrittenBelowTheResourcesFolderAsAnEncodedFileUrl)
{
    Brivant::Testing::TempFolder folder;
    const std::string resources = (folder.Path() / "My Resources").string();
    boost::filesystem::create_directories(resources);
    Resources& shared = *CSingleton<Resources>::getInstance();
    shared.SetResourcesFolder(resources);

    ProductDescriptionFactory factory;
    ProductDescription description{};
    const std::string json = R"({"product_sku": "a b", "name": "n", "permalink": "p", "version": "1",
        "resources_site_link": "s", "release_notes_html": "<p>new {things}</p>"})";
    ASSERT_TRUE(factory.Create("a b", "soft", "", Json(json), description));
    shared.SetResourcesFolder("");

    const boost::filesystem::path notes = boost::filesystem::path(resources) / "temp" / "a b.html";
    ASSERT_TRUE(boost::filesystem::exists(notes));
    std::ifstream in(notes.string());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<p>new {things}</p>");

    std::string expected = "file://" + notes.string();
    for (size_t pos = 0; (pos = expected.find(' ', pos)) != std::string::npos;)
        expected.replace(pos, 1, "%20");
    EXPECT_EQ(description.mReleaseNotesUrl, expected);
}
} // namespace Brivant::UpdateManager
