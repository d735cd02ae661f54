/*
 * Builds a zoomable component from an XML description, drives it with synthetic mouse events,
 * button clicks and direct calls, and compares the content bounds and the view position with exact
 * pixels. Every test starts with BuildZoomable, which leaves a 400 x 100 content behind a 200 x
 * 100 component, so there are 200 px to scroll. Zooms and scrolls act on the current bounds, which
 * is why the table tests set them again before each case. A drag is a mouseDown followed by a
 * mouseDrag with the same press point.
 */
#include <gtest/gtest.h>

#include "uiengine_testsupport/BuilderFixture.h"
#include "uiengine_testsupport/ComponentTestTools.h"
#include "widgets/core/ZoomableComponent.h"

namespace
{
using Brivant::JuceBrivantLib::ZoomableComponent;
using Brivant::Testing::BuilderFixture;
using Axis = ZoomableComponent::Axis;

/** A 200 x 100 zoomable around a 400 x 100 content, built from a description. */
class Zoomable : public BuilderFixture
{
protected:
    // The attributes are pasted verbatim into the opening tag, so they must be complete names with
    // quoted values. Returns nullptr when the build fails or the found component has another type.
    ZoomableComponent* BuildZoomable(const std::string& attributes = "")
    {
        // The label in front of the content puts the content at child index 1, so a test can tell
        // whether the viewport takes over that place.
        if (!Build(R"(<rootnode><components x="0" y="0" w="300" h="200">
            <zoomablecomponent title="zoom" x="0" y="0" w="200" h="100" attached_comp="content" )" + attributes + R"(>
              <label title="before" x="0" y="0" w="10" h="10"/>
              <label title="content" x="0" y="0" w="200" h="100" check-bounds="0"><label title="inner" x="0" y="0" w="200" h="50"/></label>
              <button title="h_zoom_in" x="0" y="0" w="10" h="10"/><button title="h_zoom_out" x="20" y="0" w="10" h="10"/>
            </zoomablecomponent></components></rootnode>)"))
            return nullptr;
        auto* zoomable = dynamic_cast<ZoomableComponent*>(Find("zoom"));
        if (zoomable != nullptr)
        {
            zoomable->GetAttachedComponent()->setBounds(0, 0, 400, 100);
            mRoot->setVisible(true);
        }
        return zoomable;
    }
    SmartComponent* Content() { return Find("content"); }
    // Both positions are relative to the given component. Position minus down is the drag
    // distance: (100, 110) against (100, 10) means 100 px downwards.
    static juce::MouseEvent Event(juce::Component* component, juce::Point<float> position, juce::Point<float> down,
                                  juce::ModifierKeys mods = {}, int clicks = 1)
    {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, component, component, juce::Time::getCurrentTime(), down,
                                juce::Time::getCurrentTime(), clicks, false);
    }
    static const juce::ModifierKeys kCommand;
    static const juce::ModifierKeys kCommandShift;
};
const juce::ModifierKeys Zoomable::kCommand(juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys Zoomable::kCommandShift(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier |
                                                 juce::ModifierKeys::leftButtonModifier);

TEST_F(Zoomable, ContentMovesIntoTheViewportAtItsPlace)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    EXPECT_EQ(zoomable->GetViewport().getViewedComponent(), Content());
    EXPECT_EQ(zoomable->GetViewport().getName(), "Viewport");
    EXPECT_EQ(zoomable->getIndexOfChildComponent(&zoomable->GetViewport()), 1);
    EXPECT_EQ(zoomable->FindChildComponent("content", false), nullptr);
    EXPECT_EQ(zoomable->GetAttachedComponentName(), "content");
    zoomable->UpdateChildrenBounds();
    EXPECT_EQ(zoomable->GetViewport().getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

TEST_F(Zoomable, CommandDragDoublesTheWidthAroundThePress)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    const juce::Point<float> down(100.0f, 10.0f);
    zoomable->mouseDown(Event(Content(), down, down, kCommand));
    // Dragging 100 px down gives factor 2, so the width grows from 400 to 800 and x becomes 100 -
    // 2 * 100 = -100.
    zoomable->mouseDrag(Event(Content(), {100.0f, 110.0f}, down, kCommand));
    EXPECT_EQ(Content()->getBounds(), juce::Rectangle<int>(-100, 0, 800, 100));
    // The point under the press stays where it was.
    EXPECT_EQ(Content()->getX() + 2 * 100, 100);
    EXPECT_EQ(zoomable->GetViewport().getViewPositionX(), 100) << "no scroll during a zoom drag with combos";
    zoomable->mouseUp(Event(Content(), {100.0f, 110.0f}, down, kCommand));
    // Without the command key nothing zooms; the drag scrolls.
    zoomable->ResetZoom();
    // The width is set explicitly because a content no wider than the 200 px view could not be
    // scrolled to 50.
    Content()->setBounds(0, 0, 400, 100);
    zoomable->GetViewport().setViewPosition(50, 0);
    zoomable->mouseDown(Event(Content(), down, down));
    // Moving 20 px left takes the view from 50 to 70; the 50 px downwards would zoom if the
    // command key were held.
    zoomable->mouseDrag(Event(Content(), {80.0f, 60.0f}, down));
    EXPECT_EQ(Content()->getWidth(), 400);
    EXPECT_EQ(zoomable->GetViewport().getViewPositionX(), 70);
}

TEST_F(Zoomable, ShiftCommandDragZoomsVerticallyAndRecentres)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    const juce::Point<float> down(10.0f, 10.0f);
    zoomable->mouseDown(Event(Content(), down, down, kCommandShift));
    // 50 px down give factor 1.5. The content is then centred, y = (100 - 150) / 2 = -25; holding
    // the press point at y 10 would give -5 instead.
    zoomable->mouseDrag(Event(Content(), {10.0f, 60.0f}, down, kCommandShift));
    EXPECT_EQ(Content()->getHeight(), 150);
    EXPECT_EQ(Content()->getY(), -25);
    EXPECT_EQ(Content()->getWidth(), 400);
}

TEST_F(Zoomable, ZoomNeverGoesBelowTheComponentSize)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    // Factor 0.25 asks for a width of 100 and 0.5 for a height of 50; both are raised to the
    // component size. The anchor at x 0 holds the left edge, while the vertical factor 3 centres:
    // (100 - 300) / 2 = -100.
    const struct
    {
        Axis axis;
        float factor;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {Axis::Horizontal, 0.25f, {0, 0, 200, 100}},
        {Axis::Horizontal, 1.5f, {0, 0, 600, 100}},
        {Axis::Vertical, 0.5f, {0, 0, 400, 100}},
        {Axis::Vertical, 3.0f, {0, -100, 400, 300}},
    };
    for (const auto& c : cases)
    {
        // Zoom multiplies the current size; without this reset the second case would give 200 *
        // 1.5 = 300, not 600.
        Content()->setBounds(0, 0, 400, 100);
        zoomable->Zoom(c.axis, {0, 0}, c.factor);
        EXPECT_EQ(Content()->getBounds(), c.bounds) << c.factor;
    }
}

TEST_F(Zoomable, ZoomButtonsChangeTheWidthByTenPercent)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    SmartComponent* in = zoomable->FindChildComponent("h_zoom_in", false);
    SmartComponent* out = zoomable->FindChildComponent("h_zoom_out", false);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(zoomable->getIndexOfChildComponent(out), zoomable->getNumChildComponents() - 1) << "brought to the front";
    zoomable->onSmartComponentClicked(in, Event(in, {0.0f, 0.0f}, {0.0f, 0.0f}));
    EXPECT_EQ(Content()->getWidth(), 440);
    // Ten steps of 0.9 from 440 would end near 153, so a width of 200 shows the lower limit at
    // work.
    for (int i = 0; i < 10; ++i)
        zoomable->onSmartComponentClicked(out, Event(out, {0.0f, 0.0f}, {0.0f, 0.0f}));
    EXPECT_EQ(Content()->getWidth(), 200);
}

TEST_F(Zoomable, CommandDoubleClickResets)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    Content()->setBounds(-30, -5, 700, 130);
    zoomable->mouseDoubleClick(Event(Content(), {1.0f, 1.0f}, {1.0f, 1.0f}, {}, 2));
    EXPECT_EQ(Content()->getBounds(), juce::Rectangle<int>(-30, -5, 700, 130));
    // The reset goes to the size of the component, not back to the 400 px set by BuildZoomable.
    zoomable->mouseDoubleClick(Event(Content(), {1.0f, 1.0f}, {1.0f, 1.0f}, kCommand, 2));
    EXPECT_EQ(Content()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

TEST_F(Zoomable, ScrollByStaysInsideTheComponentSpan)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    // x may run from 200 - 400 = -200 to 0, so -500 stops at one end and 30 at the other. The
    // content is as tall as the component, which leaves 0 as the only y.
    const struct
    {
        Axis axis;
        int delta;
        juce::Point<int> position;
    } cases[] = {{Axis::Horizontal, -50, {-50, 0}}, {Axis::Horizontal, -500, {-200, 0}}, {Axis::Horizontal, 30, {0, 0}},
                 {Axis::Vertical, -10, {0, 0}}};
    for (const auto& c : cases)
    {
        // ScrollBy is relative: from the -200 left by the second case, 30 would lead to -170, not
        // 0.
        Content()->setBounds(0, 0, 400, 100);
        zoomable->ScrollBy(c.axis, c.delta);
        EXPECT_EQ(Content()->getPosition(), c.position) << c.delta;
    }
}

TEST_F(Zoomable, PlainDragZoomsWithoutCombosAndScrolls)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(button-combos="0" controller_comp="inner")");
    ASSERT_NE(zoomable, nullptr);
    const juce::Point<float> down(50.0f, 10.0f);
    // The inner label starts at the origin of the content, so a press at x 50 is the same point in
    // both.
    SmartComponent* inner = Content()->FindChildComponent("inner", false);
    zoomable->mouseDown(Event(inner, down, down));
    zoomable->mouseDrag(Event(inner, {40.0f, 60.0f}, down));
    // Zoomed by 1.5 around x 50 (to x -25), then scrolled 10 px further by the drag.
    EXPECT_EQ(Content()->getWidth(), 600);
    EXPECT_EQ(Content()->getX(), -35);
    EXPECT_EQ(zoomable->GetViewport().getViewPositionX(), 35);
    zoomable->mouseUp(Event(inner, {40.0f, 60.0f}, down));
}

TEST_F(Zoomable, StretchKeepsTheAspectRatioAndSnapsToTheHeight)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(stretch-width="1" show-scrollbar="0")");
    ASSERT_NE(zoomable, nullptr);
    // The width becomes 200 and the height follows the ratio, as in 400 x 98 to 200 x 49. A height
    // within 2 px of 100 then becomes 100: 98 and 102 snap, 103 stays.
    const struct
    {
        juce::Rectangle<int> before;
        juce::Rectangle<int> after;
    } cases[] = {
        {{0, 0, 200, 98}, {0, 0, 200, 100}},
        {{0, 0, 400, 98}, {0, 0, 200, 49}},
        {{0, 0, 100, 60}, {0, 0, 200, 120}},
        {{0, 0, 200, 102}, {0, 0, 200, 100}},
        {{0, 0, 200, 103}, {0, 0, 200, 103}},
    };
    for (const auto& c : cases)
    {
        Content()->setBounds(c.before);
        zoomable->UpdateChildrenBounds();
        EXPECT_EQ(Content()->getBounds(), c.after) << c.before.toString();
    }
}

TEST_F(Zoomable, DraggedChildrenScrollTheView)
{
    ZoomableComponent* zoomable = BuildZoomable();
    ASSERT_NE(zoomable, nullptr);
    Brivant::JuceBrivantLib::DeclarativeUI::SignalSlotInfo slot;
    ASSERT_TRUE(zoomable->GetSlot("ChildDraggedY", slot));
    // any_cast throws unless the slot holds exactly a std::function taking an int and returning
    // void, so a changed signature shows up here.
    boost::any_cast<std::function<void(int)>>(slot.value)(50);
    EXPECT_TRUE(zoomable->isTimerRunning());
    zoomable->timerCallback();
    EXPECT_FALSE(zoomable->isTimerRunning()) << "a target away from the edges does not move the view";
    // x 198 is 2 px from the right edge and scrolls; x 100 below is the middle and does not.
    EXPECT_TRUE(zoomable->AutoScroll(198, 50, 10, 20));
    EXPECT_GT(zoomable->GetViewport().getViewPositionX(), 0);
    EXPECT_EQ(zoomable->GetViewportBounds(),
              juce::Rectangle<int>(zoomable->GetViewport().getViewPositionX(), 0, zoomable->GetViewport().getViewWidth(),
                                   zoomable->GetViewport().getViewHeight()));
    EXPECT_FALSE(zoomable->AutoScroll(100, 50, 10, 20));
}

TEST_F(Zoomable, DescriptionAttributes)
{
    ZoomableComponent* zoomable = BuildZoomable(R"(show-scrollbar="vertical" scrollbar-width="4*3")");
    ASSERT_NE(zoomable, nullptr);
    EXPECT_TRUE(zoomable->GetViewport().isVerticalScrollBarShown());
    EXPECT_FALSE(zoomable->GetViewport().isHorizontalScrollBarShown());
    EXPECT_EQ(zoomable->GetViewport().getScrollBarThickness(), 12);
    // Starts over with a fresh fixture inside one test; zoomable belongs to the first build and is
    // not used past this point.
    TearDown();
    SetUp();
    EXPECT_EQ(BuildZoomable(R"(zooming="yes")"), nullptr);
}
} // namespace
