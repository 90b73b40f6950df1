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
    const VisVector_cl toTarget = Weapon_NormalizedOr(entity->GetPosition() - mOwner->GetPosition(), VisVector_cl());
    if (toTarget.IsZero())
        return false;
    const VisVector_cl facing = mOwner->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f, 0.0f);
    return facing.Dot(toTarget) >= std::cos(mFireAngleMax);
}

cMsgCreateBullet* cWeaponSentryGun::PrepareShot()
{
    cMsgCreateBullet* msg = NewShotMessage(mMuzzlePosition);
    if (!msg)
        return nullptr;
    msg->mCreatePhysics = true;
    AimShotWithError(*msg);
    return msg;
}

void cWeaponSentryGun::Fire()
{
    if (!TakesBullets())
        return;
    SendCreateBullet(PrepareShot());
}
