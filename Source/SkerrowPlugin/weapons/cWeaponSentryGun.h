#pragma once
#include "weapons/cWeapon.h"

// The sentry gun ("SentryGunTurret"): a projectile weapon that takes only targets inside a cone
// about its owner's facing, half-angle `FireAngleMax`. Its shells are rigid-body bullets sent to
// every peer by a create-bullet message.
class cWeaponSentryGun : public cWeapon
{
public:
    static constexpr float DEFAULT_FIRE_ANGLE_DEGREES = 80.0f;
    static constexpr float DEFAULT_SENSOR_RADIUS = 200.0f;

    explicit cWeaponSentryGun(cAiUnit* owner);

    void Load(const char* settingsName) override;
    // The common test, then the cone: a null target is refused.
    bool CanTarget(const cRefTargetEntity* entity) const override;
    // The message the next shot would send, filled but not sent; null without a message pool.
    [[nodiscard]] cMsgCreateBullet* PrepareShot();

    // In place of the common lines: the heading, the sensing cylinder as four rings along the
    // facing and the two edges of the cone; nothing while the level's helper turns drawing off.
    void DebugDraw() override;

    float GetFireAngleMax() const { return mFireAngleMax; }
    float GetSensorCylinderRadius() const { return mSensorCylinderRadius; }

protected:
    void Fire() override;

private:
    float mFireAngleMax;
    float mSensorCylinderRadius = DEFAULT_SENSOR_RADIUS;
};
