/*
 * Solves a gravity arc and turns the barrel along it. Each step UpdateKind picks an aim point,
 * asks SolveFlightTime how long a shell needs to get there, and aims above the point by the height
 * the shell will lose on the way. The solved time is kept in mFlightTime and leads a moving target
 * on the next step. Fire then sends the message that PrepareShot builds from the current muzzle
 * and aim.
 */
#include "weapons/cWeaponBallistic.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "core/cSettingsDatabase.h"
#include "entities/cPhysXEntity.h"
#include "msggen/msGenCreateBullet.h"
#include "player/cPlayer.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletClass.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
// The arc is solved on a tenth of every length: the same times, smaller powers.
constexpr float ARC_SCALE = 0.1f;
}

cWeaponBallistic::cWeaponBallistic(cAiUnit* owner)
    : cWeapon(owner, "Ballistic"), mMaxPitch(DEFAULT_MAX_PITCH_DEGREES * DEG_TO_RAD)
{
    mPoolIndex = BULLET_POOL_GRENADE;
    mCanStartFiring = true;
    mStoredPitch = mMinPitch;
}

void cWeaponBallistic::Load(const char* settingsName)
{
    // The common load comes first, so nothing it does to mIgnoreLineOfSight can undo the setting
    // below.
    cWeapon::Load(settingsName);
    // Shells fly over what stands between: their targets are never dropped for want of sight.
    if (TakesBullets())
        mIgnoreLineOfSight = true;
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsName || !*settingsName)
        return;
    bool lowAngle = true;
    // The value is copied only when the key is found; without it mUseLowAngle keeps what it had.
    if (settings->GetGroup(settingsName).GetBool("UseLowAngle", &lowAngle))
        mUseLowAngle = lowAngle;
}

bool cWeaponBallistic::CanTarget(const cRefTargetEntity* entity) const
{
    return cWeapon::CanTarget(entity) && mStoredPitch >= mMinPitch && mStoredPitch <= mMaxPitch;
}

bool cWeaponBallistic::SolveFlightTime(const VisVector_cl& offset, float speed, float gravity, bool lowAngle,
                                       float& seconds)
{
    const VisVector_cl d(offset.x * ARC_SCALE, offset.y * ARC_SCALE, offset.z * ARC_SCALE, 0.0f);
    const float v = speed * ARC_SCALE;
    const float g = gravity * ARC_SCALE;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const float b = g * d.z - v * v;
    // A shell aimed g·t²/2 above the target meets it when |d + (0, 0, g·t²/2)| = v·t, a quadratic
    // in t². Its discriminant, with b = g·d.z - v², is b² - g²·d², and a negative one means out of
    // reach. For 100 away on the level, speed 50 and gravity 10, the scaled values give b = -25
    // and disc = 525: the low arc has t² = 4.17, about 2.04 s, and the high one t² = 95.8, about
    // 9.8 s.
    const float disc = b * b - g * g * d2;
    if (!std::isfinite(disc) || disc < 0.0f || !(g > 0.0f))
        return false;
    const float root = std::sqrt(disc);
    float t2 = 0.0f;
    if (lowAngle)
    {
        t2 = (-b - root) / (g * g * 0.5f);
        // Adding this term turns the low solution into the high one. If that is negative too, the
        // test below refuses it.
        if (t2 < 0.0f)
            t2 += root / (g * g * 0.25f);
    }
    else
        t2 = (-b + root) / (g * g * 0.5f);
    if (!(t2 >= 0.0f) || !std::isfinite(t2))
        return false;
    seconds = std::sqrt(t2);
    return true;
}

void cWeaponBallistic::UpdateKind()
{
    if (!TakesBullets())
        return;
    // The negated comparison also catches NaN. The minimum is written into the bullet class
    // itself, and SolveFlightTime needs a gravity above zero.
    if (!(mBulletClass->mBulletGravity >= MIN_GRAVITY))
        mBulletClass->mBulletGravity = MIN_GRAVITY;
    mCanStartFiring = true;
    const cWeaponAim& aim = mMasterWeapon ? mMasterWeapon->GetAim() : mAim;
    const bool playerAim = aim.mPlayerAimCountdown > 0;
    VisVector_cl aimPoint = mTargetPosition;
    // A player's aim or a set weapon target uses mTargetPosition as it stands; only an automatic
    // target is looked up and led.
    if (!playerAim && !mWeaponTarget.Get())
    {
        const cRefTargetEntity* target = mAutoTarget.Get();
        if (!target)
        {
            mStoredPitch = mMinPitch;
            return;
        }
        aimPoint = target->GetPosition();
        if (const auto* body = dynamic_cast<const cPhysXEntity*>(target))
        {
            const VisVector_cl velocity = body->GetVelocity();
            if (std::isfinite(velocity.x) && std::isfinite(velocity.y))
            {
                // The lead uses the flight time of the last solved step: at velocity 10 and 2 s
                // the aim moves 10 * 1.2 * 2 = 24. Height is not led.
                aimPoint.x += velocity.x * LEAD_FACTOR * mFlightTime;
                aimPoint.y += velocity.y * LEAD_FACTOR * mFlightTime;
            }
        }
        aimPoint.w = 1.0f;
        mTargetPosition = aimPoint;
    }
    const VisVector_cl muzzle = mMuzzlePosition;
    const float gravity = mBulletClass->mBulletGravity;
    float seconds = mFlightTime;
    // When no arc reaches, the last solved time stays, so the barrel still follows the target
    // while firing is held back.
    if (SolveFlightTime(aimPoint - muzzle, mBulletClass->mSpeed, gravity, mUseLowAngle, seconds))
        mFlightTime = seconds;
    else
        mCanStartFiring = false;
    const float t2 = mFlightTime * mFlightTime;
    mAimDirection = Weapon_NormalizedOr(VisVector_cl(aimPoint.x - muzzle.x, aimPoint.y - muzzle.y,
                                              t2 * gravity * 0.5f + aimPoint.z - muzzle.z, 0.0f),
                                 mAimDirection);
    // The turret takes the arctangent of the rise, not the elevation itself.
    mTurretPitch = std::clamp(std::atan(mAimDirection.z), mMinPitch, mMaxPitch);
    if (mOwner)
        mOwner->SetTurretPitch(mTurretPitch, mAttachPoint);
}

cMsgCreateBullet* cWeaponBallistic::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(mMuzzlePosition);
    if (!msg)
        return nullptr;
    msg->mCreatePhysics = true;
    AimShotWithError(*msg);
    return msg;
}

void cWeaponBallistic::Fire()
{
    if (!TakesBullets())
        return;
    cMsgCreateBullet* shot = PrepareShot();
    if (!shot)
        return;
    SendCreateBullet(shot);
    // A rocket-pool shell locked on a player's unit warns its first local player.
    const auto* target = dynamic_cast<const cAiUnit*>(GetPhysicsTarget());
    if (mPoolIndex == BULLET_POOL_ROCKET && target && target->IsPlayerControlled())
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->PlaySamLockCue();
}
