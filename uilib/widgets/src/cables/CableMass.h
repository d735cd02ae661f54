#pragma once

#include "cables/CablePhysicsParameters.h"

namespace Brivant::JuceBrivantLib
{
class Cable;

/** One point mass of a cable's rope, linked to its neighbours in the same cable. */
class CableMass
{
public:
    CableMass(double x, double y, double mass, Cable* owner);

    void SetPrevious(CableMass* previous) { mPrevious = previous; }
    void SetNext(CableMass* next) { mNext = next; }
    void SetMovable(bool movable) { mMovable = movable; }
    void SetPosition(double x, double y);
    void Translate(double dx, double dy);

    /** One velocity pass: springs to the neighbours, air damping, gravity and the finger push. */
    void UpdateVelocity(const CablePhysicsParameters& settings);
    /** One position pass along the velocity. */
    void Move(const CablePhysicsParameters& settings);
    /** Distance from the point to the finger. */
    double DistanceToFinger(const CablePhysicsParameters& settings) const;

    double GetX() const { return mX; }
    double GetY() const { return mY; }
    double GetVelocityX() const { return mVelocityX; }
    double GetVelocityY() const { return mVelocityY; }
    double GetMass() const { return mMass; }
    double GetInverseMass() const { return mInverseMass; }
    bool IsMovable() const { return mMovable; }
    const CableMass* GetPrevious() const { return mPrevious; }
    const CableMass* GetNext() const { return mNext; }
    Cable* GetOwner() const { return mOwner; }

private:
    double mX;
    double mY;
    double mVelocityX = 0.0;
    double mVelocityY = 0.0;
    double mMass;
    double mInverseMass;
    bool mMovable = true;
    CableMass* mPrevious = nullptr;
    CableMass* mNext = nullptr;
    Cable* mOwner;
};
} // namespace Brivant::JuceBrivantLib
