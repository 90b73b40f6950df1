/*
 * Finds which weapon aims belong to a player's seat and which entity such an aim is locked on. The
 * seat number picks one weapon from each of the unit's two sets. A lock test casts a ray from the
 * main camera through the weapon's aim point; what it strikes is returned at once, or, for an
 * airstrike weapon, held in the aim itself until misses outlast the grace time. FindLockTarget
 * changes that held lock and its timer though it is const, so how often it is called matters.
 */
#include "player/cPlayer.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "physics/cRaycastResults.h"
#include "weapons/cWeapon.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisRenderContext_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t LOCK_RAY_MASK = 0x3400;
constexpr float STEP = 0.05f;

cWeapon* SeatWeapon(const cRefTargetEntity* controlled, int seat, bool primary)
{
    const auto* unit = dynamic_cast<const cAiUnit*>(controlled);
    if (!unit || seat < 0 || seat >= GUNNER_SLOT_COUNT)
        return nullptr;
    return unit->GetWeapons().GetSet(primary).mSelectedWeapons[seat];
}

// Two local players sharing a helicopter each man the seat of their own weapon set (the co-op
// gunner the first); a player with a helicopter to himself mans its first seat.
int SeatOf(const cPlayer& player)
{
    const cRefTargetEntity* unit = player.GetControlledUnit();
    MyGameManager& game = MyGameManager::GlobalManager();
    for (int index = 0; unit && index < MyGameManager::PLAYER_COUNT; ++index)
        if (const cPlayer* other = game.GetPlayer(index); other && other != &player && other->GetControlledUnit() == unit)
            return std::clamp(player.GetWeaponSet(), 0, GUNNER_SLOT_COUNT - 1);
    return 0;
}
}

cWeaponAim* cPlayer::GetPrimaryWeaponAim() const
{
    cWeapon* weapon = SeatWeapon(mControlledUnit.Get(), SeatOf(*this), true);
    return weapon ? &weapon->GetAim() : nullptr;
}

cWeaponAim* cPlayer::GetSecondaryWeaponAim() const
{
    cWeapon* weapon = SeatWeapon(mControlledUnit.Get(), SeatOf(*this), false);
    return weapon ? &weapon->GetAim() : nullptr;
}

cRefTargetEntity* cPlayer::FindLockTarget(cWeaponAim& aim, float maxDistance) const
{
    cRefTargetEntity* hit = nullptr;
    const VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
    if (context && context->HasCamera() && std::isfinite(maxDistance) && maxDistance > 0.0f)
    {
        const VisVector_cl start = context->GetCameraPosition();
        // The aim point only gives the direction: the ray runs on past it to maxDistance.
        // Normalize must return a length above zero, so an aim point lying on the camera casts
        // nothing.
        VisVector_cl direction = aim.GetAimPoint() - start;
        direction.w = 0.0f;
        if (direction.Normalize() > 0.0f)
        {
            cRaycastClosestResult query(LOCK_RAY_MASK);
            query.vRayStart = start;
            query.vRayEnd = start + direction * maxDistance;
            PerformRaycast(nullptr, query);
            const int kind = query.mClosest.eHitType;
            // Hits of another kind, terrain for instance, end the ray but give no entity, so they
            // count as a miss below.
            if (query.mHit && (kind == VIS_PHYSX_HIT_DYNAMIC || kind == VIS_PHYSX_HIT_STATIC_OBJECT))
                hit = dynamic_cast<cBaseEntity*>(query.mClosest.pHitObject);
        }
    }
    // An airstrike-style weapon of the player's seat keeps its lock through short misses.
    const int seat = SeatOf(*this);
    bool sticky = false;
    for (const bool primary : {true, false})
    {
        cWeapon* current = SeatWeapon(mControlledUnit.Get(), seat, primary);
        cWeapon* first = SeatWeapon(mControlledUnit.Get(), 0, primary);
        if (current && &current->GetAim() == &aim)
            sticky = first && first->GetWeaponGui() == cWeapon::GUI_AIRSTRIKE;
    }
    if (!sticky)
        return hit;
    cRefTargetEntity* locked = aim.mLockTarget.Get();
    if (hit && !locked)
    {
        aim.mLockTarget.Set(hit);
        aim.mLockHoldTime = 0.0f;
    }
    else if (hit && hit == locked)
        aim.mLockHoldTime = 0.0f;
    else
    {
        // Striking a different entity counts as a miss too; the lock never jumps straight from one
        // to the other. With a grace time of 0.12 the third miss in a row (0.15) clears it, and
        // the next hit can lock anew.
        aim.mLockHoldTime += STEP;
        if (aim.mLockHoldTime > mLockGraceTime)
        {
            aim.mLockTarget.Clear();
            aim.mLockHoldTime = 0.0f;
        }
    }
    return aim.mLockTarget.Get();
}

bool cPlayer::IsLockTarget(const cRefTargetEntity* entity, cWeaponAim& aim, float maxDistance) const
{
    if (!entity)
        return false;
    // The player's own target is tested first, and a match there skips the ray and leaves the hold
    // timer untouched.
    return entity == GetTarget() || entity == FindLockTarget(aim, maxDistance);
}
