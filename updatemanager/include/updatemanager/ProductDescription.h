#pragma once

#include <boost/property_tree/ptree.hpp>
#include <cstdint>
#include <string>

namespace Brivant::UpdateManager
{
/** The latest release of one product as the update service describes it, with its key and installed version. */
struct ProductDescription
{
    std::string mLocalVersion;
    std::string mName;
    std::string mSku;
    std::string mType;
    std::string mVersion;
    std::string mPermalink;
    std::string mProductPageLink;
    std::string mReleaseNotesUrl;
    std::string mPlatformMinVersion;
    std::string mPlatformMaxVersion;
    std::string mPlatformDisplayVersion;
    uint64_t mSize = 0;
    std::string mChecksum;

    /** A dotted version as a number that orders like the version (four 16-bit groups); 0 when not a version. */
    static uint64_t StringVersionToInt(const std::string& version);

    /** True when the running system lies within the release's supported range. */
    bool IsOsSupported() const;
};

/** Fills a description from one resource object of the update service. */
class ProductDescriptionFactory
{
public:
    /** True when the object describes the requested product and holds every required key. */
    virtual bool Create(const std::string& sku, const std::string& type, const std::string& localVersion,
                        const boost::property_tree::ptree& resource, ProductDescription& description);
};
} // namespace Brivant::UpdateManager
