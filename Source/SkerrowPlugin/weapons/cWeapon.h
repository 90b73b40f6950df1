#pragma once
#include "audio/cSoundInstance.h"
#include "audio/cSoundParameter.h"
#include "audio/cSoundTemplate.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentHandle.h"
#include "weapons/cWeaponAim.h"
#include "weapons/cAimError.h"
#include "weapons/cWeaponComponents.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <cstdint>
#include <vector>

class cAiUnit;
class cBullet;
class cPlayer;
class cBulletClass;
class cMsgCreateBullet;
class cMsgLaserBullet;
class cRefTargetEntity;
class cSettingsDatabase;
class cSettingsGroup;
class cUnitWeapons;
class VisLightSource_cl;
class VisMatrix3x3_cl;
class VisMatrix4x4_cl;
class VisParticleEffect_cl;
class VolumetricCone_cl;
class VTextureObject;

// One cached answer to "does the muzzle see this target", with the ray that gave it.
struct cLineOfSightRecord
{
    static constexpr int32_t BLOCKED = 0;
    static constexpr int32_t BLOCKED_AGEING = 1;
    static constexpr int32_t CLEAR = 2;
    static constexpr int32_t CLEAR_AGEING = 3;
    static constexpr int32_t NO_ANSWER = 4;

    cEntityHandle mTarget;
    uint32_t mResultFrame = 0;
    uint32_t mRayFrame = 0;
    VisVector_cl mRayStart{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mRayEnd{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mCode = NO_ANSWER;
    float mFraction = 1.0f;
};

// The aim ranges: x yaw and y pitch in degrees, z distance.
struct cWeaponAimRange
{
    VisVector_cl mMin{-30.0f, -30.0f, 100.0f, 1.0f};
    VisVector_cl mMax{30.0f, 30.0f, 10000.0f, 1.0f};
};

// One weapon of a unit: its place in the unit's weapon sets, its settings, ammunition, heat,
// targets and aim, and the firing cycle its update components run. The unit owns it; the
// weapon refers to every other entity by handle. A kind fills Fire (its one shot).
class cWeapon
{
public:
    static constexpr float STEP = 0.05f;
    static constexpr uint8_t NO_POOL = 255;
    static constexpr int LINE_OF_SIGHT_RECORDS = 4;
    static constexpr size_t MAX_RANDOM_CHOICES = 64;

    enum eFireState : int32_t
    {
        FIRE_IDLE = 0,
        FIRE_RESTING = 1,
        FIRE_FIRING = 2,
        FIRE_ATTACK_ONCE = 3,
        FIRE_ATTACK = 4,
    };
    // Target modes (ShootAAOrSTS).
    static constexpr int TARGET_GROUND = 1;
    static constexpr int TARGET_AIR = 10;
    static constexpr int TARGET_ANY = 11;
    // Weapon displays (WeaponGUI).
    static constexpr int GUI_NORMAL = 0;
    static constexpr int GUI_AIRSTRIKE = 1;

    cWeapon(cAiUnit* owner, const char* category);
    virtual ~cWeapon();
    cWeapon(const cWeapon&) = delete;
    cWeapon& operator=(const cWeapon&) = delete;

    // Reads the settings group of that name and keeps the name.
    virtual void Load(const char* settingsName);
    const char* GetSettingsName() const { return mName.AsChar(); }
    const char* GetCategory() const { return mCategory.AsChar(); }
    const char* GetBulletClassName() const { return mBulletClassName.AsChar(); }
    cBulletClass* GetBulletClass() const { return mBulletClass; }
    bool IsSecondaryWeapon() const { return mSecondary; }
    cAiUnit* GetOwner() const { return mOwner; }

    void SetSlot(bool primary, int group, int index);
    bool IsInPrimarySet() const { return mIsPrimary; }
    int GetGroupIndex() const { return mGroupIndex; }
    int GetIndexInGroup() const { return mWeaponIndex; }
    void SetLeadWeapon(cWeapon* lead) { mMasterWeapon = lead; }
    cWeapon* GetLeadWeapon() const { return mMasterWeapon; }
    void SetGroupFollow(bool follow) { mGroupFollow = follow; }
    bool GetGroupFollow() const { return mGroupFollow; }

    // Disabling takes the weapon out of its components; enabling restarts a selected weapon.
    void SetEnabled(bool enabled);
    // The owner's selected weapon of a gunner slot: the first weapon of the selected group.
    void SetSelected(bool selected) { mSelected = selected; }
    bool IsSelected() const { return mSelected; }
    bool IsEnabled() const { return mEnabled; }
    // Into its update, target and line-of-sight components; not for a follower of a lead weapon,
    // and not while a level loads (its units are not set up yet).
    void ActivateComponents();
    // Cleared by the level loading before the scene loads; the first unit set up sets it again.
    static void SetUnitsReady(bool ready);
    static bool AreUnitsReady();
    // Out of the firing cycle into the cool-down and reload component.
    void RemoveFromComponents();
    bool HasActiveComponents() const { return mMainUpdate.Get() != nullptr; }
    void Deactivate();
    // A player's or the script's fire order for the weapon's group.
    void Trigger();
    uint32_t GetTriggerCount() const { return mTriggerCount; }
    virtual void StopFiring();
    // The muzzle effect finishes and is let go.
    virtual void StopFireEffect();
    VisParticleEffect_cl* GetFireEffect() const { return mFireEffect; }
    void ResetAim() { mAimTarget.Clear(); }

    void SetTurretIndex(int turret) { mAttachPoint = turret; }
    int GetTurretIndex() const { return mAttachPoint; }
    void SetShootPosition(const VisVector_cl& position) { mMuzzleOffset = position; }
    const VisVector_cl& GetShootPosition() const { return mMuzzleOffset; }
    void SetAimErrorFactor(float factor) { mAimError.mAmplitudeScale = factor; }
    float GetAimErrorFactor() const { return mAimError.mAmplitudeScale; }
    const cAimError& GetAimError() const { return mAimError; }
    // The aim block the player's aiming writes and reads.
    cWeaponAim& GetAim() { return mAim; }
    const cWeaponAim& GetAim() const { return mAim; }
    // The local player who aims this weapon: of two sharing a helicopter, the one whose seat
    // holds it; null for a computer's weapon.
    cPlayer* GetAimingPlayer() const;
    // What a local player's crosshair covers for this weapon, when he aims it without a lock.
    [[nodiscard]] bool GetCrosshairPoint(VisVector_cl& point) const;
    int GetWeaponGui() const { return mWeaponGui; }
    int GetAimingType() const { return mAimingType; }

    void SetInfiniteAmmo(bool on) { mInfiniteAmmo = on; }
    bool HasInfiniteAmmo() const { return mInfiniteAmmo; }
    // Current packs back to the pack count: always when forced, else only when below.
    void RefillPack(bool force);
    // Adds packs up to the pack count; a negative current count means unlimited and stays.
    void AddPacks(int packs);
    // The full pack; -1 never runs out.
    int32_t GetPackCount() const { return mPackSize; }
    // The burn a hit of this weapon leaves on a unit: damage per second and seconds.
    float GetContinuousDamage() const { return mContinuousDamage; }
    float GetContinuousDamageTimerDefault() const { return mContinuousDamageTimerDefault; }
    int32_t GetCurrentPackCount() const { return mPackCount; }
    // "data/effect/" and the "TrailEffect" setting; empty for a weapon without trail.
    const char* GetTrailEffectFile() const { return mTrailEffectFile.AsChar(); }
    const char* GetMuzzleEffectFile() const { return mMuzzleEffectFile.AsChar(); }
    // The settings' `IconName` and its texture (none without a name): the HUD's weapon picture.
    const char* GetIconName() const { return mIconName.AsChar(); }
    VTextureObject* GetIconTexture() const { return mIcon.GetPtr(); }
    // Loads the muzzle effect and the impact effects of the bullet class on water, metal, the
    // level's ground, air and flares, so the first shot does not wait for them.
    void PreloadEffects();
    // The longest life handed to this weapon's next kinematic bullets; a flak burst sets it
    // so the next shells burst at the range that reached.
    float GetKinematicBulletLife() const { return mKinematicBulletLife; }
    void SetKinematicBulletLife(float seconds) { mKinematicBulletLife = seconds; }

    // Targets.
    void SetTargetEntity(const cRefTargetEntity* target);   // explicit target; restarts selection
    cRefTargetEntity* GetTargetEntity() const { return mWeaponTarget.Get(); }
    void SetTarget(const cRefTargetEntity* unit);             // the unit target
    cRefTargetEntity* GetTarget() const { return mAutoTarget.Get(); }
    // An order to fire: forced (mode 3) fires one shot, else mode 4 until stopped. A target
    // becomes the explicit one (and the unit target when it is a unit); none keeps the targets.
    void AttackTarget(const cRefTargetEntity* target, bool forced);
    int GetFireMode() const { return mFireMode; }
    void StopAttack();
    void AddTarget(const cRefTargetEntity* target);     // once
    void RemoveTarget(const cRefTargetEntity* target);
    void RemoveTargetAt(size_t index);
    void RemoveAreaTargets();
    void ClearTargetList();
    cRefTargetEntity* GetNearestTargetListEntry() const;
    const std::vector<cEntityHandle>& GetTargetList() const { return mTargetList; }
    // The weapon target when it is a physics entity, else the unit target.
    cRefTargetEntity* GetPhysicsTarget() const;
    cRefTargetEntity* GetBaseEntityTarget() const;
    // Whether the weapon may attack the entity: a unit in its aim distances and target mode.
    virtual bool CanTarget(const cRefTargetEntity* entity) const;
    bool AcceptsTarget(const cAiUnit& unit) const;
    bool IsTargetInAimRange() const;
    // penalty * (1 - age / window) for a target seen blocked within the window, else 0.
    virtual float GetRecentReportPenalty(const cRefTargetEntity* target, float windowSeconds, float penalty) const;
    // Whether the target was seen blocked within that time.
    virtual bool WasReportedWithin(const cRefTargetEntity* target, float seconds) const;

    // Line of sight.
    bool IsLineOfSightBlocked(const cRefTargetEntity* entity, float maxAgeSeconds) const;
    void SetLineOfSightResult(const cRefTargetEntity* entity, int32_t code, float fraction);
    float GetLineOfSightPenalty(const cRefTargetEntity* entity, float maxAgeSeconds, float scale) const;
    bool IsTargetNotKnownBlocked() const;
    // The cached answer, asking for a new ray when it is missing or older than fresh.
    bool HasLineOfSight(const cRefTargetEntity* entity, float freshSeconds, float maxSeconds);
    void CastLineOfSight(int record);
    const cLineOfSightRecord& GetLineOfSightRecord(int index) const { return mLineOfSight[index]; }
    void AgeLineOfSight();

    // Firing cycle (the update components).
    void UpdateMain(float step);
    [[nodiscard]] bool UpdateCoolDown(float step);
    [[nodiscard]] bool UpdateReload(float step);
    // One shot of a follower weapon; false once it has fired (the component then goes).
    [[nodiscard]] bool UpdateFollowerShot(float step);
    void StartFollowerShot();
    void TryStartFiring();
    void UpdateAutoTarget();
    void UpdateScriptedTarget();
    void UpdateAim();
    void UpdateMuzzleTransform();
    void StopFireSound();
    bool IsFireSoundPlaying() const { return mFireSoundPlaying; }
    const cSoundInstance& GetFireSoundInstance() const { return mFireSoundInstance; }
    const cSoundParameter& GetFireSoundLoop() const { return mFireSoundLoop; }
    // The cue a player hears when the weapon refuses to fire ("CoolDownSoundName").
    const cSoundInstance& GetCoolDownInstance() const { return mCoolDownInstance; }
    const char* GetCoolDownSoundName() const { return mCoolDownSound.GetEventName(); }
    void UpdateFireEffect(bool fired);
    void ShowMuzzleFlash();
    // Seconds until a bullet of that speed, starting 100 ahead, meets the moving target,
    // less one step; never negative.
    static float ComputeLeadTime(const VisVector_cl& shooter, const VisVector_cl& target, const VisVector_cl& velocity,
                                 float speed);

    // Bullet launch.
    void ConfigureBulletByType(uint8_t& bulletTypeId, bool& chaffBait, bool& useTrailEffect, bool& useTileSet,
                               bool& useTime) const;
    // Id, effect flags and impact point of a shot about to be sent.
    void FillCreateBulletMessage(cMsgCreateBullet& msg) const;
    // A shot of this weapon leaving from the position: pool, place in the owner's sets, id,
    // effect flags and impact point, no target. Null when no message is free.
    [[nodiscard]] cMsgCreateBullet* NewShotMessage(const VisVector_cl& position) const;
    // The shot flies along the aim plus this step's aim error at the class's start speed; a
    // homing class homes on the unit target when it has a network id.
    void AimShotWithError(cMsgCreateBullet& msg) const;
    // The executed shot: a pooled bullet launched; null when none could be taken.
    cBullet* CreateBullet(const cMsgCreateBullet& msg);
    uint8_t GetPoolIndex() const { return mPoolIndex; }
    int GetEffectBaseType() const { return mEffectBaseType; }
    bool ShowsMuzzleFlashes() const { return mMuzzleEffectEnabled; }
    // True when a shot of this weapon can become a bullet here.
    bool TakesBullets() const { return mPoolIndex < 6 && mBulletClass; }

    // Network entries: the shots and aims of the peer that simulates the owner.
    virtual void OnLaserBullet(const cMsgLaserBullet& msg) {}
    // False when the weapon refuses to make the bullet.
    [[nodiscard]] bool CreateBulletFromMessage(const cMsgCreateBullet& msg) { return CreateBullet(msg) != nullptr; }
    void TakeNetworkAim(const cRefTargetEntity* target, const VisVector_cl& sourcePosition, const VisVector_cl& targetPosition);
    const VisVector_cl& GetAimTargetPosition(int age) const { return mAimTargetPositions[age]; }
    const VisVector_cl& GetAimSourcePosition(int age) const { return mAimSourcePositions[age]; }
    int GetNetworkAimSteps() const { return mNetworkAimSteps; }

    // Searchlight ("Reflector"): a cone and a light along the aim, once a rendered frame.
    bool HasSearchlight() const { return mSearchlightCone && mSearchlightLight; }
    VolumetricCone_cl* GetSearchlightCone() const { return mSearchlightCone; }
    VisLightSource_cl* GetSearchlightLight() const { return mSearchlightLight; }
    VisLightSource_cl* GetMuzzleLight() const { return mMuzzleLight; }
    uint32_t GetReflectorColor() const { return mReflectorColor; }
    float GetReflectorAngle() const { return mReflectorAngle; }
    float GetReflectorDensity() const { return mReflectorDensity; }
    float GetReflectorMaxLength() const { return mReflectorMaxLength; }
    void ReleaseSearchlight();
    void ReleaseMuzzleLight();
    void UpdateSearchlight();
    VisVector_cl GetSearchlightTarget() const;
    // The script's watch: the entities of that script name, how long the beam must rest on
    // one and how close it must pass.
    void CheckReflector(const char* entityKey, float seconds, float radius);
    void UncheckReflector();
    float GetWatchTimer() const { return mWatchTimer; }
    size_t GetWatchCount() const { return mWatchList.size(); }

    bool IsFiring() const { return mFireState >= FIRE_FIRING; }
    // A player's unit aims and fires its weapons by the player's hand, not by the AI.
    void SetPlayerControlled(bool on);
    bool IsPlayerControlled() const { return mPlayerControlled; }

    // State the firing cycle keeps, for the owner's displays and for tests.
    int32_t GetFireState() const { return mFireState; }
    float GetHeat() const { return mHeat; }
    bool IsOverheated() const { return mOverheated; }
    float GetRestTimer() const { return mRestTimer; }
    float GetShootDelayTimer() const { return mShootDelayTimer; }
    float GetLockTimer() const { return mLockTimer; }
    float GetFireRateDelay() const { return mFireRateDelay; }
    float GetShootDelay() const { return mShootDelay; }
    float GetOverheatIncPerBullet() const { return mOverheatIncPerBullet; }
    float GetOverheatDecPerSec() const { return mOverheatDecPerSec; }
    float GetLockTimeBeforeShoot() const { return mLockTimeBeforeShoot; }
    int GetTargetMode() const { return mTargetMode; }
    bool HasContinuousMuzzle() const { return mContinuousMuzzle; }
    bool IsAutoFire() const { return mAutoFire; }
    const cWeaponAimRange& GetAimRange() const { return mAimRange; }
    void SetAimRange(const cWeaponAimRange& range) { mAimRange = range; }
    const VisVector_cl& GetTargetPosition() const { return mTargetPosition; }
    const VisVector_cl& GetAimDirection() const { return mAimDirection; }
    const VisVector_cl& GetMuzzlePosition() const { return mMuzzlePosition; }
    cRefTargetEntity* GetAutoTarget() const { return mAutoTarget.Get(); }
    uint32_t GetShotCount() const { return mShotCount; }
    // Bullets launched and real hit-scan shots sent (fake ones not counted); the trace reads it.
    uint32_t GetLaunchCount() const { return mLaunchCount; }
    // The settings' `BulletType`, empty when the weapon has none.
    const char* GetBulletTypeName() const { return mBulletTypeName.AsChar(); }
    uint32_t GetRefusalCueCount() const { return mRefusalCueCount; }
    bool IsInMainUpdate() const { return mMainUpdate.Get() != nullptr; }
    bool IsInReload() const { return mReload.Get() != nullptr; }
    // Seconds until the next pack is back while the weapon is below its pack count.
    float GetReloadTimer() const { return mReloadTimer; }
    bool IsInFollowerShot() const { return mFollowerShot.Get() != nullptr; }
    bool IsInAutoTargetSelect() const { return mAutoTargetSelect.Get() != nullptr; }
    bool IsInScriptedTargetSelect() const { return mScriptedTargetSelect.Get() != nullptr; }
    bool IsInLineOfSight() const { return mLineOfSightCast.Get() != nullptr; }

    // ---- The player's aiming reads these: the lock time of a lock-on weapon and whether the
    // weapon's aim travels to the other peers (no kind does; a weapon may be told to).
    float GetLockTime() const { return mLockTime; }
    bool ReplicatesAim() const { return mReplicatesAim; }
    void SetReplicatesAim(bool on) { mReplicatesAim = on; }

    // ---- The weapon's own model, a gun in a soldier's hand or on a turret. The owner places it
    // each rendered frame while the flag is set; the model object belongs to the weapon and
    // leaves the scene with it (a gun must not hang in the air after its soldier).
    void SetModelShown(bool shown) { mModelShown = shown; }
    bool IsModelShown() const { return mModelShown; }
    // Takes the entity as the weapon's model; one held before leaves the scene. Null for none.
    void SetModelObject(cRefTargetEntity* model);
    cRefTargetEntity* GetModelObject() const { return mModelObject.Get(); }
    // Where the hand or turret bone holds the gun, in the bone's frame.
    void SetGripOffset(const VisVector_cl& offset) { mGripOffset = offset; }
    const VisVector_cl& GetGripOffset() const { return mGripOffset; }
    // Places the model object when there is one; a non-finite placement is not taken.
    void SetModelTransform(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // The model into the bone holding it (world matrix): at the grip point, pointing from the
    // bone along the grip, upright. Only for a weapon in use (fire mode set) that shows its model.
    void PlaceModelInHolder(const VisMatrix4x4_cl& holder);

protected:
    // The kind's one shot; the base kind fires nothing.
    virtual void Fire() {}
    virtual void UpdateKind() {}
    virtual void OnLockStarted() {}
    // The aim error in world space, across the current aim direction.
    VisVector_cl GetAimErrorOffset() const;
    // The wobble moves while a player aims or the weapon fires.
    void UpdateAimError(float step);
    // The player's aim of the block: target, aim point, distance and direction.
    void ApplyPlayerAim(const cWeaponAim& aim);
    // Target position, distance and direction from a source toward a target.
    void AimFromTo(const VisVector_cl& source, const VisVector_cl& target);
    // The firing cycle's lock-on: a lock-before-shoot weapon's search and its hold.
    void SearchLockTarget();
    void LoadSearchlight(const cSettingsGroup& group);
    void UpdateSearchlightWatch(float step);
    [[nodiscard]] bool HoldsLock(const cRefTargetEntity* target);
    void SendCreateBullet(cMsgCreateBullet* msg);
    // The network frame and the owner's velocity, as the firing cycle sees them.
    virtual uint32_t CurrentFrame() const;
    virtual VisVector_cl GetOwnerVelocity() const;
    float FrameAge(uint32_t frame) const;
    void PrepareActivation();
    void CameraShakeForShot();
    void PlayFireSound();

    cAiUnit* mOwner;
    VString mCategory;
    VString mName;
    VString mBulletClassName;
    cBulletClass* mBulletClass = nullptr;
    bool mSecondary = false;
    bool mIsPrimary = true;
    int mGroupIndex = -1;
    int mWeaponIndex = -1;
    cWeapon* mMasterWeapon = nullptr;
    bool mGroupFollow = true;
    bool mEnabled = false;
    bool mSelected = false;
    bool mInfiniteAmmo = false;
    uint32_t mTriggerCount = 0;
    int mAttachPoint = 0;
    VisVector_cl mMuzzleOffset{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mPackSize = -1;            // the full pack
    float mContinuousDamage = -1.0f;
    float mContinuousDamageTimerDefault = 0.0f;
    int32_t mPackCount = -1;     // shots left; negative never runs out
    int mFireMode = 0;
    VString mTrailEffectFile;
    VString mMuzzleEffectFile;
    VString mIconName;
    VSmartPtr<VTextureObject> mIcon;
    float mKinematicBulletLife = 20.0f;
    cEntityHandle mWeaponTarget;       // the weapon target
    cEntityHandle mAutoTarget;         // the automatic target
    cEntityHandle mAimTarget;
    std::vector<cEntityHandle> mTargetList;
    VisVector_cl mAimTargetPositions[2];       // previous, current
    VisVector_cl mAimSourcePositions[2];
    int mNetworkAimSteps = 0;
    bool mPlayerControlled = false;

    // Firing cycle.
    int32_t mFireState = FIRE_IDLE;
    float mFireRateDelay = 0.0f;
    float mRestTimer = -1.0f;
    bool mContinuousMuzzle = false;
    bool mChaffBait = false;
    int32_t mTurnTurretToTarget = 1;
    bool mCanStartFiring = true;
    bool mAutoFire = false;
    float mShootDelay = -100.0f;
    float mShootDelayTimer = -100.0f;
    float mHeat = 0.0f;
    bool mOverheated = false;
    float mOverheatDecPerSec = 0.25f;
    float mHeatDropPerStep = 0.0f;
    float mOverheatIncPerBullet = 0.05f;
    bool mAimingLock = false;
    float mLockTime = 0.5f;
    float mLockTimeBeforeShoot = -1.0f;
    float mLockTimer = 0.0f;
    float mLockTargetMaxDistance = 5000.0f;
    float mVerticalStartDirMul = 0.1f;
    bool mIgnoreLineOfSight = false;
    float mReloadTimer = -1.0f;
    int mTargetMode = TARGET_ANY;
    int mAimingType = 0;
    bool mReplicatesAim = false;
    int mWeaponGui = 0;
    float mCueTimer = 0.0f;
    uint32_t mRefusalCueCount = 0;
    uint32_t mShotCount = 0;
    uint32_t mLaunchCount = 0;
    VString mBulletTypeName;
    bool mFireSoundPlaying = false;
    cSoundTemplate mCoolDownSound;
    cSoundInstance mCoolDownInstance;
    cSoundInstance mFireSoundInstance;
    cSoundParameter mFireSoundLoop;   // the playing fire sound's "Loop"
    VisParticleEffect_cl* mFireEffect = nullptr;   // counted reference
    VolumetricCone_cl* mSearchlightCone = nullptr;  // counted reference
    VisLightSource_cl* mSearchlightLight = nullptr; // counted reference
    VisLightSource_cl* mMuzzleLight = nullptr;      // counted reference; kept through a burst
    std::vector<cEntityHandle> mWatchList;
    float mWatchTime = 0.0f;
    float mWatchRadius = 0.0f;
    float mWatchTimer = 0.0f;
    float mReflectorMaxLength = 1000.0f;
    float mReflectorAngle = 20.0f;
    float mReflectorDensity = 0.5f;
    uint32_t mReflectorColor = 0xFFFFFFFFu;
    cAimError mAimError;
    cWeaponAimRange mAimRange;
    VisVector_cl mBulletCreateOffset{0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t mPoolIndex = NO_POOL;
    int mEffectBaseType = 0;
    bool mMuzzleEffectEnabled = true;

    // Aim.
    VisVector_cl mMuzzlePosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mPrevMuzzleWorld{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mMuzzleWorld{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mTargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mAimDirection{1.0f, 0.0f, 0.0f, 1.0f};
    float mTargetDistance = 0.0f;
    cWeaponAim mAim;
    uint32_t mLastAutoSelectFrame = 0;

    cLineOfSightRecord mLineOfSight[LINE_OF_SIGHT_RECORDS];

    bool mModelShown = false;
    cEntityHandle mModelObject;
    VisVector_cl mGripOffset{0.0f, 0.0f, 0.0f, 1.0f};

    tComponentHandle<cWeaponMainUpdateComponent> mMainUpdate{this};
    tComponentHandle<cWeaponPrepareToDeactivateComponent> mReload{this};
    tComponentHandle<cWeaponNotMainShootComponent> mFollowerShot{this};
    tComponentHandle<cWeaponAutoTargetSelectComponent> mAutoTargetSelect{this};
    tComponentHandle<cWeaponScriptedTargetSelectComponent> mScriptedTargetSelect{this};
    tComponentHandle<cWeaponLineOfSightComponent> mLineOfSightCast{this};

public:
    // Editor lines: a cross at the muzzle (green for the primary set, blue for the secondary),
    // a line to the target and above it a bar of the lock held against the lock time.
    virtual void DebugDraw();
    // The console's line-of-sight debugging (level 1 or more): the current target's answer
    // coloured by its code, the heat and rest-timer bars above the owner.
    void DebugDrawTargeting(int level);
    // A marker over every entity of the target list.
    void DebugDrawTargetList();
};

// The weapon of a settings category ("Laser", "SentryGunTurret", "Ballistic", "FlakGunTurret",
// "RocketLauncher", "Airstrike", "Geiger") for the owner; null for any other category.
[[nodiscard]] cWeapon* CreateWeaponByType(const char* category, cAiUnit* owner, const char* settingsName);

// Each weapon of the unit's selected primary groups mounted on that turret (any turret for -1)
// puts its model into the holder (a bone's world matrix).
void Weapon_PlaceSelectedPrimaryModels(const cUnitWeapons& weapons, int turret, const VisMatrix4x4_cl& holder);

// The direction of v (w 0), or the fallback for a zero or non-finite v.
[[nodiscard]] VisVector_cl Weapon_NormalizedOr(const VisVector_cl& v, const VisVector_cl& fallback);

// The point the unit's weapon bone looks at: the weapon's target (else the unit's, else the
// aim's), bent onto the bone's own aim line while the target lies within 0.3 radians of yaw of
// it; the target itself without a posed bone for the weapon's attach point.
[[nodiscard]] VisVector_cl GetBoneAimPoint(cAiUnit& unit, const cWeapon& weapon);
// The bone part of it, for the bone's world matrix, the interpolated muzzle and the target.
[[nodiscard]] VisVector_cl Weapon_BendToBoneAim(const VisMatrix4x4_cl& boneWorld, const VisVector_cl& muzzle,
                                               const VisVector_cl& target);
