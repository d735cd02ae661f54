/*
 * Replays presses and drags on a row of buttons and faders to check what a click_and_drag_selector
 * does with them. The fixture registers the parameters, builds the row and its selector from XML,
 * and calls the mouse handlers of the pressed component directly. Results are read back as toggle
 * states, parameter values and the selector's own state. A row must be built before any gesture,
 * and a gesture runs as press, drags, release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "logcapture/LogCapture.h"
#include "widgets/core/Button.h"
#include "core/ClickAndDragSelector.h"
#include "widgets/core/Slider.h"

namespace
{
using Brivant::JuceBrivantLib::Button;
using Brivant::JuceBrivantLib::ClickAndDragSelector;
using Brivant::JuceBrivantLib::Slider;
using Brivant::Testing::BuilderFixture;
using Brivant::Testing::LogCapture;
using Brivant::Testing::MakeDragEvent;

class ClickAndDrag : public BuilderFixture
{
protected:
    void SetUp() override
    {
        BuilderFixture::SetUp();
        // Ids 1 to 4 start at 0 so the row comes up off. Step3 is registered, but s3 is built
        // without a param, so only its toggle state can be checked.
        for (uint32_t id = 1; id <= 4; ++id)
            Register(id, "Step" + std::to_string(id), 0.0f);
        Register(5, "LevelA", 0.5f);
        Register(6, "LevelB", 0.5f);
    }
    bool BuildRow(const std::string& extraChild = "")
    {
        // extraChild is pasted after the selector's own children, so a case can add one bad entry
        // to an otherwise valid list. plain and fb sit in the row without being listed.
        return Build(R"(<rootnode><components x="0" y="0" w="400" h="200">
            <smartcomponent title="row" x="0" y="0" w="400" h="200">
            <buttoncontrolled title="s1" x="0" y="0" w="40" h="20" param="Step1" istrigonmousedown="1" alpha-hit-test="0"/>
            <buttoncontrolled title="s2" x="50" y="0" w="40" h="20" param="Step2" istrigonmousedown="1" alpha-hit-test="0"/>
            <button title="s3" x="100" y="0" w="40" h="20" istrigonmousedown="1" alpha-hit-test="0"/>
            <buttoncontrolled title="s4" x="150" y="0" w="40" h="20" param="Step4" istrigonmousedown="1" alpha-hit-test="0"/>
            <button title="plain" x="200" y="0" w="40" h="20" alpha-hit-test="0"/>
            <fader title="fa" x="0" y="50" w="20" h="100" param="LevelA" style="kVerticalFader"/>
            <fader title="fb" x="50" y="50" w="20" h="100" param="LevelB" style="kVerticalFader"/>
            </smartcomponent></components>
            <actions><click_and_drag_selector title="sel" parent-name="row">
              <children component="s1"/><children component="s2"/><children component="s3"/><children component="s4"/>
              <children component="fa"/>)" +
                     extraChild + R"(</click_and_drag_selector></actions></rootnode>)");
    }
    Button* B(const std::string& name) { return dynamic_cast<Button*>(Find(name)); }
    /** Presses the first button and drags across to x in the row's coordinates. */
    void PressAndDrag(const std::string& from, std::vector<float> xs)
    {
        Button* pressed = B(from);
        pressed->mouseDown(MakeDragEvent(pressed, 5, 5, 0, 0));
        // Offsets count from the press at 5 inside the pressed button. For s2 at x 50 and a target
        // of 110 the offset is 110 - 50 - 5 = 55, which is 60 in the button and 110 in the row.
        for (float x : xs)
            pressed->mouseDrag(MakeDragEvent(pressed, 5, 5, x - static_cast<float>(pressed->getX()) - 5, 0));
        pressed->mouseUp(MakeDragEvent(pressed, 5, 5, 0, 0));
    }
};

TEST_F(ClickAndDrag, DragSwitchesTheRow)
{
    ASSERT_TRUE(BuildRow());
    ASSERT_EQ(mBuilder->GetBuildContext().mListeners.count("sel"), 1u);
    std::vector<int> writes(5, 0);
    for (uint32_t id : {1u, 2u, 4u})
        dynamic_cast<Brivant::JuceBrivantLib::DeclarativeUI::IViewControlled*>(B("s" + std::to_string(id)))
            ->mValueChangedWithParamId.connect([&writes, id](int, float) { ++writes[id]; });

    // From all off: the first switches on and the drag carries on to the others, back over the first too.
    PressAndDrag("s1", {60, 110, 160, 170, 10});
    // s1 is crossed again at x 10 and must stay on: buttons take the state set by the press
    // instead of toggling at each pass.
    for (const char* name : {"s1", "s2", "s3", "s4"})
        EXPECT_TRUE(B(name)->GetToggleState()) << name;
    EXPECT_FLOAT_EQ(Value(1), 1.0f);
    EXPECT_FLOAT_EQ(Value(2), 1.0f);
    EXPECT_FLOAT_EQ(Value(4), 1.0f);
    EXPECT_EQ(writes[2], 1) << "a bound button passed over writes once";
    // The points 160 and 170 both fall on s4, which spans 150 to 190, so this also shows that
    // moving within a button already switched does not write again.
    EXPECT_EQ(writes[4], 1);
    EXPECT_FALSE(B("plain")->GetToggleState());

    // Starting from an on button switches them off.
    PressAndDrag("s2", {10, 110, 160});
    for (const char* name : {"s1", "s2", "s3", "s4"})
        EXPECT_FALSE(B(name)->GetToggleState()) << name;
    EXPECT_FLOAT_EQ(Value(4), 0.0f);
    auto* selector = dynamic_cast<ClickAndDragSelector*>(mBuilder->GetBuildContext().mListeners["sel"]);
    ASSERT_NE(selector, nullptr);
    EXPECT_FLOAT_EQ(selector->GetSelectionValue(), -1.0f) << "idle after release";
}

TEST_F(ClickAndDrag, DragFromASliderMovesTheSliderUnderThePointer)
{
    ASSERT_TRUE(BuildRow());
    auto* fa = dynamic_cast<Slider*>(Find("fa"));
    auto* fb = dynamic_cast<Slider*>(Find("fb"));
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    fa->mouseDown(MakeDragEvent(fa, 10, 50, 0, 0));
    // Across to the second fader at its height 25 px from the top: it takes the pointer's position.
    fa->mouseDrag(MakeDragEvent(fa, 10, 50, 50, -25));
    // The drag lands at (60, 25) in fa, which is (10, 25) in fb, 50 to the right at the same
    // height. On 100 px that gives 1 - 25 / 100 = 0.75, and the tolerance allows about one pixel.
    EXPECT_NEAR(Value(6), 0.75f, 0.011f);
    const float pressedValue = Value(5);
    fa->mouseDrag(MakeDragEvent(fa, 10, 50, 50, -45));
    EXPECT_NEAR(Value(6), 0.95f, 0.011f);
    EXPECT_FLOAT_EQ(Value(5), pressedValue) << "the pressed fader's own drag is suspended";
    fa->mouseUp(MakeDragEvent(fa, 10, 50, 50, -25));
    EXPECT_FALSE(fb->mDragSuspended) << "the target gets its own dragging back";
    EXPECT_TRUE(fb->mPressOnCursorKeepsValue);
    EXPECT_TRUE(fa->mShowParamTooltip);
}

TEST_F(ClickAndDrag, DescriptionErrors)
{
    const struct
    {
        const char* child;
        const char* error;
    } cases[] = {
        {R"(<children component="plain"/>)", "Button plain should be trigonmousedown to be used on ClickAndDragSelector"},
        {R"(<children component="nothing"/>)", "Child component nothing not found for ClickAndDragSelector sel"},
        {R"(<children/>)", "Attribute (component) required not defined"},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(BuildRow(c.child)) << c.child;
        EXPECT_TRUE(log.Contains(c.error)) << c.error;
        // Each case starts from no builder and an empty root, so the titles of one build cannot
        // meet those of the next.
        mBuilder.reset();
        mRoot = std::make_unique<SmartComponent>("MAIN_PANEL");
    }
}

TEST_F(ClickAndDrag, DeletedChildDetachesTheSelector)
{
    ASSERT_TRUE(BuildRow());
    auto* selector = dynamic_cast<ClickAndDragSelector*>(mBuilder->GetBuildContext().mListeners["sel"]);
    ASSERT_NE(selector, nullptr);
    SmartComponent* row = Find("row");
    std::unique_ptr<SmartComponent> first = row->RemoveChildSmartComponent("s1");
    // Removal hands ownership to first, so this reset destroys s1 while the selector still exists.
    first.reset();
    // One deleted child empties the whole list and not just its own entry. s2 is still alive, so
    // the selector must also be gone from its listeners.
    EXPECT_TRUE(selector->GetChildren().empty());
    EXPECT_EQ(B("s2")->GetListeners().count(selector), 0u) << "no live child keeps the selector";
    B("s2")->mouseDrag(MakeDragEvent(B("s2"), 5, 5, 60, 0));
    EXPECT_FALSE(B("s4")->GetToggleState());
}
} // namespace
