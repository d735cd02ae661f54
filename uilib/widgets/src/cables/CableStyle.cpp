/*
 * Turns the simulated points of a rope into a drawn tube. NeedsRefresh compares the rounded points
 * with those last drawn, and Refresh stores the new ones, adapts the bounds, rebuilds the path and
 * repaints. DrawComponent strokes only the stored path with the ramp made by SetColour, so a
 * changed rope stays invisible until Refresh runs. Drawn points are kept in parent coordinates,
 * the path in the component's own.
 */
#include "cables/CableStyle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "cables/CableMass.h"

namespace Brivant::JuceBrivantLib
{
namespace
{
/** A coordinate rounded as the drawn points are: + 0.5, then truncated toward zero. */
long Round(double value)
{
    return static_cast<long>(value + 0.5);
}

/** The bounds may drift this far from the box around the points before they move. */
constexpr int kBoundsTolerance = 5;
/** Margin between the points and the bounds. */
constexpr int kBoundsMargin = 10;
/** Movement sum from which the cable is drawn again. */
constexpr long kRefreshThreshold = 11;
} // namespace

CableStyle::CableStyle(const std::string& name, int thickness, int pointCount)
    : SmartComponent(name),
      mThickness(thickness),
      mPointCount(pointCount),
      mDrawnPoints(static_cast<size_t>(std::max(pointCount, 0)), {0, 0})
{
    mColourRamp.fill(juce::Colour(0x00000000u));
    setInterceptsMouseClicks(false, false);
}

void CableStyle::SetColour(juce::Colour colour)
{
    const juce::Colour dark = colour.withMultipliedBrightness(0.5f);
    const juce::Colour light = colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    // Blends one channel: f is 1 at index 0, which gives the dark value, and 0 at index 255, which
    // gives the light one.
    const auto channel = [](int lightValue, int darkValue, double f) {
        return static_cast<juce::uint8>(lightValue - static_cast<int>((lightValue - darkValue) * f));
    };
    for (int i = 0; i < 256; ++i)
    {
        const double f = (255 - i) / 255.0;
        mColourRamp[static_cast<size_t>(i)] =
            juce::Colour(channel(light.getRed(), dark.getRed(), f), channel(light.getGreen(), dark.getGreen(), f),
                         channel(light.getBlue(), dark.getBlue(), f), light.getAlpha());
    }
}

bool CableStyle::NeedsRefresh(const std::vector<CableMass>& points) const
{
    long sum = 0;
    const size_t count = std::min(points.size(), mDrawnPoints.size());
    for (size_t i = 0; i < count; ++i)
    {
        const long dx = std::labs(Round(points[i].GetX()) - mDrawnPoints[i].first);
        const long dy = std::labs(Round(points[i].GetY()) - mDrawnPoints[i].second);
        // The root damps large jumps of single points: a point that moved 4 + 5 pixels adds 3.
        // Eleven points that moved one pixel each reach the threshold, while one point alone needs
        // 121.
        sum += static_cast<long>(std::sqrt(static_cast<double>(dx + dy)));
        if (sum >= kRefreshThreshold)
            return true;
    }
    return false;
}

juce::Rectangle<int> CableStyle::SegmentsArea(juce::Rectangle<int> area, int x, int y) const
{
    const int t = mThickness;
    for (size_t i = 0; i + 1 < mDrawnPoints.size(); ++i)
    {
        const auto& a = mDrawnPoints[i];
        const auto& b = mDrawnPoints[i + 1];
        // Grown by the thickness on each side so that the stroke around the centre line lies
        // inside the box.
        const juce::Rectangle<int> box(std::min(a.first, b.first) - x - t, std::min(a.second, b.second) - y - t,
                                       std::abs(b.first - a.first) + 2 * t, std::abs(b.second - a.second) + 2 * t);
        if (box.getWidth() <= 0 || box.getHeight() <= 0)
            continue;
        area = area.getUnion(box);
    }
    return area;
}

void CableStyle::Refresh(const std::vector<CableMass>& points)
{
    // Measured before the points are overwritten, because the place the cable leaves has to be
    // repainted as well.
    juce::Rectangle<int> dirty = SegmentsArea({}, getX(), getY());

    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = 0;
    int maxY = 0;
    const size_t count = std::min(points.size(), mDrawnPoints.size());
    for (size_t i = 0; i < count; ++i)
    {
        const int x = static_cast<int>(Round(points[i].GetX()));
        const int y = static_cast<int>(Round(points[i].GetY()));
        mDrawnPoints[i] = {x, y};
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    // The path below starts at the first drawn point, which need not exist when there is nothing
    // to copy.
    if (count == 0)
        return;

    // The bounds follow the box around the points, with a margin, once an edge drifts too far.
    const juce::Rectangle<int> wanted(minX - kBoundsMargin, minY - kBoundsMargin, maxX - minX + 2 * kBoundsMargin,
                                      maxY - minY + 2 * kBoundsMargin);
    const juce::Rectangle<int> bounds = getBounds();
    // With points starting at x = 100 the left edge is 90. A start at 104 wants 94 and leaves the
    // bounds alone; one at 106 wants 96, is 6 away and moves them.
    if (std::abs(wanted.getX() - bounds.getX()) > kBoundsTolerance ||
        std::abs(wanted.getY() - bounds.getY()) > kBoundsTolerance ||
        std::abs(wanted.getRight() - bounds.getRight()) > kBoundsTolerance ||
        std::abs(wanted.getBottom() - bounds.getBottom()) > kBoundsTolerance)
        setBounds(wanted);

    // Read after the possible move, since the path must be relative to the final position.
    const int x = getX();
    const int y = getY();
    mPath.clear();
    mPath.startNewSubPath(static_cast<float>(mDrawnPoints[0].first - x), static_cast<float>(mDrawnPoints[0].second - y));
    for (size_t i = 1; i < mDrawnPoints.size(); ++i)
        mPath.lineTo(static_cast<float>(mDrawnPoints[i].first - x), static_cast<float>(mDrawnPoints[i].second - y));
    dirty = SegmentsArea(dirty, x, y);

    // A hidden cable still gets its new path, so it is up to date when shown.
    if (isVisible())
        repaint(dirty);
}

void CableStyle::DrawComponent(juce::Graphics& g)
{
    const int w = mThickness;
    // Thickness 6 gives three strokes of width 4, 3 and 2 with ramp indices 0, 128 and 255, the
    // last clamped from 256. As s stays below half the thickness, the width stays positive.
    for (int s = 0; s < w / 2.0; ++s)
    {
        int index = 0;
        // Thicknesses up to 2 would divide by zero or a negative number, so they keep the darkest
        // colour.
        if (w - 2 > 0)
            index = std::clamp(512 * s / (w - 2), 0, 255);
        juce::Colour colour = mColourRamp[static_cast<size_t>(index)];
        if (s == 0)
            colour = colour.withAlpha(0.5f);
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(static_cast<float>(w / 1.5 - s), juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    }
}
} // namespace Brivant::JuceBrivantLib
