/*
 * Keeps a fixed stock of bullet entities so that a launch reuses one instead of creating it.
 * Create fills one sub-pool per row of the fill table, 665 bullets in all if every creation
 * succeeds; Take moves a bullet from the free list to the in-use list and GiveBack moves it back.
 * Destroy ends the bullets still in use before it deletes the manager. The in-use lists also serve
 * chaff, which searches them for enemy rockets in range.
 */
#include "weapons/cBulletPoolManager.h"

#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cChaff.h"
#include "ai/units/cAiUnit.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>

namespace
{
constexpr const char* ROCKET_MODEL = "data/weapon/rocket_medium_01.Model";
constexpr const char* MORTAR_MODEL = "data/weapon/mortar.Model";

// One row of the fill table; the physics mode is also the index of the sub-pool that receives the
// bullets.
struct cPoolFill
{
    int mPool;
    int mPhysicsMode;
    int mCount;
};

// The fill order is part of the level's entity order, which every peer shares.
constexpr cPoolFill POOL_FILLS[] = {
    {BULLET_POOL_GRENADE, 1, 255},
    {BULLET_POOL_ROCKET, 1, 100},
    {BULLET_POOL_FLAK, 0, 100},
    {BULLET_POOL_SPRAY, 1, 200},
    {BULLET_POOL_MORTAR, 1, 10},
};
}

void cBulletSubPool::Fill(int count, int poolIndex, int physicsMode, const char* model)
{
    mFree.clear();
    mInUse.clear();
    mPhysicsMode = physicsMode;
    mFree.reserve(static_cast<size_t>(std::max(count, 0)));
    mInUse.reserve(static_cast<size_t>(std::max(count, 0)));
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        auto* bullet = dynamic_cast<cBullet*>(Vision::Game().CreateEntity("cBullet", origin));
        // A failed creation ends the fill early, leaving a smaller but usable pool.
        if (!bullet)
            break;
        bullet->SetModelFile(model);
        bullet->SetPoolPlace(poolIndex, physicsMode);
        // A waiting bullet neither thinks nor is listed, and it is parked at PARK_HEIGHT until a
        // launch places it.
        bullet->SetThinkFunctionStatus(false);
        bullet->SetListed(false);
        bullet->Teleport(VisVector_cl(0.0f, 0.0f, cBulletPoolManager::PARK_HEIGHT));
        mFree.push_back(bullet);
    }
}

cBullet* cBulletSubPool::Take()
{
    if (mFree.empty())
        return nullptr;
    // Taken from the front while GiveBack appends at the end, so the bullet that has waited
    // longest flies next.
    cBullet* bullet = mFree.front();
    mFree.erase(mFree.begin());
    mInUse.push_back(bullet);
    bullet->SetListed(true);
    bullet->SetPoolPlace(bullet->GetHomePool(), mPhysicsMode);
    return bullet;
}

void cBulletSubPool::GiveBack(cBullet* bullet)
{
    const auto found = std::find(mInUse.begin(), mInUse.end(), bullet);
    // A bullet that is not in use is ignored. Without this a double return would list it as free
    // twice, and two launches could share one entity.
    if (found == mInUse.end())
        return;
    mInUse.erase(found);
    mFree.push_back(bullet);
    bullet->SetListed(false);
}

void cBulletSubPool::Release()
{
    while (!mInUse.empty())
    {
        cBullet* bullet = mInUse.back();
        // Ended without blast: nothing is hurt by a level going away.
        bullet->Die(false, nullptr, VisVector_cl(0.0f, 0.0f, 0.0f), 0.0f);
        bullet->ReturnToPool();
        // Normally ReturnToPool takes the bullet off the list; if it is still last it is removed
        // here, so the loop cannot stall on it.
        if (!mInUse.empty() && mInUse.back() == bullet)
            mInUse.pop_back();
    }
    mFree.clear();
    mInUse.clear();
}

// Only compares the pointer and never follows it, so it can be called for a bullet that is being
// destroyed.
void cBulletSubPool::Forget(const cBullet* bullet)
{
    std::erase(mFree, bullet);
    std::erase(mInUse, bullet);
}

void cBulletPoolManager::Create()
{
    if (sInstance)
        return;
    sInstance = new cBulletPoolManager();
    for (const cPoolFill& fill : POOL_FILLS)
        sInstance->mPools[fill.mPool][fill.mPhysicsMode].Fill(fill.mCount, fill.mPool, fill.mPhysicsMode,
                                                              GetPoolModel(fill.mPool));
}

void cBulletPoolManager::Destroy()
{
    cBulletPoolManager* pools = sInstance;
    if (!pools)
        return;
    for (auto& pool : pools->mPools)
        for (cBulletSubPool& subPool : pool)
            subPool.Release();
    // Cleared only after the release, so that code run by Die and ReturnToPool can still reach the
    // manager.
    sInstance = nullptr;
    delete pools;
}

const char* cBulletPoolManager::GetPoolModel(int pool)
{
    if (pool == BULLET_POOL_ROCKET)
        return ROCKET_MODEL;
    if (pool == BULLET_POOL_GRENADE || pool == BULLET_POOL_MORTAR)
        return MORTAR_MODEL;
    return "";
}

cBulletSubPool* cBulletPoolManager::GetSubPool(int pool, int subPool)
{
    if (pool < 0 || pool >= POOL_COUNT || subPool < 0 || subPool >= SUB_POOL_COUNT)
        return nullptr;
    return &mPools[pool][subPool];
}

// Null means either an index out of range or a sub-pool with no free bullet; callers cannot tell
// the two apart.
cBullet* cBulletPoolManager::Take(int pool, int subPool)
{
    cBulletSubPool* from = GetSubPool(pool, subPool);
    return from ? from->Take() : nullptr;
}

// Taking and returning bullets leaves this sum unchanged; Forget lowers it.
int cBulletPoolManager::GetTotalCount() const
{
    int total = 0;
    for (const auto& pool : mPools)
        for (const cBulletSubPool& subPool : pool)
            total += subPool.GetFreeCount() + subPool.GetInUseCount();
    return total;
}

int cBulletPoolManager::GetInUseCount() const
{
    int total = 0;
    for (const auto& pool : mPools)
        for (const cBulletSubPool& subPool : pool)
            total += subPool.GetInUseCount();
    return total;
}

void cBulletPoolManager::Forget(const cBullet* bullet)
{
    for (auto& pool : mPools)
        for (cBulletSubPool& subPool : pool)
            subPool.Forget(bullet);
}

void cBulletSubPool::DivertToChaff(cChaff& chaff) const
{
    // The owner decides who counts as an enemy, so chaff without one diverts nothing.
    const cAiUnit* owner = chaff.GetOwner();
    if (!owner)
        return;
    const VisVector_cl at = chaff.GetPhysicsPosition();
    const float range = chaff.GetRange();
    // A diversion never changes the list, but a held rocket must not be taken twice.
    for (cBullet* bullet : mInUse)
    {
        if (!bullet || !bullet->IsActiveFlight() || !bullet->IsChaffBait() ||
            bullet->GetPoolType() != BULLET_POOL_ROCKET)
            continue;
        // Rockets whose shooter is gone, dead or not an AI unit keep their target.
        const auto* shooter = dynamic_cast<const cAiUnit*>(bullet->GetShooter());
        if (!shooter || !shooter->IsAlive() || !owner->IsEnemyOf(*shooter))
            continue;
        // A distance equal to the range still counts, and a NaN distance is skipped because the
        // test is negated.
        if (!(bullet->GetPhysicsPosition().GetDistanceTo(at) <= range))
            continue;
        if (chaff.IsHoldOnly())
            chaff.HoldBullet(bullet);
        else
            bullet->DivertToChaff(chaff);
    }
}

void cBulletPoolManager::DivertToChaff(cChaff& chaff)
{
    // Grenade sub-pools are searched too, but the filter goes by each bullet's current pool type,
    // so only those reporting the rocket type are affected.
    for (int pool : {BULLET_POOL_GRENADE, BULLET_POOL_ROCKET})
        for (int subPool : {0, 1})
            mPools[pool][subPool].DivertToChaff(chaff);
}
