#pragma once
#include "Vision/VisVector_cl.h"

// The 3D listener: where the game hears from. The view places it each rendered frame; the
// sound events read it once they play in 3D.
class cSoundListener
{
public:
    static cSoundListener& Get();

    // A non-finite vector keeps the listener's last value for it.
    void Place(const VisVector_cl& position, const VisVector_cl& forward, const VisVector_cl& up,
               const VisVector_cl& velocity);
    void Clear() { *this = cSoundListener(); }

    const VisVector_cl& GetPosition() const { return mPosition; }
    const VisVector_cl& GetForward() const { return mForward; }
    const VisVector_cl& GetUp() const { return mUp; }
    const VisVector_cl& GetVelocity() const { return mVelocity; }
    int GetPlacementCount() const { return mPlacements; }

private:
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
    VisVector_cl mForward{1.0f, 0.0f, 0.0f};
    VisVector_cl mUp{0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f};
    int mPlacements = 0;
};
