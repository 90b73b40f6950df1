#pragma once
#include "render/cFakeMuzzleSprite.h"
#include "weapons/cWeapon.h"

#include "Physics/VisPhysicsRaycastBase_cl.h"

class cMsgLaserBullet;
struct cLaserBullet;

// The laser's ray: the closest hit it accepts, skipping the shooter, entities without
// collision, friends of a computer shooter and inactive units.
class cWeaponLaserRaycastClosestResult : public VisPhysicsRaycastBase_cl
{
public:
    // The laser's own kinds: 3 any physics entity's actor (units move, so they are never static).
    static constexpr int KIND_ENTITY = 3;
    static constexpr uint32_t INACTIVE_BIT = 0x2000u;

    void Reset() override;
    bool onHit(VisPhysicsHit_cl& hit) override;

    uint32_t mGroupMask = 0xFFFFFFFFu;
    cEntityHandle mShooter;
    bool mShooterIsPlayer = false;
    bool mHit = false;
    float mFraction = 2.0f;
    VisVector_cl mPoint;
    VisVector_cl mNormal{0.0f, 0.0f, 1.0f, 0.0f};
    int mKind = 0;
    cEntityHandle mHitEntity;
};

// True with the time a bullet of that speed from the origin takes to meet the moving target.
[[nodiscard]] bool SolveInterceptTime(const VisVector_cl& origin, float speed, const VisVector_cl& target,
                                      const VisVector_cl& velocity, float& time);

// The hit-scan weapon ("Laser"), the kind of the machine guns: one ray decides a real shot,
// the fake shots after it reuse its flight time; every shot travels to all peers as a
// laser message and becomes a tracer there.
class cWeaponLaser : public cWeapon
{
public:
    static constexpr float DEFAULT_FIRE_RATE_DELAY = 0.2f;
    static constexpr unsigned DEFAULT_MAX_BULLETS_IN_FLIGHT = 10;

    explicit cWeaponLaser(cAiUnit* owner);
    ~cWeaponLaser() override;

    void Load(const char* settingsName) override;
    void StopFireEffect() override;
    void OnLaserBullet(const cMsgLaserBullet& msg) override;
    // The executed shot: the muzzle flash and, when there is room, a tracer.
    void SpawnLaserBullet(const cMsgLaserBullet& msg);
    void SetLeadTimeBias(float seconds) { mLeadTimeBias = seconds; }
    // The shot the next Fire would send, decided but not sent; null without a message pool.
    [[nodiscard]] cMsgLaserBullet* PrepareShot();

    int GetFakeShotsLeft() const { return mFakeShotsLeft; }
    float GetLastHitTime() const { return mLastHitTime; }
    unsigned GetMaxBulletsInFlight() const { return mMaxBulletsInFlight; }
    int GetBulletsInFlight() const { return mBulletsInFlight; }
    int GetTrailCounter() const { return mTrailCounter; }
    bool IsRayPending();
    const cWeaponLaserRaycastClosestResult& GetRay() const { return mRay; }
    const cFakeMuzzleSprite& GetFakeMuzzle() const { return mFakeMuzzle; }
    bool IsFakeMuzzleEnabled() const { return mFakeMuzzleEnabled; }
    float GetLeadTimeBias() const { return mLeadTimeBias; }

    // The tracer's side, for the laser bullet manager.
    void OnBulletGone() { mBulletsInFlight = mBulletsInFlight > 0 ? mBulletsInFlight - 1 : 0; }
    bool IsLocalPlayerWeapon() const;
    bool IsShooterPlayer() const;

    // Where the segment going down meets the height one above the water, kept on the segment.
    static VisVector_cl WaterCrossing(const VisVector_cl& from, const VisVector_cl& to, float water);

protected:
    void Fire() override;
    void UpdateKind() override;

private:
    bool SendShot(cMsgLaserBullet* msg);
    bool ApplyWater(const VisVector_cl& from, const VisVector_cl& to, cMsgLaserBullet& msg) const;
    // A player's shot: the pad rumbles; a lock of the player's aim turns the shot to the locked
    // unit, else it takes the ray through the crosshair his HUD draws in his own view, started
    // at the muzzle's plane (never farther on than twice the muzzle's distance from the camera); in local
    // co-op the shot keeps the muzzle and turns onto what that ray meets. False when the shot
    // starts at the muzzle.
    bool AimThroughCrosshair(VisVector_cl& origin, VisVector_cl& direction) const;
    // How far along a shot's ray the gun reaches: the range, counted from the muzzle.
    float ReachFromMuzzle(const VisVector_cl& origin, const VisVector_cl& direction, float range) const;
    // The crosshair shot's end no deeper than the far clip along the player's camera.
    static VisVector_cl ClipToFarDistance(const VisVector_cl& point);

    int mFakeShotsLeft = 0;
    float mLastHitTime = 0.0f;
    // Where the last real shot ended, for the fake shots that follow it: its distance along its
    // ray, the point, the surface's normal and what the point was.
    float mLastRayDistance = 0.0f;
    VisVector_cl mLastHitPoint{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mLastHitNormal{0.0f, 0.0f, 1.0f, 0.0f};
    uint8_t mLastHitType = 0;
    bool mLastHit = false;
    int mRayInterval = 1;
    int mShotsUntilRay = 0;
    unsigned mMaxBulletsInFlight = DEFAULT_MAX_BULLETS_IN_FLIGHT;
    int mBulletsInFlight = 0;
    float mLeadTimeBias = 0.0f;
    int mTrailCounter = 0;
    bool mRayWasPending = false;
    cWeaponLaserRaycastClosestResult mRay;
    int32_t mRaySlot = -1;
    cFakeMuzzleSprite mFakeMuzzle;
    bool mFakeMuzzleEnabled = false;
    uint32_t mShotCountAtLastStep = 0;
};
