/*
 * Turns one product's JSON resource into a ProductDescription and decides whether the running
 * system lies within the product's platform range. Create checks that the resource matches the
 * requested sku, copies the fields and writes any release notes to a local HTML file, whose URL
 * the description keeps. Missing required fields throw and end in false; optional ones fall back
 * to empty or zero. Versions are compared as 64-bit numbers from StringVersionToInt, which also
 * answers 0 for a text it cannot read.
 */
#include "updatemanager/ProductDescription.h"

#include <boost/filesystem.hpp>
#include <fstream>
#include <string_view>

#include "updatemanager/LogText.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"
#include "platform/OsVersion.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "description";

// One version component: optional "+" or "-", then 1..n digits, value at most 65535.
bool ComponentToInt(std::string_view text, uint64_t& value)
{
    size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        pos = 1;
    }
    if (pos >= text.size())
        return false;
    uint32_t number = 0;
    for (; pos < text.size(); ++pos)
    {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return false;
        // number is at most 65535 before this step, so the product stays far below the 32-bit
        // limit and the check after it catches every excess.
        number = number * 10 + static_cast<uint32_t>(c - '0');
        if (number > 65535)
            return false;
    }
    // A negative component wraps within 16 bits: -1 gives 65535, and the modulo brings -0 back to
    // 0.
    value = negative ? (65536u - number) % 65536u : number;
    return true;
}

// Percent-encodes every byte but printable ASCII outside "%<>{}|\"^`" (the blank is encoded too).
std::string EncodeUrl(const std::string& text)
{
    static const std::string kEncoded = "%<>{}|\\\"^`";
    static const char* const kHex = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        // '%' is itself encoded, so callers must pass raw text; text already encoded would be
        // encoded twice, %20 becoming %2520.
        if (byte > 0x20 && byte < 0x7F && kEncoded.find(c) == std::string::npos)
        {
            result += c;
        }
        else
        {
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0x0F];
        }
    }
    return result;
}

std::string Text(const boost::property_tree::ptree& tree, const char* key)
{
    // Throws a ptree_error when the key is missing, which Create turns into false; a dot in key
    // steps into a child.
    return tree.get<std::string>(key);
}

std::string OptionalText(const boost::property_tree::ptree& tree, const char* key)
{
    return tree.get<std::string>(key, std::string());
}

// Writes the release notes below the resources folder; returns the encoded file URL or empty.
std::string WriteReleaseNotes(const std::string& sku, const std::string& notes)
{
    const std::string destination = CSingleton<Resources>::getInstance()->GetResourcesFolder() + "temp";
    try
    {
        // create_directory makes a single level only, so the parent has to exist already; without
        // it no notes are written.
        const std::string parent = GetParentFolder(destination);
        if (parent.empty() || !boost::filesystem::exists(parent))
            return {};
        if (!boost::filesystem::exists(destination))
            boost::filesystem::create_directory(destination);
        const std::string file = destination + "/" + sku + ".html";
        std::ofstream stream(file, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream.is_open())
            return {};
        stream << notes;
        stream.close();
        return EncodeUrl("file://" + boost::filesystem::absolute(file).string());
    }
    catch (const boost::filesystem::filesystem_error& error)
    {
        // A file system failure costs only the release notes: the empty URL is returned and Create
        // carries on.
        BrivantLog(kCategory, kLogError, "Create", error.what(), "\n[LOG] ## ", "dest_dir", " = ", destination);
    }
    return {};
}
} // namespace

uint64_t ProductDescription::StringVersionToInt(const std::string& version)
{
    // Only the first four components are read; those after them are neither kept nor checked,
    // so a text of any length costs no memory.
    if (version.find('.') == std::string::npos)
        return 0;
    uint64_t result = 0;
    size_t start = 0;
    bool more = true;
    for (size_t i = 0; i < 4; ++i)
    {
        uint64_t value = 0;
        if (more)
        {
            const size_t dot = version.find('.', start);
            const std::string_view component(version.data() + start,
                                             (dot == std::string::npos ? version.size() : dot) - start);
            if (!ComponentToInt(component, value))
                return 0;
            more = dot != std::string::npos;
            start = dot + 1;
        }
        result = (result << 16) | value;
    }
    return result;
}

bool ProductDescription::IsOsSupported() const
{
    const Platform::OsVersion os = Platform::GetOsVersionSource().GetRunningVersion();
    const uint64_t running = StringVersionToInt(std::to_string(os.mMajor) + "." + std::to_string(os.mMinor) + "." +
                                                std::to_string(os.mBugFix));
    // A system version that cannot be read does not block the product.
    if (running == 0)
        return true;
    const bool lowerHolds = mPlatformMinVersion.empty() || running >= StringVersionToInt(mPlatformMinVersion);
    // The appended component lets a short bound cover its whole series: 10.15 becomes
    // 10.15.65535.0, which admits 10.15.7 but not 10.16. On a bound that already has four
    // components it is ignored.
    const bool upperHolds =
        mPlatformMaxVersion.empty() || running <= StringVersionToInt(mPlatformMaxVersion + "." + std::to_string(65535));
    return lowerHolds && upperHolds;
}

bool ProductDescriptionFactory::Create(const std::string& sku, const std::string& type, const std::string& localVersion,
                                       const boost::property_tree::ptree& resource, ProductDescription& description)
{
    try
    {
        const std::string productSku = Text(resource, "product_sku");
        const std::string productId = OptionalText(resource, "product_id");
        if (sku != productSku && sku != productId)
        {
            BrivantLog(kCategory, kLogError, "Failed to find sku", "\n[LOG] ## ", "sku", " = ", TextForLog(productSku),
                       "\n[LOG] ## ", "inSKU", " = ", TextForLog(sku));
            return false;
        }
        // Fields are filled in place, so a required one missing further down leaves description
        // partly written; use it only after a return of true.
        description.mSku = sku;
        description.mType = type;
        description.mLocalVersion = localVersion;
        description.mName = Text(resource, "name");
        description.mPermalink = Text(resource, "permalink");
        description.mVersion = Text(resource, "version");
        description.mProductPageLink = OptionalText(resource, "links.product_page.href");
        if (description.mProductPageLink.empty())
            description.mProductPageLink = Text(resource, "resources_site_link");

        const std::string notes = OptionalText(resource, "release_notes_html");
        if (!notes.empty())
            description.mReleaseNotesUrl = WriteReleaseNotes(sku, notes);

        description.mPlatformMinVersion = OptionalText(resource, "platform_min_version");
        description.mPlatformMaxVersion = OptionalText(resource, "platform_max_version");
        description.mPlatformDisplayVersion = OptionalText(resource, "platform_display_version");
        // A size that is missing or no number becomes 0 instead of failing the whole description.
        description.mSize = resource.get_optional<uint64_t>("size").value_or(0);
        description.mChecksum = OptionalText(resource, "checksum");
        return true;
    }
    catch (const boost::property_tree::ptree_error& error)
    {
        BrivantLog(kCategory, kLogError, "Create", TextForLog(error.what()));
    }
    return false;
}
} // namespace Brivant::UpdateManager
