/*
 * Simulates a patch cable as a chain of linked point masses and fades it while the pointer stays
 * near it. Reset builds the chain, the setters shift points between steps, and Step advances
 * fading and motion by the clock. The style sees new positions only through UpdateBounds, so that
 * has to follow Step for the movement to show. The settings are held by plain pointer and must
 * outlive the cable.
 */
#include "cables/Cable.h"

#include <algorithm>
#include <limits>

namespace Brivant::JuceBrivantLib
{
namespace
{
constexpr int kMaxSubsteps = 100;
constexpr int kMillisecondsPerSubstep = 10;
// The pointer must be this far from both ends for the cable to fade.
constexpr double kEndDistance = 20.0;
constexpr int64_t kHoverDelayMs = 300;
constexpr float kAlphaStep = 0.1f;
constexpr float kFadedAlpha = 0.2f;
constexpr float kShownAlpha = 0.8f;
} // namespace

Cable::Cable(const std::string& name, const CablePhysicsParameters* settings, double x1, double y1, double x2,
             double y2)
    : mStyle(name, 5, kPointCount), mSettings(settings)
{
    Reset(x1, y1, x2, y2);
}

void Cable::Reset(double x1, double y1, double x2, double y2)
{
    const int n = mPointCount;
    const double mass = mSettings != nullptr ? mSettings->mMass : CablePhysicsParameters().mMass;
    mPoints.clear();
    mPoints.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        mPoints.emplace_back((x2 - x1) * i / (n - 1) + x1, (y2 - y1) * i / (n - 1) + y1, mass, this);
    // Neighbours are linked by address once all points exist, so mPoints must not grow or
    // reallocate afterwards.
    for (int i = 1; i < n - 1; ++i)
    {
        mPoints[static_cast<size_t>(i)].SetPrevious(&mPoints[static_cast<size_t>(i - 1)]);
        mPoints[static_cast<size_t>(i)].SetNext(&mPoints[static_cast<size_t>(i + 1)]);
    }
    mPoints.front().SetNext(&mPoints[1]);
    mPoints.back().SetPrevious(&mPoints[static_cast<size_t>(n - 2)]);
    mPoints.front().SetMovable(false);
    mPoints.back().SetMovable(false);
}

void Cable::SetEnd(int x, int y)
{
    const int n = mPointCount;
    CableMass& last = mPoints.back();
    // Measured before the last point moves. The cast drops the fraction: from 10.6 to 20 gives 9,
    // so point 13 of 40 shifts by 13 * 9 / 39 = 3, while the last point lands exactly on 20.
    const auto dx = static_cast<double>(static_cast<long long>(x - last.GetX()));
    const auto dy = static_cast<double>(static_cast<long long>(y - last.GetY()));
    for (int i = 1; i < n - 1; ++i)
        mPoints[static_cast<size_t>(i)].Translate(i * dx / (n - 1), i * dy / (n - 1));
    last.SetPosition(x, y);
}

void Cable::SetStart(int x, int y)
{
    mPoints.front().SetPosition(x, y);
}

void Cable::AddBow(double dx, double dy)
{
    const int n = mPointCount;
    for (int i = 1; i < n - 1; ++i)
    {
        // With 40 points, point 20 gets the full bow; point 1 has c = -19 / 39.5, about -0.48, and
        // gets about 77 percent.
        const double c = (i - n / 2) / (n - 0.5);
        mPoints[static_cast<size_t>(i)].Translate((1.0 - c * c) * dx, (1.0 - c * c) * dy);
    }
}

int Cable::Step(int nowMs)
{
    const int64_t elapsed = static_cast<int64_t>(nowMs) - mLastStepTime;
    mLastStepTime = nowMs;
    // 35 ms give 3 substeps and the other 5 ms are dropped. A call within 10 ms still runs one,
    // and a long pause is capped at 100.
    const int substeps = static_cast<int>(std::clamp<int64_t>(elapsed / kMillisecondsPerSubstep, 1, kMaxSubsteps));
    if (mSettings == nullptr)
        return 0;

    ApplyHoverFading(nowMs);

    for (int s = 0; s < substeps; ++s)
    {
        for (CableMass& point : mPoints)
            point.UpdateVelocity(*mSettings);
        for (CableMass& point : mPoints)
            point.UpdateVelocity(*mSettings);
        // Points move only after every velocity is updated, so no update sees a half-moved rope.
        for (CableMass& point : mPoints)
            point.Move(*mSettings);
    }
    return substeps;
}

void Cable::ApplyHoverFading(int nowMs)
{
    if (mSettings->mFingerActive || mMouseButtonDown)
        return;
    double nearest = std::numeric_limits<double>::max();
    for (const CableMass& point : mPoints)
        nearest = std::min(nearest, point.DistanceToFinger(*mSettings));
    const double first = mPoints.front().DistanceToFinger(*mSettings);
    const double last = mPoints.back().DistanceToFinger(*mSettings);
    const bool hovered = last > kEndDistance && first > kEndDistance && nearest < mSettings->mFingerStrength;
    if (hovered)
    {
        // mHoverStartTime holds the last time the cable was found not hovered, so fading waits
        // until hovering has lasted over 300 ms. Recovery below has no such delay.
        if (nowMs - mHoverStartTime > kHoverDelayMs)
            mStyle.setAlpha(std::max(mStyle.getAlpha() - kAlphaStep, kFadedAlpha));
        return;
    }
    mHoverStartTime = nowMs;
    mStyle.setAlpha(std::min(mStyle.getAlpha() + kAlphaStep, kShownAlpha));
}

void Cable::UpdateBounds()
{
    if (mStyle.NeedsRefresh(mPoints))
        mStyle.Refresh(mPoints);
}
} // namespace Brivant::JuceBrivantLib
