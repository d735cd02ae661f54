// Update service replies: JSON text -> resource list -> product description, plus version texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Log.h"
#include "updatemanager/HttpClient.h"
#include "updatemanager/ProductDescription.h"
#include "updatemanager/ProductResources.h"

using namespace Brivant::UpdateManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sQuiet = [] {
        CLog& log = *CSingleton<CLog>::getInstance();
        for (const char* category : {"web", "update_manager", "description"})
            log.SetCategoryLevel(category, kLogAssert);
        return true;
    }();
    (void)sQuiet;

    const std::string text(reinterpret_cast<const char*>(data), size);
    ProductDescription::StringVersionToInt(text);

    boost::property_tree::ptree reply;
    if (!HttpResourceClient::ParseJson(text, reply))
        return 0;
    const ProductResources resources(reply);
    if (!resources.IsValidResources())
        return 0;
    ProductDescriptionFactory factory;
    ProductDescription description{};
    const std::string sku = resources.GetProductProperties().get<std::string>("product_sku", "");
    if (factory.Create(sku, "soft", "1.0", resources.GetProductProperties(), description))
    {
        ProductDescription::StringVersionToInt(description.mVersion);
        description.IsOsSupported();
    }
    return 0;
}
