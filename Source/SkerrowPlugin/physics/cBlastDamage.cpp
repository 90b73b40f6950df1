#include "physics/cBlastDamage.h"

#include "MyGameManager.h"
#include "ai/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityClass.h"
#include "entities/cSpatialGrid.h"
#include "mission/cMission.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cmath>

namespace
{
float gBlastSpeed = cBlastDamage::DEFAULT_BLAST_SPEED;

int MissionDifficulty()
{
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    return mission ? mission->mDifficulty : 2;
}

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}

void cBlastDamage::SetBlastSpeed(float unitsPerSecond)
{
    // A divisor: a speed that is not positive keeps the default.
    gBlastSpeed = std::isfinite(unitsPerSecond) && unitsPerSecond > 0.0f ? unitsPerSecond : DEFAULT_BLAST_SPEED;
}

float cBlastDamage::GetBlastSpeed() { return gBlastSpeed; }

void cBlastDamage::Reset()
{
    for (cEntityHandle& hit : mHits)
        hit = cEntityHandle();
    mHitCount = 0;
    mPosition = VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f);
    mDamageScale = 1.0f;
    mExtraReach = 0.0f;
    mRangeScale = 1.0f;
    mClass = nullptr;
    mSource = cEntityHandle();
    mDirectHit = cEntityHandle();
    mDamageInfo.Clear();
}

void cBlastDamage::Set(const cEntityClass* entityClass, cBaseEntity* source)
{
    mClass = entityClass;
    mSource = source ? source->GetHandle() : cEntityHandle();
    mPosition = source ? source->GetPosition() : VisVector_cl(0.0f, 0.0f, 0.0f);
    mPosition.w = 1.0f;
    mDamageScale = 1.0f;
    for (int i = 0; i < mHitCount; ++i)
        mHits[i] = cEntityHandle();
    mHitCount = 0;
    mExtraReach = 0.0f;
    mDirectHit = cEntityHandle();
    mDamageInfo.Clear();
}

void cBlastDamage::SetPosition(const VisVector_cl& position)
{
    mPosition = position;
    mPosition.w = 1.0f;
    mDamageInfo.mHitPosition = mPosition;
}

float cBlastDamage::GetDamageRadius() const { return mClass ? mClass->mDamageRange : 0.0f; }

void cBlastDamage::CollectTargets(const VisVector_cl& position, float reach, cBaseEntity* directHit)
{
    if (reach >= 1.0f)
    {
        const cUnitRegistry* registry = cUnitRegistry::Instance();
        if (cSpatialGrid* grid = registry ? registry->GetEntityGrid() : nullptr)
            (void)grid->QueryCircleWithSize(position, reach, CELL_MARGIN, mHits, mHitCount, MAX_HITS, MAX_HITS);
    }
    if (directHit && mHitCount < MAX_HITS)
    {
        const cEntityHandle handle = directHit->GetHandle();
        if (std::find(mHits, mHits + mHitCount, handle) == mHits + mHitCount)
            mHits[mHitCount++] = handle;
    }
}

void cBlastDamage::ApplyEntityBlast(cBaseEntity* directHit)
{
    if (!mClass)
        return;
    const float radius = GetDamageRadius();
    const float reach = std::max(radius, mClass->mHitWarningRange);
    if (!(reach >= 1.0f))
        return;
    CollectTargets(mPosition, reach, directHit);
    const float amount = mClass->GetBlastDamage(MissionDifficulty());
    for (int i = 0; i < mHitCount; ++i)
    {
        auto* target = dynamic_cast<cBaseEntity*>(mHits[i].Get());
        if (!target || mHits[i] == mSource)
            continue;
        float d = 0.0f;
        if (target != directHit)
            d = std::max(0.0f, Distance(target->GetPhysicsPosition(), mPosition) - target->GetRadius());
        if (d >= reach || !(radius > d))
            continue;
        // Full damage within the inner eleventh of the radius, falling to none at its edge.
        const float falloff = std::min(1.0f, (radius - d) * 1.1f / radius);
        target->ApplyDamage(amount, mDamageScale * falloff, false, d / gBlastSpeed);
    }
}

void cBlastDamage::SetSource(cBaseEntity* source) { mSource = source ? source->GetHandle() : cEntityHandle(); }

void cBlastDamage::SetDirectHit(cBaseEntity* entity) { mDirectHit = entity ? entity->GetHandle() : cEntityHandle(); }

void cBlastDamage::SetDamageInfoFromBullet(const cBullet& bullet)
{
    cDamageInfo& info = mDamageInfo;
    info.Clear();
    info.mHitPosition = bullet.GetPhysicsPosition();
    info.mHitDirection = bullet.GetFlightVelocity().GetNormalized();
    info.mHitDirection.w = 1.0f;
    info.mDamage = bullet.GetBlastDamage();
    info.mFactor = mDamageScale;
    if (cRefTargetEntity* shooter = bullet.GetShooter())
        info.mAttacker = shooter->GetHandle();
    info.mWeaponType = bullet.GetPoolType();
    info.mOwnerPeer = bullet.GetNetworkOwner();
    info.mSource = bullet.GetHandle();
    const cBulletClass* bulletClass = bullet.GetBulletClass();
    info.mSpeed = bulletClass ? bulletClass->mSpeed : 0.0f;
    const cWeapon* weapon = bullet.GetWeapon();
    info.mPrimarySet = weapon ? weapon->IsInPrimarySet() : true;
    info.mWeaponGroup = weapon ? weapon->GetGroupIndex() : 0;
    info.mWeaponNumber = weapon ? weapon->GetIndexInGroup() : 0;
}

void cBlastDamage::Apply(cBaseEntity* directHit)
{
    if (!mClass)
        return;
    const float reach = std::max(GetDamageRadius(), mClass->mHitWarningRange);
    if (!(reach >= 1.0f))
        return;
    const float scaledReach = reach * mRangeScale;
    if (!(scaledReach >= 1.0f))
        return;
    mDirectHit = directHit ? directHit->GetHandle() : cEntityHandle();
    CollectTargets(mPosition, scaledReach, directHit);
    for (int i = 0; i < mHitCount; ++i)
    {
        auto* target = dynamic_cast<cBaseEntity*>(mHits[i].Get());
        if (target && mHits[i] != mSource)
            ApplyToEntity(target);
    }
}

void cBlastDamage::ApplyToEntity(cBaseEntity* entity)
{
    if (!entity || !mClass)
        return;
    const float radius = GetDamageRadius();
    const float reach = std::max(radius, mClass->mHitWarningRange);
    float d = 0.0f;
    const bool direct = mDirectHit == entity->GetHandle();
    if (!(direct && entity->GetNetworkOwner() == mDamageInfo.mOwnerPeer))
        d = std::max(0.0f, Distance(entity->GetPhysicsPosition(), mPosition) - entity->GetRadius() - mExtraReach);
    if (d >= reach || !(radius > d))
        return;
    const float falloff = std::min(1.0f, (radius - d) * 1.1f / radius);
    cDamageInfo info = mDamageInfo;
    info.mVictim = entity->GetHandle();
    info.mFactor = falloff * mDamageScale;
    entity->OnHit(info, d / gBlastSpeed);
}
