// The tabbed groups of the actions section: default page, switching and description errors.
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "TabButtonBuilder.h"
#include "core/TabbedGroup.h"

using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeMouseEvent;

class TabbedGroups : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // This has to follow the base SetUp, because the builder works on mRoot. It takes the
        // place of the fixture's usual builder so that "tab" elements become buttons.
        mBuilder = std::make_unique<Brivant::Testing::TabButtonBuilder>(mRoot.get());
    }
    // Wraps the group in a page with two tabs, t0 and t1, and two labels, p0 and p1. The
    // descriptions in the tests refer to these titles, so renaming one here breaks them.
    std::string Pages(const std::string& group)
    {
        return R"(<rootnode><components x="0" y="0" w="10" h="10">
            <tab title="t0" x="0" y="0" w="1" h="1"/><tab title="t1" x="0" y="0" w="1" h="1"/>
            <label title="p0" x="0" y="0" w="1" h="1"/><label title="p1" x="0" y="0" w="1" h="1"/></components>
            <actions>)" + group + "</actions></rootnode>";
    }
};

TEST_F(TabbedGroups, DefaultPageAndSwitching)
{
    ASSERT_TRUE(Build(Pages(R"(<tabbed_group title="g"><controller control="t0" component="p0"/>
        <controller control="t1" component="p1"/><default idx="1"/></tabbed_group>)")));
    // The default index counts from zero, so idx 1 opens p1 and leaves p0 hidden.
    EXPECT_FALSE(Find("p0")->isVisible());
    EXPECT_TRUE(Find("p1")->isVisible());
    auto* group = dynamic_cast<Brivant::JuceBrivantLib::TabbedGroup*>(mBuilder->FindComponentListener("g"));
    ASSERT_NE(group, nullptr);
    Find("t0")->mouseDown(MakeMouseEvent(Find("t0")));
    Find("t0")->mouseUp(MakeMouseEvent(Find("t0")));
    EXPECT_TRUE(Find("p0")->isVisible());
    EXPECT_FALSE(Find("p1")->isVisible());
}

TEST_F(TabbedGroups, Failures)
{
    struct Case
    {
        const char* group;
        const char* message;
    };
    // p0 is a label and so cannot act as a controller. A default element without idx counts as -1,
    // which is refused here but accepted at the end of the test, where set-active-on-show is 0.
    const Case cases[] = {
        {R"(<tabbed_group title="g"><controller control="p0"/></tabbed_group>)",
         "Controller (p0) on group g should be a toggle button"},
        {R"(<tabbed_group title="g"><controller component="p0"/></tabbed_group>)", "Attribute (control) required not defined"},
        {R"(<tabbed_group title="g"><controller control="t0"/><controller control="t1"/><default/></tabbed_group>)",
         "Idx -1 not valid for tabbed button group g"},
        {R"(<tabbed_group title="g"><controller control="nope"/></tabbed_group>)", "Widget (nope) not found on node g"},
        {R"(<tabbed_group title="g" select-on-mouse-entry="yes"/>)",
         "Invalid argument for attribute select-on-mouse-entry in node g: required 0 or 1"},
    };
    for (const Case& c : cases)
    {
        // Each case needs an empty root and a new builder. Tearing down first keeps the calls
        // paired, as the framework runs one SetUp before the test and one TearDown after it.
        TearDown();
        SetUp();
        LogCapture log({"gui"});
        EXPECT_FALSE(Build(Pages(c.group))) << c.group;
        // The " : " in front and the bracket behind make the whole message match, not just a part
        // of a longer one.
        EXPECT_TRUE(log.Contains(std::string(" : ") + c.message + "(")) << c.group;
    }
    TearDown();
    SetUp();
    EXPECT_TRUE(Build(Pages(R"(<tabbed_group title="g" set-active-on-show="0"><controller control="t0"/>
        <controller control="t1"/><default/></tabbed_group>)")));
}
