/*
 * Presses, drags and releases a resizable corner and checks the size its root component ends up
 * with. The fixture builds a 1000 x 600 root with the corner at its bottom right, and the corner
 * takes its ratio from that loaded size. Drag sends the mouse events straight to the corner, so
 * chained drags start from the size the last one left. Tests without the fixture cover the limit
 * arithmetic by itself, a parent of another type, the reading of attributes and a parent destroyed
 * before its corner.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "logcapture/LogCapture.h"
#include "ui_testsupport/XmlFragment.h"
#include "description/BuildContext.h"
#include "uiengine/SmartComponent.h"
#include "core/ResizableCornerComponent.h"

namespace
{
using Brivant::JuceBrivantLib::ResizableCornerComponent;
using Brivant::JuceBrivantLib::DeclarativeUI::BuildContext;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::LogCapture;
using Brivant::Testing::XmlFragment;
using Limits = ResizableCornerComponent::SizeLimits;

/** A drag event on component, dx and dy away from where the button went down. */
juce::MouseEvent DragEvent(juce::Component* component, int dx, int dy)
{
    return Brivant::Testing::MakeDragEvent(component, 5.0f, 5.0f, static_cast<float>(dx), static_cast<float>(dy));
}

/** A root loaded at 1000 x 600 with a corner in it, as the builder leaves them. */
class ResizableCornerFixture : public ::testing::Test
{
protected:
    void Load(bool uniform, bool vertical, int minWidth, int minHeight, int maxHeight, int displayBottom = 100000)
    {
        // A second Load in one test replaces the previous root, so size and limits start afresh.
        mRoot = std::make_unique<SmartComponent>("root");
        mRoot->setBounds(0, 0, 1000, 600);
        mCorner = new ResizableCornerComponent("corner", "", uniform, vertical, minWidth, minHeight, maxHeight);
        mRoot->addAndMakeVisible(mCorner);
        mCorner->setBounds(980, 580, 20, 20);
        // The root owns the corner from here on; mCorner only points at it and must not be
        // deleted.
        mRoot->AddChildSmartComponent(mCorner);
        // A fixed display bottom keeps the results independent of the monitor the tests run on.
        // The default of 100000 is far below the root, so it does not limit the height.
        mCorner->mLowestDisplayBottom = [displayBottom] { return displayBottom; };
        // Comes after the parenting and the bounds, because the corner looks up its parent and
        // takes the loaded size here.
        mCorner->UpdateAfterChildrenLoading();
    }

    /** Presses, drags by (dx, dy) and releases; answers the root's size. */
    juce::Point<int> Drag(int dx, int dy)
    {
        // The press fixes the starting size; the drag distance is added to it, as in 800 + 300 =
        // 1100.
        mCorner->mouseDown(DragEvent(mCorner, 0, 0));
        mCorner->mouseDrag(DragEvent(mCorner, dx, dy));
        mCorner->mouseUp(DragEvent(mCorner, dx, dy));
        return {mRoot->getWidth(), mRoot->getHeight()};
    }

    std::unique_ptr<SmartComponent> mRoot;
    ResizableCornerComponent* mCorner = nullptr;
};

TEST(ResizableCornerLimits, HoldingWantedBounds)
{
    Limits free;
    Limits ratio;
    ratio.SetAspectRatio(1000.0 / 600.0);
    Limits narrow = ratio;
    narrow.mLargestWidth = 1100;
    Limits crossed;
    // The limits contradict each other on purpose, to pin down which of them wins.
    crossed.mSmallestWidth = 500;
    crossed.mLargestWidth = 400;
    Limits low = ratio;
    low.mLargestHeight = 650;
    // With a ratio of 5:3 the side that changed more from 1000 x 600 leads. For 1010 x 700 that is
    // the height, and 700 * 5 / 3 is cut to 1166. If the other side then breaks a limit, it is
    // held and the leading side is worked out again: 1166 is held at 1100, which gives 1100 * 3 /
    // 5 = 660.
    const struct
    {
        const char* name;
        const Limits& limits;
        juce::Rectangle<int> wanted;
        juce::Rectangle<int> expected;
    } cases[] = {
        {"free", free, {3, 4, 1010, 700}, {3, 4, 1010, 700}},
        {"the width follows the height", ratio, {0, 0, 1010, 700}, {0, 0, 1166, 700}},
        {"the height follows the width", ratio, {0, 0, 1100, 610}, {0, 0, 1100, 660}},
        {"the width held, the height follows", narrow, {0, 0, 1010, 700}, {0, 0, 1100, 660}},
        {"the height held, the width follows", low, {0, 0, 1200, 610}, {0, 0, 1083, 650}},
        {"a lower limit above the upper one wins", crossed, {0, 0, 100, 100}, {0, 0, 500, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.limits.Constrain(c.wanted, {0, 0, 1000, 600}), c.expected) << c.name;

    Limits negative;
    // A negative ratio is not kept; the stored value becomes 0.
    negative.SetAspectRatio(-2.0);
    EXPECT_EQ(negative.mAspectRatio, 0.0);
}

TEST_F(ResizableCornerFixture, LimitsStayThoseOfTheLoadedSize)
{
    // 2147483647 is the largest int, so the maximum height never limits these drags.
    Load(false, false, 800, 0, 2147483647);
    EXPECT_EQ(Drag(-500, 0), juce::Point<int>(800, 600));
    // A second press at width 800 keeps the same lower limit.
    EXPECT_EQ(Drag(-500, 0), juce::Point<int>(800, 600));
    EXPECT_EQ(mCorner->GetLimits().mSmallestWidth, 800);
    EXPECT_EQ(Drag(300, 50), juce::Point<int>(1100, 650));
    // 1100 - 1000 would be 100, so the lower limit of 800 holds again, while the height stays at
    // 650.
    EXPECT_EQ(Drag(-1000, 0), juce::Point<int>(800, 650));
}

TEST_F(ResizableCornerFixture, TheRootNeverReachesZero)
{
    // Even with both minimums at 0 a side stops at 1 pixel.
    Load(false, false, 0, 0, 2147483647);
    EXPECT_EQ(Drag(-5000, -5000), juce::Point<int>(1, 1));
    EXPECT_EQ(Drag(199, 99), juce::Point<int>(200, 100));

    Load(true, false, 0, 0, 2147483647);
    // At 5:3 both sides cannot be 1, so the test asks just for a size above zero.
    const juce::Point<int> size = Drag(-5000, -5000);
    EXPECT_GT(size.x, 0);
    EXPECT_GT(size.y, 0);
}

TEST_F(ResizableCornerFixture, TheScreenLimitsTheHeight)
{
    Load(false, false, 0, 0, 5000, 700);
    // Moved after loading, so the limit has to use the root's position at the time of the drag.
    mRoot->setTopLeftPosition(0, 50);
    EXPECT_EQ(Drag(0, 500), juce::Point<int>(1000, 650)); // display bottom 700 minus the root's top 50
}

TEST_F(ResizableCornerFixture, UniformKeepsTheRatioOfTheLoadedSize)
{
    Load(true, false, 0, 0, 2147483647);
    EXPECT_EQ(Drag(10, 100), juce::Point<int>(1166, 700));
    Load(true, false, 0, 0, 2147483647);
    EXPECT_EQ(Drag(100, 10), juce::Point<int>(1100, 660));
    // Rounding of earlier drags does not move the ratio.
    for (int i = 0; i < 20; ++i)
        Drag(-7, -3);
    // The distance is chosen to land on 1000 x 600 exactly. A ratio taken anew from the rounded
    // size of each drag would have drifted and missed it.
    EXPECT_EQ(Drag(1000 - mRoot->getWidth(), 600 - mRoot->getHeight()), juce::Point<int>(1000, 600));
}

TEST_F(ResizableCornerFixture, VerticalIgnoresHorizontalMovement)
{
    Load(false, true, 0, 0, 2147483647);
    EXPECT_EQ(Drag(300, -100), juce::Point<int>(1000, 500));
}

TEST_F(ResizableCornerFixture, TheCornerFollowsTheParentsBottomRight)
{
    Load(false, false, 0, 0, 2147483647);
    // Resized directly, without a drag: the corner has to follow as a listener of its parent.
    mRoot->setSize(500, 300);
    EXPECT_EQ(mCorner->getRight(), 500);
    EXPECT_EQ(mCorner->getBottom(), 300);
    Drag(100, 20);
    EXPECT_EQ(mCorner->getRight(), 600);
    EXPECT_EQ(mCorner->getBottom(), 320);
}

TEST_F(ResizableCornerFixture, ReleaseLogsTheTiming)
{
    Load(false, false, 0, 0, 2147483647);
    // Created after Load, so the capture holds messages from the drag alone. The check uses a
    // prefix, which leaves the text after the colon open.
    LogCapture log({"timing"});
    Drag(10, 10);
    EXPECT_TRUE(log.HasPrefix("Reload Cache after ResizableCornerComponent change : ")) << log.Count();
}

TEST(ResizableCorner, WithoutSmartComponentParentNothingHappens)
{
    // A plain juce::Component has no part in the resizing, so the drag by 50 must leave 300 x 200
    // as it is.
    juce::Component parent;
    parent.setBounds(0, 0, 300, 200);
    ResizableCornerComponent corner("corner", "", false, false, 0, 0, 1000);
    parent.addAndMakeVisible(corner);
    corner.UpdateAfterChildrenLoading();
    corner.mouseDown(DragEvent(&corner, 0, 0));
    corner.mouseDrag(DragEvent(&corner, 50, 50));
    corner.mouseUp(DragEvent(&corner, 50, 50));
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    parent.removeChildComponent(&corner);
}

TEST(ResizableCorner, CreateReadsTheAttributes)
{
    BuildContext context;
    // Sizes may be expressions over named constants: W*2 gives 800. Fractions are cut, so 300.9
    // gives 300, and an unknown mode sets neither flag.
    context.mNumericConstants["W"] = 400;
    const struct
    {
        const char* attributes;
        bool uniform;
        bool vertical;
        int minWidth;
        int minHeight;
    } cases[] = {
        {"", false, false, 0, 0},
        {R"(mode="uniform" min-width="W*2" min-height="300.9")", true, false, 800, 300},
        {R"(mode="vertical")", false, true, 0, 0},
        {R"(mode="diagonal")", false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        XmlFragment xml(std::string("<resizablecornercomponent attached_comp=\"root\" ") + c.attributes + "/>");
        std::unique_ptr<ResizableCornerComponent> corner(ResizableCornerComponent::Create(xml.Root(), "corner", context));
        EXPECT_EQ(corner->GetAttachedName(), "root");
        EXPECT_EQ(corner->IsUniform(), c.uniform) << c.attributes;
        EXPECT_EQ(corner->IsVertical(), c.vertical) << c.attributes;
        EXPECT_EQ(corner->GetLimits().mSmallestWidth, c.minWidth) << c.attributes;
        EXPECT_EQ(corner->GetLimits().mSmallestHeight, c.minHeight) << c.attributes;
    }
}

TEST(ResizableCorner, DestroyedParentLeavesTheCornerSafe)
{
    auto root = std::make_unique<SmartComponent>("root");
    root->setBounds(0, 0, 100, 100);
    // Not passed to AddChildSmartComponent, so the test keeps ownership and the corner can outlive
    // its root.
    auto corner = std::make_unique<ResizableCornerComponent>("corner", "", false, false, 0, 0, 1000);
    root->addAndMakeVisible(corner.get());
    corner->UpdateAfterChildrenLoading();
    EXPECT_EQ(corner->GetListenedParent(), root.get());
    EXPECT_EQ(root->GetListeners().count(corner.get()), 1u);
    root.reset();
    EXPECT_EQ(corner->GetListenedParent(), nullptr) << "the parent's deletion reached the corner";
    EXPECT_EQ(corner->getParentComponent(), nullptr);
    // Neither a press nor the corner's own end reaches the destroyed parent's listener set.
    corner->mouseDown(DragEvent(corner.get(), 0, 0));
    corner->mouseDrag(DragEvent(corner.get(), 10, 10));
    corner.reset();
}
} // namespace
