/*
 * Checks how several modulation matrices are grouped behind one set of links. The first tests
 * build the group from XML with Make, then look at which matrix is active, which parameters each
 * link joins and how a write to one matrix reaches the others. Further tests cover the messages
 * thrown for bad descriptions or bad constructor input, and a full build that publishes the group
 * in the builder's context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "uiengine/ViewLinked.h"
#include "ModulationsFixture.h"
#include "modulations/MultiModulationsCache.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::ModulationsFixture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/** Three matrices of eight quantized slots from ids 100, 200 and 300. */
const char* kThreeMatrices = R"(<multimodulations><array><replace src="_M_" from="1" to="3"/>
    <modulations nb-slots="8" quantize="1" param="_M_00"/></array></multimodulations>)";

class MultiModulationsTest : public ModulationsFixture
{
protected:
    void SetUp() override
    {
        ModulationsFixture::SetUp();
        // Eight slots of four parameters fill 100 to 131, 200 to 231 and 300 to 331, so a
        // parameter's offset from its matrix's first id is the same in all three.
        for (uint32_t first : {100u, 200u, 300u})
            RegisterMatrix(first, 8, 4);
        mContext.mMacros["_M_"] = "";
    }

    // The XML fragment lives only during this call, so the tests use the result after its
    // description is gone. The caller owns the result.
    std::unique_ptr<MultiModulationsCache> Make(const std::string& xml)
    {
        XmlFragment fragment(xml);
        return std::unique_ptr<MultiModulationsCache>(
            MultiModulationsCache::Create(fragment.Root(), "MultiModulations", nullptr, mContext));
    }

    // An entry counts as active only when the group and the matrix's own mActive both say so; a
    // false does not tell which of the two is off. Exactly three entries are read, so the group
    // must hold three matrices.
    static std::vector<bool> Flags(const MultiModulationsCache& multi)
    {
        std::vector<bool> flags;
        for (int i = 0; i < 3; ++i)
            flags.push_back(multi.IsEntryActive(i) && multi.GetAllCaches()[static_cast<size_t>(i)]->mActive);
        return flags;
    }
};
} // namespace

TEST_F(MultiModulationsTest, OneMatrixPerArrayCopyWithOneLinkPerSlotParameter)
{
    auto multi = Make(kThreeMatrices);
    const std::vector<ModulationsCache*> caches = multi->GetAllCaches();
    ASSERT_EQ(caches.size(), 3u);
    EXPECT_EQ(caches[2]->GetParamId(0), 300u);
    EXPECT_EQ(mContext.mMacros.at("_M_"), ""); // the copies' aliases stay in a private context
    // Eight slots times four parameters give 32 links, each joining the same position of the three
    // matrices. Link 9 is 2 * 4 + 1 with slots counted from 0, so it holds offset 9: ids 109, 209
    // and 309. Its name counts slots from 0 and parameters from 0, giving Slot2 and Param1.
    ASSERT_EQ(multi->GetLinks().size(), 32u);
    const ViewLinked& link = *multi->GetLinks()[9];
    EXPECT_EQ(link.GetListenerName(), "MultiModulations_Slot2_Param1");
    EXPECT_EQ(link.GetParamIdFromIndex(0), 109u);
    EXPECT_EQ(link.GetParamIdFromIndex(1), 209u);
    EXPECT_EQ(link.GetParamIdFromIndex(2), 309u);
    EXPECT_EQ(multi->GetActiveCache(), caches[0]);

    // Without quantize a slot has three parameters, so eight slots make 24 links, and with a
    // single matrix each link holds one parameter.
    auto single = Make(R"(<multimodulations><modulations nb-slots="8" param="100"/></multimodulations>)");
    EXPECT_EQ(single->GetAllCaches().size(), 1u);
    ASSERT_EQ(single->GetLinks().size(), 24u);
    EXPECT_EQ(single->GetLinks()[23]->GetNbParams(), 1);
}

TEST_F(MultiModulationsTest, ActivationMovesTheActiveMatrixAndTheLinkedSet)
{
    auto multi = Make(kThreeMatrices);
    // Matrix 0 is active from the start. Switching matrix 1 on makes it the one active matrix, yet
    // matrix 0 stays in the linked set: being active and being linked are separate states.
    multi->SetCacheActive(1, 1);
    EXPECT_EQ(Flags(*multi), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(multi->GetActiveCache(), multi->GetAllCaches()[1]);
    for (const auto& link : multi->GetLinks())
    {
        EXPECT_TRUE(link->IsParamActive(0));
        EXPECT_TRUE(link->IsParamActive(1));
        EXPECT_FALSE(link->IsParamActive(2));
    }
    // Matrices 0 and 1 are kept equal, matrix 2 is not.
    Write(109, 0.5f);
    EXPECT_FLOAT_EQ(Value(209), 0.5f);
    EXPECT_FLOAT_EQ(Value(309), 0.0f);

    // Switching off matrix 0, which is linked but not the active one, leaves the flags alone and
    // only takes its parameters out of the links.
    multi->SetCacheActive(0, 0);
    EXPECT_EQ(Flags(*multi), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(multi->GetLinks()[0]->IsParamActive(0));
    // Id 109 has left the link, so it keeps the 0.5 written earlier while 209 moves to 0.25.
    Write(209, 0.25f);
    EXPECT_FLOAT_EQ(Value(109), 0.5f);

    // Index 7 is past the three matrices. The call still clears the previous activation, so
    // callers of GetActiveCache have to expect null.
    multi->SetCacheActive(7, 1);
    EXPECT_EQ(Flags(*multi), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(multi->GetActiveCache(), nullptr);
}

TEST_F(MultiModulationsTest, DescriptionErrors)
{
    RegisterMatrix(400, 6, 3);
    struct Case
    {
        const char* xml;
        std::string message;
    };
    // In the second case the first group holds a valid matrix and the second group is empty: one
    // good copy does not make up for one without a matrix.
    const Case cases[] = {
        {R"(<multimodulations/>)", "Node (modulations) required not defined "},
        {R"(<multimodulations><array><group><modulations nb-slots="8" param="100"/></group><group/></array></multimodulations>)",
         "Node (modulations) required not defined "},
        {R"(<multimodulations><modulations param="100"/></multimodulations>)", "Attribute (nb-slots) required not defined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Make(c.xml); }), c.message) << c.xml;

    std::vector<std::unique_ptr<ModulationsCache>> none;
    EXPECT_EQ(ThrownMessage([&] { MultiModulationsCache("m", nullptr, &mGenerator, std::move(none)); }),
              "One ModulationCache is mandatory");
    // Six ids at three per slot make two slots and three ids make one, so the two matrices could
    // not be linked position by position.
    std::vector<std::unique_ptr<ModulationsCache>> sizes;
    sizes.push_back(std::make_unique<ModulationsCache>(&mGenerator, std::vector<uint32_t>{100, 101, 102, 103, 104, 105}, 3));
    sizes.push_back(std::make_unique<ModulationsCache>(&mGenerator, std::vector<uint32_t>{400, 401, 402}, 3));
    EXPECT_EQ(ThrownMessage([&] { MultiModulationsCache("m", nullptr, &mGenerator, std::move(sizes)); }),
              "All ModulationCache should have the same size");
    std::vector<std::unique_ptr<ModulationsCache>> narrow;
    // Two parameters per slot leave no room for an amount, so the constructor refuses the layout
    // even though there is only one matrix to compare.
    narrow.push_back(std::make_unique<ModulationsCache>(&mGenerator, std::vector<uint32_t>{100, 101}, 2));
    EXPECT_EQ(ThrownMessage([&] { MultiModulationsCache("m", nullptr, &mGenerator, std::move(narrow)); }),
              "Modulations parameters should be stored with src / dest / amount");
}

class MultiModulationsDescription : public BuilderFixture
{
};

TEST_F(MultiModulationsDescription, TheSharedSectionPublishesTheMultiCacheToLaterElements)
{
    // Two slots of three parameters need six consecutive ids, 100 to 105. The description names
    // only m100, and the last position, index 5, must then be id 105.
    for (uint32_t id = 100; id < 106; ++id)
        Register(id, "m" + std::to_string(id), 0.0f, {"a", "b"});
    ASSERT_TRUE(Build(R"(<rootnode><sharedcomponents><multimodulations><modulations nb-slots="2" param="m100"/></multimodulations>
        </sharedcomponents><components x="0" y="0" w="10" h="10"/></rootnode>)"));
    MultiModulationsCache* multi = mBuilder->GetBuildContext().mMultiModulationsCache;
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->GetActiveCache()->GetParamId(5), 105u);
}
