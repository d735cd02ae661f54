#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "logcapture/LogCapture.h"
#include "uiengine/Animation.h"
#include "preferences/PreferencesManager.h"

namespace
{
using Brivant::JuceBrivantLib::PreferencesManager;
using Brivant::JuceBrivantLib::DeclarativeUI::Animation;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;

class Preferences : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        Register(1, "ShowAnimations", 1.0f);
        Register(2, "ShowTooltips", 1.0f);
    }
    bool BuildPreferences(const std::string& preferences)
    {
        return Build(R"(<rootnode><sharedcomponents>)" + preferences + R"(</sharedcomponents>
            <components x="0" y="0" w="100" h="100"><label title="t" x="0" y="0" w="10" h="10"/></components>
            <actions><animation title="fade" component="t" time-ms="100" nb-step="4" type="show"/></actions></rootnode>)");
    }
    Animation* Fade() { return dynamic_cast<Animation*>(mBuilder->FindComponentListener("fade")); }
    PreferencesManager* Manager() { return mBuilder->GetSharedService<PreferencesManager>("PreferencesManager"); }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
};

TEST_F(Preferences, ShowAnimationSwitchesTheAnimations)
{
    ASSERT_TRUE(BuildPreferences(R"(<preferences><show-animation param="ShowAnimations"/>
        <show-tooltip param="ShowTooltips"/></preferences>)"));
    ASSERT_NE(Fade(), nullptr);
    ASSERT_NE(Manager(), nullptr);
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0f, false}, {0.3f, true}, {-1.0f, false}, {1.0f, true}};
    for (const auto& c : cases)
    {
        LogCapture log({"description"});
        Set(1, c.value);
        EXPECT_EQ(Fade()->IsEnabled(), c.enabled) << c.value;
        EXPECT_TRUE(log.HasPrefix("Update preferences show-animation ")) << c.value;
    }
    LogCapture log({"description"});
    Set(2, 0.0f);
    EXPECT_TRUE(Fade()->IsEnabled());
    EXPECT_EQ(log.Count("Update preferences"), 0);
}

TEST_F(Preferences, BindingsAndFaults)
{
    ASSERT_TRUE(BuildPreferences("<preferences/>"));
    EXPECT_TRUE(Manager()->GetBindings().empty());
    Set(1, 0.0f);
    EXPECT_TRUE(Fade()->IsEnabled());

    TearDown();
    SetUp();
    ASSERT_TRUE(BuildPreferences(R"(<preferences><show-animation param="ShowTooltips"/><show-tooltip param="ShowTooltips"/>
        </preferences>)"));
    Set(2, 0.0f);
    EXPECT_FALSE(Fade()->IsEnabled()) << "the show-animation binding is found first";

    TearDown();
    SetUp();
    LogCapture log({"gui"});
    EXPECT_FALSE(BuildPreferences(R"(<preferences><show-sound param="ShowTooltips"/></preferences>)"));
    EXPECT_TRUE(log.Contains(" : preferences - Node not existing show-sound("));
}
} // namespace
