// Update service replies: JSON text -> resource list -> product description, plus version texts
// and the local file name made of a permalink (only safe characters, never a leading '-').
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/LogEngine.h"
#include "updatemanager/LogText.h"
#include "updatemanager/HttpClient.h"
#include "updatemanager/ProductDescription.h"
#include "updatemanager/ProductResources.h"

using namespace Brivant::UpdateManager;

namespace
{
// Traps when SafeFileName breaks its promise: at most 128 characters, no leading '-', and only the
// characters listed below. An empty name passes, so a permalink may yield none.
void CheckFileName(const std::string& permalink)
{
    const std::string name = SafeFileName(permalink);
    if (name.size() > 128 || (!name.empty() && name[0] == '-'))
        __builtin_trap();
    for (const char c : name)
    {
        // The range checks then do not depend on whether char is signed on the platform.
        const auto byte = static_cast<unsigned char>(c);
        const bool safe = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          c == '.' || c == '_' || c == '-' || c == '+' || c == '%';
        if (!safe)
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs on the first input only and sets the three log levels for the
    // whole process; the bool merely gives it a value to store.
    static const bool sQuiet = [] {
        CLog& log = *CSingleton<CLog>::getInstance();
        for (const char* category : {"web", "update_manager", "description"})
            log.SetCategoryLevel(category, kLogAssert);
        return true;
    }();
    (void)sQuiet;

    // Built with an explicit size, so zero bytes inside the input stay in the text. The version
    // and file name readers get it before the JSON check, which turns most raw inputs away.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ProductDescription::StringVersionToInt(text);
    CheckFileName(text);

    boost::property_tree::ptree reply;
    if (!HttpResourceClient::ParseJson(text, reply))
        return 0;
    const ProductResources resources(reply);
    if (!resources.IsValidResources())
        return 0;
    ProductDescriptionFactory factory;
    ProductDescription description{};
    // The default makes a missing product_sku an empty string instead of an exception.
    const std::string sku = resources.GetProductProperties().get<std::string>("product_sku", "");
    if (factory.Create(sku, "soft", "1.0", resources.GetProductProperties(), description))
    {
        ProductDescription::StringVersionToInt(description.mVersion);
        description.IsOsSupported();
        CheckFileName(description.mPermalink);
    }
    return 0;
}
