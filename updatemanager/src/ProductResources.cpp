/*
 * Turns a parsed reply of the update service into the properties of one product, and builds the
 * request path that asks for such a reply. The constructor does all the parsing, and its failures
 * are logged instead of thrown, so a caller has to check IsValidResources() before using the
 * properties.
 */
#include "updatemanager/ProductResources.h"

#include <exception>
#include <iostream>

#include "foundation/Log.h"

namespace Brivant::UpdateManager
{
namespace
{
const char* const kCategory = "update_manager";
}

std::string ProductResources::CreatePath(const std::string& sku, const std::string& type, const std::string& platform,
                                         const std::string& selector)
{
    return "/api/resources/" + type + "/" + sku + "/" + platform + "/" + selector;
}

ProductResources::ProductResources(const boost::property_tree::ptree& reply)
{
    Init(reply);
}

void ProductResources::Init(const boost::property_tree::ptree& reply)
{
    try
    {
        // A missing or non-numeric "total", like a missing "resources", throws here and ends in
        // the handlers below, before mValidResources can be set.
        const int total = reply.get<int>("total");
        const boost::property_tree::ptree& resources = reply.get_child("resources");
        const int count = static_cast<int>(resources.size());
        if (count == 0)
        {
            BrivantLog(kCategory, kLogWarning, "Resource is empty");
        }
        else if (count == total)
        {
            // Only the first resource is kept, even if more arrive: a total of 3 with three
            // entries stores the first.
            mProductProperties = resources.begin()->second;
            mValidResources = true;
        }
        else
        {
            BrivantLog(kCategory, kLogError, "Invalid resources: ", "got ", count, " while ", "total indicates ",
                       total);
        }
    }
    catch (const std::exception& error)
    {
        BrivantLog(kCategory, kLogError, "Error in resource parsing: ", error.what());
    }
    catch (...)
    {
        BrivantLog(kCategory, kLogError, "Unknown error in resource parsing");
    }
}

void ProductResources::Show(const std::string& key, const boost::property_tree::ptree& tree, int depth) const
{
    // A negative depth counts as 0, since the cast to size_t would otherwise ask for an enormous
    // string.
    const std::string indent(static_cast<size_t>(depth > 0 ? depth : 0), ' ');
    std::cout << indent << "+" << key << " : " << tree.data() << " {" << std::endl;
    for (const auto& child : tree)
        Show(child.first, child.second, depth + 1);
    std::cout << indent << "}" << std::endl;
}

void ProductResources::Show() const
{
    Show(std::string(), mProductProperties, 0);
}
} // namespace Brivant::UpdateManager
