#include "weapons/cWeaponRocket.h"

#include "ai/units/cAiUnit.h"
#include "core/cMersenneTwister.h"
#include "msggen/msGenCreateBullet.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletClass.h"
#include "weapons/cPlayerShotLog.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <cmath>

cWeaponRocket::cWeaponRocket(cAiUnit* owner) : cWeapon(owner, "RocketLauncher")
{
    mFireRateDelay = 0.5f;
    mPoolIndex = BULLET_POOL_ROCKET;
}

cMsgCreateBullet* cWeaponRocket::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(
        mMuzzlePosition + VisVector_cl(mBulletCreateOffset.x, mBulletCreateOffset.y, mBulletCreateOffset.z, 0.0f));
    if (!msg)
        return nullptr;

    VisVector_cl aim = Weapon_NormalizedOr(mAimDirection, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    // A player's unlocked rocket leaves along the line from where it starts to what his
    // crosshair covers, and a missile steers back onto that line: both land on that point.
    VisVector_cl covered;
    if (GetCrosshairPoint(covered))
        aim = Weapon_NormalizedOr(covered - msg->mPos, aim);
    const cBulletClass* bulletClass = mBulletClass;
    VisVector_cl direction = aim + GetAimErrorOffset();
    if (bulletClass && !bulletClass->mInitialFireDir.IsZero())
    {
        if (bulletClass->mDropTime > 0.0f)
        {
            msg->mTargetDir = Weapon_NormalizedOr(aim + GetAimErrorOffset(), aim);
            msg->mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
        }
        VisVector_cl reference(1.0f, 0.0f, 0.0f, 0.0f);
        if (mOwner)
            reference = mOwner->GetCachedWorldMatrix().TransformDirection(VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
        reference.z *= mVerticalStartDirMul;
        const VisMatrix3x3_cl frame = VisMath_cl::MatrixLookAt(VisVector_cl(0.0f, 0.0f, 0.0f), reference);
        VisVector_cl initial = bulletClass->mInitialFireDir;
        initial.w = 0.0f;
        if (bulletClass->mRandomizeZ)
            initial.z *= 2.0f * cMersenneTwister::Global().NextFloat() - 1.0f;
        direction = frame * initial;
    }
    direction = Weapon_NormalizedOr(direction, aim);
    float speed = bulletClass ? bulletClass->mStartSpeed : 0.0f;
    if (mOwner && bulletClass)
    {
        const VisVector_cl velocity = GetOwnerVelocity();
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
            speed += velocity.Dot(direction) * bulletClass->mUnitSpeedAddon;
    }
    msg->mVel = direction * speed;
    msg->mVel.w = 1.0f;

    if (bulletClass && bulletClass->mIsHoming)
    {
        cRefTargetEntity* target = GetBaseEntityTarget();
        if (target && mAimingLock)
        {
            const auto* unit = dynamic_cast<const cAiUnit*>(target);
            if (!unit || unit->GetLockValue(mIsPrimary) < 1.0f)
                target = nullptr;
        }
        const auto* physicsTarget = dynamic_cast<const cPhysXEntity*>(target);
        const uint32_t targetId = physicsTarget ? physicsTarget->GetNetId() : 0;
        if (targetId != 0)
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            msg->mTargetID = targetId;
        }
        else
        {
            msg->mTargetType = cMsgCreateBullet::TARGET_DIRECTION;
            msg->mTargetDir = aim;
        }
    }
    if (bulletClass && bulletClass->mIsBulletControl)
    {
        msg->mPlayerControl = true;
        msg->mTurnSpeed = bulletClass->mBulletTurnSpeed;
        msg->mTurnAccel = bulletClass->mBulletTurnAccel;
        msg->mBoostSpeed = bulletClass->mBulletBoostSpeed;
    }
    if (bulletClass)
    {
        msg->mTorpedo = bulletClass->mIsTorpedo;
        msg->mDisableWaterHit = bulletClass->mDisableWaterHit;
        msg->mDontTurnTime = bulletClass->mDontTurnTime;
    }
    return msg;
}

// A launcher whose bullets have no known type sends nothing: the shot is spent.
void cWeaponRocket::Fire()
{
    if (!TakesBullets())
        return;
    cMsgCreateBullet* msg = PrepareShot();
    if (msg)
        cPlayerShotLog::Fire(*this, msg->mBulletID);
    SendCreateBullet(msg);
}
