#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>

class cBaseEntity;
class cBulletClass;
class cComponentManagerBase;
class cFakeMuzzleBatch;
class cMsgLaserBullet;
class cWeaponLaser;
class VTextureObject;

// One tracer in flight toward the hit its shot decided. It names its weapon by the shooter's
// handle and the weapon's place, never by pointer: the weapon may go while the tracer flies.
struct cLaserBullet
{
    cEntityHandle mShooter;
    bool mPrimaryWeapon = true;
    int mGroupIndex = -1;
    int mWeaponIndex = -1;
    const cBulletClass* mBulletClass = nullptr;   // classes live until the world goes
    bool mShooterIsPlayer = false;
    bool mLocalPlayerWeapon = false;
    int mIndex = -1;
    VisVector_cl mPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mSpeed = 0.0f;
    float mTimeToHit = 0.0f;
    float mCaptureTime = 99.0f;
    float mCaptureRadius = -1.0f;
    bool mDamageEnabled = false;
    int mHitType = 0;
    VisVector_cl mHitPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mHitNormal{1.0f, 0.0f, 0.0f, 1.0f};
    cEntityHandle mHitEntity;
    VisMatrix3x3_cl mTrailAxes;
    VTextureObject* mTrailTexture = nullptr;   // held by its batch
    int mTrailSprite = -1;
};

// The laser tracers of all weapons: at most 1,024, the last 64 kept for players' shots.
// Records stay packed; removing one moves the last into its place.
class cLaserBulletManager
{
public:
    static constexpr int CAPACITY = 1024;
    static constexpr int PLAYER_RESERVE = 64;
    static constexpr int HITS_PER_FRAME = 4;

    static cLaserBulletManager& Instance();

    // A new record for the weapon's shot, its trail not yet made; null when full for that shooter.
    cLaserBullet* Add(cWeaponLaser& weapon, bool shooterIsPlayer);
    // Removes the record at that position, giving back its trail slot.
    void Remove(int position);
    void Reset();
    int GetCount() const { return mCount; }
    cLaserBullet* At(int position) { return position >= 0 && position < mCount ? &mRecords[position] : nullptr; }
    // Flight, capture of moving units and the trail sprites, once a rendered frame.
    void Update(float frameSeconds);
    // Hands the arrived tracers to their hits, once a step.
    void ProcessExpired();
    int GetHitBudgetUsed() const { return mHitsThisFrame; }

    // The trail batches, one a (player, texture) pair.
    cFakeMuzzleBatch* FindOrCreateTrailBatch(bool player, VTextureObject* texture);
    cFakeMuzzleBatch* FindTrailBatch(bool player, const VTextureObject* texture) const;
    void ClearTrailBatches();
    void RenderTrailBatches() const;
    void RenderPlayerTrailBatches() const;
    int GetTrailBatchCount() const;

    // The weapon that fired the record, when it still exists.
    static cWeaponLaser* ResolveWeapon(const cLaserBullet& record);

private:
    cLaserBulletManager();
    ~cLaserBulletManager();
    void ClearRecord(cLaserBullet& record);
    // The arrival: effects, damage and removal.
    void Hit(int position, bool force);

    cLaserBullet* mRecords;
    int mCount = 0;
    int mHitsThisFrame = 0;
    struct cTrailBatches;
    cTrailBatches* mTrailBatches;
};

// The damage of an arrived tracer; apply false does nothing.
void LaserBullet_ApplyDamage(bool apply, cBaseEntity* hitEntity, const cLaserBullet& record);
// Damage scale by the shooter's distance: 1 up to full, 0 from zero, linear between; equal
// distances give 1 up to them and 0 beyond.
float LaserBullet_DistanceScale(float distance, float full, float zero);
// The catalogue's "LaserBullet" row: the tracers' flight as the render list's first manager.
cComponentManagerBase* LaserBullet_GetManager();
