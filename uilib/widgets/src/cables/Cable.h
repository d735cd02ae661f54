#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cables/CableMass.h"
#include "cables/CablePhysicsParameters.h"
#include "cables/CableStyle.h"

namespace Brivant::JuceBrivantLib
{
/**
    A patch cable simulated as a hanging rope of point masses between two fixed ends, stepped in
    time, pushed by the finger and faded while the pointer hovers it. Coordinates are those of the
    panel that owns the cable; the panel adds the style as its child component.
*/
class Cable
{
public:
    /** Number of point masses of every rope. */
    static constexpr int kPointCount = 40;

    Cable(const std::string& name, const CablePhysicsParameters* settings, double x1, double y1, double x2, double y2);
    Cable(const Cable&) = delete;
    Cable& operator=(const Cable&) = delete;

    /** Lays the rope out as a straight line between the two ends, at rest. */
    void Reset(double x1, double y1, double x2, double y2);
    /** Moves the last point there and drags the inner points along. */
    void SetEnd(int x, int y);
    /** Moves the first point there; nothing else moves. */
    void SetStart(int x, int y);
    /** Bows the inner points by up to (dx, dy), most in the middle. */
    void AddBow(double dx, double dy);
    void SetColourFrom(juce::Colour colour) { mStyle.SetColour(colour); }
    void SetMouseButtonDown(bool down) { mMouseButtonDown = down; }
    /** Advances the simulation to nowMs of a monotonic clock and applies the hover fading; returns the substeps run. */
    int Step(int nowMs);
    /** Hands the points to the style when they moved enough to draw again. */
    void UpdateBounds();

    CableStyle& GetStyle() { return mStyle; }
    const std::vector<CableMass>& GetPoints() const { return mPoints; }
    int GetPointCount() const { return mPointCount; }

private:
    void ApplyHoverFading(int nowMs);

    int mPointCount = kPointCount;
    CableStyle mStyle;
    std::vector<CableMass> mPoints;
    const CablePhysicsParameters* mSettings;
    int64_t mLastStepTime = 0;
    int64_t mHoverStartTime = 0;
    bool mMouseButtonDown = false;
};
} // namespace Brivant::JuceBrivantLib
