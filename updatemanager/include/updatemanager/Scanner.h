#pragma once

#include <boost/filesystem/path.hpp>
#include <boost/property_tree/ptree.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updatemanager/UpdateStatus.h"

namespace Brivant::SharedObject
{
/** Reads a bundle's version as three or four dotted numbers; false when it has none. */
bool GetBundleVersionMac(const std::string& path, std::string& version);
} // namespace Brivant::SharedObject

namespace Brivant::UpdateManager
{
/** Finds one product's installed version. */
class VersionFinder
{
public:
    /** "unknown": the version when no rule gave one. */
    static const std::string kUnknownVersion;
    /** "not_installed". */
    static const std::string kNotInstalled;

    virtual ~VersionFinder() = default;

    /** True when a version was found and written into version; found tells whether the product is installed. */
    virtual bool Get(std::string& version, bool& found) const = 0;
};

/** A rule pointing at an installed bundle. */
class FileVersionFinder : public VersionFinder
{
public:
    /** path may start with a placeholder that ReplaceKnownLocation expands. */
    explicit FileVersionFinder(const std::string& path);

    /** path with a leading "<pf86>", "<pf64>", "<data>" or "<user>" placeholder expanded. */
    static std::string ReplaceKnownLocation(std::string path);

    bool Get(std::string& version, bool& found) const override;

    /** The bundle's path, its placeholder expanded. */
    const std::string& GetPath() const { return mPath; }

private:
    std::string mPath;
};

/** A registry rule of another platform: kept, never found here. */
class RegKeyVersionFinder : public VersionFinder
{
public:
    RegKeyVersionFinder(const std::wstring& first, const std::wstring& second, const std::wstring& third);

    bool Get(std::string& version, bool& found) const override;

private:
    std::wstring mKeyPath;
    std::wstring mKeyName;
    std::wstring mValueName;
    std::wstring mSubValue;
    std::string mUnused;
};

/** The rules of one product, tried in order. */
class VersionFinderSet : public VersionFinder
{
public:
    bool Get(std::string& version, bool& found) const override;

    /** Appends a rule, tried after those already added. */
    void Add(std::unique_ptr<VersionFinder> finder) { mFinders.push_back(std::move(finder)); }
    /** The number of rules. */
    size_t Size() const { return mFinders.size(); }

private:
    std::vector<std::unique_ptr<VersionFinder>> mFinders;
};

/** One sku's installed version. */
struct ScannedProduct
{
    std::string sku;
    std::string type;
    std::string version;
};

/** The installed-version scanner: rules per sku read from a definition file. */
class Scanner
{
public:
    /** An empty path gives a scanner without definitions. */
    explicit Scanner(const boost::filesystem::path& definitionPath);

    /**
        Adds the definitions of the JSON file (its "scanner" entries, each a name, a sku and rules);
        an entry that lacks one is logged and skipped. False when the file is missing or unreadable.
    */
    bool Load(const boost::filesystem::path& definitionPath);
    /** True once a definition file was loaded. */
    bool IsInitialized() const { return mLoaded; }
    bool HasDefinition(const std::string& sku) const { return mDefinitions.count(sku) != 0; }

    /** Adds the finders of one entry's rules to the sku's set. */
    void AddProduct(const std::string& sku, const boost::property_tree::ptree& rules);

    /** The installed version of sku ("not_installed" without a definition). */
    ScannedProduct Scan(const std::string& sku) const;

    /** The installed version of every defined sku, keyed by (sku, "soft"). */
    std::map<ProductKey, std::string> Scan() const;

private:
    std::map<std::string, VersionFinderSet> mDefinitions;
    bool mLoaded = false;
};
} // namespace Brivant::UpdateManager
