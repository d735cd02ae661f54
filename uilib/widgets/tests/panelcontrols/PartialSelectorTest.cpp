#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/PanelPictures.h"
#include "panelcontrols/PartialSelector.h"

namespace
{
using Brivant::JuceBrivantLib::PartialSelector;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

/**
    Parameters: "Last" (50, 13 items: none and the twelve partials), status 51-62, disable 63-74,
    exclusive 75-86. The selector "ps" has twelve items "ps_Item_1" to "ps_Item_12".
*/
class PartialSelectorTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        std::vector<std::string> items{"None"};
        for (int i = 1; i <= 12; ++i)
            items.push_back("P" + std::to_string(i));
        Register(50, "Last", 0.0f, items);
        for (uint32_t i = 0; i < 36; ++i)
            Register(51 + i, "Flag" + std::to_string(i), 0.0f);
    }

    static std::string Description(const std::string& attributes, int parameters = 37, int items = 12)
    {
        std::string text = R"(<rootnode><components x="0" y="0" w="300" h="400"><partialselector title="ps" x="0" y="0" w="100" h="400" )" +
                           attributes + "><multiple_params param=\"Last\"/>";
        for (int i = 0; i + 1 < parameters; ++i)
            text += R"(<multiple_params param="Flag)" + std::to_string(i) + R"("/>)";
        for (int i = 1; i <= items; ++i)
            text += R"(<smartcomponent title="ps_Item_)" + std::to_string(i) + R"(" x="0" y=")" + std::to_string(20 * i) +
                    R"(" w="100" h="20"/>)";
        return text + "</partialselector></components></rootnode>";
    }
    static std::string Colours()
    {
        return R"(partial-default-color="ff000001" partial-hover-color="ff000002" partial-selected-color="ff000003" partial-active-color="ff000004")";
    }
    PartialSelector* BuildSelector(const std::string& attributes, int parameters = 37, int items = 12)
    {
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
        if (!Build(Description(attributes, parameters, items)))
            return nullptr;
        auto* selector = dynamic_cast<PartialSelector*>(Find("ps"));
        if (selector != nullptr)
            selector->mItemStatusSignal.connect([this](int item, int state) { statuses.emplace_back(item, state); });
        return selector;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    uint32_t Look(PartialSelector& selector, int item) { return selector.GetItem(item)->mBackgroundColour.getARGB(); }
    std::string Picture(PartialSelector& selector, int item)
    {
        const std::string path = selector.GetItem(item)->GetImagePath("bg-image");
        return path.substr(path.rfind('/') + 1);
    }
    void Pictures()
    {
        for (int i = 1; i <= 12; ++i)
            for (const char* suffix : {"_def", "_sel", "_dis", "_act"})
                Brivant::Testing::WritePanelPicture(
                    (mFolder.Path() / "parts" / (std::to_string(i) + suffix + ".png")).string(), 100, 20,
                    juce::Colours::white);
    }
    std::string ImageAttributes() const
    {
        return "partial-img-path=\"" + (mFolder.Path() / "parts").string() +
               R"(" partial-default-img="_def" partial-selected-img="_sel" partial-disabled-img="_dis" partial-active-img="_act")";
    }

    std::vector<std::pair<int, int>> statuses;
};

TEST_F(PartialSelectorTest, ChoosingAPartialWritesTheLastActiveAndEveryStatus)
{
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr);
    std::vector<int> chosen;
    selector->mLastActiveSignal.connect([&](int index) { chosen.push_back(index); });
    selector->SelectItem(4, false);
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(selector->GetSlot(PartialSelector::kLastActiveSlot, slot));
    boost::any_cast<std::function<void(const std::string&, int)>>(slot.value)("ps", 4);
    EXPECT_FLOAT_EQ(Value(50), 5.0f / 12.0f);
    for (uint32_t k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(Value(51 + k), k == 4 ? 1.0f : 0.0f) << k;
    EXPECT_EQ(chosen, std::vector<int>{4});
    EXPECT_EQ(Look(*selector, 4), 0xff000004u) << "active";
    EXPECT_EQ(Look(*selector, 3), 0xff000001u);
}

TEST_F(PartialSelectorTest, LastActiveIndexZeroSelectsNothing)
{
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->GetSelectedIndices().empty());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Look(*selector, i), 0xff000001u) << i;
    for (uint32_t k = 0; k < 12; ++k)
        EXPECT_FLOAT_EQ(Value(51 + k), 0.0f);
}

TEST_F(PartialSelectorTest, StartsOnThePartialOfTheLastActiveParameter)
{
    Set(50, 3.0f / 12.0f); // partial 3: item 2
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetSelectedIndices(), std::vector<int>{2});
    EXPECT_FLOAT_EQ(Value(53), 1.0f);
    EXPECT_EQ(Look(*selector, 2), 0xff000004u);
}

TEST_F(PartialSelectorTest, ChangesFromOutsideRedrawOnlyTheItemsConcerned)
{
    PartialSelector* selector = BuildSelector(Colours());
    ASSERT_NE(selector, nullptr);
    Set(50, 2.0f / 12.0f);
    EXPECT_EQ(Look(*selector, 1), 0xff000004u);
    statuses.clear();
    Set(50, 6.0f / 12.0f);
    EXPECT_EQ(statuses, (std::vector<std::pair<int, int>>{{5, PartialSelector::kStateActive}}));
    EXPECT_EQ(Look(*selector, 1), 0xff000004u) << "the item that was active keeps its look";
    Set(52, 1.0f); // status of item 1
    EXPECT_EQ(Look(*selector, 1), 0xff000003u);
    EXPECT_EQ(statuses.back(), std::make_pair(1, static_cast<int>(PartialSelector::kStateSelected)));
}

TEST_F(PartialSelectorTest, ExclusiveAndDisableFlagsDisableItems)
{
    Pictures();
    PartialSelector* selector = BuildSelector(ImageAttributes());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(Picture(*selector, 0), "1_def.png");
    Set(77, 1.0f); // exclusive of item 2
    EXPECT_TRUE(selector->IsExclusiveActive());
    EXPECT_EQ(Picture(*selector, 2), "3_def.png");
    EXPECT_EQ(Picture(*selector, 0), "1_dis.png");
    EXPECT_EQ(Picture(*selector, 11), "12_dis.png");
    Set(77, 0.5f);
    EXPECT_FALSE(selector->IsExclusiveActive()) << "only a value of exactly 1 switches exclusive mode on";
    EXPECT_EQ(Picture(*selector, 0), "1_def.png");
    Set(64, 1.0f); // disable of item 1
    EXPECT_EQ(Picture(*selector, 1), "2_dis.png");
    Set(52, 1.0f); // selected wins over disabled
    EXPECT_EQ(Picture(*selector, 1), "2_sel.png");
}

TEST_F(PartialSelectorTest, WithoutFlagGroupsEveryItemIsEnabled)
{
    Pictures();
    PartialSelector* selector = BuildSelector(ImageAttributes(), 13);
    ASSERT_NE(selector, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Picture(*selector, i), std::to_string(i + 1) + "_def.png");
    // Fewer items than partials: the missing ones are skipped.
    ASSERT_NE(BuildSelector(Colours(), 13, 5), nullptr);
    Set(50, 11.0f / 12.0f);
    Set(62, 1.0f);
}

TEST_F(PartialSelectorTest, ABlinkAlternatesForEightHundredMilliseconds)
{
    Pictures();
    PartialSelector* selector = BuildSelector(ImageAttributes());
    ASSERT_NE(selector, nullptr);
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(selector->GetSlot(PartialSelector::kBlinkSlot, slot));
    const auto blink = boost::any_cast<std::function<void(int)>>(slot.value);
    blink(3);
    blink(12);
    blink(-1);
    ASSERT_TRUE(selector->isTimerRunning());
    EXPECT_EQ(selector->getTimerInterval(), 200);
    std::vector<std::string> seen;
    for (int tick = 0; tick < 5; ++tick)
    {
        selector->timerCallback();
        seen.push_back(Picture(*selector, 3));
        if (tick == 1)
            blink(5);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4_dis.png", "4_act.png", "4_dis.png", "4_act.png", "4_def.png"}));
    EXPECT_TRUE(selector->isTimerRunning()) << "item 5 still blinks";
    EXPECT_EQ(selector->GetBlinkCountdown(5), 200);
    // A blink asked while the timer runs restarts the countdown and keeps the period.
    blink(5);
    EXPECT_EQ(selector->GetBlinkCountdown(5), 800);
    for (int tick = 0; tick < 4; ++tick)
        selector->timerCallback();
    EXPECT_TRUE(selector->isTimerRunning());
    selector->timerCallback();
    EXPECT_FALSE(selector->isTimerRunning()) << "stops on the first tick without a blinking item";
}

TEST_F(PartialSelectorTest, ImageLooksNeedADefaultSuffix)
{
    LogCapture log;
    EXPECT_EQ(BuildSelector("partial-img-path=\"parts\""), nullptr);
    EXPECT_TRUE(log.Contains("Partial Editor - Missing default image suffix"));
    EXPECT_EQ(BuildSelector(Colours() + R"( allow-empty-selection="2")"), nullptr);
    EXPECT_TRUE(log.Contains("Invalid argument for attribute allow-empty-selection in node partialselector: required 0 or 1"));
    PartialSelector* selector = BuildSelector(Colours() + R"( allow-empty-selection="0" multi-select-order="0")");
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->GetAllowEmptySelection());
    EXPECT_EQ(selector->GetMultiSelectOrder(), 0);
    EXPECT_FALSE(selector->getWantsKeyboardFocus());
}
} // namespace
