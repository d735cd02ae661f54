#include "updatemanager/Scanner.h"

#include <boost/filesystem.hpp>
#include <cctype>
#include <cstdlib>

#include "JsonFile.h"
#include "foundation/Log.h"
#include "foundation/StlUtils.h"
#include "foundation/Timing.h"
#include "updatemanager/platform/BundleInfo.h"

namespace Brivant
{
namespace
{
// Unsigned decimal after optional white space, up to the first non-digit; false without digits or on overflow.
bool ReadNumber(const std::string& piece, uint64_t& value)
{
    size_t pos = 0;
    while (pos < piece.size() && std::isspace(static_cast<unsigned char>(piece[pos])))
        ++pos;
    if (pos >= piece.size() || !std::isdigit(static_cast<unsigned char>(piece[pos])))
        return false;
    value = 0;
    for (; pos < piece.size() && std::isdigit(static_cast<unsigned char>(piece[pos])); ++pos)
    {
        const uint64_t digit = static_cast<uint64_t>(piece[pos] - '0');
        // Tested before the multiplication, because unsigned arithmetic wraps silently. After
        // 1844674407370955161 a digit 5 still passes and gives exactly UINT64_MAX, while a digit 6
        // lowers the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}
} // namespace

// Rebuilds the version from its numbers, so "7.04.1b2" becomes "7.4.1": leading zeros and whatever
// follows the digits of a part are dropped. Fewer than three parts or a part without leading
// digits is refused, and parts after the fourth are ignored.
bool SharedObject::GetBundleVersionMac(const std::string& path, std::string& version)
{
    std::string text;
    if (!UpdateManager::Platform::ReadBundleVersionText(path, text) || text.size() > 29)
        return false;
    std::vector<std::string> pieces;
    stlutils::tokenize(text, pieces, ".", false);
    if (pieces.size() < 3)
        return false;
    uint64_t numbers[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        if (!ReadNumber(pieces[i], numbers[i]))
            return false;
    version = std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]);
    if (pieces.size() > 3)
    {
        uint64_t fourth = 0;
        if (!ReadNumber(pieces[3], fourth))
            return false;
        version += "." + std::to_string(fourth);
    }
    return true;
}

namespace UpdateManager
{
namespace
{
const char* const kCategory = "update_manager";

// Widens byte by byte without decoding, so a two-byte UTF-8 character becomes two wide characters.
// The unsigned cast keeps bytes above 127 from turning negative where char is signed.
std::wstring Widen(const std::string& text)
{
    std::wstring wide;
    for (const char c : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}
} // namespace

const std::string VersionFinder::kUnknownVersion = "unknown";
const std::string VersionFinder::kNotInstalled = "not_installed";

FileVersionFinder::FileVersionFinder(const std::string& path)
    : mPath(ReplaceKnownLocation(path))
{
}

// Swaps a leading tag for a folder: "<data>App" becomes "/Library/App", and "<pf64>/opt/App"
// becomes "/opt/App". An unknown tag or one without ">" leaves the path as it was, tag included.
std::string FileVersionFinder::ReplaceKnownLocation(std::string path)
{
    if (path.empty() || path[0] != '<')
        return path;
    const size_t close = path.find('>');
    if (close == std::string::npos)
        return path;
    const std::string tag = path.substr(0, close + 1);
    const std::string rest = path.substr(close + 1);
    if (tag == "<pf86>" || tag == "<pf64>")
        return rest;
    if (tag == "<data>")
        return "/Library/" + rest;
    if (tag == "<user>")
    {
        const char* home = std::getenv("HOME");
        return (home != nullptr ? std::string(home) + "/" : std::string("~/")) + rest;
    }
    return path;
}

bool FileVersionFinder::Get(std::string& version, bool& found) const
{
    boost::system::error_code error;
    // The error_code form does not throw; a path that cannot be examined counts as not found. An
    // item that exists but has no readable version gives found = true with a false return, and
    // VersionFinderSet depends on that difference.
    found = boost::filesystem::exists(mPath, error) && !error;
    if (!found || !SharedObject::GetBundleVersionMac(mPath, version))
        return false;
    BrivantLog(kCategory, kLogDebug, "FileVersion: Found version ", version, " for item ", mPath);
    return true;
}

RegKeyVersionFinder::RegKeyVersionFinder(const std::wstring& first, const std::wstring& second,
                                         const std::wstring& third)
    : mValueName(second)
    , mSubValue(third)
{
    // Either slash splits: "Soft/Maker/App" gives the path "Soft/Maker" and the name "App".
    // Without a slash both members hold the whole text.
    const size_t split = first.find_last_of(L"/\\");
    mKeyPath = split == std::wstring::npos ? first : first.substr(0, split);
    mKeyName = split == std::wstring::npos ? first : first.substr(split + 1);
}

// Registry rules are accepted from the definition but match nothing, so a product that has no
// other kind of rule is reported as not installed.
bool RegKeyVersionFinder::Get(std::string&, bool& found) const
{
    found = false;
    return false;
}

bool VersionFinderSet::Get(std::string& version, bool& found) const
{
    found = false;
    version = kUnknownVersion;
    for (const auto& finder : mFinders)
    {
        bool finderFound = false;
        const bool got = finder->Get(version, finderFound);
        // Gathered over all finders: a file seen by the first rule must still count when the
        // second rule sees nothing, or the product would wrongly become "not_installed".
        found = found || finderFound;
        if (got)
            return true;
    }
    if (!found)
        version = kNotInstalled;
    BrivantLog(kCategory, kLogDebug, "VersionFinderSet: Didn't find any version number.");
    return false;
}

// With an empty path no rules exist: the complete scan returns an empty map, and a scan for one
// SKU reports it as not installed.
Scanner::Scanner(const boost::filesystem::path& definitionPath)
{
    if (!definitionPath.empty())
        mLoaded = Load(definitionPath);
}

bool Scanner::Load(const boost::filesystem::path& definitionPath)
{
    boost::system::error_code error;
    const boost::filesystem::file_type type = boost::filesystem::status(definitionPath, error).type();
    if (type == boost::filesystem::status_error)
        return false;
    if (type == boost::filesystem::file_not_found)
    {
        BrivantLog(kCategory, kLogWarning, "Could not find scanner definition file: ", definitionPath.string());
        return false;
    }
    boost::property_tree::ptree tree;
    std::string parseError;
    if (!ReadJsonFile(definitionPath, tree, parseError))
    {
        BrivantLog(kCategory, kLogError, " Caught exception while parsing json file ", definitionPath.string(), ": ",
                   parseError);
        return false;
    }
    boost::property_tree::ptree entries;
    try
    {
        entries = tree.get_child("scanner");
    }
    catch (const boost::property_tree::ptree_error& lookupError)
    {
        BrivantLog(kCategory, kLogError, "'scanner' node not found in scanner definition file: ", lookupError.what());
        // The file itself was readable, so this counts as loaded, only without products. False is
        // kept for a file that cannot be reached or parsed.
        return true;
    }
    for (const auto& entry : entries)
    {
        // Declared outside the try block so that the warning can still name the entry. A bad entry
        // is skipped and the rest are loaded.
        std::string name;
        try
        {
            name = entry.second.get<std::string>("name");
            const std::string sku = entry.second.get<std::string>("sku");
            AddProduct(sku, entry.second.get_child("rules"));
        }
        catch (const boost::property_tree::ptree_error& entryError)
        {
            BrivantLog(kCategory, kLogWarning, "Bad scanner definition for product '", name, "': ", entryError.what());
        }
    }
    return true;
}

void Scanner::AddProduct(const std::string& sku, const boost::property_tree::ptree& rules)
{
    // Creates the set even if no rule below is usable, so the SKU still shows up in a complete
    // scan. A second entry with the same SKU adds its rules to the same set.
    VersionFinderSet& set = mDefinitions[sku];
    for (const auto& rule : rules)
    {
        if (rule.second.empty())
            continue;
        // Only the first member decides the kind of rule; further members of the same object are
        // not read. The empty check above is what makes dereferencing begin() valid.
        const auto& member = *rule.second.begin();
        if (member.first == "file")
        {
            set.Add(std::make_unique<FileVersionFinder>(member.second.data()));
        }
        else if (member.first == "regkey")
        {
            std::vector<std::string> strings;
            for (const auto& element : member.second)
                strings.push_back(element.second.data());
            if (strings.size() == 2 || strings.size() == 3)
            {
                set.Add(std::make_unique<RegKeyVersionFinder>(Widen(strings[0]), Widen(strings[1]),
                                                              strings.size() == 3 ? Widen(strings[2]) : std::wstring()));
            }
            else
            {
                BrivantLog(kCategory, kLogWarning, "Missing a string in RegkeyVersionFinder definition in json '",
                           member.first, "'");
                BrivantLog(kCategory, kLogWarning, "Could not add Unknown Rule '", member.first, "'");
            }
        }
        else
        {
            BrivantLog(kCategory, kLogWarning, "Could not add Unknown Rule '", member.first, "'");
        }
    }
    BrivantLog(kCategory, kLogInfo, set.Size(), " scan rules to find ", sku);
}

ScannedProduct Scanner::Scan(const std::string& sku) const
{
    BrivantLog(kCategory, kLogInfo, "Searching for ", sku);
    ScannedProduct product{sku, ProductType::kSoft, VersionFinder::kNotInstalled};
    const auto found = mDefinitions.find(sku);
    if (found != mDefinitions.end())
    {
        bool installed = false;
        found->second.Get(product.version, installed);
    }
    BrivantLog(kCategory, kLogInfo, "Found ", sku, "/", product.version);
    return product;
}

std::map<ProductKey, std::string> Scanner::Scan() const
{
    Brivant::CTiming timing("Complete Scan", true);
    BrivantLog(kCategory, kLogInfo, "Complete Scan");
    std::map<ProductKey, std::string> products;
    for (const auto& [sku, set] : mDefinitions)
    {
        std::string version;
        bool installed = false;
        set.Get(version, installed);
        // Definitions carry no type, so scanned products are all filed under kSoft.
        products[ProductKey(sku, ProductType::kSoft)] = version;
    }
    return products;
}
} // namespace UpdateManager
} // namespace Brivant
