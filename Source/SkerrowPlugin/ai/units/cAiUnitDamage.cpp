// Where hits on a unit enter: cover, player involvement, the controlling player's HUD,
// damage over time; and the burn a dying kill carries.
#include "ai/units/cAiUnit.h"
#include "ai/nav/cUnitPathFollower.h"

#include "MyGameManager.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"
#include "weapons/cWeapon.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float HIT_DIRECTION_SECONDS = 1.5f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;

// The teams a player's hit on counts as a hit on the enemy.
bool IsEnemyTeam(int team)
{
    switch (team)
    {
    case 1:   // Enemy
    case 7:   // Only_Player_Enemy
    case 8:   // Only_Friendly_Enemy
    case 9:   // Enemy2
    case 10:  // Enemy3
        return true;
    default:
        return false;
    }
}

VisVector_cl CentreOf(const cRefTargetEntity& entity)
{
    if (const auto* physics = dynamic_cast<const cPhysXEntity*>(&entity))
        return physics->GetCenterOfMassPosition();
    return entity.GetPosition();
}
}

void cAiUnit::SetCoverState(bool inCover, bool shieldsTarget, float protection)
{
    mCover.mInCover = inCover;
    mCover.mShieldsTarget = shieldsTarget;
    mCover.mProtection = std::isfinite(protection) ? protection : 0.0f;
}

bool cAiUnit::IsCoverSafeFromTarget() const
{
    return mCover.mInCover && (mCover.mShieldsTarget || !mTarget.Get());
}

void cAiUnit::OnHit(const cDamageInfo& damage, float delaySeconds)
{
    cDamageInfo hit = damage;
    // The target may have moved round the cover since the unit sat down.
    if (mPathFollower)
        mPathFollower->SyncUnitCover();
    // Good cover takes most of the hit, whichever side it came from.
    if (IsCoverSafeFromTarget())
        hit.mDamage *= COVER_DAMAGE_SHARE;

    cRefTargetEntity* attacker = damage.mAttacker.Get();
    auto* attackerUnit = dynamic_cast<cAiUnit*>(attacker);
    const bool byPlayer = attackerUnit && attackerUnit->IsControlledByLocalPlayer();
    if (byPlayer && IsEnemyTeam(mTeam))
        hit.mPlayerInvolvement = 1;
    else if (!byPlayer && IsControlledByLocalPlayer())
        hit.mPlayerInvolvement = 2;

    cBaseEntity::OnHit(hit, delaySeconds);

    if (cPlayer* player = GetLocalController())
    {
        player->OnControlledUnitHit(*this, damage);
        if (cPlayerHud* hud = player->GetHud())
        {
            VisVector_cl direction = damage.mHitDirection;
            if (attacker)
                direction = CentreOf(*attacker) - GetCenterOfMassPosition();
            hud->SetHitDirection(std::atan2(direction.y, direction.x) * RADIANS_TO_DEGREES, HIT_DIRECTION_SECONDS);
        }
    }

    if (damage.mWeaponType == DAMAGE_KIND_NO_AFTEREFFECTS || !attackerUnit)
        return;
    const cWeapon* weapon =
        attackerUnit->GetWeapons().GetActiveWeaponInGroup(damage.mPrimarySet, damage.mWeaponGroup);
    // Without a message to take the hit stays a plain hit.
    if (weapon && weapon->GetContinuousDamage() > 0.0f)
        (void)SendBurn(weapon->GetContinuousDamageTimerDefault(), weapon->GetContinuousDamage(), false);
    if (byPlayer && attackerUnit->IsEnemyOf(*this))
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            (void)mission->GetMusicManager();   // the combat notice has no effect in this game
}

void cAiUnit::ApplyDamage(float damage, float factor, bool ignoreArmor, float)
{
    cPlayer* player = GetLocalController();
    if (player)
        if (const cGuiOverlay* overlay = cGuiOverlay::Instance(); overlay && overlay->IsHidden())
            return;
    const float armour = mArmor;
    if (mCover.mInCover)
        mArmor = mCover.mProtection;
    if (player)
        factor *= player->GetDamageFactor(this);
    cBaseEntity::ApplyDamage(damage, factor, ignoreArmor, 0.0f);
    mArmor = armour;
    if (cTrafficComponent* traffic = mTraffic.Get())
        traffic->OnDamaged();
}

float cAiUnit::GetKillBurnTime() const
{
    const VisVector_cl velocity = cPhysXEntity::GetVelocity();
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const float slowdown = std::isfinite(speed) ? std::min(speed / 150.0f, 2.0f) : 2.0f;
    return 2.0f + cMersenneTwister::Global().NextFloat() - slowdown;
}
