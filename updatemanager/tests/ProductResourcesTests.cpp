#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <sstream>

#include "logcapture/LogCapture.h"
#include "updatemanager/ProductResources.h"

namespace Brivant::UpdateManager
{
namespace
{
boost::property_tree::ptree Json(const std::string& text)
{
    boost::property_tree::ptree tree;
    std::istringstream stream(text);
    boost::property_tree::read_json(stream, tree);
    return tree;
}
} // namespace

TEST(ResourcePaths, PutTheTypeBeforeTheSku)
{
    EXPECT_EQ(ProductResources::CreatePath("myproduct", "soft", "mac", "latest"), "/api/resources/soft/myproduct/mac/latest");
    EXPECT_EQ(ProductResources::CreatePath("a b", "manual", "linux", "latest"), "/api/resources/manual/a b/linux/latest");
}

TEST(ResourceReplies, AreValidOnlyWhenTheCountMatchesTheTotal)
{
    struct Case
    {
        std::string name, json;
        bool valid;
        std::string firstSku, level, line;
    };
    const std::vector<Case> cases = {
        {"one of one", R"({"total": 1, "resources": [{"product_sku": "a"}]})", true, "a", "", ""},
        {"two of two", R"({"total": 2, "resources": [{"product_sku": "a"}, {"product_sku": "b"}]})", true, "a", "", ""},
        {"total as text", R"({"total": "1", "resources": [{"product_sku": "a"}]})", true, "a", "", ""},
        {"object of one member", R"({"total": 1, "resources": {"x": {"product_sku": "a"}}})", true, "a", "", ""},
        {"one of two", R"({"total": 2, "resources": [{"product_sku": "a"}]})", false, "", "error",
         "Invalid resources: got 1 while total indicates 2"},
        {"empty", R"({"total": 0, "resources": []})", false, "", "warning", "Resource is empty"},
        {"plain value", R"({"total": 1, "resources": "x"})", false, "", "warning", "Resource is empty"},
        {"no total", R"({"resources": [{"product_sku": "a"}]})", false, "", "error",
         "Error in resource parsing: No such node (total)"},
        {"no resources", R"({"total": 1})", false, "", "error", "Error in resource parsing: No such node (resources)"},
        {"fraction total", R"({"total": 1.5, "resources": [{}]})", false, "", "error",
         "Error in resource parsing: conversion of data to type \"i\" failed"},
    };
    for (const auto& c : cases)
    {
        Brivant::Testing::LogCapture log;
        const ProductResources resources(Json(c.json));
        EXPECT_EQ(resources.IsValidResources(), c.valid) << c.name;
        EXPECT_EQ(resources.GetProductProperties().get<std::string>("product_sku", ""), c.firstSku) << c.name;
        if (c.line.empty())
            EXPECT_TRUE(log.Messages("update_manager").empty()) << c.name;
        else
            EXPECT_EQ(log.Messages("update_manager", c.level), std::vector<std::string>{c.line}) << c.name;
    }
}
} // namespace Brivant::UpdateManager
