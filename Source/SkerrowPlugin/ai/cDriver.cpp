#include "ai/cDriver.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "ai/cUnitPathFollower.h"

struct cDriver::cTerrainMeshList
{
    cTerrainMesh mEntries[TERRAIN_LIST_CAPACITY];
    uint32_t mCount = 0;
};

struct cDriver::cTerrainObjectList
{
    cTerrainObject mEntries[TERRAIN_LIST_CAPACITY];
    uint32_t mCount = 0;
};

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

bool cDriver::AddTerrainMesh(uint32_t key, uint8_t flag)
{
    mTerrainFlags &= flag;
    if (key == 0)
        return false;
    if (!mTerrainMeshes)
        mTerrainMeshes = std::make_unique<cTerrainMeshList>();
    if (mTerrainMeshes->mCount >= TERRAIN_LIST_CAPACITY)
        return false;
    mTerrainMeshes->mEntries[mTerrainMeshes->mCount++] = cTerrainMesh{key, flag};
    return true;
}

bool cDriver::AddTerrainObject(const cRefTargetEntity* entity, uint8_t flag)
{
    mTerrainFlags &= flag;
    if (!entity)
        return false;
    if (!mTerrainObjects)
        mTerrainObjects = std::make_unique<cTerrainObjectList>();
    if (mTerrainObjects->mCount >= TERRAIN_LIST_CAPACITY)
        return false;
    cTerrainObject& entry = mTerrainObjects->mEntries[mTerrainObjects->mCount++];
    entry.mEntity = cEntityHandle(entity);
    entry.mFlag = flag;
    return true;
}

void cDriver::RemoveTerrainObject(const cRefTargetEntity* entity)
{
    if (!mTerrainObjects || !entity)
        return;
    cTerrainObjectList& list = *mTerrainObjects;
    uint32_t i = 0;
    while (i < list.mCount)
    {
        if (list.mEntries[i].mEntity.Get() != entity)
        {
            ++i;
            continue;
        }
        const uint32_t last = list.mCount - 1;
        if (i != last)
            list.mEntries[i] = list.mEntries[last];
        list.mEntries[last] = cTerrainObject{};
        --list.mCount;
    }
}

uint32_t cDriver::GetTerrainMeshCount() const { return mTerrainMeshes ? mTerrainMeshes->mCount : 0; }

uint32_t cDriver::GetTerrainObjectCount() const { return mTerrainObjects ? mTerrainObjects->mCount : 0; }

const cDriver::cTerrainMesh* cDriver::GetTerrainMesh(uint32_t index) const
{
    return index < GetTerrainMeshCount() ? &mTerrainMeshes->mEntries[index] : nullptr;
}

const cDriver::cTerrainObject* cDriver::GetTerrainObject(uint32_t index) const
{
    return index < GetTerrainObjectCount() ? &mTerrainObjects->mEntries[index] : nullptr;
}
