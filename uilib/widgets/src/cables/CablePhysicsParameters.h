#pragma once

namespace Brivant::JuceBrivantLib
{
/** The simulation settings shared by every cable of one panel. */
struct CablePhysicsParameters
{
    void SetGravity(double value) { mGravity = value; }
    void SetSpringDamping(double value) { mSpringDamping = value; }
    void SetAirDamping(double value) { mAirDamping = value; }
    void SetSpringStrength(double value) { mSpringStrength = value; }
    void SetDeltaTime(double value) { mDeltaTime = value; }
    void SetMass(double value) { mMass = value; }
    void SetFingerActive(bool value) { mFingerActive = value; }
    void SetFingerX(double value) { mFingerX = value; }
    void SetFingerY(double value) { mFingerY = value; }
    void SetFingerStrength(double value) { mFingerStrength = value; }
    void SetFingerSize(double value) { mFingerSize = value; }
    void SetCableTension(double value) { mCableTension = value; }

    /** Acceleration along +y. */
    double mGravity = 500.0;
    /** Kept for descriptions; the simulation does not read it. */
    double mSpringDamping = 2.0;
    /** Force opposing the velocity. */
    double mAirDamping = 0.04;
    /** Stiffness of the springs between neighbours. */
    double mSpringStrength = 15.0;
    /** Time step of one substep. */
    double mDeltaTime = 0.01;
    /** Mass given to every point when a cable is laid out. */
    double mMass = 0.01;
    /** Whether the finger pushes the ropes; off switches the hover fading on. */
    bool mFingerActive = true;
    /** Finger position in panel coordinates. */
    double mFingerX = -40.0;
    double mFingerY = -40.0;
    /** Push strength, also the hover distance. */
    double mFingerStrength = 50.0;
    /** Scale of the push radius. */
    double mFingerSize = 20.0;
    /** Kept for descriptions; the simulation does not read it. */
    double mCableTension = 1.3;
};
} // namespace Brivant::JuceBrivantLib
