#pragma once
#include "weapons/cWeapon.h"

// The ballistic weapon ("Ballistic"): lobs shells on a gravity arc. Each step it solves the
// flight time to its aim point, leads a moving target by it and aims along the arc; line of
// sight does not matter to it. One whose bullets have no known type (the hit-scan rifles of
// the data) has no arc to solve and behaves as any weapon.
class cWeaponBallistic : public cWeapon
{
public:
    static constexpr float DEFAULT_MAX_PITCH_DEGREES = 75.0f;
    static constexpr float LEAD_FACTOR = 1.2f;
    static constexpr float MIN_GRAVITY = 1.0f;

    explicit cWeaponBallistic(cAiUnit* owner);

    void Load(const char* settingsName) override;
    // The common test, and the stored pitch within the turret's range.
    bool CanTarget(const cRefTargetEntity* entity) const override;
    // The message the next shot would send, filled but not sent; null without a message pool.
    [[nodiscard]] cMsgCreateBullet* PrepareShot();

    // The flight time of the arc from the muzzle over the offset at the speed under the
    // gravity, the flatter or the steeper of the two; false when the arc cannot reach.
    [[nodiscard]] static bool SolveFlightTime(const VisVector_cl& offset, float speed, float gravity, bool lowAngle,
                                              float& seconds);

    bool UsesLowAngle() const { return mUseLowAngle; }
    float GetFlightTime() const { return mFlightTime; }
    float GetStoredPitch() const { return mStoredPitch; }
    // The elevation the turret is asked for, radians.
    float GetTurretPitch() const { return mTurretPitch; }
    bool CanStartFiring() const { return mCanStartFiring; }

protected:
    void Fire() override;
    void UpdateKind() override;

private:
    float mMinPitch = 0.0f;
    float mMaxPitch;
    bool mUseLowAngle = true;
    float mStoredPitch = 0.0f;
    float mFlightTime = 0.0f;
    float mTurretPitch = 0.0f;
};
