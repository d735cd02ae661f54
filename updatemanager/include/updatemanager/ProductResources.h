#pragma once

#include <boost/property_tree/ptree.hpp>
#include <string>

namespace Brivant::UpdateManager
{
/** One reply of the update service: checks its resource list and keeps its first resource. */
class ProductResources
{
public:
    /** The request path "/api/resources/<type>/<sku>/<platform>/<selector>" (nothing escaped). */
    static std::string CreatePath(const std::string& sku, const std::string& type, const std::string& platform,
                                  const std::string& selector);

    /** Init(reply). */
    explicit ProductResources(const boost::property_tree::ptree& reply);

    /** Checks reply and keeps its first resource when the count matches "total". */
    void Init(const boost::property_tree::ptree& reply);

    /** True when the reply passed the checks. */
    bool IsValidResources() const { return mValidResources; }

    /** The first resource of a valid reply; empty otherwise. */
    const boost::property_tree::ptree& GetProductProperties() const { return mProductProperties; }

    /** Prints tree to standard output, one node a line, indented by depth. */
    void Show(const std::string& key, const boost::property_tree::ptree& tree, int depth) const;

    /** Prints the product properties. */
    void Show() const;

private:
    bool mValidResources = false;
    boost::property_tree::ptree mProductProperties;
};
} // namespace Brivant::UpdateManager
