#include "weapons/cWeaponSentryGun.h"

#include "MyGameManager.h"
#include "ai/cAiUnit.h"
#include "core/cSettingsDatabase.h"
#include "msggen/msGenCreateBullet.h"
#include "weapons/cBulletClass.h"

#include <cmath>

namespace
{
constexpr float DEG_TO_RAD = 3.14159265f / 180.0f;

VisVector_cl NormalizedOr(const VisVector_cl& v, const VisVector_cl& fallback)
{
    VisVector_cl d(v.x, v.y, v.z, 0.0f);
    const float length = d.GetLength();
    if (!(length > 0.0f) || !std::isfinite(length))
        return fallback;
    d /= length;
    return d;
}
}

cWeaponSentryGun::cWeaponSentryGun(cAiUnit* owner)
    : cWeapon(owner, "SentryGunTurret"), mFireAngleMax(DEFAULT_FIRE_ANGLE_DEGREES * DEG_TO_RAD)
{
    if (owner)
        mAimRange.mMax.z = owner->GetUnitRange();
    mPoolIndex = 0;
}

void cWeaponSentryGun::LoadSettings(const char* settingsName)
{
    cWeapon::LoadSettings(settingsName);
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    if (!settings || !settingsName || !*settingsName)
        return;
    const cSettingsGroup& group = settings->GetGroup(settingsName);
    float value = 0.0f;
    if (group.GetFloat("SensorCylinderRadius", &value) && std::isfinite(value))
        mSensorCylinderRadius = value;
    if (group.GetFloat("FireAngleMax", &value) && std::isfinite(value))
        mFireAngleMax = value * DEG_TO_RAD;
}

bool cWeaponSentryGun::CanTarget(const cRefTargetEntity* entity) const
{
    if (!entity || !mOwner || !cWeapon::CanTarget(entity))
        return false;
    const VisVector_cl toTarget = NormalizedOr(entity->GetPosition() - mOwner->GetPosition(), VisVector_cl());
    if (toTarget.IsZero())
        return false;
    const VisVector_cl facing = mOwner->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    return facing.Dot(toTarget) >= std::cos(mFireAngleMax);
}

cMsgCreateBullet* cWeaponSentryGun::PrepareShot()
{
    cMsgCreateBullet* msg = CreateMsgCreateBullet();
    if (!msg)
        return nullptr;
    msg->mPos = mMuzzlePosition;
    msg->mPos.w = 1.0f;
    msg->mBulletType = mPoolIndex;
    msg->mPrimaryWeapon = mPrimary;
    msg->mGroupIndex = static_cast<uint8_t>(mGroupIndex);
    msg->mWeaponIndex = static_cast<uint8_t>(mIndexInGroup);
    FillCreateBulletMessage(*msg);
    msg->mCreatePhysics = true;
    msg->mTargetType = cMsgCreateBullet::TARGET_NONE;
    msg->mTargetID = 0;
    const VisVector_cl aim = NormalizedOr(mAimDirection, VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f));
    const VisVector_cl direction = NormalizedOr(aim + GetAimErrorOffset(), aim);
    msg->mVel = direction * (mBulletClass ? mBulletClass->mStartSpeed : 0.0f);
    msg->mVel.w = 1.0f;
    if (mBulletClass && mBulletClass->mIsHoming)
        if (const auto* target = dynamic_cast<const cPhysXEntity*>(mUnitTarget.Get()); target && target->GetNetId() != 0)
        {
            msg->mTargetID = target->GetNetId();
            msg->mTargetType = cMsgCreateBullet::TARGET_ENTITY;
        }
    return msg;
}

void cWeaponSentryGun::Fire()
{
    if (!TakesBullets())
        return;
    SendCreateBullet(PrepareShot());
}
