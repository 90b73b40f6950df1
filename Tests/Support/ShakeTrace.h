#pragma once
#include "player/cPlayerTPSGameCamera.h"

#include <algorithm>
#include <cmath>

// What the player's camera made of its one running shake, stepped until the shake ended: the
// steps it lasted, and its largest excursion on any axis as a share of the amplitude it should
// have had at that step (amplitude a for d seconds falls linearly to 0 at the end).
struct cShakeTrace
{
    int mSteps = 0;
    float mPeakShare = 0.0f;
};

inline cShakeTrace TraceShake(cPlayerTPSGameCamera& camera, float amplitude, float seconds)
{
    constexpr float STEP = 0.05f;
    cShakeTrace trace;
    while (camera.GetShakeCount() > 0 && trace.mSteps < 1000)
    {
        camera.StepUpdate();
        ++trace.mSteps;
        const float left = seconds - STEP * static_cast<float>(trace.mSteps);
        if (camera.GetShakeCount() == 0 || left <= 0.0f)
            break;
        // The first step's draws use the whole amplitude, each later one a share less.
        const float expected = amplitude * left / (seconds - STEP);
        const VisVector_cl& offset = camera.GetRawShakeOffset();
        for (const float axis : {offset.x, offset.y, offset.z})
            trace.mPeakShare = std::max(trace.mPeakShare, std::fabs(axis) / expected);
    }
    return trace;
}
