#include "ai/cDriver.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "ai/cDriverTerrainLists.h"
#include "ai/cUnitPathFollower.h"

cDriver::cDriver(cAiUnit& owner) : mOwner(&owner) {}

cDriver::~cDriver() = default;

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

void cDriver::Reset(bool full)
{
    ++mResetCount;
    mGoalPosition = mOwner->GetPhysicsPosition();
    mLastPosition = mGoalPosition;
    mRouteInProgress = false;
    if (!full)
        return;
    if (!mRoute.IsEmpty())
    {
        mRoute.Clear();
        StartRoute(true);
    }
    SetActMaxSpeed(mBaseMaxSpeed * mSpeedMultiplier);
}

void cDriver::StartRoute(bool keepCover)
{
    mRouteInProgress = !mRoute.IsEmpty();
    cUnitPathFollower* follower = mOwner->GetPathFollower();
    if (!keepCover && follower && follower->GetFollowState() == cUnitPathFollower::STATE_MOVING_TO_COVER)
        follower->ReleaseCover();
}

cAiUnit& cDriver::Activate()
{
    if (!mOwner->IsBehaviourParked())
        mRunning = true;
    return *mOwner;
}

float cDriver::GetGroundHeight(const VisVector_cl& position, float offset)
{
    return MyGameManager::GlobalManager().GetGroundHeight(position) + offset;
}
