#pragma once
#include "weapons/cWeapon.h"

// The flak gun ("FlakGunTurret"): kinematic shells whose life is set each step so they burst
// near the aim distance, give or take a random offset drawn anew every 0.8 s.
class cWeaponFlak : public cWeapon
{
public:
    static constexpr float DEFAULT_FIRE_ANGLE_DEGREES = 80.0f;
    static constexpr float BURST_OFFSET_SECONDS = 0.8f;
    static constexpr float IDLE_TIMER = -1.0f;
    static constexpr float IDLE_PITCH = 0.1f;   // radians, the barrel's rest without a target

    explicit cWeaponFlak(cAiUnit* owner);

    void Load(const char* settingsName) override;
    // The message the next shot would send, filled but not sent; null without a message pool.
    [[nodiscard]] cMsgCreateBullet* PrepareShot();

    float GetFireAngleMax() const { return mFireAngleMax; }
    float GetBurstOffset() const { return mBurstOffset; }
    float GetBurstOffsetTimer() const { return mBurstOffsetTimer; }
    // The offset for a uniform draw u in [0, 1): -400 up to 200.
    static float BurstOffsetOf(float u) { return (2.0f * u - 1.0f) * 300.0f - 100.0f; }

protected:
    void Fire() override;
    void UpdateKind() override;

private:
    float mFireAngleMax;
    float mBurstOffset = 0.0f;
    float mBurstOffsetTimer = 0.0f;
};
