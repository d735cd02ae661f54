/*
 * Simulates one point of a rope as a mass on springs. UpdateVelocity sums the forces from the
 * neighbours' current positions and changes only the velocity; Move changes only the position.
 * Running the first over a whole rope before the second lets the points see their neighbours at
 * the same moment.
 */
#include "cables/CableMass.h"

#include <cmath>

namespace Brivant::JuceBrivantLib
{
namespace
{
// Added and removed again after each integration, so that components decayed far below the
// scale of the coordinates become zero instead of denormal numbers.
constexpr double kFlush = 1e-50;
// Lower limit for a mass and for a squared finger distance before the code divides by them. A mass
// at or below it gets inverse 0, so forces no longer change its velocity.
constexpr double kTiny = 1e-25;

double Integrate(double value, double delta)
{
    return (value + (delta + kFlush)) - kFlush;
}
} // namespace

CableMass::CableMass(double x, double y, double mass, Cable* owner)
    : mX(x), mY(y), mMass(mass), mInverseMass(mass > kTiny ? 1.0 / mass : 0.0), mOwner(owner)
{
}

void CableMass::SetPosition(double x, double y)
{
    mX = x;
    mY = y;
}

void CableMass::Translate(double dx, double dy)
{
    mX += dx;
    mY += dy;
}

void CableMass::UpdateVelocity(const CablePhysicsParameters& settings)
{
    if (!mMovable)
        return;
    const double k = settings.mSpringStrength;
    double fx = 0.0;
    double fy = 0.0;
    if (mPrevious != nullptr)
    {
        fx += k * (mPrevious->mX - mX);
        fy += k * (mPrevious->mY - mY);
    }
    if (mNext != nullptr)
    {
        fx += k * (mNext->mX - mX);
        fy += k * (mNext->mY - mY);
    }
    fx -= settings.mAirDamping * mVelocityX;
    // Gravity is scaled by the mass here and by the inverse mass below, so it accelerates light
    // and heavy points alike: 0.01 * 500 = 5, then 5 * 100 = 500.
    fy = fy - settings.mAirDamping * mVelocityY + mMass * settings.mGravity;

    if (settings.mFingerActive && mPrevious != nullptr && mNext != nullptr)
    {
        const double radius = settings.mFingerSize * std::sqrt(std::fabs(mPrevious->mX - mNext->mX) +
                                                                std::fabs(mPrevious->mY - mNext->mY));
        const double ox = settings.mFingerX - mX;
        const double oy = settings.mFingerY - mY;
        const double d2 = ox * ox + oy * oy;
        if (radius * radius > d2 && d2 > kTiny)
        {
            const double d = std::sqrt(d2);
            // The push fades linearly to zero at the radius, and dividing by d turns the offset
            // into a direction. With strength 50, radius 60 and d = 30 the force is 50 * 0.5 = 25.
            const double push = settings.mFingerStrength * (1.0 - d / radius) / d;
            fx += push * (mX - settings.mFingerX);
            fy += push * (mY - settings.mFingerY);
        }
    }

    mVelocityX = Integrate(mVelocityX, settings.mDeltaTime * (mInverseMass * fx));
    mVelocityY = Integrate(mVelocityY, settings.mDeltaTime * (mInverseMass * fy));
}

void CableMass::Move(const CablePhysicsParameters& settings)
{
    mX = Integrate(mX, settings.mDeltaTime * mVelocityX);
    mY = Integrate(mY, settings.mDeltaTime * mVelocityY);
}

double CableMass::DistanceToFinger(const CablePhysicsParameters& settings) const
{
    const double dx = settings.mFingerX - mX;
    const double dy = settings.mFingerY - mY;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace Brivant::JuceBrivantLib
