/*
 * Draws a ten-pixel dot and moves it with the left mouse button: the press records the grab point,
 * and each drag event follows the mouse within the limits of the constrainer, when one is set.
 */
#include "panelcontrols/BrivantDot.h"

namespace Brivant::JuceBrivantLib
{
BrivantDot::BrivantDot()
{
    mShape.addEllipse(0.0f, 0.0f, 10.0f, 10.0f);
    // The colour in paint depends on the mouse being over the dot, so entering and leaving must
    // cause a repaint.
    setRepaintsOnMouseActivity(true);
    setBounds(10, 10, 10, 10);
}

BrivantDot::~BrivantDot() = default;

void BrivantDot::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    mDragging = true;
    mDragger.startDraggingComponent(this, event);
}

void BrivantDot::mouseDrag(const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        mDragger.dragComponent(this, event, mConstrainer);
}

void BrivantDot::mouseUp(const juce::MouseEvent& /*event*/)
{
    mDragging = false;
}

void BrivantDot::paint(juce::Graphics& g)
{
    if (!isVisible())
        return;
    g.setColour(isMouseOver(false) ? juce::Colour(0xffff0000u) : juce::Colour(0xffffc0cbu));
    g.fillPath(mShape);
}
} // namespace Brivant::JuceBrivantLib
