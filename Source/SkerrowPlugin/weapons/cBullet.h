#pragma once
#include "audio/cSoundTemplate.h"
#include "entities/cPhysXEntity.h"

#include "Vision/VSmartPtr.h"

#include <cstdint>

class cAiUnit;
class cBulletClass;
class cChaff;
class cMsgBase;
class cMsgBulletRemove;
class cMsgBulletSync;
class cMsgCreateBullet;
class cMsgSplitBullet;
class cWeapon;
class cPlayer;
class VisLightSource_cl;
class VisParticleEffect_cl;

// A projectile that flies as an entity (rockets, grenades, flak, spray, mortar shells,
// torpedoes, the children of a cluster). Bullets are pre-created by the pools, launched by a
// create message and flown by their think function each step. The peer that owns a bullet
// decides its impact and end and tells every peer with a removal message; the explosion,
// damage and effects come from that message's execution. Remote copies never collide and
// live one second longer, so the owner's message always decides.
class cBullet : public cPhysXEntity
{
    V_DECLARE_DYNCREATE(cBullet)
    V_DECLARE_VARTABLE(cBullet)

public:
    static constexpr float STEP = 0.05f;
    static constexpr float POOL_MAX_LIFE = 99.0f;
    static constexpr float REMOTE_EXTRA_LIFE = 1.0f;
    static constexpr float MAX_SYNC_SECONDS = 1.0f;
    static constexpr float COLLISION_ENABLE_AGE = 0.06f;
    static constexpr float NEAR_GROUND = 20.0f;
    static constexpr int SWITCHED_COLLISION_GROUP = 20;

    static constexpr float MARKER_HEIGHT = 500.0f;
    static constexpr float MARKER_RADIUS = 1000.0f;
    static constexpr float FLAK_FUSE_LEAD = 0.075f;
    static constexpr const char* TRAIL_FALLBACK = "data\\effect\\trail_helirocket_medium.xml";

    // The class's hit sounds, by what was hit.
    static constexpr int SOUND_GROUND = 0;
    static constexpr int SOUND_METAL = 1;
    static constexpr int SOUND_BUILDING = 2;
    static constexpr int SOUND_WATER = 3;
    static constexpr int SOUND_COUNT = 4;

    // Death states.
    static constexpr int DEATH_NONE = 0;
    static constexpr int DEATH_NOW = 1;
    static constexpr int DEATH_WAIT = 2;

    // Contact priorities: the strongest contact of a step sends the one removal.
    static constexpr int HIT_WATER = 1;
    static constexpr int HIT_OTHER = 2;
    static constexpr int HIT_TERRAIN = 3;
    static constexpr int HIT_STATIC = 4;
    static constexpr int HIT_ENTITY = 5;

    cBullet();
    ~cBullet() override;

    // A bullet saves and loads exactly what any physics entity does.
    void Serialize(VArchive& archive) override;
    void InitFunction() override {}
    void ThinkFunction() override;
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override;
    void OnContactKindA(void* partner, const vPhysXContactReport& contact) override;
    void OnContactKindB(void* partner, const vPhysXContactReport& contact) override;
    void OnContactKindC(void* partner, const vPhysXContactReport& contact) override;

    // Pool side.
    void SetPoolPlace(int poolType, int physicsMode);
    int GetPoolType() const { return mPoolType; }
    int GetPhysicsMode() const { return mPhysicsMode; }
    // The pool the bullet was taken from, which it goes back to.
    int GetHomePool() const { return mHomePool; }
    void ReturnToPool();

    // Launch, in this order: class, shooter, class values, message, activation.
    void SetBulletClass(cBulletClass* bulletClass);
    cBulletClass* GetBulletClass() const;
    // The shooter's handle and the weapon's place on it; answers the weapon's physics target
    // when it is a unit, else null.
    cRefTargetEntity* SetShooter(cRefTargetEntity* shooter, cWeapon* weapon);
    void ApplyClassConfig();
    void Setup(const cMsgCreateBullet& msg);
    void Activate(const VisVector_cl& position, const VisVector_cl& velocity, bool rigidBody);
    // The bullet side of a create message's execution: a bullet of the message's pool and
    // physics mode, registered under its id and launched; null (nothing registered) for a
    // pool outside 1..5, an empty sub-pool or an id the sender may not give.
    [[nodiscard]] static cBullet* LaunchFromMessage(const cMsgCreateBullet& msg, cBulletClass* bulletClass,
                                                    cRefTargetEntity* shooter, cWeapon* weapon);

    // Impacts, on the peer that detects them; each sends at most one removal a step.
    void OnStaticHit(const VisVector_cl& point);
    void OnTerrainHit(const VisVector_cl& point);
    void OnOtherHit(const VisVector_cl& point);
    void OnEntityHit(VisBaseEntity_cl* entity, const vPhysXContactReport* contact);
    void OnWaterHit();

    // Message executions.
    void OnRemoveMessage(const cMsgBulletRemove& msg);
    void Split(const cMsgSplitBullet& msg);
    void ApplySync(const cMsgBulletSync& msg);

    // False, with nothing changed, while a death is under way.
    bool RequestDeath(bool blast, cPhysXEntity* entity, const VisVector_cl& position, bool crater);
    void Die(bool blast, cPhysXEntity* entity, const VisVector_cl& position, float scale);

    // The trail, once a flight, when the weapon names one.
    void StartTrail(const VisVector_cl& direction);
    VisParticleEffect_cl* GetTrail() const { return mTrailEffect.GetPtr(); }
    // The record in the render-frame manager; -1 for none.
    int32_t GetRenderFrameSlot() const { return mRenderFrame; }
    VisLightSource_cl* GetImpactMarker() const { return mImpactMarker.GetPtr(); }

    // The firing weapon while the shooter lives, else null.
    cWeapon* GetWeapon() const;
    cRefTargetEntity* GetShooter() const { return mShooter.Get(); }
    void SetTarget(const cRefTargetEntity* target);
    cRefTargetEntity* GetTarget() const { return mTarget.Get(); }
    float GetBlastDamage() const;

    bool IsFlying() const { return mActiveFlight; }
    bool IsOwnedLocally() const { return mOwnedLocally; }
    void SetOwnedLocally(bool owned) { mOwnedLocally = owned; }
    int GetDeathState() const { return mDeathState; }
    int GetHitPriority() const { return mHitPriority; }
    const VisVector_cl& GetDeathPosition() const { return mDeathPos; }
    bool GetDeathCrater() const { return mDeathCrater; }
    bool GetDeathBlast() const { return mDeathBlast; }
    const VisVector_cl& GetBulletVelocity() const { return mVelocity; }
    void SetBulletVelocity(const VisVector_cl& velocity) { mVelocity = velocity; }
    float GetAge() const { return mAge; }
    float GetLife() const { return mLife; }
    float GetMaxLife() const { return mMaxLife; }
    // The firing weapon's limit for a kinematic flight (a flak fuse); never negative.
    void SetMaxLife(float seconds) { mMaxLife = seconds > 0.0f ? seconds : 0.0f; }
    float GetDropTimer() const { return mDropTimer; }
    bool HasSplit() const { return mSplitDone; }
    bool HasSync() const { return mHasSync; }
    const VisVector_cl& GetSyncPosition() const { return mSyncPos; }
    int GetEffectBaseType() const { return mEffectBaseType; }
    bool IsPlayerControlled() const { return mPlayerControl; }
    // The velocity the body flies with (the bullet's own without a body).
    VisVector_cl GetFlightVelocity() const;

protected:
    bool KeepsThinkingWhenStopped() const override { return false; }
    bool HandlesContacts() const override { return mActiveFlight; }

private:
    void Send(cMsgBase* msg, int32_t target);
    void SendRemove(bool blast, const VisVector_cl& position, bool crater, uint32_t hitId, uint8_t effect,
                    const VisVector_cl& direction);
    // Contacts of one step keep only the strongest removal, sent when the step's contacts are in.
    void QueueRemove(int priority, bool blast, const VisVector_cl& position, bool crater, uint32_t hitId,
                     uint8_t effect, const VisVector_cl& direction);
    void FlushRemove();
    void Fly();
    bool MayHit(int priority) const;
    void RunDeath();
    void UpdateSpeed();
    void UpdateSteering();
    // At launch a detectable rocket or grenade tells its unit target, and its pilot hears the lock.
    void WarnTarget();
    // Each step of flight at a player's unit: the missile's place goes on that player's HUD.
    void ReportIncoming() const;
    void UpdateSplit();
    bool UpdateLife();
    void UpdateModelOffset();
    void CheckGroundCrossing();
    void SetFlightVelocity(const VisVector_cl& velocity);
    void FaceAlong(const VisVector_cl& direction);
    // False when the bullet ended without striking anything; else `played` is where its
    // impact was heard and shown.
    bool ShowImpact(const cMsgBulletRemove& msg, cPhysXEntity* hit, VisVector_cl& played);
    void ApplyBlast(cPhysXEntity* entity, const VisVector_cl& position, float scale);
    float GetLifeLimit() const;
    void PlayHitSound(int sound, const VisVector_cl& point);
    void PlayUnitHitSound(const cAiUnit& unit, const VisVector_cl& point);
    void CreateImpactMarker(const VisVector_cl& impactPosition);
    void CreateExplosionFlash(const VisVector_cl& position) const;
    void ShakeCameras(const cPhysXEntity* hit) const;
    void ReportLastBullet() const;
    void ReleaseTrail();

    cEntityHandle mShooter;
    cEntityHandle mTarget;
    cEntityHandle mNextTarget;
    bool mWeaponPrimary = true;              // the weapon's place on the shooter, resolved on use
    int mWeaponGroup = -1;
    int mWeaponIndex = -1;
    VisVector_cl mTargetDir{0.0f, 0.0f, 0.0f};
    int32_t mPoolType = 0;
    int32_t mHomePool = 0;
    int32_t mEffectBaseType = 0;
    bool mHasSync = false;
    VisVector_cl mSyncPos{0.0f, 0.0f, 0.0f};
    VisVector_cl mSyncVel{0.0f, 0.0f, 0.0f};
    uint32_t mSyncFrame = 0;
    int32_t mPhysicsMode = 0;
    int32_t mHitPriority = 0;
    VisVector_cl mVelocity{0.0f, 0.0f, 0.0f};
    VisVector_cl mStartPos{0.0f, 0.0f, 0.0f};
    VisVector_cl mPreviousPos{0.0f, 0.0f, 0.0f};
    VisVector_cl mMoveDir{0.0f, 0.0f, 0.0f};
    VisVector_cl mMoveOffset{0.0f, 0.0f, 0.0f};
    VisVector_cl mMoveGoal{0.0f, 0.0f, 0.0f};
    float mMoveTimer = 0.0f;
    float mLife = 0.0f;
    float mDontTurnTimer = 0.0f;
    float mAge = 0.0f;
    float mMaxLife = POOL_MAX_LIFE;
    float mSpeed = 0.0f;
    float mStartSpeed = 0.0f;
    float mAccelTime = 0.0f;
    float mDropTimer = -1.0f;
    VisVector_cl mDropDir{0.0f, 0.0f, 0.0f};
    float mTurnAngle = 0.0f;
    VisVector_cl mModelOffset[2];
    float mChaffDistance = -1.0f;
    VisVector_cl mTurnSpeed{0.0f, 0.0f, 0.0f};
    VisVector_cl mTurnAccel{0.0f, 0.0f, 0.0f};
    float mBoostSpeed = 0.0f;
    int32_t mDeathState = DEATH_NONE;
    bool mDeathBlast = false;
    bool mDeathCrater = false;
    cEntityHandle mDeathEntity;
    VisVector_cl mDeathPos{0.0f, 0.0f, 0.0f};
    float mDeathScale = 1.0f;
    float mDeathTimer = 0.0f;
    bool mHasTargetDir = false;
    bool mUseTileSet = false;
    bool mUseTime = false;
    bool mChaffBait = false;
    bool mOwnedLocally = false;
    bool mHasOwnModel = false;
    bool mSplitDone = false;
    bool mActiveFlight = false;
    bool mInWater = false;
    bool mUseTrailEffect = false;
    bool mPlayerControl = false;
    bool mTorpedo = false;
    bool mDisableWaterHit = false;
    bool mGroupSwitched = false;
    bool mContactThisStep = false;
    bool mSplitExecuted = false;             // a split message ran for this flight
    bool mEndSent = false;                   // the end of life was announced
    struct cPendingRemove
    {
        int mPriority = 0;
        bool mBlast = false;
        bool mCrater = false;
        uint32_t mHitId = 0;
        uint8_t mEffect = 0;
        VisVector_cl mPosition{0.0f, 0.0f, 0.0f};
        VisVector_cl mDirection{0.0f, 0.0f, 1.0f};
    } mPendingRemove;
    int mSentStage = 0;                      // strongest contact end told so far this flight
    int32_t mRenderFrame = -1;
    bool mTrailStarted = false;
    VSmartPtr<VisParticleEffect_cl> mTrailEffect;
    VSmartPtr<VisLightSource_cl> mImpactMarker;
    cSoundTemplate mHitSounds[SOUND_COUNT];

    // ---- Chaff ----
public:
    bool IsChaffBait() const { return mChaffBait; }
    // The target a chaff took the bullet from, to go back to when the chaff is gone.
    cRefTargetEntity* GetNextTarget() const { return mNextTarget.Get(); }
    // In flight and not dying: what a chaff may divert or hold.
    bool IsActiveFlight() const { return mActiveFlight && mDeathState == DEATH_NONE; }
    // The bullet homes on the chaff; a target that is no chaff stays as the one to go back to.
    void DivertToChaff(cChaff& chaff);

private:
    // A baiting rocket makes the unit it homes on put out chaff.
    void AskTargetForChaff();

    // ---- The bullet view: the local player whose camera follows this bullet hears when the
    // flight ends; a request to leave the view early is refused while the bullet is younger
    // than the threshold.
public:
    void SetFollowingPlayer(cPlayer* player) { mFollowingPlayer = player; }
    cPlayer* GetFollowingPlayer() const { return mFollowingPlayer; }
    [[nodiscard]] bool ReleasePlayerControl(float minimumAge);

private:
    void StopPlayerCamera();
    cPlayer* mFollowingPlayer = nullptr;   // players live for the whole run

    // ---- Steering by the player whose camera follows the bullet.
public:
    // Yaw and pitch inputs (-1..1) turn a steerable bullet; boost adds the class's boost speed
    // to the body. A bullet that is not steerable (not in its steered run) ignores it.
    void SteerByPlayer(const float (&input)[2], bool boost);
    bool IsSteerable() const { return mInWater && mActiveFlight; }
    const VisVector_cl& GetPlayerTurnSpeed() const { return mTurnSpeed; }
};

// Slots of the removal, split and sync messages; the plug-in's start calls it.
void Bullet_RegisterMessageHandlers();
