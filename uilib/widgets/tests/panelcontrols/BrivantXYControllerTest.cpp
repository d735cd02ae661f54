/*
 * Exercises a pad that carries draggable dots: how a dot is placed, how far the left button can
 * drag it, how both are painted and who deletes the dots. Dots are created with new and handed to
 * the pad by AddDot, which places, shows and from then on owns them. Drags are simulated by
 * calling a dot's mouse handlers in the order down, drag, up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "uiengine_testsupport/ComponentTestTools.h"
#include "guitest/GuiTestEnvironment.h"
#include "panelcontrols/BrivantXYController.h"

namespace
{
using Brivant::JuceBrivantLib::BrivantDot;
using Brivant::JuceBrivantLib::BrivantXYController;
using Brivant::Testing::MakeDragEvent;

/** Counts the dots destroyed. */
struct CountedDot : BrivantDot
{
    // Keeps a reference, so the counter must outlive the dot.
    explicit CountedDot(int& count) : mCount(count) {}
    ~CountedDot() override { ++mCount; }
    int& mCount;
};

TEST(XYPad, DotsAreCentredOnTheirPoint)
{
    BrivantXYController pad;
    pad.setSize(100, 80);
    auto* dot = new BrivantDot;
    EXPECT_EQ(dot->getBounds(), juce::Rectangle<int>(10, 10, 10, 10));
    pad.AddDot(dot, 50, 40);
    // A dot is 10 by 10, so centring it on (50, 40) puts its corner at (45, 35).
    EXPECT_EQ(dot->getBounds(), juce::Rectangle<int>(45, 35, 10, 10));
    EXPECT_EQ(dot->getParentComponent(), &pad);
    EXPECT_TRUE(dot->isVisible());
    EXPECT_EQ(pad.GetNumDots(), 1);
}

TEST(XYPad, LeftDragsStopWhenFivePixelsRemainOnThePad)
{
    BrivantXYController pad;
    pad.setSize(100, 80);
    auto* dot = new BrivantDot;
    pad.AddDot(dot, 50, 40);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // Positions are the dot's top left corner. It may run from -5 to 95 across a pad 100 wide and
    // from -5 to 75 down a height of 80, so half of the dot stays on the pad.
    const struct
    {
        float dx, dy;
        int x, y;
    } cases[] = {{20.0f, 10.0f, 65, 45}, {300.0f, 0.0f, 95, 35}, {-300.0f, 0.0f, -5, 35}, {0.0f, 300.0f, 45, 75}, {0.0f, -300.0f, 45, -5}};
    for (const auto& c : cases)
    {
        // Each case starts from the same place, since the previous drag has moved the dot.
        dot->setBounds(45, 35, 10, 10);
        dot->mouseDown(MakeDragEvent(dot, 5.0f, 5.0f, 0.0f, 0.0f, left));
        EXPECT_TRUE(dot->IsDragging());
        dot->mouseDrag(MakeDragEvent(dot, 5.0f, 5.0f, c.dx, c.dy, left));
        dot->mouseUp(MakeDragEvent(dot, 5.0f, 5.0f, c.dx, c.dy, left));
        EXPECT_FALSE(dot->IsDragging());
        EXPECT_EQ(dot->getPosition(), juce::Point<int>(c.x, c.y)) << c.dx << ", " << c.dy;
    }

    dot->setBounds(45, 35, 10, 10);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    dot->mouseDown(MakeDragEvent(dot, 5.0f, 5.0f, 0.0f, 0.0f, right));
    EXPECT_FALSE(dot->IsDragging());
    dot->mouseDrag(MakeDragEvent(dot, 5.0f, 5.0f, 20.0f, 0.0f, right));
    EXPECT_EQ(dot->getPosition(), juce::Point<int>(45, 35)) << "a right-button drag does not move";
}

TEST(XYPad, PaintsThePadAndTheDots)
{
    BrivantXYController pad;
    pad.setSize(40, 40);
    pad.AddDot(new BrivantDot, 20, 20);
    const juce::Image image = pad.createComponentSnapshot(pad.getLocalBounds(), true, 1.0f);
    // (2, 2) is bare pad; the dot covers 15 to 25 around the centre.
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(0xff008b8bu));
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colour(0xffffc0cbu)) << "pink away from the mouse";
}

TEST(XYPad, DestroyingThePadDeletesItsDots)
{
    // Declared outside the block so that it still exists when the pad's destructor deletes both
    // dots.
    int destroyed = 0;
    {
        BrivantXYController pad;
        pad.AddDot(new CountedDot(destroyed), 10, 10);
        pad.AddDot(new CountedDot(destroyed), 30, 30);
    }
    EXPECT_EQ(destroyed, 2);
}
} // namespace
