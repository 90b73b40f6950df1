/*
 * Walks a unit along its route in straight steps and keeps the speed limit and terrain flag whose
 * changes are marked for the peers. Update takes reached points off the front of the route; when
 * the last one goes, StartRoute runs on the empty route and tells the unit and its cover state
 * machine. A filled route alone moves nothing: the driver must also be running.
 */
#include "ai/cDriver.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "ai/cDriverTerrainLists.h"
#include "ai/cStateMachine.h"
#include "ai/cUnitPathFollower.h"

#include <cmath>

namespace
{
constexpr float REACHED_EPSILON = 1e-3f;
}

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
    // Only a new result raises the bit: base 15 with multiplier 1 gives the initial 15 and marks
    // nothing.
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
    // The base speed and multiplier stay untouched, so the next local setter or full reset derives
    // the limit from them again.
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
    // Emptying comes first so that StartRoute reports the end of the walk; a route already empty
    // reports nothing here.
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
    // An empty route means the walk is over: the behaviour hears it at its next tick.
    if (!mRouteInProgress)
    {
        mOwner->RunStateMachineNextStep();
        if (cStateMachine* machine = mOwner->GetCoverStateMachine())
            machine->OnRouteFinished();
    }
    cUnitPathFollower* follower = mOwner->GetPathFollower();
    // Cover is given up only while the unit is still on its way there; in other follow states it
    // stays.
    if (!keepCover && follower && follower->GetFollowState() == cUnitPathFollower::STATE_MOVING_TO_COVER)
        follower->ReleaseCover();
}

cAiUnit& cDriver::Activate()
{
    // A parked unit keeps the running flag it had.
    if (!mOwner->IsBehaviourParked())
        mRunning = true;
    return *mOwner;
}

float cDriver::GetGroundHeight(const VisVector_cl& position, float offset)
{
    return MyGameManager::GlobalManager().GetGroundHeight(position) + offset;
}

void cDriver::Update(float dtSeconds)
{
    // The negated comparison also catches NaN, and the velocity below divides by this time.
    if (!mRunning || mRoute.IsEmpty() || !(dtSeconds > 0.0f) || !std::isfinite(dtSeconds))
    {
        mVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const VisVector_cl from = mOwner->GetPhysicsPosition();
    VisVector_cl position = from;
    // An unusable limit gives a reach of 0, yet points the unit already stands on are still
    // dropped.
    float reach = std::isfinite(mActMaxSpeed) && mActMaxSpeed > 0.0f ? mActMaxSpeed * dtSeconds : 0.0f;
    // Points closer than the step's reach are passed within the same step.
    while (!mRoute.IsEmpty())
    {
        // This refers into the route, so it must not be read after RemoveAt.
        const VisVector_cl& point = mRoute.GetPoint(0)->mPosition;
        mCurrentPoint = point;
        const float dx = point.x - position.x;
        const float dy = point.y - position.y;
        const float dz = mFollowTerrain ? 0.0f : point.z - position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A point within a float's error of the reach counts as reached.
        if (distance > reach + REACHED_EPSILON)
        {
            // The distance is above the epsilon here, so the division never meets zero.
            const float part = reach / distance;
            position = VisVector_cl(position.x + dx * part, position.y + dy * part, position.z + dz * part);
            break;
        }
        position = VisVector_cl(point.x, point.y, mFollowTerrain ? position.z : point.z);
        // With a reach of 2 and points 0.5 and then 3 further on, the first leaves 1.5 and the
        // second is approached by half. A point accepted through the epsilon may lie beyond the
        // reach, hence the floor of 0.
        reach = reach > distance ? reach - distance : 0.0f;
        mRoute.RemoveAt(0);
    }
    if (mFollowTerrain)
    {
        // Off the terrain the unit keeps its height.
        const float ground = GetGroundHeight(position, 0.0f);
        if (std::isfinite(ground))
            position.z = ground;
    }
    mOwner->SetPosition(position);
    mLastPosition = position;
    // Taken from the real displacement, so it includes the height change from following the
    // ground.
    mVelocity = VisVector_cl((position.x - from.x) / dtSeconds, (position.y - from.y) / dtSeconds,
                             (position.z - from.z) / dtSeconds, 0.0f);
    // Runs last, so whatever StartRoute calls finds position, velocity and goal already stored.
    if (mRoute.IsEmpty())
    {
        mGoalPosition = position;
        StartRoute(true);
    }
}

bool cDriver::IsTargetReached(float distance) const
{
    if (mRoute.IsEmpty())
        return true;
    // With several points left the target is not reached, however near the unit is.
    if (mRoute.GetCount() != 1 || !(distance > 0.0f))
        return false;
    const VisVector_cl& point = mRoute.GetPoint(0)->mPosition;
    const VisVector_cl position = mOwner->GetPhysicsPosition();
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    const float dz = mFollowTerrain ? 0.0f : point.z - position.z;
    // Compares squares to spare the root. The limit itself is outside: offsets 3 and 4 against
    // distance 5 give 25 < 25, not reached.
    return dx * dx + dy * dy + dz * dz < distance * distance;
}
