/*
 * Builds ParamCopier objects from small XML descriptions and checks which parameter values Copy
 * and Paste move, and which id lists are refused. The fixture registers selectors, blocks and a
 * position in the shared parameter table. Xml and Make turn an id list into a copier, while Set,
 * SetPosition and Block write and read the table around it. Copy fills a buffer from the blocks of
 * the selectors that are on, and Paste writes that buffer back starting at the position, so
 * selectors must be set before Copy and the position before Paste.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "uiengine_testsupport/ParameterFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "actions/ParamCopier.h"

using namespace Brivant::JuceBrivantLib;
using namespace Brivant::JuceBrivantLib::DeclarativeUI;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ParameterFixture;
using Brivant::Testing::SlotProbe;
using Brivant::Testing::ThrownMessage;
using Brivant::Testing::XmlFragment;

namespace
{
/**
    Selectors 1, 2, 3; blocks of five parameters from id 100 (selector i owns 100 + 5i .. 104 + 5i);
    position 200 with four items. Parameters are named by their decimal ids.
*/
class ParamCopierTest : public ParameterFixture
{
protected:
    void SetUp() override
    {
        ParameterFixture::SetUp();
        for (uint32_t id = 1; id <= 3; ++id)
            Register(id, "sel" + std::to_string(id), 0.0f);
        // Values climb by 0.01 per id, so 100 holds 0.00 and 114 holds 0.14 and no two blocks are
        // alike. The default of 0.9 lies outside that range, which lets the reset test tell
        // defaults from current values.
        for (uint32_t id = 100; id < 115; ++id)
            Register(id, "p" + std::to_string(id), 0.01f * static_cast<float>(id - 100), {}, 0.9f);
        Register(200, "position", 0.0f, {"none", "1", "2", "3"});
        mContext.mGenerator = &mGenerator;
        // Answers kNoParameter to whatever it is asked, so the decimal ids in the XML must be
        // enough to find the parameters.
        mContext.mParameterResolver = [](const std::string&, const std::string&, bool&) { return kNoParameter; };
    }

    // The order of ids gives each its role: the selectors, then the first and last id of the first
    // block, then the position.
    static std::string Xml(const std::vector<int>& ids, const std::string& attributes)
    {
        std::string xml = "<param_copier title=\"pc\" " + attributes + ">";
        for (int id : ids)
            xml += "<multiple_params param=\"" + std::to_string(id) + "\"/>";
        return xml + "</param_copier>";
    }

    // The caller owns the copier. The fragment dies on return, so Create must take what it needs
    // from the XML before then.
    std::unique_ptr<ParamCopier> Make(const std::vector<int>& ids, const std::string& attributes)
    {
        XmlFragment fragment(Xml(ids, attributes));
        return std::unique_ptr<ParamCopier>(ParamCopier::Create(fragment.Root(), "pc", mContext));
    }

    std::unique_ptr<ParamCopier> MakeThree(const std::string& extra = "")
    {
        return Make({1, 2, 3, 100, 104, 200}, "selectors_count=\"3\" " + extra);
    }

    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, false); }
    // Spreads items 0 to 3 over the range 0 to 1, so item 2 is stored as 2/3.
    static void SetPosition(int item) { Set(200, static_cast<float>(item) / 3.0f); }
    // The selector counts from 0 here: Block(2) reads ids 110 to 114.
    static std::vector<float> Block(int selector)
    {
        std::vector<float> values;
        for (int k = 0; k < 5; ++k)
            values.push_back(Value(static_cast<uint32_t>(100 + 5 * selector + k)));
        return values;
    }

    BuildContext mContext;
};
} // namespace

// The description names just the first block, 100 to 104, which makes five parameters per
// selector. Three selectors stretch the range to 114, and 3 + 15 + 1 gives the 19 bound ids.
TEST_F(ParamCopierTest, TheBlocksOfAllSelectorsFollowTheFirstBlockAsOneIdRange)
{
    auto copier = MakeThree();
    EXPECT_EQ(copier->GetParamsPerSelector(), 5);
    std::vector<unsigned int> expected{1, 2, 3};
    for (unsigned int id = 100; id < 115; ++id)
        expected.push_back(id);
    expected.push_back(200);
    EXPECT_EQ(copier->GetParamIds(), expected);
    EXPECT_EQ(copier->GetNbParams(), 19);

    // Four selectors need 4 + 3 = 7 ids and six are given; the message carries the number given.
    EXPECT_EQ(ThrownMessage([&] { Make({1, 2, 3, 4, 100, 200}, R"(selectors_count="4")"); }),
              "[ParamCopier] invalid number of parameters :6");
    // Naming selector 3 twice brings the list to seven ids; duplicates are accepted.
    EXPECT_NO_THROW(Make({1, 2, 3, 3, 100, 104, 200}, R"(selectors_count="4")"));

    // Without selectors only the position is bound; nothing is copied or pasted.
    auto none = Make({100, 104, 200}, "");
    EXPECT_EQ(none->GetParamIds(), (std::vector<unsigned int>{200}));
    SlotProbe probe;
    probe.Listen(*none, "PasteSignal", "Int");
    none->Copy();
    none->Paste();
    EXPECT_EQ(none->GetCopiedCount(), 0);
    EXPECT_TRUE(probe.calls.empty());

    // A last block id below the first one gives no block at all.
    auto reversed = Make({1, 104, 100, 200}, R"(selectors_count="1")");
    EXPECT_EQ(reversed->GetParamsPerSelector(), 0);
    EXPECT_EQ(reversed->GetParamIds(), (std::vector<unsigned int>{1, 200}));
    // The selector is on, so the empty copy below comes from the empty block and not from an idle
    // selector.
    Set(1, 1.0f);
    reversed->Copy();
    reversed->Paste();
    EXPECT_EQ(reversed->GetCopiedCount(), 0);
}

// A list must hold selectors_count + 3 ids. The last case is 2^32 + 1, which cut to 32 bits would
// become 1 and wrongly match its four ids.
TEST_F(ParamCopierTest, ASelectorCountThatNoIdListMatchesIsRefusedWithTheCountOfIds)
{
    const struct
    {
        std::vector<int> ids;
        // Kept as text so that numbers too large for an int can reach the parser.
        const char* count;
    } cases[] = {
        {{100, 200}, "-1"},                // -1 + 3 would be the two ids
        {{200}, "-2"},                     // -2 + 3 would be the one id
        {{100, 104, 200}, "-2147483648"},  // the lowest int
        {{100, 104, 200}, "-99999999999"}, // beyond an int
        {{1, 100, 104, 200}, "4294967297"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Make(c.ids, std::string("selectors_count=\"") + c.count + "\""); }),
                  "[ParamCopier] invalid number of parameters :" + std::to_string(c.ids.size()))
            << c.count;
}

TEST_F(ParamCopierTest, CopyTakesOnlySelectorsAtExactlyOneAndPasteWritesFromThePosition)
{
    auto copier = MakeThree();
    SlotProbe copies;
    SlotProbe pastes;
    copies.Listen(*copier, "CopySignal", "Int");
    pastes.Listen(*copier, "PasteSignal", "Int");
    Set(1, 1.0f);
    // Just below 1, so the second selector counts as off.
    Set(2, 0.999f);
    Set(3, 1.0f);
    const std::vector<float> first = Block(0);
    const std::vector<float> third = Block(2);
    copier->Copy();
    EXPECT_EQ(copier->GetCopiedCount(), 10);
    // CopySignal is sent once per copied parameter and carries the selector's index from 0, while
    // PasteSignal below is sent once per pasted block with the index of its destination.
    EXPECT_EQ(copies.calls, (std::vector<std::string>{"0", "0", "0", "0", "0", "2", "2", "2", "2", "2"}));

    // Item 2 is the selector with index 1, so the two buffered blocks go to indices 1 and 2.
    SetPosition(2);
    copier->Paste();
    EXPECT_EQ(Block(1), first);
    EXPECT_EQ(Block(2), third);
    EXPECT_EQ(pastes.calls, (std::vector<std::string>{"1", "2"}));

    // At the last position only the first block fits.
    pastes.calls.clear();
    SetPosition(3);
    copier->Paste();
    EXPECT_EQ(Block(2), first);
    EXPECT_EQ(pastes.calls, (std::vector<std::string>{"2"}));

    // Position item 0 points before the first selector: that block is dropped, the next goes to selector 0.
    pastes.calls.clear();
    Set(100, 0.77f);
    SetPosition(0);
    copier->Paste();
    // Block 2 was overwritten with the first block above, so these values can only come from the
    // buffer, which outlives earlier pastes and edits of the table.
    EXPECT_EQ(Block(0), third);
    EXPECT_EQ(pastes.calls, (std::vector<std::string>{"0"}));
}

TEST_F(ParamCopierTest, ResetCopiesTheDefaultValues)
{
    auto copier = MakeThree(R"(reset="1")");
    Set(1, 1.0f);
    copier->Copy();
    SetPosition(3);
    copier->Paste();
    EXPECT_EQ(Block(2), std::vector<float>(5, 0.9f));
}

TEST_F(ParamCopierTest, AParameterOfTheWrongKindStopsTheCopy)
{
    auto values = MakeThree();
    // Storing a blob turns 102, the third id of the first block, into a data parameter.
    Descriptors::getInstance()->SetParameterData(102, ParameterDataBlock{"ab", 2}, false);
    Set(1, 1.0f);
    values->Copy();
    EXPECT_EQ(values->GetCopiedCount(), 2); // 100 and 101, then the data parameter stops it
    values->Paste();                        // fewer than one block: nothing
    EXPECT_FLOAT_EQ(Value(105), 0.05f);
}

TEST_F(ParamCopierTest, DataModeCopiesBlobsUpToTheLimit)
{
    auto copier = Make({1, 100, 101, 200}, R"(selectors_count="1" is_data="1")");
    // The largest size that is still copied; 1025 bytes are refused further down.
    const std::vector<unsigned char> full(1024, 0x5a);
    const std::vector<unsigned char> small{1, 2, 3};
    Descriptors::getInstance()->SetParameterData(100, ParameterDataBlock{full.data(), 1024}, false);
    Descriptors::getInstance()->SetParameterData(101, ParameterDataBlock{small.data(), 3}, false);
    Set(1, 1.0f);
    copier->Copy();
    ASSERT_EQ(copier->GetCopiedCount(), 2);

    // Overwrite the sources, then paste back at selector 0.
    Descriptors::getInstance()->SetParameterData(100, ParameterDataBlock{small.data(), 1}, false);
    Descriptors::getInstance()->SetParameterData(101, ParameterDataBlock{nullptr, 0}, false);
    std::vector<std::string> journal;
    // Attached after the sources were overwritten, so the journal holds the notifications of the
    // paste alone, one per parameter.
    Brivant::Testing::RecordingView watcher(&mGenerator, {100, 101}, journal, "w");
    SetPosition(1);
    copier->Paste();
    const ParameterDescriptor pasted = Descriptors::getInstance()->GetParameterDescriptor(100);
    // Has to stop the test on another size, because the next check reads 1024 bytes from mData.
    ASSERT_EQ(pasted.mDataSize, 1024u);
    EXPECT_EQ(std::vector<unsigned char>(pasted.mData, pasted.mData + 1024), full);
    const ParameterDescriptor second = Descriptors::getInstance()->GetParameterDescriptor(101);
    EXPECT_EQ(std::vector<unsigned char>(second.mData, second.mData + second.mDataSize), small);
    EXPECT_EQ(journal, (std::vector<std::string>{"w:100", "w:101"}));

    const std::vector<unsigned char> large(1025, 1);
    Descriptors::getInstance()->SetParameterData(100, ParameterDataBlock{large.data(), 1025}, false);
    LogCapture log({"parameters"});
    copier->Copy();
    // The refused copy also drops the two blobs buffered before.
    EXPECT_EQ(copier->GetCopiedCount(), 0);
    EXPECT_TRUE(log.Has("[Param Copier] : param data is bigger than max allowed : 1025"));

    // A value parameter in data mode stops the copy silently.
    auto mixed = Make({1, 102, 102, 200}, R"(selectors_count="1" is_data="1")");
    // Selector 1 is still on, and 102 as both first and last id makes a block of one parameter
    // that never received data.
    mixed->Copy();
    EXPECT_EQ(mixed->GetCopiedCount(), 0);
}
