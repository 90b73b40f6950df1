#pragma once
#include "Vision/VisVector_cl.h"

// The slow random wobble of a weapon's aim: an offset in the aim frame (x along the aim,
// y and z across it) that drifts toward a new goal now and then.
struct cAimError
{
    float mAmplitudeMax = 0.0f;
    float mAmplitudeMin = 0.0f;
    float mIntervalMax = 1.0f;
    float mAmplitudeScale = 1.0f;   // the owner's combat skill
    VisVector_cl mOffset{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mOffsetVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    VisVector_cl mOffsetTarget{0.0f, 0.0f, 0.0f, 0.0f};
    float mTimeLeft = 0.0f;

    // Angles in degrees; the sizes are their sines.
    void Configure(float minDegrees, float maxDegrees, float changeTime);
    // zoom 0..1: a zoomed-in player wobbles half as much at full zoom.
    void Update(float dt, float zoom);
    // The largest offset at that zoom.
    float GetAllowedSize(float zoom) const;
};
