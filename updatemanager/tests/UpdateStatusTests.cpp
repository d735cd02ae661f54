/*
 * Checks what callers of UpdateStatus.h see: the words for each status number, the ordering of
 * product keys and the form of the server addresses. The three tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <map>

#include "updatemanager/UpdateStatus.h"

namespace Brivant::UpdateManager
{
TEST(UpdateStatusNames, EveryStatusHasItsNameAndOtherValuesAreUnknown)
{
    // Plain integers as keys let the table hold numbers outside the listed statuses: 11 is the
    // ordinary "error", while -1, 12 and 1000 must reach the fallback text.
    const std::map<int, std::string> expected = {
        {0, "unknown"},
        {1, "up-to-date"},
        {2, "update needed"},
        {3, "download in progress"},
        {4, "download paused"},
        {5, "download error"},
        {6, "installer available"},
        {7, "installer start"},
        {8, "install in progress"},
        {9, "install complete"},
        {10, "latest update doesn't support this OS"},
        {11, "error"},
        {12, "<error state unknown>"},
        {-1, "<error state unknown>"},
        {1000, "<error state unknown>"},
    };
    for (const auto& [value, name] : expected)
        EXPECT_EQ(ToString(static_cast<UpdateStatus>(value)), name) << value;
}

TEST(ProductKeys, OrderBySkuThenTypeAndDifferByType)
{
    const ProductKey soft{"ks5-preset-updater", ProductType::kSoft};
    const ProductKey manual{"ks5-preset-updater", ProductType::kManual};
    EXPECT_NE(soft, manual);
    // The SKUs are equal, so the type decides: "manual" sorts before "soft".
    EXPECT_LT(manual, soft);
    // The SKU outranks the type: "a" before "b" settles it, although "z" follows "a".
    EXPECT_LT(ProductKey("a", "z"), ProductKey("b", "a"));

    std::map<ProductKey, int> products{{soft, 1}, {manual, 2}};
    EXPECT_EQ(products.size(), 2u);
    EXPECT_EQ(ProductType::kSoft, "soft");
    EXPECT_EQ(ProductType::kFirmware, "firmware");
    EXPECT_EQ(ProductType::kManual, "manual");
}

TEST(ServerSettings, AreHttpsBaseAddressesWithoutTrailingSlash)
{
    for (const std::string& server : {kProdServer, kStagingServer, kDevServer})
    {
        // With a start position of 0, rfind can match only at index 0, which makes this a prefix
        // test.
        EXPECT_EQ(server.rfind("https://", 0), 0u) << server;
        EXPECT_NE(server.back(), '/') << server;
    }
    EXPECT_NE(kDevServer.find(":9090"), std::string::npos);
}
} // namespace Brivant::UpdateManager
