/*
 * Damages the entities around a point, less with distance and later with distance. CollectTargets
 * fills a fixed hit list, which two paths walk: ApplyEntityBlast takes the damage amount from the
 * class, while Apply uses the damage description in mDamage and adds team shares, helicopter
 * pushes and a panic report. Both need a class from Set and do nothing without one. Both append to
 * the hit list, so a reused object needs Set or Reset before its next blast.
 */
#include "physics/cBlastDamage.h"

#include "MyGameManager.h"
#include "ai/units/TeamRelations.h"
#include "ai/units/cAiUnit.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/heli/cHeliAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityClass.h"
#include "entities/cSpatialGrid.h"
#include "mission/cMission.h"
#include "physics/cBlastReactions.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cmath>

namespace
{
cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// Difficulty 2 stands in when no mission is running.
int MissionDifficulty()
{
    const cMission* mission = Mission();
    return mission ? mission->mDifficulty : 2;
}

// Refuses NaN and infinity as well as zero and below, because hit delays are computed as distance
// / speed.
bool IsUsableBlastSpeed(float unitsPerSecond) { return std::isfinite(unitsPerSecond) && unitsPerSecond > 0.0f; }

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Full damage within the inner eleventh of the radius, falling to none at its edge.
float Falloff(float radius, float distance) { return std::min(1.0f, (radius - distance) * 1.1f / radius); }

// The share of the damage the attacker's blast does to the entity: units the attacker does not
// fight take less, planes on paths of a team it does not attack take none.
float TeamShare(const cAiUnit* attacker, const cBaseEntity& entity)
{
    // A blast whose attacker is not a unit has no side to spare, so it does full damage.
    if (!attacker)
        return 1.0f;
    if (const auto* unit = dynamic_cast<const cAiUnit*>(&entity))
        return unit->IsEnemyOf(*attacker) ? 1.0f : cBlastDamage::FRIENDLY_SHARE;
    if (dynamic_cast<const cAirPlaneOnPath*>(&entity))
    {
        const cEntityClass* configuration = entity.GetEntityClass();
        if (!configuration)
            return 1.0f;
        // The plane's side comes from its class, not from the plane: mFriendly puts it on the
        // player's team, otherwise on the enemy's.
        const int planeTeam = configuration->mFriendly ? cAiUnit::TEAM_PLAYER : cAiUnit::TEAM_ENEMY;
        return TeamRelation_Attacks(attacker->GetTeam(), planeTeam) ? 1.0f : 0.0f;
    }
    return 1.0f;
}
}

void cBlastDamage::SetBlastSpeed(float unitsPerSecond)
{
    // Without a mission there is nowhere to keep the speed, and the call has no effect.
    if (cMission* mission = Mission())
        mission->mBlastDamageSpeed = IsUsableBlastSpeed(unitsPerSecond) ? unitsPerSecond : DEFAULT_BLAST_SPEED;
}

float cBlastDamage::GetBlastSpeed()
{
    // A divisor: a speed that is not positive keeps the default.
    const cMission* mission = Mission();
    return mission && IsUsableBlastSpeed(mission->mBlastDamageSpeed) ? mission->mBlastDamageSpeed
                                                                       : DEFAULT_BLAST_SPEED;
}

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
    mDamage.Clear();
}

// Unlike Reset this leaves mRangeScale as it stands. It also clears mDamage, so the damage
// description has to be filled in after this call, not before.
void cBlastDamage::Set(const cEntityClass* entityClass, cBaseEntity* source)
{
    mClass = entityClass;
    mSource = source ? source->GetHandle() : cEntityHandle();
    mDirectHit = cEntityHandle();
    mPosition = source ? source->GetPosition() : VisVector_cl(0.0f, 0.0f, 0.0f);
    mPosition.w = 1.0f;
    mDamageScale = 1.0f;
    // Clearing the used front of the array is enough, because the loops over the hits stop at
    // mHitCount.
    for (int i = 0; i < mHitCount; ++i)
        mHits[i] = cEntityHandle();
    mHitCount = 0;
    mDamage.Clear();
    mExtraReach = 0.0f;
}

void cBlastDamage::SetPosition(const VisVector_cl& position)
{
    mPosition = position;
    mPosition.w = 1.0f;
    mDamage.mHitPosition = mPosition;
}

// Replaces the whole description, including the hit position that SetPosition wrote, so the later
// of the two calls decides it. The blast centre mPosition is not touched.
void cBlastDamage::SetDamageInfo(const cDamageInfo& damage) { mDamage = damage; }

float cBlastDamage::GetDamageRadius() const
{
    if (!mClass)
        return 0.0f;
    const auto* attacker = dynamic_cast<const cAiUnit*>(mDamage.mAttacker.Get());
    if (!attacker)
        return mClass->mDamageRange;
    // The modifier is a percentage: 20 turns a range of 10 into 12.
    return mClass->mDamageRange * (1.0f + attacker->GetDamageRangeModifier() / 100.0f);
}

void cBlastDamage::CollectTargets(const VisVector_cl& position, float reach, cBaseEntity* directHit)
{
    // Below one unit the grid is not searched, and the direct hit is the one entity that can be
    // added.
    if (reach >= 1.0f)
    {
        const cUnitRegistry* registry = cUnitRegistry::Instance();
        if (cSpatialGrid* grid = registry ? registry->GetEntityGrid() : nullptr)
            (void)grid->QueryCircleWithSize(position, reach, CELL_MARGIN, mHits, mHitCount, MAX_HITS, MAX_HITS);
    }
    // The direct hit is added even when the grid did not return it, unless the list is full. The
    // search through the list keeps it from being damaged twice.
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
    // The search covers the longer of the two ranges, since units outside the damage radius may
    // still have to notice the impact.
    const float reach = std::max(radius, mClass->mHitWarningRange);
    // Written as a negation so that a NaN radius is turned away too.
    if (!(reach >= 1.0f))
        return;
    CollectTargets(mPosition, reach, directHit);
    const float amount = mClass->GetBlastDamage(MissionDifficulty());
    const float speed = GetBlastSpeed();
    for (int i = 0; i < mHitCount; ++i)
    {
        auto* target = dynamic_cast<cBaseEntity*>(mHits[i].Get());
        if (!target || mHits[i] == mSource)
            continue;
        float d = 0.0f;
        // Distance runs to the target's surface, not its centre, and is 0 once the blast lies
        // inside the body. The direct hit counts as 0 wherever it stands.
        if (target != directHit)
            d = std::max(0.0f, Distance(target->GetPhysicsPosition(), mPosition) - target->GetRadius());
        if (d >= reach)
            continue;
        // With radius 110 and d 60 the falloff is 50 * 1.1 / 110 = 0.5; at speed 300 the damage
        // lands 0.2 seconds later. The condition also keeps the radius above 0 for the division in
        // Falloff.
        if (radius > d)
            target->ApplyDamage(amount, mDamageScale * Falloff(radius, d), false, d / speed);
        auto* unit = dynamic_cast<cAiUnit*>(target);
        // A unit without hit points left gets no close-impact notice.
        if (unit && mClass->mHitWarningRange > d && unit->GetHP() > 0.0f && cBlastReactions::sCloseImpact)
            cBlastReactions::sCloseImpact(*unit, mPosition);
    }
}

void cBlastDamage::SetSource(cBaseEntity* source) { mSource = source ? source->GetHandle() : cEntityHandle(); }

void cBlastDamage::SetDirectHit(cBaseEntity* entity) { mDirectHit = entity ? entity->GetHandle() : cEntityHandle(); }

void cBlastDamage::SetDamageInfoFromBullet(const cBullet& bullet)
{
    cDamageInfo& info = mDamage;
    info.Clear();
    info.mHitPosition = bullet.GetPhysicsPosition();
    info.mHitDirection = bullet.GetFlightVelocity().GetNormalized();
    info.mHitDirection.w = 1.0f;
    info.mDamage = bullet.GetBlastDamage();
    // Provisional: ApplyToEntity works out a new factor for each victim from mDamageScale.
    info.mFactor = mDamageScale;
    if (cRefTargetEntity* shooter = bullet.GetShooter())
        info.mAttacker = shooter->GetHandle();
    info.mWeaponType = bullet.GetPoolType();
    // ApplyToEntity compares this peer with the victim's to decide whether the direct hit stands.
    info.mOwnerPeer = bullet.GetNetworkOwner();
    info.mSource = bullet.GetHandle();
    const cBulletClass* bulletClass = bullet.GetBulletClass();
    info.mSpeed = bulletClass ? bulletClass->mSpeed : 0.0f;
    const cWeapon* weapon = bullet.GetWeapon();
    // A bullet without a weapon is filed under the primary set, group 0, weapon 0; ReportPanic
    // later looks the weapon up by set and group.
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
    // mRangeScale changes which entities are collected, not how they are judged: ApplyToEntity
    // measures against the unscaled ranges again.
    const float scaledReach = reach * mRangeScale;
    if (!(scaledReach >= 1.0f))
        return;
    // Has to be set before the loop, because ApplyToEntity recognises the direct hit by this
    // handle.
    mDirectHit = directHit ? directHit->GetHandle() : cEntityHandle();
    CollectTargets(mPosition, scaledReach, directHit);
    for (int i = 0; i < mHitCount; ++i)
    {
        auto* target = dynamic_cast<cBaseEntity*>(mHits[i].Get());
        if (target && mHits[i] != mSource)
            ApplyToEntity(target);
    }
    const cMission* mission = Mission();
    if (mClass->mImpulseRange > 0.0f && mission && mission->IsEnabledBrokenControl())
        PushHelicopters();
    ReportPanic();
}

void cBlastDamage::ApplyToEntity(cBaseEntity* entity)
{
    if (!entity || !mClass)
        return;
    const float radius = GetDamageRadius();
    const float reach = std::max(radius, mClass->mHitWarningRange);
    // mExtraReach counts as if the body were larger: a centre 100 away with radius 20 and extra
    // reach 10 gives d = 70.
    float d = std::max(0.0f, Distance(entity->GetBoundsCentre(), mPosition) - (entity->GetRadius() + mExtraReach));
    // The peer that owns the shot decided the direct hit; a copy elsewhere must not judge it again.
    if (entity->GetHandle() == mDirectHit && entity->GetNetworkOwner() == mDamage.mOwnerPeer)
        d = 0.0f;
    if (!(d < reach))
        return;
    if (radius > d)
    {
        const auto* attacker = dynamic_cast<const cAiUnit*>(mDamage.mAttacker.Get());
        // A copy per victim keeps mDamage unchanged for the following targets and for ReportPanic.
        cDamageInfo damage = mDamage;
        damage.mVictim = entity->GetHandle();
        // The three shares multiply: falloff 0.5 on a unit the attacker does not fight, with scale
        // 1, gives 0.5 * 0.3 = 0.15.
        damage.mFactor = Falloff(radius, d) * TeamShare(attacker, *entity) * mDamageScale;
        entity->OnHit(damage, d / GetBlastSpeed());
    }
    auto* unit = dynamic_cast<cAiUnit*>(entity);
    if (unit && mClass->mHitWarningRange > d && cBlastReactions::sCloseImpact)
        cBlastReactions::sCloseImpact(*unit, mPosition);
}

void cBlastDamage::PushHelicopters() const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    cSpatialGrid* grid = registry ? registry->GetUnitGrid() : nullptr;
    if (!grid)
        return;
    const float range = mClass->mImpulseRange;
    // Static: no allocation per blast; emptied before each query.
    static cEntityHandle pushed[MAX_PUSHED_UNITS];
    int count = 0;
    (void)grid->QueryCircleWithSize(mPosition, range, CELL_MARGIN, pushed, count, MAX_PUSHED_UNITS,
                                    MAX_PUSHED_UNITS);
    for (int i = 0; i < count; ++i)
    {
        auto* heli = dynamic_cast<cHeliAI*>(pushed[i].Get());
        // The array outlives the call, so each handle is dropped as soon as it has been read.
        pushed[i] = cEntityHandle();
        if (!heli)
            continue;
        const VisVector_cl& at = heli->GetPosition();
        const float dx = at.x - mPosition.x, dy = at.y - mPosition.y;
        const float planar = std::sqrt(dx * dx + dy * dy);
        // Height is ignored. Closer than 0.1 there is no usable direction to push in, and the
        // division by planar below would blow up.
        if (!(planar > 0.1f && planar < range))
            continue;
        // With range 100, planar 50, power 2 and force size 8 the push is 0.5 * 0.5 * 8 = 2,
        // pointing away from the blast.
        const float force = std::pow(1.0f - planar / range, mClass->mImpulseRangePowValue) * mClass->mImpulseForceSize;
        if (cBlastReactions::sAddImpulse)
            cBlastReactions::sAddImpulse(*heli, VisVector_cl(dx / planar * force, dy / planar * force, 0.0f),
                                         mClass->mImpulseForceTime);
        const float shake = std::min(mClass->mImpulseCamShakeMax, mClass->mImpulseCamShakeMul * force);
        cPlayer* first = heli->mLocalControllers[0];
        cPlayer* second = heli->mLocalControllers[1];
        // When one player holds both controller places the second entry becomes null, so the
        // camera is not shaken twice.
        for (cPlayer* player : {first, second != first ? second : nullptr})
        {
            if (cPlayerTPSGameCamera* camera = player ? player->GetTPSCamera() : nullptr)
                camera->AddCameraShake(shake, SHAKE_SECONDS, 0, 0);
        }
    }
}

void cBlastDamage::ReportPanic() const
{
    auto* attacker = dynamic_cast<cAiUnit*>(mDamage.mAttacker.Get());
    if (!attacker || !cBlastReactions::sAddPanicSource)
        return;
    const cWeapon* weapon = attacker->GetWeapons().GetActiveWeaponInGroup(mDamage.mPrimarySet, mDamage.mWeaponGroup);
    // A missing weapon or callback gives range 0; the source is still reported.
    const float range = weapon && cBlastReactions::sPanicRangeOf ? cBlastReactions::sPanicRangeOf(*weapon) : 0.0f;
    cBlastReactions::sAddPanicSource(*attacker, mPosition, range);
}
