/*
 * Sets the life of kinematic shells so that they burst around the target's distance. While there
 * is an automatic target, UpdateKind pitches the barrel, redraws the burst offset when its timer
 * runs out and works out the shell life from offset, distance and speed. Fire sends the message
 * PrepareShot builds, so a shot uses the life of the latest step.
 */
#include "weapons/cWeaponFlak.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "msggen/msGenCreateBullet.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletClass.h"

#include <cmath>

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;
}

cWeaponFlak::cWeaponFlak(cAiUnit* owner)
    : cWeapon(owner, "FlakGunTurret"), mFireAngleMax(DEFAULT_FIRE_ANGLE_DEGREES * DEG_TO_RAD)
{
    mPoolIndex = BULLET_POOL_FLAK;
    if (owner)
        mAimRange.mMax.z = owner->GetUnitRange();
}

void cWeaponFlak::Load(const char* settingsName)
{
    cWeapon::Load(settingsName);
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsName || !*settingsName)
        return;
    float degrees = 0.0f;
    if (settings->GetGroup(settingsName).GetFloat("FireAngleMax", &degrees) && std::isfinite(degrees))
        mFireAngleMax = degrees * DEG_TO_RAD;
}

void cWeaponFlak::UpdateKind()
{
    if (!mAutoTarget.Get())
    {
        // The negative timer makes the first step with a target draw a new offset at once.
        mBurstOffsetTimer = IDLE_TIMER;
        if (mOwner)
            mOwner->SetTurretPitch(IDLE_PITCH, mAttachPoint);
        return;
    }
    // The turret takes the arctangent of the rise, as the lobbing gun does.
    if (mOwner && std::isfinite(mAimDirection.z))
        mOwner->SetTurretPitch(std::atan(mAimDirection.z), mAttachPoint);
    mBurstOffsetTimer -= STEP;
    if (mBurstOffsetTimer < 0.0f)
    {
        mBurstOffsetTimer = BURST_OFFSET_SECONDS;
        // The middle draw, 0.5, gives -100, so shells burst short of the target on average.
        mBurstOffset = BurstOffsetOf(cMersenneTwister::Global().NextFloat());
    }
    // Without a bullet class the speed is zero and the life keeps its last value. At distance
    // 2000, offset -100 and speed 1000 the life is 1.9 s.
    const float speed = mBulletClass ? mBulletClass->mSpeed : 0.0f;
    // A life below one step still flies that step: the shell bursts clear of the gun.
    if (speed > 0.0f && std::isfinite(mTargetDistance))
        mKinematicBulletLife = (mBurstOffset + mTargetDistance) / speed;
}

cMsgCreateBullet* cWeaponFlak::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(mMuzzlePosition);
    if (!msg)
        return nullptr;
    msg->mCreatePhysics = false;
    AimShotWithError(*msg);
    return msg;
}

void cWeaponFlak::Fire()
{
    if (!TakesBullets())
        return;
    SendCreateBullet(PrepareShot());
}
