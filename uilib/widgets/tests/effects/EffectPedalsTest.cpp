/*
 * Checks a pedal board that reads an output mode, a pedal choice and three slot choices from
 * parameters and shows the matching children and the cables joining them. The fixture writes cable
 * pictures to a temporary folder before BuildBoard describes the board in XML, because the cable
 * bounds depend on the picture sizes. Set then changes a parameter and Visible names the cables on
 * show. Position 0 stands for the pedal and 1 to 3 for the slots, in chains as in cable numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "effects/EffectPedals.h"

namespace
{
using Brivant::JuceBrivantLib::EffectPedals;
using Brivant::JuceBrivantLib::EffectPedalsAttributes;
using Brivant::Testing::ThrownMessage;
using SmartComponent = Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;

constexpr uint32_t kOutput = 700, kPedal = 701, kSlot = 702;

/** An 800-pixel board with a pedal and three slots whose cable images lie in the temporary folder. */
class EffectPedalsBoard : public Brivant::Testing::BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(kOutput, "OUT", 0.0f, {"direct", "normal"});
        Register(kPedal, "PEDAL", 0.0f, {"none", "a", "b"});
        for (uint32_t s = 0; s < 3; ++s)
            Register(kSlot + s, "SLOT" + std::to_string(s + 1), 0.0f, {"none", "x", "y", "z"});
        Image("in_1.png", 10, 20);
        for (int i = 1; i <= 3; ++i)
        {
            Image("out_" + std::to_string(i) + ".png", 30, 40);
            Image("dout_" + std::to_string(i) + ".png", 31, 41);
        }
        Image("link_1.png", 50, 10);
        Image("link_2.png", 60, 10);
        Image("nostomp.png", 70, 5);
        Image("nostompd.png", 71, 5);
    }

    // Writes a fully transparent PNG. Its size is what counts: each kind of cable gets its own
    // dimensions, so the bounds tell which picture was used.
    void Image(const std::string& name, int width, int height)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        const juce::File file(juce::String((mFolder.Path() / name).string()));
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }

    EffectPedals* BuildBoard()
    {
        // The paths given to the tag are prefixes: the board adds a number and .png for the
        // numbered cables, and .png alone for the two nostomp pictures.
        const std::string dir = mFolder.Path().string() + "/";
        const bool built = Build(R"(<rootnode><components x="0" y="0" w="800" h="400">
            <effect-pedals title="board" x="0" y="0" w="800" h="400" nb-slots="3" slot-width="50*2"
                cable-in-img-path=")" + dir + R"(in_" cable-out-img-path=")" + dir + R"(out_"
                cable-direct-out-img-path=")" + dir + R"(dout_" cable-link-img-path=")" + dir + R"(link_"
                cable-nostomp-img-path=")" + dir + R"(nostomp" cable-nostomp-direct-img-path=")" + dir + R"(nostompd">
              <multiple_params param="OUT"/><multiple_params param="PEDAL"/><multiple_params param="SLOT1"/>
              <multiple_params param="SLOT2"/><multiple_params param="SLOT3"/>
              <smartcomponent title="Pedal0" x="20" y="200" w="80" h="50"/>
              <smartcomponent title="Effect0" x="0" y="100" w="40" h="40"/>
              <smartcomponent title="Pedal1" x="20" y="200" w="80" h="50"/>
              <smartcomponent title="MyEffectBox" x="0" y="100" w="40" h="40"/>
              <smartcomponent title="PedalEffect2" x="20" y="200" w="80" h="50"/>
              <smartcomponent title="Other" x="0" y="0" w="10" h="10"/>
            </effect-pedals></components></rootnode>)");
        // A fatal assertion can't be used in a function that returns a value, so a failed build is
        // recorded here and reported as null. Callers must check the result before using it.
        EXPECT_TRUE(built);
        return built ? dynamic_cast<EffectPedals*>(Find("board")) : nullptr;
    }

    static void Set(uint32_t id, int index, int count)
    {
        // Aims at the middle of a step, so rounding can't land on its neighbour: index 1 of 4
        // gives 1.5 / 4 = 0.375.
        Descriptors::getInstance()->SetParameterValue(id, (static_cast<float>(index) + 0.5f) / static_cast<float>(count),
                                                      true);
    }
    static std::vector<std::string> Visible(const EffectPedals& board)
    {
        std::vector<std::string> names;
        // The names come in the order of GetAllCables. Ordinary and direct out cables share their
        // names, so a test has to ask the cable itself to know which of the two is shown.
        for (SmartComponent* cable : board.GetAllCables())
            if (cable->isVisible())
                names.push_back(cable->getName().toStdString());
        return names;
    }
};

TEST_F(EffectPedalsBoard, ChildrenAreSortedAndCablesPlaced)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetPedals().size(), 3u);
    // This name holds both Pedal and Effect; it counts as a pedal and is absent from the two
    // effects.
    EXPECT_EQ(board->GetPedals()[2]->getName(), "PedalEffect2");
    ASSERT_EQ(board->GetEffects().size(), 2u);
    EXPECT_EQ(board->GetEffects()[1]->getName(), "MyEffectBox");
    EXPECT_FALSE(board->FindChildComponent("Other", false)->isVisible()) << "every described child is hidden";
    // The expression 50*2 gives 100 px, reported as a fraction of the board's width: 100 / 800 =
    // 0.125.
    EXPECT_FLOAT_EQ(board->GetSlotWidth(), 0.125f);
    EXPECT_EQ(board->GetPositionCount(), 4);

    EXPECT_EQ(board->GetInCable(0)->getBounds(), juce::Rectangle<int>(0, 196, 10, 20));
    EXPECT_EQ(board->GetInCable(2)->getBounds(), juce::Rectangle<int>(200, 196, 10, 20));
    // An out cable is 20 px wider and 10 px taller than its picture, so 30 x 40 becomes 50 x 50.
    // Link cables keep the size of theirs.
    EXPECT_EQ(board->GetOutCable(1)->getBounds(), juce::Rectangle<int>(50, 155, 50, 50));
    EXPECT_EQ(board->GetDirectOutCable(1)->getBounds(), juce::Rectangle<int>(50, 155, 51, 51));
    EXPECT_EQ(board->GetDirectOutCable(1)->getName(), "Out Cable 1");
    EXPECT_EQ(board->GetLinkCable(0, 1)->getBounds(), juce::Rectangle<int>(50, 175, 50, 10));
    // A link starts 50 px into its first position, here 1 x 100 + 50 = 150. The distance picks the
    // picture: 3 - 1 = 2 takes link_2, which is 60 px wide.
    EXPECT_EQ(board->GetLinkCable(1, 3)->getBounds(), juce::Rectangle<int>(150, 175, 60, 10)) << "second link image";
    EXPECT_EQ(board->GetLinkCable(1, 3)->getName(), "Link Cable 1 to 3");
    EXPECT_EQ(board->GetNoStompCable()->getBounds(), juce::Rectangle<int>(361, 48, 90, 15));
    EXPECT_EQ(board->GetNoStompDirectCable()->getBounds(), juce::Rectangle<int>(358, 48, 91, 15));
    EXPECT_EQ(board->GetOutCable(3)->getWidth(), 20) << "no fourth out image: size of nothing";
}

TEST_F(EffectPedalsBoard, ChainsShowTheirCables)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    Set(kOutput, 0, 2);
    EXPECT_EQ(Visible(*board), (std::vector<std::string>{"No Stomp Direct Cable"}));
    Set(kOutput, 1, 2);
    EXPECT_EQ(Visible(*board), (std::vector<std::string>{"No Stomp Cable"}));

    Set(kPedal, 2, 3);
    Set(kSlot, 1, 4);
    // Step 2 has no effect child, as the board holds just effects 0 and 1, yet the slot counts as
    // occupied and joins the chain.
    Set(kSlot + 2, 2, 4);
    EXPECT_EQ(board->GetChain(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Visible(*board),
              (std::vector<std::string>{"In Cable 0", "Link Cable 0 to 1", "Link Cable 1 to 3", "Out Cable 3"}));
    EXPECT_TRUE(board->GetOutCable(3)->isVisible());
    EXPECT_FALSE(board->GetDirectOutCable(3)->isVisible());
    EXPECT_TRUE(board->GetPedals()[2]->isVisible());
    EXPECT_FALSE(board->GetPedals()[0]->isVisible());
    EXPECT_EQ(board->GetEffects()[1]->getX(), 110) << "slot 1 at S + 10";

    Set(kPedal, 0, 3);
    // Slot 1 lets go of effect 1 before slot 2 takes it, so the rule of one slot per effect plays
    // no part here.
    Set(kSlot, 0, 4);
    Set(kSlot + 2, 0, 4);
    Set(kSlot + 1, 1, 4);
    Set(kOutput, 0, 2);
    EXPECT_EQ(Visible(*board), (std::vector<std::string>{"In Cable 2", "Out Cable 2"}));
    EXPECT_TRUE(board->GetDirectOutCable(2)->isVisible());
}

TEST_F(EffectPedalsBoard, OneEffectPerSlot)
{
    EffectPedals* board = BuildBoard();
    ASSERT_NE(board, nullptr);
    Set(kSlot, 1, 4);
    Set(kSlot + 1, 1, 4);
    EXPECT_FLOAT_EQ(Value(kSlot), 0.0f) << "the other slot is emptied";
    EXPECT_EQ(board->GetChain(), (std::vector<int>{2}));
    // All three slots are now empty. Effect 0 is placed for each in turn and ends at slot 3: 3 x
    // 100 + 10 = 310.
    Set(kSlot + 1, 0, 4);
    EXPECT_EQ(board->GetEffects()[0]->getX(), 310) << "every empty slot moves effect 0; the last wins";
    EXPECT_TRUE(board->GetEffects()[0]->isVisible());
}

TEST_F(EffectPedalsBoard, AttributesAndTheirErrors)
{
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    {
        Brivant::Testing::XmlFragment xml(
            R"(<effect-pedals nb-slots="3" slot-width="10" cable-in-img-path="img/in_" cable-out-img-path="img/out_"/>)");
        const EffectPedalsAttributes a = EffectPedals::ReadAttributes(xml.Root(), context);
        EXPECT_EQ(a.cableInPath, "img/in_1.png");
        EXPECT_EQ(a.cableOutPaths, (std::vector<std::string>{"img/out_1.png", "img/out_2.png", "img/out_3.png"}));
        // An absent cable path gives an empty list, not an error, unlike the two required
        // attributes tested below.
        EXPECT_TRUE(a.cableLinkPaths.empty());
        EXPECT_EQ(a.slotWidth, 10);
    }
    {
        Brivant::Testing::XmlFragment xml(R"(<effect-pedals nb-slots="1" slot-width="7.9" cable-link-img-path="l_"/>)");
        const EffectPedalsAttributes a = EffectPedals::ReadAttributes(xml.Root(), context);
        EXPECT_TRUE(a.cableLinkPaths.empty()) << "one slot has no link";
        // The fraction is cut off, not rounded.
        EXPECT_EQ(a.slotWidth, 7);
    }
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {R"(<effect-pedals slot-width="10"/>)", "Attribute (nb-slots) required not defined"},
             {R"(<effect-pedals nb-slots="2"/>)", "Attribute (slot-width) required not defined"}})
    {
        Brivant::Testing::XmlFragment xml(text);
        EXPECT_EQ(ThrownMessage([&] { EffectPedals::ReadAttributes(xml.Root(), context); }), message);
    }
    Brivant::Testing::XmlFragment bad(R"(<effect-pedals nb-slots="many" slot-width="10"/>)");
    // Any message will do: the test requires a failure but leaves its wording open.
    EXPECT_NE(ThrownMessage([&] { EffectPedals::ReadAttributes(bad.Root(), context); }), "");
}
} // namespace
