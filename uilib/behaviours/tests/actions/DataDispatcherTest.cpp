/*
 * Checks DataDispatcher in its two modes, mostly by writing to a source parameter and reading what
 * arrives at the targets. In split mode the source's bytes are cut into consecutive pieces, each
 * forwarded or skipped; in follow mode a stepped target is moved to the source's item. The first
 * fixture creates dispatchers straight from XML text with a hand-made context, while the last test
 * goes through the whole builder. Parameters live in the shared Descriptors instance, so a
 * dispatcher still alive can react to later writes in the same test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "actions/DataDispatcher.h"

using Brivant::JuceBrivantLib::DataDispatcher;
using Brivant::JuceBrivantLib::DispatchDataBlock;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::JuceBrivantLib::DeclarativeUI::kNoParameter;
using Brivant::JuceBrivantLib::DeclarativeUI::ParameterDataBlock;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
constexpr uint32_t kSource = 1;
constexpr uint32_t kA = 2;
constexpr uint32_t kB = 3;

/** Bytes holding the given floats one after the other. */
std::vector<unsigned char> Floats(const std::vector<float>& values)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Provides a source of 4 items, a target A of 5 items and a continuous target B. The differing
// item counts matter in follow mode: the same item number sits at a different value in the source
// and in A.
class DataDispatcherTest : public Brivant::Testing::ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        Register(kSource, "source", 0.0f, {"0", "1", "2", "3"});
        Register(kA, "A", 0.0f, {"0", "1", "2", "3", "4"});
        Register(kB, "B", 0.0f);
        mContext.mGenerator = &mGenerator;
        // Any other name resolves to kNoParameter.
        mContext.mParameterResolver = [](const std::string&, const std::string& name, bool&) {
            return name == "A" ? kA : name == "B" ? kB : name == "source" ? kSource : kNoParameter;
        };
    }

    std::unique_ptr<DataDispatcher> Make(const std::string& xml)
    {
        // The fragment is destroyed on return, so the dispatcher must have read all it needs from
        // the XML by the end of Create. The caller has to keep the returned pointer, or the
        // dispatcher is gone before the source changes.
        XmlFragment fragment(xml);
        return std::unique_ptr<DataDispatcher>(DataDispatcher::Create(fragment.Root(), "dispatcher", mContext));
    }

    static void SetData(uint32_t id, const std::vector<unsigned char>& bytes)
    {
        // Writes meant to reach a dispatcher pass true as last argument; start values in the
        // follow test pass false.
        Descriptors::getInstance()->SetParameterData(id, ParameterDataBlock{bytes.data(), static_cast<uint32_t>(bytes.size())},
                                                     true);
    }
    static std::vector<unsigned char> Data(uint32_t id)
    {
        const auto descriptor = Descriptors::getInstance()->GetParameterDescriptor(id);
        // Copies the bytes, so the result stays valid when the parameter is written again; a data
        // size of 0 gives an empty vector.
        return std::vector<unsigned char>(descriptor.mData, descriptor.mData + descriptor.mDataSize);
    }
    static void SetValue(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    BuildContext mContext;
};
} // namespace

TEST_F(DataDispatcherTest, ReadsItsPiecesAndMode)
{
    // The last piece has both forward_to and skip: skip wins, so its target reads -1. The first
    // has no block_size and gets 4 bytes, the size of one float.
    auto split = Make(R"(<data_dispatcher param="source">
        <data_block forward_to="A"/><data_block skip="8"/><data_block forward_to="B" block_size="16"/>
        <data_block forward_to="A" skip="4"/></data_dispatcher>)");
    EXPECT_TRUE(split->IsSplitData());
    EXPECT_EQ(split->GetSourceParamId(), kSource);
    const std::vector<DispatchDataBlock>& blocks = split->GetBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    const DispatchDataBlock expected[] = {{static_cast<int32_t>(kA), 4}, {-1, 8}, {static_cast<int32_t>(kB), 16}, {-1, 4}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(blocks[i].mTargetParamId, expected[i].mTargetParamId) << i;
        EXPECT_EQ(blocks[i].mBlockSize, expected[i].mBlockSize) << i;
    }
    EXPECT_EQ(split->GetNbParams(), 3) << "the source and the targets of the pieces not skipped";
    EXPECT_EQ(split->GetParamIdFromIndex(1), kA);
    EXPECT_EQ(split->GetParamIdFromIndex(2), kB);
    // Values when the attributes are absent.
    EXPECT_FLOAT_EQ(split->GetIfDestEquals(), -1.0f);
    EXPECT_FLOAT_EQ(split->GetDestOffset(), 0.0f);

    // A forward_to on the element itself, with no child pieces, selects follow mode; the target is
    // still stored as a single 4-byte block.
    auto follow = Make(R"(<data_dispatcher param="source" forward_to="A" if_dest_equals="2" dest_offset="-1.5"/>)");
    EXPECT_FALSE(follow->IsSplitData());
    ASSERT_EQ(follow->GetBlocks().size(), 1u);
    EXPECT_EQ(follow->GetBlocks()[0].mTargetParamId, static_cast<int32_t>(kA));
    EXPECT_EQ(follow->GetBlocks()[0].mBlockSize, 4);
    EXPECT_FLOAT_EQ(follow->GetIfDestEquals(), 2.0f);
    EXPECT_FLOAT_EQ(follow->GetDestOffset(), -1.5f);
    EXPECT_EQ(follow->GetListenerName(), "dispatcher");
}

TEST_F(DataDispatcherTest, DescriptionFaults)
{
    struct Case
    {
        const char* xml;
        std::string message;
    };
    // In order: an unknown child, a piece with neither forward_to nor skip, an element with
    // neither pieces nor forward_to, and a missing source.
    const Case cases[] = {
        {R"(<data_dispatcher param="source"><data_block forward_to="A"/><other/></data_dispatcher>)",
         "[DATA DISPATCHER] Unknown node other"},
        {R"(<data_dispatcher param="source"><data_block block_size="4"/></data_dispatcher>)",
         "No parameter attribute for node data_block"},
        {R"(<data_dispatcher param="source"/>)", "No parameter attribute for node data_dispatcher"},
        {R"(<data_dispatcher forward_to="A"/>)", "No parameter passed to component: dispatcher"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Make(c.xml); }), c.message) << c.xml;

    // The two float attributes reject text that is not a number, and an empty one counts as a
    // fault rather than as absent. Piece sizes are lenient, as the next case shows.
    EXPECT_THROW(Make(R"(<data_dispatcher param="source" forward_to="A" dest_offset="one"/>)"), std::invalid_argument);
    EXPECT_THROW(Make(R"(<data_dispatcher param="source" forward_to="A" if_dest_equals=""/>)"), std::invalid_argument);
    auto zero = Make(R"(<data_dispatcher param="source"><data_block skip="x"/><data_block forward_to="A" block_size="y"/></data_dispatcher>)");
    EXPECT_EQ(zero->GetBlocks()[0].mBlockSize, 0) << "not a number reads as 0";
    EXPECT_EQ(zero->GetBlocks()[1].mBlockSize, 0);
}

TEST_F(DataDispatcherTest, SplitsTheSourceDataIntoItsPieces)
{
    {
        // Each block scope destroys its dispatcher before the next is made, so just one layout
        // answers each write to the source.
        auto dispatcher = Make(R"(<data_dispatcher param="source">
            <data_block forward_to="A"/><data_block skip="4"/><data_block forward_to="B"/></data_dispatcher>)");
        SetData(kSource, Floats({0.25f, 0.5f, 0.75f}));
        EXPECT_FLOAT_EQ(Value(kA), 0.25f);
        EXPECT_FLOAT_EQ(Value(kB), 0.75f) << "bytes 8 to 11";
    }
    {
        // A piece of 16 bytes arrives as raw data, whereas a 4-byte piece arrives as the
        // parameter's value, hence Data for A and Value for B.
        auto dispatcher = Make(R"(<data_dispatcher param="source">
            <data_block forward_to="A" block_size="16"/><data_block forward_to="B"/></data_dispatcher>)");
        const std::vector<unsigned char> data = Floats({1.0f, 2.0f, 3.0f, 4.0f, 0.125f});
        SetData(kSource, data);
        EXPECT_EQ(Data(kA), std::vector<unsigned char>(data.begin(), data.begin() + 16));
        EXPECT_FLOAT_EQ(Value(kB), 0.125f);
    }
    {
        // A 6-byte piece moves the position by 4: the next piece overlaps its last two bytes.
        auto dispatcher = Make(R"(<data_dispatcher param="source">
            <data_block forward_to="A" block_size="6"/><data_block forward_to="B"/></data_dispatcher>)");
        // Of the 8 bytes, A receives 0 to 5 and B receives 4 to 7, which is exactly the second
        // float.
        const std::vector<unsigned char> data = Floats({1.0f, 0.375f});
        SetData(kSource, data);
        EXPECT_EQ(Data(kA), std::vector<unsigned char>(data.begin(), data.begin() + 6));
        EXPECT_FLOAT_EQ(Value(kB), 0.375f);
    }
}

TEST_F(DataDispatcherTest, PiecesBeyondTheDataAreNotForwarded)
{
    // B would need bytes 4 to 11 but the source holds 8 bytes, so B gets nothing at all instead of
    // a shortened piece, while A is still served.
    auto dispatcher = Make(R"(<data_dispatcher param="source">
        <data_block forward_to="A"/><data_block forward_to="B" block_size="8"/></data_dispatcher>)");
    LogCapture log({"parameters"});
    SetData(kSource, Floats({0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(Value(kA), 0.5f);
    EXPECT_TRUE(Data(kB).empty());
    EXPECT_TRUE(log.Has("Data Dispatcher : there is more target blocks than available data !"));

    auto negative = Make(R"(<data_dispatcher param="source">
        <data_block skip="-4"/><data_block forward_to="B" block_size="8"/></data_dispatcher>)");
    log.Clear();
    SetData(kSource, Floats({0.5f, 0.25f}));
    EXPECT_TRUE(Data(kB).empty()) << "a negative size never moves the position before the data";
    EXPECT_TRUE(log.Has("Data Dispatcher : there is more target blocks than available data !"));
}

TEST_F(DataDispatcherTest, TargetChangesAreIgnoredInSplitMode)
{
    // The direct write of 0.1 has to stand: the 0.5 that came from the source is not written to A
    // again.
    auto dispatcher = Make(R"(<data_dispatcher param="source"><data_block forward_to="A"/></data_dispatcher>)");
    SetData(kSource, Floats({0.5f}));
    SetValue(kA, 0.1f);
    EXPECT_FLOAT_EQ(Value(kA), 0.1f);
}

TEST_F(DataDispatcherTest, FollowModeMovesTheTargetToTheSourcePosition)
{
    struct Case
    {
        const char* what;
        std::string attributes;
        float targetStart;
        float source; // item 2 of 4 is 0.5
        float expected;
    };
    // Source items are value * 4, so 0.5 is item 2 and 0.75 is item 3; item i of A sits at i / 4.
    // First case: 2 + 1 = 3, giving 0.75. The offset -1.9 counts as -1, so 3 - 1 = 2 gives 0.5.
    // The last case gives 5 / 4 = 1.25.
    const Case cases[] = {
        {"offset 1 from item 0", R"(dest_offset="1")", 0.0f, 0.5f, 0.75f},
        {"if_dest_equals 0 while at item 1", R"(dest_offset="1" if_dest_equals="0")", 0.2f, 0.5f, 0.2f},
        {"if_dest_equals 1 while at item 1", R"(if_dest_equals="1")", 0.2f, 0.5f, 0.5f},
        {"offset truncated towards zero", R"(dest_offset="-1.9")", 0.0f, 0.75f, 0.5f},
        {"already there", "", 0.5f, 0.5f, 0.5f},
        {"pushed past the last item: not clamped", R"(dest_offset="3")", 0.0f, 0.5f, 1.25f},
    };
    for (const Case& c : cases)
    {
        // Start values are set before the dispatcher exists, so it cannot react to them. Putting
        // the source back to 0 makes the write below a real change in every case.
        Descriptors::getInstance()->SetParameterValue(kA, c.targetStart, false);
        Descriptors::getInstance()->SetParameterValue(kSource, 0.0f, false);
        auto dispatcher = Make(R"(<data_dispatcher param="source" forward_to="A" )" + c.attributes + "/>");
        SetValue(kSource, c.source);
        EXPECT_FLOAT_EQ(Value(kA), c.expected) << c.what;
    }

    // A target of one item is set to 0, and a continuous target is left alone.
    Register(kB, "B", 0.7f, {"only"});
    // With one item, the i / (items - 1) rule would divide by 0; the expected result is 0, away
    // from the starting 0.7.
    auto single = Make(R"(<data_dispatcher param="source" forward_to="B"/>)");
    SetValue(kSource, 0.5f);
    EXPECT_FLOAT_EQ(Value(kB), 0.0f);
    // Removes the first dispatcher before B is registered again as continuous, so it cannot act on
    // the next source change.
    single.reset();
    Register(kB, "B", 0.7f);
    auto continuous = Make(R"(<data_dispatcher param="source" forward_to="B"/>)");
    SetValue(kSource, 0.75f);
    EXPECT_FLOAT_EQ(Value(kB), 0.7f);
}

namespace
{
class DataDispatcherDescription : public Brivant::Testing::BuilderFixture
{
};
} // namespace

TEST_F(DataDispatcherDescription, BuiltFromTheActionsSection)
{
    // Here the description refers to parameters by these registered names, with no hand-made
    // resolver.
    Register(1, "Source", 0.0f);
    Register(2, "Target", 0.0f);
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="100" h="100"/>
        <actions><data_dispatcher title="split" param="Source"><data_block forward_to="Target"/></data_dispatcher></actions>
        </rootnode>)"));
    // The title attribute is the name under which the builder finds the dispatcher.
    auto* dispatcher = dynamic_cast<DataDispatcher*>(mBuilder->FindComponentListener("split"));
    ASSERT_NE(dispatcher, nullptr);
    const std::vector<unsigned char> data = Floats({0.625f});
    Descriptors::getInstance()->SetParameterData(1, ParameterDataBlock{data.data(), 4}, true);
    EXPECT_FLOAT_EQ(Value(2), 0.625f);
}
