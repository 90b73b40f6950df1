#include "ai/cDriver.h"

void cDriver::SetBaseMaxSpeed(float speed)
{
    mBaseMaxSpeed = speed;
    SetActMaxSpeed(mBaseMaxSpeed * mSpeedMultiplier);
}

void cDriver::SetSpeedMultiplier(float multiplier)
{
    mSpeedMultiplier = multiplier;
    SetActMaxSpeed(mBaseMaxSpeed * mSpeedMultiplier);
}

void cDriver::SetActMaxSpeed(float speed)
{
    if (speed == mActMaxSpeed)
        return;
    mActMaxSpeed = speed;
    mChangeBits |= CHANGED_ACT_MAX_SPEED;
}

void cDriver::SetFollowTerrain(bool follow)
{
    if (follow == mFollowTerrain)
        return;
    mFollowTerrain = follow;
    mChangeBits |= CHANGED_FOLLOW_TERRAIN;
}

void cDriver::StoreNetworkParams(uint16_t flags, bool followTerrain, float actMaxSpeed)
{
    if (flags & CHANGED_FOLLOW_TERRAIN)
        mFollowTerrain = followTerrain;
    if (flags & CHANGED_ACT_MAX_SPEED)
        mActMaxSpeed = actMaxSpeed;
}

void cDriver::Reset(bool)
{
    ++mResetCount;
}
