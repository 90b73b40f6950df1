#pragma once
#include "Vision/VisVector_cl.h"

// The slow random wobble of a weapon's aim: an offset in the aim frame (x along the aim,
// y and z across it) that drifts toward a new goal now and then.
struct cWeaponAimError
{
    float mSinMax = 0.0f;
    float mSinMin = 0.0f;
    float mChangeTime = 1.0f;
    float mScale = 1.0f;   // the owner's combat skill
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mGoal{0.0f, 0.0f, 0.0f, 0.0f};
    float mTimer = 0.0f;

    // Angles in degrees; the sizes are their sines.
    void Configure(float minDegrees, float maxDegrees, float changeTime);
    // zoom 0..1: a zoomed-in player wobbles half as much at full zoom.
    void Update(float dt, float zoom);
    // The largest offset at that zoom.
    float GetAllowedSize(float zoom) const;
};
