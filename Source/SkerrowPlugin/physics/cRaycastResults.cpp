/*
 * Reduces the hits of one ray to an answer: the closest hit that counts, or whether a target
 * stands clear of obstacles. PerformRaycast hands the query to the physics module, hits arrive
 * through onHit, and the caller then reads the query's fields. Each hit is compared with the one
 * kept so far, so a reused query needs a Reset first, or an old near hit would beat the new ones.
 */
#include "physics/cRaycastResults.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "entities/cPhysXEntity.h"
#include "entities/cStaticBaseEntity.h"

#include "Physics/vPhysXActor.h"
#include "Vision/VisionApp_cl.h"

namespace
{
constexpr uint32_t INACTIVE_BIT = 1u << VIS_PHYSX_INACTIVE_GROUP;

// The range test comes before the shift, since shifting by a negative count or by 32 and more is
// undefined; such a group counts as absent from the mask.
bool GroupBitSet(uint32_t mask, int group) { return group >= 0 && group < 32 && (mask & (1u << group)) != 0; }
}

cRaycastClosestResult::cRaycastClosestResult(uint32_t mask, const VisBaseEntity_cl* ignored)
    : mMask(mask)
    , mIgnored(ignored)
{
}

void cRaycastClosestResult::Reset()
{
    VisPhysicsRaycastBase_cl::Reset();
    mHit = false;
    mClosest = VisPhysicsHit_cl();
    mMask = 0xFFFFFFFFu;
    mIgnored = nullptr;
}

bool cRaycastClosestResult::Counts(const VisPhysicsHit_cl& hit) const
{
    if (mIgnored && hit.pHitObject == mIgnored)
        return false;
    if (hit.eHitType == VIS_PHYSX_HIT_INACTIVE)
        return (mMask & INACTIVE_BIT) != 0;
    if (const auto* entity = dynamic_cast<const cPhysXEntity*>(hit.pHitObject))
        return GroupBitSet(mMask, entity->GetCollisionGroup());
    return true;
}

bool cRaycastClosestResult::onHit(VisPhysicsHit_cl& hit)
{
    if (Counts(hit) && hit.fHitFraction < mClosest.fHitFraction)
    {
        mClosest = hit;
        mHit = true;
    }
    return true;
}

void cRaycastClosestResultStaticGeometryCollision::Reset()
{
    cRaycastClosestResult::Reset();
    mStaticGeometryTaken = false;
}

bool cRaycastClosestResultStaticGeometryCollision::onHit(VisPhysicsHit_cl& hit)
{
    if (mStaticGeometryTaken)
        return true;
    // Static geometry skips the mask and the distance test: a hit at 0.7 replaces an entity
    // already kept at 0.2.
    if (hit.eHitType == VIS_PHYSX_HIT_STATIC_GEOMETRY)
    {
        mClosest = hit;
        mHit = true;
        mStaticGeometryTaken = true;
        return true;
    }
    return cRaycastClosestResult::onHit(hit);
}

cLineOfSightReport::cLineOfSightReport(const cPhysXEntity* shooter, const cPhysXEntity* target)
    : mShooter(shooter)
    , mTarget(target)
{
    const auto* shooterUnit = dynamic_cast<const cAiUnit*>(shooter);
    mShooterIsPlayer = shooterUnit && shooterUnit->GetLocalController() != nullptr;
    mTargetUnit = dynamic_cast<const cAiUnit*>(target);
}

void cLineOfSightReport::Reset()
{
    VisPhysicsRaycastBase_cl::Reset();
    mTargetFraction = TARGET_NOT_MET;
    mBlocking = VisPhysicsHit_cl();
}

bool cLineOfSightReport::AddIgnored(const cPhysXEntity* entity)
{
    if (mIgnoredCount >= MAX_IGNORED)
        return false;
    mIgnoredEntities[mIgnoredCount++] = entity;
    return true;
}

bool cLineOfSightReport::onHit(VisPhysicsHit_cl& hit)
{
    const float fraction = hit.fHitFraction;
    if (fraction > mBlocking.fHitFraction)
        return true;
    if (const auto* entity = dynamic_cast<const cPhysXEntity*>(hit.pHitObject))
    {
        if (entity == mTarget)
        {
            mTargetFraction = fraction;
            return true;
        }
        if (entity == mShooter)
            return true;
        const vPhysXActor* actor = entity->GetActor();
        // A dynamic body, or an entity without an actor, lets the view through unless it is a
        // cStaticBaseEntity.
        const bool solid = (actor && !actor->IsDynamic()) || dynamic_cast<const cStaticBaseEntity*>(entity);
        if (!solid)
            return true;
        // For a shooter without a local controller a solid unit blocks only as that shooter's
        // enemy; a shooter that is no unit itself sees past units.
        if (!mShooterIsPlayer)
        {
            const auto* unit = dynamic_cast<const cAiUnit*>(entity);
            const auto* shooterUnit = dynamic_cast<const cAiUnit*>(mShooter);
            if (unit && !(shooterUnit && unit->IsEnemyOf(*shooterUnit)))
                return true;
        }
        for (uint32_t i = 0; i < mIgnoredCount; ++i)
            if (mIgnoredEntities[i] == entity)
                return true;
    }
    // Until the target is reported its fraction stands at 1.2, past the ray's end at 1, so an
    // obstacle reported earlier is kept. With the target at 0.6, a wall at 0.4 blocks and one at
    // 0.6 does not.
    if (fraction < mTargetFraction)
    {
        mBlocking = hit;
        return false;
    }
    return true;
}

void PerformRaycast(cRaycastScene*, VisPhysicsRaycastBase_cl& query)
{
    if (IVisPhysicsModule_cl* module = MyGameManager::GlobalManager().GetPhysicsModule())
        module->PerformRaycast(&query);
}
