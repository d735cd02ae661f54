#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "uiengine/SmartComponent.h"

namespace Brivant::JuceBrivantLib
{
class CableMass;

/**
    Draws one cable as a shaded tube through its rope points. It takes no mouse clicks, so a cable
    never hides the sockets or the panel below it; its alpha carries the hover fading.
*/
class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    CableStyle(const std::string& name, int thickness, int pointCount);

    /** Paints ever thinner and lighter strokes over a dark, half-transparent outer stroke. */
    void DrawComponent(juce::Graphics& g) override;
    /** Stores the stroke thickness instead of resizing. */
    void SetWidth(int width) override { mThickness = width; }

    /** Builds the 256-step ramp from the colour at half brightness to a lighter, paler one. */
    void SetColour(juce::Colour colour);
    /** Whether the rounded points moved far enough from the drawn ones to draw again. */
    bool NeedsRefresh(const std::vector<CableMass>& points) const;
    /** Takes the rounded points, moves the bounds when needed, rebuilds the path and repaints the changed area. */
    void Refresh(const std::vector<CableMass>& points);

    int GetThickness() const { return mThickness; }
    int GetPointCount() const { return mPointCount; }
    juce::Colour GetRampColour(int index) const { return mColourRamp[static_cast<size_t>(index)]; }
    const std::vector<std::pair<int, int>>& GetDrawnPoints() const { return mDrawnPoints; }
    const juce::Path& GetPath() const { return mPath; }

private:
    /** The union of the boxes around the drawn segments, relative to the given position. */
    juce::Rectangle<int> SegmentsArea(juce::Rectangle<int> area, int x, int y) const;

    std::array<juce::Colour, 256> mColourRamp;
    int mThickness;
    int mPointCount;
    std::vector<std::pair<int, int>> mDrawnPoints;
    juce::Path mPath;
};
} // namespace Brivant::JuceBrivantLib
