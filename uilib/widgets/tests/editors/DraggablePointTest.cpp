/*
 * Checks a handle that reports mouse actions to an owner and leaves it to the owner to move it.
 * RecordingOwner turns each callback into a short string, so a test sends mouse events straight to
 * the point and compares the journal, including its order. The point keeps its centre in pixels
 * and also as a fraction of the owner's size, which lets it be placed again after a resize.
 * Painting is checked by calling DrawComponent on an image, without a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "editors/DraggablePoint.h"

namespace
{
using Brivant::JuceBrivantLib::DraggablePoint;
using Brivant::JuceBrivantLib::DeclarativeUI::SmartComponent;
using Brivant::Testing::MakeDragEvent;
using Brivant::Testing::MakeMouseEvent;

// Gives the "x,y" form that the expected journal entries are written in.
std::string Text(const juce::Point<int>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

/** An owner that journals every call; it optionally follows drags with SetCentre. */
class RecordingOwner : public SmartComponent, public DraggablePoint::Owner
{
public:
    RecordingOwner() : SmartComponent("Owner") {}

    void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) override
    {
        // The entry is written before the point may move, and it records the centre passed in, not
        // the point's own.
        calls.push_back("dragged " + std::to_string(index) + " " + Text(centre));
        if (follow)
            point->SetCentre(centre.x, centre.y);
    }
    void PointReleased(DraggablePoint*, int index, const juce::Point<int>& centre) override
    {
        calls.push_back("released " + std::to_string(index) + " " + Text(centre));
    }
    void PointPressed(DraggablePoint*, int index, const juce::Point<int>& centre, const juce::MouseEvent&) override
    {
        calls.push_back("pressed " + std::to_string(index) + " " + Text(centre));
    }
    void PointDoubleClicked(DraggablePoint*, int index, const juce::MouseEvent&) override
    {
        calls.push_back("double " + std::to_string(index));
    }
    void PointEntered(DraggablePoint* point, int index, const juce::MouseEvent&) override
    {
        // The cursor is read inside the callback, so the entry shows whether it was changed before
        // the owner was told.
        calls.push_back("entered " + std::to_string(index) +
                        (point->getMouseCursor() == juce::MouseCursor::DraggingHandCursor ? " hand" : " other"));
    }
    void PointExited(DraggablePoint* point, int index, const juce::MouseEvent&) override
    {
        calls.push_back("exited " + std::to_string(index) +
                        (point->getMouseCursor() == juce::MouseCursor::NormalCursor ? " normal" : " other"));
    }

    std::vector<std::string> calls;
    // Off by default: the owner then only listens, and the point stays where it was during a drag.
    bool follow = false;
};

class DraggablePointTest : public ::testing::Test
{
protected:
    // The size is set before points are added, because a point can only store its relative centre
    // against an owner with a size.
    void SetUp() override { owner.setSize(200, 100); }

    /** A point of the owner, added as its child. */
    DraggablePoint& Add(juce::Point<int> centre, int size = 26, int index = 3)
    {
        // The fixture keeps ownership, as adding a child by reference does not pass it to the
        // parent. The returned reference stays valid when the vector grows, since only the
        // unique_ptrs move.
        points.push_back(std::make_unique<DraggablePoint>("Point", &owner, index, centre, size));
        owner.addAndMakeVisible(*points.back());
        return *points.back();
    }

    /** The point painted alone on a black square. */
    static juce::Image Paint(DraggablePoint& point)
    {
        juce::Image image(juce::Image::ARGB, point.getWidth(), point.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        point.DrawComponent(g);
        return image;
    }

    RecordingOwner owner;
    // Declared after owner so that it is destroyed first: the points hold a pointer to the owner
    // and are its children.
    std::vector<std::unique_ptr<DraggablePoint>> points;
};

TEST_F(DraggablePointTest, IsCentredOnItsCentreAndKeepsItRelativeToTheOwner)
{
    DraggablePoint& point = Add({100, 50});
    // The left edge is 100 - 26 / 2 = 87 and the top 50 - 13 = 37.
    EXPECT_EQ(point.getBounds(), juce::Rectangle<int>(87, 37, 26, 26));
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(100, 50));
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().x, 0.5f);
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().y, 0.5f);

    point.SetCentreX(40);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(40, 50));
    point.SetCentreY(10);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(40, 10));
    // 40 of 200 is 0.2 and 10 of 100 is 0.1. After the resize below these fractions give 0.2 x 400
    // = 80 and 0.1 x 300 = 30.
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().x, 0.2f);
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().y, 0.1f);

    owner.setSize(400, 300);
    point.UpdatePositionFromOwner();
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(80, 30));
}

TEST_F(DraggablePointTest, AnOwnerWithoutSizeLeavesTheRelativeCentreAlone)
{
    owner.setSize(0, 0);
    DraggablePoint& point = Add({30, 20}, 10);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(30, 20));
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().x, 1.0f);
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().y, 1.0f);
    point.SetCentre(5, 6);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(5, 6));
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().x, 1.0f);

    // Width only: SetCentreX stores, SetCentreY does not.
    owner.setSize(50, 0);
    point.SetCentreX(25);
    point.SetCentreY(9);
    // 25 of 50 pixels; y has no height to divide by and keeps 1.0.
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().x, 0.5f);
    EXPECT_FLOAT_EQ(point.GetRelativeCentre().y, 1.0f);
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(25, 9));
}

// Both ends of the owner's range are allowed, 0 to 200 and 0 to 100. An offset of 150 gives 250,
// reported as 200, and -80 gives -30, reported as 0. The axes are clamped independently, as the
// last case shows.
TEST_F(DraggablePointTest, DragCentresAreThePressCentrePlusTheOffsetClampedToTheOwner)
{
    const struct
    {
        float dx, dy;
        const char* expected;
    } cases[] = {
        {30, 0, "130,50"},   {0, 0, "100,50"},   {-150, 0, "0,50"}, {150, 0, "200,50"},
        {0, -80, "100,0"},   {0, 70, "100,100"}, {-500, 500, "0,100"},
    };
    DraggablePoint& point = Add({100, 50});
    for (const auto& c : cases)
    {
        owner.calls.clear();
        // Each case starts from the same centre, so the offsets do not depend on the order of the
        // table.
        point.SetCentre(100, 50);
        point.mouseDown(MakeMouseEvent(&point, 13, 13));
        point.mouseDrag(MakeDragEvent(&point, 13, 13, c.dx, c.dy));
        // Stops the test before the journal is indexed if a call is missing.
        ASSERT_EQ(owner.calls.size(), 2u);
        EXPECT_EQ(owner.calls[0], "pressed 3 100,50");
        EXPECT_EQ(owner.calls[1], std::string("dragged 3 ") + c.expected) << c.dx << " " << c.dy;
    }
}

// Drag offsets count from the press, so each report is the press centre plus the current offset.
// The three drags end at 100 + 30 = 130; adding them up would give 160.
TEST_F(DraggablePointTest, DragsDoNotAccumulateWhateverTheOwnerDid)
{
    DraggablePoint& point = Add({100, 50});
    owner.follow = true;
    point.mouseDown(MakeMouseEvent(&point, 13, 13));
    point.mouseDrag(MakeDragEvent(&point, 13, 13, 10, 0));
    point.mouseDrag(MakeDragEvent(&point, 13, 13, 20, 0));
    point.mouseDrag(MakeDragEvent(&point, 13, 13, 30, 0));
    EXPECT_EQ(owner.calls.back(), "dragged 3 130,50");
    EXPECT_EQ(point.GetCentre(), juce::Point<int>(130, 50));

    // A refusing owner: the point stays, the reported centre still follows the pointer.
    owner.follow = false;
    owner.calls.clear();
    point.mouseDown(MakeMouseEvent(&point, 13, 13));
    point.mouseDrag(MakeDragEvent(&point, 13, 13, 5, 5));
    point.mouseDrag(MakeDragEvent(&point, 13, 13, 15, 5));
    point.mouseUp(MakeMouseEvent(&point, 13, 13));
    // The drags report 130 + 15 = 145, but the release reports the point's real centre, still
    // 130,50 because the owner did not move it.
    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"pressed 3 130,50", "dragged 3 135,55", "dragged 3 145,55", "released 3 130,50"}));
}

TEST_F(DraggablePointTest, ReleaseCentreIsClampedAndEnterExitSetTheCursorFirst)
{
    DraggablePoint& point = Add({100, 50});
    // Places the centre beyond the right and top edges of the 200 x 100 owner; the release must
    // still report a position within it. No press comes first, so a release works without one.
    point.SetCentre(250, -4);
    point.mouseUp(MakeMouseEvent(&point));
    point.mouseEnter(MakeMouseEvent(&point));
    point.mouseExit(MakeMouseEvent(&point));
    point.mouseEnter(MakeMouseEvent(&point));
    point.mouseDoubleClick(MakeMouseEvent(&point));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"released 3 200,0", "entered 3 hand", "exited 3 normal",
                                                     "entered 3 hand", "double 3"}));
}

// The corners respond although the painted handle covers only the middle, which makes a small
// handle easier to grab.
TEST_F(DraggablePointTest, HitsItsWholeSquare)
{
    DraggablePoint& point = Add({100, 50});
    EXPECT_TRUE(point.hitTest(0, 0));
    EXPECT_TRUE(point.hitTest(25, 25));
    EXPECT_TRUE(point.hitTest(13, 1));
}

TEST_F(DraggablePointTest, PaintsTheCentralFortyPercentInItsShape)
{
    DraggablePoint& point = Add({100, 50});
    // Unselected: fill at alpha 0.3 over black.
    const juce::Image plain = Paint(point);
    // 0.3 x 255 is about 77; the tolerance allows for rounding in the blend.
    EXPECT_NEAR(plain.getPixelAt(13, 13).getRed(), 77, 3);
    // The handle is 0.4 x 26 = 10.4 pixels wide, centred: (26 - 10.4) / 2 = 7.8 to 18.2.
    EXPECT_EQ(plain.getPixelAt(5, 13).getRed(), 0) << "outside the handle (from 7.8 px)";
    EXPECT_EQ(plain.getPixelAt(13, 20).getRed(), 0) << "below the handle (to 18.2 px)";
    // The outline is in the full colour: brighter than the fill on the handle's edge.
    EXPECT_GT(plain.getPixelAt(8, 13).getRed(), 100);

    point.SetSelected(true);
    EXPECT_EQ(Paint(point).getPixelAt(13, 13).getRed(), 255);

    point.SetSelected(false);
    point.SetHighlighted(true);
    const juce::Image ringed = Paint(point);
    EXPECT_GT(ringed.getPixelAt(3, 13).getRed(), 0) << "highlight ring just inside the square";
    EXPECT_EQ(plain.getPixelAt(3, 13).getRed(), 0);

    // The highlight stays on from the step above, which is what gives the ring check at the end
    // its meaning.
    point.mShape = DraggablePoint::kShapeSquare;
    const juce::Image square = Paint(point);
    EXPECT_NEAR(square.getPixelAt(9, 9).getRed(), 77, 3) << "square corner inside the handle";
    EXPECT_GT(square.getPixelAt(8, 8).getRed(), 150) << "square outline at the corner";
    // The pixel's middle is 4.5 from the centre on both axes, about 6.4 away, while the round
    // handle's radius is 5.2.
    EXPECT_LT(plain.getPixelAt(8, 8).getRed(), 20) << "outside the round handle";
    EXPECT_EQ(square.getPixelAt(3, 13).getRed(), 0) << "no ring on a square handle";

    // A shape value with no drawing of its own leaves the background untouched.
    point.mShape = 2;
    EXPECT_TRUE(Paint(point).getPixelAt(13, 13) == juce::Colours::black);
}

TEST_F(DraggablePointTest, ShowOnHoverOnlyPaintsNothingWithoutTheMouse)
{
    DraggablePoint& point = Add({100, 50});
    point.SetShowOnHoverOnly(true);
    EXPECT_TRUE(point.IsShowOnHoverOnly());
    // No mouse is over the point in this test, so the handle must be absent; switching the option
    // off brings it back.
    EXPECT_TRUE(Paint(point).getPixelAt(13, 13) == juce::Colours::black);
    point.SetShowOnHoverOnly(false);
    EXPECT_FALSE(Paint(point).getPixelAt(13, 13) == juce::Colours::black);
}
} // namespace
