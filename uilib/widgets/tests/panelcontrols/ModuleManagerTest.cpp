#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "ui_testsupport/XmlFragment.h"
#include "panelcontrols/ModuleManager.h"

namespace
{
using Brivant::JuceBrivantLib::ModuleManager;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::ThrownMessage;

using Announcements = std::vector<std::pair<int, int>>;

/** Three positions (parameters 1-3, four items) over modules A, B, C, D in a 300 px wide manager. */
class ModuleManagerTest : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        const std::vector<std::string> items{"A", "B", "C", "D"};
        Register(1, "Pos1", Item(1), items);
        Register(2, "Pos2", Item(2), items);
        Register(3, "Pos3", Item(3), items);
    }

    static float Item(int k) { return static_cast<float>(k) / 3.0f; }
    static int ItemOf(uint32_t id) { return std::min(3, static_cast<int>(Value(id) * 4.0f)); }

    ModuleManager* BuildManager(const std::string& attributes = R"(empty-index="0")")
    {
        if (!Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
            <modulemanager title="mm" x="0" y="0" w="300" h="100" )" +
                   attributes + R"(>
              <multiple_params param="Pos1"/><multiple_params param="Pos2"/><multiple_params param="Pos3"/>
              <smartcomponent title="A" x="0" y="10" w="50" h="50"/>
              <smartcomponent title="B" x="0" y="10" w="50" h="50"/>
              <smartcomponent title="C" x="0" y="10" w="50" h="50"/>
              <smartcomponent title="D" x="0" y="10" w="50" h="50"/>
            </modulemanager></components></rootnode>)"))
            return nullptr;
        auto* manager = dynamic_cast<ModuleManager*>(Find("mm"));
        if (manager != nullptr)
            manager->mModuleChanged.connect([this](int module, int shown) { announced.emplace_back(module, shown); });
        return manager;
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }

    Announcements announced;
};

TEST_F(ModuleManagerTest, LoadingPlacesTheChosenModulesAndHidesTheRest)
{
    ModuleManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(Find("B")->getPosition(), juce::Point<int>(0, 10));
    EXPECT_EQ(Find("C")->getPosition(), juce::Point<int>(100, 10));
    EXPECT_EQ(Find("D")->getPosition(), juce::Point<int>(200, 10));
    EXPECT_FALSE(Find("A")->isVisible());
    EXPECT_TRUE(Find("D")->isVisible());
    EXPECT_TRUE(Find("B")->isAlwaysOnTop());
    EXPECT_EQ(manager->GetSelections(), (std::vector<int>{1, 2, 3}));

    // Later layouts keep the places.
    manager->setSize(600, 100);
    EXPECT_EQ(Find("D")->getX(), 400);
}

TEST_F(ModuleManagerTest, AModuleTakenByAnotherPositionLeavesItsOldOne)
{
    ModuleManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    announced.clear();
    Set(3, Item(1)); // B for position 2
    EXPECT_EQ(ItemOf(1), 0) << "position 0 emptied";
    EXPECT_EQ(announced, (Announcements{{3, 0}, {2, 1}, {1, 1}}));
    EXPECT_FALSE(Find("D")->isVisible());
    EXPECT_EQ(Find("C")->getX(), 100);
    EXPECT_EQ(Find("B")->getX(), 200);
    EXPECT_EQ(manager->GetSelections(), (std::vector<int>{0, 2, 1}));

    // The emptied position takes D: only D joins, nothing else is hidden.
    announced.clear();
    Set(1, Item(3));
    EXPECT_EQ(announced, (Announcements{{3, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(Find("D")->getX(), 0);
}

TEST_F(ModuleManagerTest, EmptyingAPositionHidesItsModule)
{
    ASSERT_NE(BuildManager(), nullptr);
    announced.clear();
    Set(2, Item(0));
    EXPECT_EQ(announced, (Announcements{{2, 0}, {1, 1}, {3, 1}}));
    EXPECT_FALSE(Find("C")->isVisible());
    EXPECT_FALSE(Find("A")->isVisible()) << "the empty module is never shown";
}

TEST_F(ModuleManagerTest, ReselectingAModuleAnnouncesEveryModuleAgain)
{
    ModuleManager* manager = BuildManager();
    ASSERT_NE(manager, nullptr);
    announced.clear();
    Set(2, Item(2) + 0.01f);
    EXPECT_EQ(announced, (Announcements{{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(manager->GetSelections(), (std::vector<int>{1, 2, 3}));
}

TEST_F(ModuleManagerTest, IndicesBeyondTheModulesAreRefused)
{
    Register(4, "Wide", 0.0f, {"0", "1", "2", "3", "4", "5", "6", "7"});
    ASSERT_TRUE(Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
        <modulemanager title="mm" x="0" y="0" w="300" h="100">
          <multiple_params param="Wide"/><multiple_params param="Pos2"/>
          <smartcomponent title="A" x="0" y="10" w="50" h="50"/><smartcomponent title="B" x="0" y="10" w="50" h="50"/>
          <smartcomponent title="C" x="0" y="10" w="50" h="50"/><smartcomponent title="D" x="0" y="10" w="50" h="50"/>
        </modulemanager></components></rootnode>)"));
    auto* manager = dynamic_cast<ModuleManager*>(Find("mm"));
    const std::vector<int> before = manager->GetSelections();
    LogCapture log;
    Set(4, 1.0f); // item 7 with four modules
    EXPECT_TRUE(log.Contains("Module Manager - Incorrect index value"));
    EXPECT_EQ(manager->GetSelections(), before);
}

TEST_F(ModuleManagerTest, NeedsTwoPositions)
{
    Brivant::Testing::XmlFragment xml(R"(<modulemanager title="mm" param="Pos1"/>)");
    Brivant::JuceBrivantLib::DeclarativeUI::BuildContext context;
    context.mGenerator = &mGenerator;
    context.mParameterResolver = [](const std::string&, const std::string&, bool&) { return 1u; };
    EXPECT_EQ(ThrownMessage([&] { delete ModuleManager::Create(xml.Root(), "mm", context); }),
              "Module Manager - This component must contain at least two modules");
}
} // namespace
