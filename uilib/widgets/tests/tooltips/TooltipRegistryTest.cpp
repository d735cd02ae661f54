#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/BuilderFixture.h"
#include "logcapture/LogCapture.h"
#include "tooltips/TooltipManager.h"

namespace
{
using Brivant::JuceBrivantLib::TextTooltipManager;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

TEST(TooltipRegistry, RegistersOnceAndForgetsDeletedComponents)
{
    SmartComponent display("display");
    auto first = std::make_unique<SmartComponent>("first");
    auto second = std::make_unique<SmartComponent>("second");
    {
        TextTooltipManager manager(&display);
        EXPECT_EQ(manager.GetListenerName(), "Tooltip_Listener");
        EXPECT_TRUE(manager.IsEnabled());
        LogCapture log({"gui"});
        manager.RegisterComponent(first.get(), first.get());
        manager.RegisterComponent(first.get(), first.get());
        manager.RegisterComponent(second.get(), second.get());
        EXPECT_EQ(log.Count("Component already recorded in tooltip manager"), 1);
        EXPECT_TRUE(log.Has("Component already recorded in tooltip managerfirst"));
        EXPECT_EQ(manager.GetEntries().size(), 2u);
        EXPECT_EQ(first->GetListeners().count(&manager), 1u);

        first.reset();
        EXPECT_EQ(manager.GetEntries().size(), 1u);
        EXPECT_EQ(manager.GetEntries().count(second.get()), 1u);
    }
    // The manager is gone and detached: deleting the component reaches no freed listener.
    EXPECT_TRUE(second->GetListeners().empty());
    second.reset();
}

class TextTooltips : public BuilderFixture
{
};

TEST_F(TextTooltips, ComponentsWithATooltipTextAreRegistered)
{
    ASSERT_TRUE(Build(R"(<rootnode><sharedcomponents><messagemanager x="0" y="0" w="100" h="20"/></sharedcomponents>
        <components x="0" y="0" w="300" h="200">
        <label title="tipped" x="0" y="0" w="10" h="10" tooltip="Scan the presets"/>
        <label title="empty" x="0" y="20" w="10" h="10" tooltip=""/>
        <label title="plain" x="0" y="40" w="10" h="10"/>
        </components></rootnode>)"));
    auto* tooltips = mBuilder->GetSharedService<TextTooltipManager>(Brivant::JuceBrivantLib::kTextTooltipService);
    ASSERT_NE(tooltips, nullptr);
    EXPECT_EQ(tooltips->GetDisplay(), mBuilder->GetMessageManager());
    EXPECT_EQ(tooltips->GetEntries().size(), 1u);
    EXPECT_EQ(tooltips->GetEntries().count(Find("tipped")), 1u);

    // A second build replaces the managers; the first one's registrations go with it.
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
        <label title="again" x="0" y="0" w="10" h="10" tooltip="x"/></components></rootnode>)"));
    EXPECT_EQ(mBuilder->GetSharedService<TextTooltipManager>(Brivant::JuceBrivantLib::kTextTooltipService), nullptr);
    EXPECT_EQ(mBuilder->GetBuildContext().mParamTooltipManager, nullptr);
}
} // namespace
