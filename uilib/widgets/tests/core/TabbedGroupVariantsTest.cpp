/*
 * Runs the tabbed group variants against real descriptions: groups bound to a parameter, groups
 * that resize a base component, and groups that slide between pages. A tab click or a parameter
 * change should lead to the same page, so the tests drive both ways and compare page visibility,
 * tab state and parameter value. One fixture builds the tabs, pages and parameters for all of
 * them. Slides are advanced by calling the timer callback by hand, which makes each position
 * exact.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "TabButtonBuilder.h"
#include "widgets/core/Button.h"
#include "core/ResizableTabbedGroup.h"
#include "core/SlidingTabbedGroupControlled.h"
#include "core/TabbedGroup.h"

namespace
{
using Brivant::JuceBrivantLib::Button;
using Brivant::JuceBrivantLib::ResizableTabbedGroup;
using Brivant::JuceBrivantLib::ResizableTabbedGroupControlled;
using Brivant::JuceBrivantLib::SlidingTabbedGroupControlled;
using Brivant::JuceBrivantLib::TabbedGroup;
using Brivant::JuceBrivantLib::TabbedGroupControlled;
using Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::MakeMouseEvent;
using Brivant::Testing::SlotProbe;

class TabbedGroupVariants : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        mBuilder = std::make_unique<Brivant::Testing::TabButtonBuilder>(mRoot.get());
        // The number of items matters, since a bound group needs as many items as it has pages:
        // three tabs go with "Three", four with "Four", and a single toggle with its off page goes
        // with "Two".
        Register(1, "Three", 0.0f, {"a", "b", "c"});
        Register(2, "Four", 0.0f, {"a", "b", "c", "d"});
        Register(3, "Two", 0.0f, {"off", "on"});
    }

    /** Tabs t0..t3, pages p0..p3 of heights 100, 300, 50, 80 and width 100, a base of 200 x 60. */
    bool BuildGroup(const std::string& group)
    {
        // The pages all differ in height, so the height of the base tells which page it was sized
        // for.
        return Build(R"(<rootnode><components x="0" y="0" w="400" h="400">
            <tab title="t0" x="0" y="0" w="10" h="10"/><tab title="t1" x="10" y="0" w="10" h="10"/>
            <tab title="t2" x="20" y="0" w="10" h="10"/><tab title="t3" x="30" y="0" w="10" h="10"/>
            <label title="base" x="0" y="0" w="200" h="60"/>
            <label title="p0" x="0" y="0" w="100" h="100"/><label title="p1" x="0" y="0" w="100" h="300"/>
            <label title="p2" x="0" y="0" w="100" h="50"/><label title="p3" x="0" y="0" w="100" h="80"/>
            <label title="off" x="0" y="0" w="100" h="20"/></components>
            <actions>)" + group + "</actions></rootnode>");
    }
    static std::string Controllers(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<controller control=\"t" + std::to_string(i) + "\" component=\"p" + std::to_string(i) + "\"/>";
        return text;
    }
    template <typename T = TabbedGroup>
    T* Group(const std::string& name = "g")
    {
        return Action<T>(name);
    }
    Button* Tab(int i) { return dynamic_cast<Button*>(Find("t" + std::to_string(i))); }
    SmartComponent* Page(int i) { return Find("p" + std::to_string(i)); }
    /** The index of the only visible page with its tab on, or -1 when the pages and tabs disagree. */
    int OpenPage(int count)
    {
        // The result is also -1 when no page is open or when two are, so a test that expects an
        // index checks all pages and tabs at once.
        int open = -1;
        for (int i = 0; i < count; ++i)
        {
            if (Page(i)->isVisible() != Tab(i)->GetToggleState())
                return -1;
            if (Page(i)->isVisible())
            {
                if (open != -1)
                    return -1;
                open = i;
            }
        }
        return open;
    }
    void Click(int i)
    {
        // Both halves of the click are sent, so it works for buttons that react to the press and
        // for those that react to the release.
        Tab(i)->mouseDown(MakeMouseEvent(Tab(i)));
        Tab(i)->mouseUp(MakeMouseEvent(Tab(i)));
    }
    static void Set(uint32_t id, float value) { Descriptors::getInstance()->SetParameterValue(id, value, true); }
    template <typename... Args>
    static void CallSlot(Brivant::JuceBrivantLib::DeclarativeUI::Slots& slots, const std::string& name, Args... args)
    {
        SignalSlotInfo info;
        ASSERT_TRUE(slots.GetSlot(name, info)) << name;
        // The cast needs the exact function type of the slot, and Args comes from the call:
        // passing 2 asks for a function taking int, passing nothing for one without arguments. A
        // different type makes any_cast throw.
        boost::any_cast<std::function<void(Args...)>>(info.value)(args...);
    }
};

TEST_F(TabbedGroupVariants, BoundGroupShowsTheParameterPage)
{
    ASSERT_TRUE(BuildGroup("<tabbed_group title=\"g\">" + Controllers(4) + "<default param=\"Four\"/></tabbed_group>"));
    ASSERT_NE(Group<TabbedGroupControlled>(), nullptr);
    const struct
    {
        float value;
        int page;
    } cases[] = {{0.99f, 3}, {1.0f, 3}, {0.25f, 1}, {0.0f, 0}, {0.74f, 2}, {0.5f, 2}};
    // Both 0.99 and 1.0 have to land on page 3, so the top value must not step past the last of
    // the four pages. 0.74 still belongs to page 2.
    for (const auto& c : cases)
    {
        Set(2, c.value);
        EXPECT_EQ(OpenPage(4), c.page) << c.value;
    }
    // The index slots only re-apply the parameter's page.
    Group()->SetActive(0);
    EXPECT_EQ(OpenPage(4), 2);
    CallSlot(*Group(), "SetActivePage_1");
    EXPECT_EQ(OpenPage(4), 2);
}

TEST_F(TabbedGroupVariants, TabClicksWriteTheParameter)
{
    ASSERT_TRUE(BuildGroup("<tabbed_group title=\"g\">" + Controllers(3) + "<default param=\"Three\"/></tabbed_group>"));
    // A tab writes its index divided by the last index: with three tabs, tab 1 gives 1 / 2 = 0.5
    // and tab 2 gives 2 / 2 = 1.0.
    const struct
    {
        int tab;
        float value;
    } cases[] = {{2, 1.0f}, {1, 0.5f}, {0, 0.0f}, {2, 1.0f}};
    for (const auto& c : cases)
    {
        Click(c.tab);
        EXPECT_FLOAT_EQ(Value(1), c.value) << c.tab;
        EXPECT_EQ(OpenPage(3), c.tab);
    }
}

TEST_F(TabbedGroupVariants, BoundOneToggleGroupWritesOnAndOff)
{
    ASSERT_TRUE(BuildGroup(R"(<tabbed_group title="g"><controller control="t0" component="p0" component_off="off"/>
        <default param="Two"/></tabbed_group>)"));
    // One toggle serves two pages. At 0 the component_off page shows, at 1 the toggle's own page,
    // so one of the two is open in either state.
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_TRUE(Find("off")->isVisible());
    Click(0);
    EXPECT_FLOAT_EQ(Value(3), 1.0f);
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_FALSE(Find("off")->isVisible());
    // A change from outside has to switch the button too, not just the pages.
    Set(3, 0.0f);
    EXPECT_FALSE(Tab(0)->GetToggleState());
    EXPECT_TRUE(Find("off")->isVisible());
}

TEST_F(TabbedGroupVariants, ParameterSlotsAndAllLoadedSignal)
{
    ASSERT_TRUE(BuildGroup("<tabbed_group title=\"g\">" + Controllers(3) + "<default param=\"Three\"/></tabbed_group>"));
    auto* group = Group<TabbedGroupControlled>();
    ASSERT_NE(group, nullptr);
    // The slot takes a page index, not a value: index 2 of three pages is written as 2 / 2 = 1.0.
    CallSlot(*group, "ActivateParameter", 2);
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_EQ(OpenPage(3), 2);
    CallSlot(*group, "ResetParameter");
    // The reset gives 0.5, while SetUp hands 0.0 to Register for this parameter, so the two should
    // not be mixed up.
    EXPECT_FLOAT_EQ(Value(1), 0.5f) << "the registered default";
    EXPECT_EQ(OpenPage(3), 1);
    SlotProbe probe;
    // The probe starts listening only now, so the page changes above are not recorded. The single
    // entry "1" is the page left open by the reset.
    probe.Listen(*group, "SwitchVisible", "Int");
    group->onAllComponentsLoaded();
    EXPECT_EQ(probe.calls, std::vector<std::string>{"1"});
}

TEST_F(TabbedGroupVariants, ConsistencyOfItemsAndTabs)
{
    // A toggle with an off page counts as two elements, so it fits "Two" but not "Three". An empty
    // message means that the check has to pass.
    const struct
    {
        std::string group;
        std::string message;
    } cases[] = {
        {R"(<controller control="t0" component="p0" component_off="off"/><default param="Three"/>)",
         "Parameter used for tabbed group with 2 elements should have 2 items instead of 3"},
        {Controllers(3) + "<default param=\"Four\"/>",
         "There is no as many parameter id as buttons in the radio button comp: 3 param: 4"},
        {Controllers(3) + "<default param=\"Three\"/>", ""},
        {R"(<controller control="t0" component="p0" component_off="off"/><default param="Two"/>)", ""},
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        // The description builds even when the counts disagree; the mismatch comes out only in
        // CheckConsistency.
        ASSERT_TRUE(BuildGroup("<tabbed_group title=\"g\">" + c.group + "</tabbed_group>")) << c.group;
        std::string message;
        try
        {
            Group()->CheckConsistency();
        }
        catch (const Brivant::CException& e)
        {
            message = e.what();
            // Cuts off the last bracketed part that follows the message text. Without a bracket
            // rfind gives npos and the message stays whole.
            message = message.substr(0, message.rfind('('));
        }
        EXPECT_EQ(message, c.message) << c.group;
    }
}

TEST_F(TabbedGroupVariants, ResizableGroupFollowsTheShownPage)
{
    ASSERT_TRUE(BuildGroup(R"(<resizable_tabbed_group title="g" base-component="base" base-h="40">)" + Controllers(2) +
                           "</resizable_tabbed_group>"));
    auto* group = Group<ResizableTabbedGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetResizeFlags(), 2);
    CallSlot(*group, "SetActive", 1);
    // With flags 2 only the height follows the page: base-h 40 plus page height 300 gives 340, and
    // the width stays 200.
    EXPECT_EQ(Find("base")->getBounds().getWidth(), 200);
    EXPECT_EQ(Find("base")->getHeight(), 340);
    // A click switches pages without resizing.
    Click(0);
    EXPECT_EQ(OpenPage(2), 0);
    EXPECT_EQ(Find("base")->getHeight(), 340);
    // The shown page drags the base along; the hidden one does not.
    Page(0)->setSize(100, 120);
    // The height is the base's own 40 plus the new page height of 120.
    EXPECT_EQ(Find("base")->getHeight(), 160);
    Page(1)->setSize(100, 10);
    EXPECT_EQ(Find("base")->getHeight(), 160);
    // Both axes and no page: exactly the base's own part.
    group->SetResizeFlags(3);
    group->SetBaseComponent(Find("base"), 30, 25);
    // Without a page nothing is added, so the base gets its own part, 30 x 25.
    group->ApplyPageSize(nullptr);
    EXPECT_EQ(Find("base")->getBounds().getWidth(), 30);
    EXPECT_EQ(Find("base")->getHeight(), 25);
    group->ApplyPageSize(Page(1));
    // Page 1 was shrunk to 100 x 10 above, which gives 30 + 100 = 130 and 25 + 10 = 35. The page
    // counts although it is hidden, because it is passed in directly.
    EXPECT_EQ(Find("base")->getBounds().getWidth(), 130);
    EXPECT_EQ(Find("base")->getHeight(), 35);
}

TEST_F(TabbedGroupVariants, ResizableGroupReadsExpressionsAndForgetsADeletedBase)
{
    ASSERT_TRUE(BuildGroup(R"(<resizable_tabbed_group title="g" base-component="base" base-w="10*2" base-h="5.9"
        resize-flags="1+2"><controller control="t0" component="p0" component_off="off"/></resizable_tabbed_group>)"));
    auto* group = Group<ResizableTabbedGroup>();
    ASSERT_NE(group, nullptr);
    // The attributes are worked out as expressions and then cut to whole numbers: 10*2 is 20, 5.9
    // becomes 5 and 1+2 gives 3.
    EXPECT_EQ(group->GetBaseWidth(), 20);
    EXPECT_EQ(group->GetBaseHeight(), 5);
    EXPECT_EQ(group->GetResizeFlags(), 3);
    group->SetActive(1);
    // In a group with one toggle, index 1 is its page and index 0 the off page. Page p0 gives 20 +
    // 100 by 5 + 100; the off label, 100 x 20, gives 120 x 25.
    EXPECT_EQ(Find("base")->getBounds(), juce::Rectangle<int>(0, 0, 120, 105));
    group->SetActive(0);
    EXPECT_EQ(Find("base")->getBounds(), juce::Rectangle<int>(0, 0, 120, 25));
    auto other = std::make_unique<SmartComponent>("other");
    other->setSize(70, 30);
    group->SetBaseComponent(other.get(), 0, 0);
    // A base part of 0 means that the component's present size is taken, here 70 x 30. Page p0
    // then brings it to 170 x 130.
    EXPECT_EQ(group->GetBaseWidth(), 70);
    group->SetActive(1);
    EXPECT_EQ(other->getBounds(), juce::Rectangle<int>(0, 0, 170, 130));
    // The group does not own the base. Once it is deleted the group has to report null, and the
    // next switch must still work without it.
    other.reset();
    EXPECT_EQ(group->GetBaseComponent(), nullptr);
    group->SetActive(1);
    EXPECT_TRUE(Page(0)->isVisible()) << "the group keeps its pages when the base goes";
}

TEST_F(TabbedGroupVariants, BoundResizableGroupResizesOnTheParameter)
{
    ASSERT_TRUE(BuildGroup(R"(<resizable_tabbed_group title="g" base-component="base" base-h="40">)" + Controllers(3) +
                           R"(<default param="Three"/></resizable_tabbed_group>)"));
    ASSERT_NE(Group<ResizableTabbedGroupControlled>(), nullptr);
    EXPECT_EQ(Find("base")->getHeight(), 140) << "the default selection";
    Click(1);
    EXPECT_FLOAT_EQ(Value(1), 0.5f);
    // Page 1 is 300 high, so the height is 40 + 300 = 340. Unlike in the unbound group, a click
    // resizes here because it changes the parameter. The value 1.0 then opens page 2: 40 + 50 =
    // 90.
    EXPECT_EQ(Find("base")->getHeight(), 340);
    Set(1, 1.0f);
    EXPECT_EQ(Find("base")->getHeight(), 90);
}

class SlidingGroup : public TabbedGroupVariants
{
protected:
    SlidingTabbedGroupControlled* BuildSliding()
    {
        if (!BuildGroup("<sliding_tabbed_group title=\"g\">" + Controllers(4) +
                        "<default param=\"Four\"/></sliding_tabbed_group>"))
            return nullptr;
        return Group<SlidingTabbedGroupControlled>();
    }
    // Gives the middle of the page's quarter of the range, well away from the limits between
    // pages: page 1 gives 1.5 / 4 = 0.375 and page 3 gives 0.875.
    static float PageValue(int page) { return (static_cast<float>(page) + 0.5f) / 4.0f; }
};

TEST_F(SlidingGroup, TakesTheShorterWayAndATieGoesForward)
{
    // From page 0 of four, page 3 is one step back against three forward. Page 2 is two steps
    // either way and goes forward.
    const struct
    {
        int to;
        bool backward;
    } cases[] = {{3, true}, {2, false}, {1, false}};
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        SlidingTabbedGroupControlled* group = BuildSliding();
        ASSERT_NE(group, nullptr);
        Set(2, PageValue(c.to));
        EXPECT_TRUE(group->isTimerRunning()) << c.to;
        EXPECT_EQ(group->GetFrom(), 0);
        EXPECT_EQ(group->GetTo(), c.to);
        EXPECT_EQ(group->IsBackward(), c.backward) << c.to;
        // The slide is left unfinished, so its timer is stopped before the group is torn down.
        group->stopTimer();
    }
}

TEST_F(SlidingGroup, SlideMovesBothPagesAndEndsAfterTwelveTicks)
{
    SlidingTabbedGroupControlled* group = BuildSliding();
    ASSERT_NE(group, nullptr);
    SlotProbe probe;
    probe.Listen(*group, "SwitchVisible", "Int");
    probe.Listen(*group, "ChangeFinishedForComponent", "Int");
    Set(2, PageValue(1));
    ASSERT_TRUE(group->isTimerRunning());
    EXPECT_FALSE(Page(1)->isVisible()) << "the arriving page waits for the first tick";
    // Forward, pages 100 wide: x of the leaving and arriving pages after each tick.
    const struct
    {
        int leaving;
        // The arriving page stays exactly one page width, 100, to the right of the leaving one.
        // The steps are small at both ends and largest in the middle: 2 at first, 16 from tick 6
        // to tick 7.
        int arriving;
    } ticks[] = {{-2, 98}, {-6, 94}, {-13, 87}, {-23, 77}, {-35, 65}, {-50, 50},
                 {-66, 34}, {-78, 22}, {-88, 12}, {-95, 5}, {-99, 1}};
    int tick = 1;
    for (const auto& t : ticks)
    {
        group->timerCallback();
        EXPECT_EQ(Page(0)->getX(), t.leaving) << tick;
        EXPECT_EQ(Page(1)->getX(), t.arriving) << tick;
        EXPECT_TRUE(Page(0)->isVisible() && Page(1)->isVisible()) << tick;
        ++tick;
    }
    EXPECT_TRUE(probe.calls.empty());
    // The twelfth tick finishes the slide: the timer stops, the old page is hidden and the new one
    // rests at 0, 0. Both signals come only now, each with page 1, which is why "1" appears twice.
    group->timerCallback();
    EXPECT_FALSE(group->isTimerRunning());
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_TRUE(Page(1)->isVisible());
    EXPECT_EQ(Page(1)->getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(group->GetFrom(), 1);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"1", "1"}));
}

TEST_F(SlidingGroup, BackwardSlideEntersFromTheLeft)
{
    SlidingTabbedGroupControlled* group = BuildSliding();
    ASSERT_NE(group, nullptr);
    Set(2, PageValue(3));
    ASSERT_TRUE(group->IsBackward());
    for (int i = 0; i < 6; ++i)
        group->timerCallback();
    // Six of twelve ticks are half the way. Going backward the signs turn round: the leaving page
    // moves right to 50 and the arriving one comes in from -100 and stands at -50.
    EXPECT_EQ(Page(0)->getX(), 50);
    EXPECT_EQ(Page(3)->getX(), -50);
    for (int i = 0; i < 6; ++i)
        group->timerCallback();
    EXPECT_EQ(Page(3)->getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(Page(0)->isVisible());
}

TEST_F(SlidingGroup, NewTargetMidSlideLeavesFromTheArrivingPage)
{
    SlidingTabbedGroupControlled* group = BuildSliding();
    ASSERT_NE(group, nullptr);
    Set(2, PageValue(1));
    group->timerCallback();
    group->timerCallback();
    Set(2, PageValue(1));
    EXPECT_EQ(group->GetTo(), 1) << "the same target keeps the slide";
    Set(2, PageValue(2));
    // A new target does not go back to the start. The page that was arriving becomes the leaving
    // one, and page 0, now out of the slide, has to be hidden at once.
    EXPECT_EQ(group->GetFrom(), 1);
    EXPECT_EQ(group->GetTo(), 2);
    EXPECT_FALSE(Page(0)->isVisible());
    for (int i = 0; i < 12; ++i)
        group->timerCallback();
    EXPECT_FALSE(group->isTimerRunning());
    // The value was set from outside, and in the sliding group the tabs do not follow it. Page 2
    // is open with its tab off, so OpenPage reports a disagreement.
    EXPECT_EQ(OpenPage(3), -1) << "tabs were not clicked";
    EXPECT_TRUE(Page(2)->isVisible());
    EXPECT_FALSE(Page(1)->isVisible());
}

TEST_F(SlidingGroup, FirstActivationSwitchesAtOnce)
{
    // The value is set before the group exists, so building the group is its first activation. It
    // has to open page 2 directly, as there is no earlier page to slide from.
    Set(2, PageValue(2));
    SlidingTabbedGroupControlled* group = BuildSliding();
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->isTimerRunning());
    EXPECT_TRUE(Page(2)->isVisible());
    EXPECT_FALSE(Page(0)->isVisible());
    EXPECT_EQ(group->GetFrom(), 2);
    Set(2, PageValue(0));
    EXPECT_TRUE(group->isTimerRunning()) << "later changes slide";
    group->stopTimer();
}

TEST_F(SlidingGroup, TabClickSlidesFromThePreviousPage)
{
    SlidingTabbedGroupControlled* group = BuildSliding();
    ASSERT_NE(group, nullptr);
    Click(2);
    // With four tabs the last index is 3, so tab 2 writes 2 / 3.
    EXPECT_FLOAT_EQ(Value(2), 2.0f / 3.0f);
    EXPECT_TRUE(group->isTimerRunning());
    EXPECT_EQ(group->GetFrom(), 0);
    EXPECT_EQ(group->GetTo(), 2);
    // The click alone would show page 2 at once. It has to be hidden again until the first tick
    // places it at 98, or it would flash at its resting place.
    EXPECT_FALSE(Page(2)->isVisible()) << "the click's switch is undone";
    group->timerCallback();
    EXPECT_TRUE(Page(0)->isVisible());
    EXPECT_TRUE(Page(2)->isVisible());
    EXPECT_EQ(Page(2)->getX(), 98);
    group->stopTimer();
}
} // namespace
