#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
/**
    A square handle that point editors place over their drawing area. It hands every mouse event,
    with its index and the centre it would take clamped to the owner's area, to its owner, which
    moves it back with the centre setters. The owner is its parent component and owns it.
*/
class DraggablePoint : public DeclarativeUI::SmartComponent
{
public:
    /** The receiver of a point's mouse events; every owner is also a SmartComponent. */
    class Owner
    {
    public:
        /** The point is dragged; centre is the press centre plus the drag offset, clamped. */
        virtual void PointDragged(DraggablePoint* point, int index, const juce::Point<int>& centre) = 0;
        /** The point is released at its (clamped) centre. */
        virtual void PointReleased(DraggablePoint* /*point*/, int /*index*/, const juce::Point<int>& /*centre*/) {}
        /** The point is pressed at its (clamped) centre. */
        virtual void PointPressed(DraggablePoint* /*point*/, int /*index*/, const juce::Point<int>& /*centre*/,
                                  const juce::MouseEvent& /*event*/)
        {
        }
        virtual void PointDoubleClicked(DraggablePoint* /*point*/, int /*index*/, const juce::MouseEvent& /*event*/) {}
        /** The mouse entered the point, after it set the dragging-hand cursor. */
        virtual void PointEntered(DraggablePoint* /*point*/, int /*index*/, const juce::MouseEvent& /*event*/) {}
        /** The mouse left the point, after it restored the normal cursor. */
        virtual void PointExited(DraggablePoint* /*point*/, int /*index*/, const juce::MouseEvent& /*event*/) {}

    protected:
        ~Owner() = default;
    };

    /** Round handle shape. */
    static constexpr int kShapeRound = 0;
    /** Square handle shape. */
    static constexpr int kShapeSquare = 1;

    /** A size x size point centred on centre (owner coordinates); not shown nor added to a parent here. */
    DraggablePoint(const std::string& name, Owner* owner, int32_t index, const juce::Point<int>& centre, int size);
    ~DraggablePoint() override = default;

    // juce::Component
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;

    // SmartComponent
    void DrawComponent(juce::Graphics& g) override;

    /** Moves the centre and keeps it as a fraction of the owner's size. */
    void SetCentre(int x, int y);
    void SetCentreX(int x);
    void SetCentreY(int y);
    juce::Point<int> GetCentre() const;
    int GetCentreX() const;
    int GetCentreY() const;
    /** Places the point from its relative centre and the owner's current size. */
    void UpdatePositionFromOwner();

    void SetShowOnHoverOnly(bool showOnHoverOnly) { mShowOnHoverOnly = showOnHoverOnly; }
    bool IsShowOnHoverOnly() const { return mShowOnHoverOnly; }
    void SetSelected(bool selected) { mSelected = selected; }
    void SetHighlighted(bool highlighted) { mHighlighted = highlighted; }
    void SetColour(const juce::Colour& colour) { mColour = colour; }
    void SetIndex(int index) { mIndex = index; }
    int GetIndex() const { return mIndex; }
    juce::Point<float> GetRelativeCentre() const { return mRelativeCentre; }
    juce::Point<int> GetPressCentre() const { return mPressCentre; }

    /** p with each coordinate limited to the owner's area, ends included. */
    juce::Point<int> ClampToOwner(juce::Point<int> p) const;

    // Set directly by the owners.
    bool mShowOnHoverOnly = false;
    Owner* mOwner;
    int32_t mIndex;
    juce::Point<int> mPressCentre;
    juce::Colour mColour{0xffffffffu};
    int mShape = kShapeRound;
    juce::Point<float> mRelativeCentre{1.0f, 1.0f};
    bool mSelected = false;
    bool mHighlighted = false;

private:
    /** The owner as a component, or null. */
    DeclarativeUI::SmartComponent* OwnerComponent() const;
    int Half() const { return getWidth() / 2; }

    JUCE_DECLARE_NON_COPYABLE(DraggablePoint)
};
} // namespace Brivant::JuceBrivantLib
