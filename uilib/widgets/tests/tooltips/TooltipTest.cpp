#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "widgets/core/Combobox.h"
#include "core/MessageManager.h"
#include "widgets/core/Slider.h"
#include "tooltips/Tooltip.h"
#include "tooltips/TooltipManager.h"

namespace
{
using Brivant::JuceBrivantLib::MessageManager;
using Brivant::JuceBrivantLib::ParamTooltipManager;
using Brivant::JuceBrivantLib::TextTooltipManager;
using Brivant::JuceBrivantLib::Tooltip;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;

class Tooltips : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "Cutoff", 0.5f);
        Register(2, "Wave", 0.0f, {"Saw", "Square"});
    }
    TextTooltipManager* Texts() const
    {
        return mBuilder->GetSharedService<TextTooltipManager>(Brivant::JuceBrivantLib::kTextTooltipService);
    }
};

TEST_F(Tooltips, BubbleShowsOnEnterAndFadesAfterExit)
{
    mRoot->setBounds(0, 0, 300, 200);
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    ASSERT_TRUE(Build(R"(<rootnode><sharedcomponents><text_tooltip/></sharedcomponents>
        <components x="0" y="0" w="300" h="200">
        <label title="tipped" x="10" y="10" w="50" h="20" tooltip="Scan the presets"/></components></rootnode>)"));
    TextTooltipManager* manager = Texts();
    ASSERT_NE(manager, nullptr);
    auto* bubble = dynamic_cast<Tooltip*>(manager->GetDisplay());
    ASSERT_NE(bubble, nullptr);
    SmartComponent* tipped = Find("tipped");
    ASSERT_EQ(manager->GetEntries().count(tipped), 1u);

    tipped->mouseEnter(MakeMouseEvent(tipped));
    EXPECT_TRUE(bubble->isVisible()) << "shown at once, without waiting for the refresh";
    EXPECT_TRUE(bubble->isOnDesktop());
    EXPECT_GT(bubble->GetLayout().getWidth(), 0.0f);
    EXPECT_TRUE(manager->isTimerRunning()) << "refreshed every 50 ms";

    tipped->mouseExit(MakeMouseEvent(tipped));
    EXPECT_FALSE(manager->isTimerRunning());
    EXPECT_EQ(manager->GetHovered(), nullptr);
    EXPECT_NE(bubble->GetExpiry(), 0u);
    EXPECT_TRUE(Brivant::Testing::PumpMessageLoopUntil([&] { return !bubble->isVisible() || bubble->getAlpha() < 1.0f; }, 2000))
        << "the bubble fades once the expiry has passed";

    // A click on the bubble cancels a pending fade.
    tipped->mouseEnter(MakeMouseEvent(tipped));
    bubble->setAlpha(1.0f);
    bubble->HideAfter(50);
    bubble->mouseDown(MakeMouseEvent(bubble));
    EXPECT_EQ(bubble->GetExpiry(), 0u);
    // Any click on the component hides the text tooltip.
    tipped->mouseDown(MakeMouseEvent(tipped));
    tipped->mouseUp(MakeMouseEvent(tipped));
    EXPECT_EQ(manager->GetHovered(), nullptr);
    EXPECT_NE(bubble->GetExpiry(), 0u);
    mRoot->removeFromDesktop();
}

TEST_F(Tooltips, ParameterTooltipFollowsADrag)
{
    ASSERT_TRUE(Build(R"(<rootnode><sharedcomponents><messagemanager x="0" y="180" w="300" h="20"/></sharedcomponents>
        <components x="0" y="0" w="300" h="200">
        <knob title="cutoff" x="10" y="10" w="40" h="40" param="Cutoff" mapping-min="0" mapping-max="100"/>
        <combobox title="wave" x="100" y="10" w="60" h="20" param="Wave"/>
        </components></rootnode>)"));
    ParamTooltipManager* manager = mBuilder->GetBuildContext().mParamTooltipManager;
    ASSERT_NE(manager, nullptr);
    auto* messages = dynamic_cast<MessageManager*>(mBuilder->GetMessageManager());
    ASSERT_NE(messages, nullptr);
    SmartComponent* knob = Find("cutoff");

    knob->mouseEnter(MakeMouseEvent(knob));
    EXPECT_EQ(messages->GetNotification().mText, "Cutoff: 50.0");
    EXPECT_TRUE(messages->GetNotification().isVisible());
    knob->mouseExit(MakeMouseEvent(knob));
    EXPECT_FALSE(messages->GetNotification().isVisible());

    // A drag while hidden shows the text again within 50 ms, and the value follows.
    knob->mouseDown(MakeDragEvent(knob, 5, 20, 0, 0));
    knob->mouseDrag(MakeDragEvent(knob, 5, 20, 0, -25));
    EXPECT_TRUE(manager->isTimerRunning());
    manager->timerCallback();
    EXPECT_EQ(messages->GetNotification().mText, "Cutoff: 60.0");
    knob->mouseDrag(MakeDragEvent(knob, 5, 20, 0, -50));
    manager->timerCallback();
    EXPECT_EQ(messages->GetNotification().mText, "Cutoff: 70.0");
    knob->mouseUp(MakeDragEvent(knob, 5, 20, 0, -50));

    // A click on a combobox hides the display at once; its own values are never reported.
    SmartComponent* wave = Find("wave");
    ASSERT_EQ(manager->GetEntries().count(wave), 1u);
    manager->onSmartComponentClicked(wave, MakeMouseEvent(wave));
    EXPECT_FALSE(messages->isVisible());
    EXPECT_EQ(manager->GetHovered(), nullptr);
}

TEST_F(Tooltips, DeletingTheHoveredComponentLeavesNoEntry)
{
    SmartComponent display("display");
    auto target = std::make_unique<SmartComponent>("target");
    target->mTooltip = "Help";
    Brivant::Testing::LogCapture log({"gui"});
    TextTooltipManager manager(&display);
    manager.RegisterComponent(target.get(), target.get());
    target->mouseEnter(MakeMouseEvent(target.get()));
    EXPECT_EQ(manager.GetHovered(), target.get());
    target.reset();
    EXPECT_TRUE(manager.GetEntries().empty());
    EXPECT_EQ(manager.GetHovered(), nullptr);
    EXPECT_FALSE(manager.isTimerRunning());
}
} // namespace
