#pragma once
#include "ai/heli/cHeliDriver.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cRefTargetEntity;

// What the mission's in-air refuelling tells the player's helicopter while it has a target:
// its own steering block and blend weight, the tanker's attach point and velocity, and its
// state (1 and 3: docked). The mission's refuel controller publishes one while it runs.
struct cHeliRefuelGuidance
{
    static constexpr int32_t STATE_DOCKED = 1;
    static constexpr int32_t STATE_DOCKED_FILLING = 3;

    bool IsDocked() const { return mState == STATE_DOCKED || mState == STATE_DOCKED_FILLING; }

    int32_t mState = 0;
    cControlInputs mSteering;
    float mWeight = 0.0f;
    VisVector_cl mAttachPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mTankerVelocity{0.0f, 0.0f, 0.0f, 0.0f};
    // The tanker itself: its wake shakes the helicopter while the run has a target.
    const cRefTargetEntity* mTanker = nullptr;
};

// The running refuelling's guidance; null while the refuelling has no target. Not owned.
[[nodiscard]] const cHeliRefuelGuidance* HeliRefuel_GetGuidance();
void HeliRefuel_SetGuidance(const cHeliRefuelGuidance* guidance);
