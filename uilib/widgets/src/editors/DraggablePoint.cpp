/*
 * Turns mouse gestures on a small square handle into calls on its owner, and keeps the handle's
 * place in two forms: pixel bounds and a centre stored as a fraction of the owner's size. The
 * mouse handlers report a centre but leave the bounds alone, so the handle moves when the owner
 * answers with a centre setter. Those setters refresh the fraction, and UpdatePositionFromOwner
 * goes the other way, from fraction to pixels, once the owner has a new size.
 */
#include "editors/DraggablePoint.h"

#include <algorithm>

namespace Brivant::JuceBrivantLib
{
DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int32_t index, const juce::Point<int>& centre,
                               int size)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    // The size comes first because Half() is taken from the current width; placing the point
    // earlier would shift it by the wrong amount.
    setSize(size, size);
    if (const SmartComponent* component = OwnerComponent())
        if (component->getWidth() > 0 && component->getHeight() > 0)
            mRelativeCentre = {static_cast<float>(centre.x) / static_cast<float>(component->getWidth()),
                               static_cast<float>(centre.y) / static_cast<float>(component->getHeight())};
    setTopLeftPosition(centre.x - Half(), centre.y - Half());
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity(true);
}

DeclarativeUI::SmartComponent* DraggablePoint::OwnerComponent() const
{
    // Owner does not derive from SmartComponent, so this cross-cast relies on the run-time type.
    // It gives null for a null owner or one that is not a SmartComponent.
    return dynamic_cast<SmartComponent*>(mOwner);
}

juce::Point<int> DraggablePoint::ClampToOwner(juce::Point<int> p) const
{
    const SmartComponent* component = OwnerComponent();
    const int width = component != nullptr ? component->getWidth() : 0;
    const int height = component != nullptr ? component->getHeight() : 0;
    // Without an owner both limits are 0 and the result is (0, 0). The upper end is the width
    // itself: in an owner 200 wide, x = 250 becomes 200, not 199.
    return {std::clamp(p.x, 0, std::max(width, 0)), std::clamp(p.y, 0, std::max(height, 0))};
}

// Position ------------------------------------------------------------------------------------

void DraggablePoint::SetCentre(int x, int y)
{
    // An owner without an area would mean a division by zero, so the old fraction stays and just
    // the pixels change. In a 200 x 100 owner, centre (50, 25) is stored as (0.25, 0.25).
    if (const SmartComponent* component = OwnerComponent())
        if (component->getWidth() > 0 && component->getHeight() > 0)
            mRelativeCentre = {static_cast<float>(x) / static_cast<float>(component->getWidth()),
                               static_cast<float>(y) / static_cast<float>(component->getHeight())};
    setTopLeftPosition(x - Half(), y - Half());
}

void DraggablePoint::SetCentreX(int x)
{
    if (const SmartComponent* component = OwnerComponent())
        if (component->getWidth() > 0)
            mRelativeCentre.x = static_cast<float>(x) / static_cast<float>(component->getWidth());
    setTopLeftPosition(x - Half(), getY());
}

void DraggablePoint::SetCentreY(int y)
{
    if (const SmartComponent* component = OwnerComponent())
        if (component->getHeight() > 0)
            mRelativeCentre.y = static_cast<float>(y) / static_cast<float>(component->getHeight());
    setTopLeftPosition(getX(), y - Half());
}

juce::Point<int> DraggablePoint::GetCentre() const
{
    return {getX() + Half(), getY() + Half()};
}

int DraggablePoint::GetCentreX() const
{
    return getX() + Half();
}

int DraggablePoint::GetCentreY() const
{
    return getY() + Half();
}

void DraggablePoint::UpdatePositionFromOwner()
{
    const SmartComponent* component = OwnerComponent();
    if (component == nullptr)
        return;
    // The fraction is not rewritten here, so truncation to whole pixels does not build up over
    // repeated resizes. A stored 0.25 gives 50 in an owner 200 wide and 100 at 400.
    const int left = static_cast<int>(static_cast<float>(component->getWidth()) * mRelativeCentre.x);
    const int top = static_cast<int>(static_cast<float>(component->getHeight()) * mRelativeCentre.y);
    setTopLeftPosition(left - Half(), top - Half());
}

// Mouse ---------------------------------------------------------------------------------------

void DraggablePoint::mouseEnter(const juce::MouseEvent& event)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    if (mOwner != nullptr)
        mOwner->PointEntered(this, mIndex, event);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& event)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    if (mOwner != nullptr)
        mOwner->PointExited(this, mIndex, event);
}

void DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mPressCentre = GetCentre();
    if (mOwner != nullptr)
        mOwner->PointPressed(this, mIndex, ClampToOwner(mPressCentre), event);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // The offset counts from the press, not from the last event, so adding it to the current
    // centre would count earlier movement twice.
    const juce::Point<int> centre = mPressCentre + event.getOffsetFromDragStart();
    if (mOwner != nullptr)
        mOwner->PointDragged(this, mIndex, ClampToOwner(centre));
}

void DraggablePoint::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    if (mOwner != nullptr)
        mOwner->PointReleased(this, mIndex, ClampToOwner(GetCentre()));
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (mOwner != nullptr)
        mOwner->PointDoubleClicked(this, mIndex, event);
}

bool DraggablePoint::hitTest(int /*x*/, int /*y*/)
{
    // The whole square takes the mouse, including the empty margin around the much smaller drawn
    // shape.
    return true;
}

// Painting ------------------------------------------------------------------------------------

void DraggablePoint::DrawComponent(juce::Graphics& g)
{
    if (mShowOnHoverOnly && !isMouseOverOrDragging())
        return;
    const juce::Colour fill = mSelected ? mColour : mColour.withAlpha(0.3f);
    const auto size = static_cast<float>(getWidth());
    const float inset = 0.3f * size;
    const float extent = size - 2.0f * inset;
    const float thickness = size / 26.0f;
    if (mShape == kShapeRound)
    {
        g.setColour(mColour);
        g.drawEllipse(inset, inset, extent, extent, thickness);
        g.setFillType(juce::FillType(fill));
        g.fillEllipse(inset, inset, extent, extent);
        if (mHighlighted)
            g.drawEllipse(3.0f, 3.0f, size - 6.0f, size - 6.0f, 0.8f);
    }
    else if (mShape == kShapeSquare)
    {
        g.setColour(mColour);
        g.drawRect(inset, inset, extent, extent, thickness);
        g.setColour(fill);
        g.fillRect(inset, inset, extent, extent);
    }
}
} // namespace Brivant::JuceBrivantLib
