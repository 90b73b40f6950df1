#pragma once
#include "ai/units/cAiUnit.h"
#include "audio/cSoundInstance.h"
#include "audio/cSoundParameter.h"
#include "entities/cEntityHandle.h"
#include "ai/heli/cHeliPathMove.h"

#include "Vision/VSmartPtr.h"

class cHeliDriver;
class cHeliClass;
struct cHeliVisuals;

#include <memory>
#include <vector>

class cMsgAllSoldiersInTransporter;
class cMsgLandingEvent;
class cMsgSetHeliFlyState;
class cMsgHeliSync;
class cSoundTemplate;
class VisParticleEffect_cl;
struct vPhysXContactReport;
class vPhysXActor;
class cMsgHeliTransportCompleted;
class cMsgSetHeliTransportState;
struct cHeliTransportComponent;
class cHeliWinch;
class cPhysXEntity;

// The helicopter unit: enemy and allied helicopters and the player's own.
class cHeliAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cHeliAI)
    V_DECLARE_VARTABLE(cHeliAI)

public:
    static constexpr float DEFAULT_RANGE = 1400.0f;

    explicit cHeliAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    // Helicopters share a cHeliClass per settings key.
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    const cHeliClass* GetHeliClass() const;
    const char* GetDefaultSettingsKey() const override { return "Apache"; }
    // A helicopter keeps its height in its area.
    bool PlacesOnAreaGround() const override { return false; }
    const char* GetEntityClassName() const override { return "Unit_Helicopter"; }

    bool StartsAsLanded() const { return mStartAsLanded != 0; }

    // The driver when it is a helicopter driver; null otherwise.
    cHeliDriver* GetHeliDriver() const;
    // The winch's load and errands, null when none or gone: the entity hanging on the winch,
    // the area to drop it into, the entity to winch up. The winch sets the load; the errands
    // come from the script commands, and the winch-up maneuver forgets its errand once taken.
    cRefTargetEntity* GetWinchedEntity() const { return mWinchedEntity.Get(); }
    cRefTargetEntity* GetDropTarget() const { return mDropTarget.Get(); }
    cRefTargetEntity* GetWinchUpTarget() const { return mWinchUpTarget.Get(); }
    void SetWinchedEntity(const cRefTargetEntity* entity) { mWinchedEntity.Set(entity); }
    void SetDropTarget(const cRefTargetEntity* area) { mDropTarget.Set(area); }
    void SetWinchUpTarget(const cRefTargetEntity* entity) { mWinchUpTarget.Set(entity); }
    // Transport side. A transport is flown by the drop maneuver, whose states this follows
    // (3 in position: hovering for an air drop, landed for the other modes; 5 done); a
    // helicopter whose driver does not run stands in: a started transport is in position
    // where the helicopter is (3), and a transport that finishes ends it (5).
    static constexpr int32_t MANEUVER_NONE = -1;
    static constexpr int32_t MANEUVER_IN_POSITION = 3;
    static constexpr int32_t MANEUVER_DONE = 5;
    static constexpr int32_t TRANSPORT_COLLISION_GROUP = 18;
    void SetTransportManeuverState(int32_t state) { mTransportManeuverState = state; }
    int32_t GetTransportManeuverState() const { return mTransportManeuverState; }
    bool IsTransportInPosition() const { return mTransportManeuverState == MANEUVER_IN_POSITION; }
    bool IsTransportManeuverOver() const
    {
        return mTransportManeuverState == MANEUVER_NONE || mTransportManeuverState == MANEUVER_DONE;
    }
    bool IsDropWinchHovering() const { return IsTransportInPosition(); }
    float GetRotorSpeed() const { return mRotorSpeed; }
    void SetRotorSpeed(float speed) { mRotorSpeed = speed; }

    // Starts or restarts the transport: state 0, an empty list, the behaviour held back.
    // False when the transport manager is full.
    bool StartTransport(cAiArea* area, int mode, float height);
    // False, adding nothing, once 12 are listed or without a transport.
    bool AddTransportSoldier(cAiUnit* unit);
    cHeliTransportComponent* GetTransportRecord();
    // Weapons hold fire while a transport is under way (its state below 8).
    bool IsControlFireEnabled() const override;
    static constexpr uint32_t TRANSPORT_BUSY_BELOW = 8;
    void RemoveTransportRecord(bool force);
    // The rope soldiers slide down: made with its first user, released with its last.
    VisBaseEntity_cl* GetOrCreateRope();
    VisBaseEntity_cl* GetRope() const;
    void AddRopeUser(cAiUnit* soldier);
    void RemoveRopeUser(const cAiUnit* soldier);
    int32_t GetRopeUserCount() const { return mRopeUserCount; }

    void OnMsgSetHeliTransportState(const cMsgSetHeliTransportState& msg);
    void RaiseTransportCompleted(const cMsgHeliTransportCompleted& msg);
    void RaiseAllSoldiersInTransporter(const cMsgAllSoldiersInTransporter& msg);
    ~cHeliAI() override;

    // ---- Flight states, landing events and the rotor.
    static constexpr int FLY_STEADY = 0;
    static constexpr int FLY_TAKING_OFF = 1;
    static constexpr int FLY_LANDING = 2;
    static constexpr int LANDING_EVENT_START = 1;
    static constexpr int LANDING_EVENT_LANDED = 2;
    static constexpr int LANDING_EVENT_TAKE_OFF = 3;
    static constexpr int ROTOR_COLLISION_GROUP = 18;
    static constexpr float ROTOR_UP_PER_STEP = 0.0125f;     // 0.25 a second
    static constexpr float ROTOR_DOWN_PER_STEP = 0.01f;     // 0.2 a second
    static constexpr float ROTOR_HOLD = 0.9f;               // until the driver gives the go-ahead
    static constexpr float REFUEL_ROTOR_PER_STEP = 0.00375f;
    static constexpr float REFUEL_ROTOR_MIN = 0.2f;
    static constexpr uint8_t FLAG_WINCH_ENABLED = 1;
    static constexpr uint8_t FLAG_REFUELLING = 2;

    int GetFlyState() const { return mFlyState; }
    // A new state; announced to the other peers in network play (the same state again does nothing).
    void SetFlyState(int state);
    // Once a step while alive or dying: the rotor runs up or down and the states finish.
    void UpdateFlyState();
    void OnMsgSetHeliFlyState(const cMsgSetHeliFlyState& msg);
    void OnMsgLandingEvent(const cMsgLandingEvent& msg);
    bool GetFlyStateGoAhead() const { return mFlyStateGoAhead != 0; }
    void SetFlyStateGoAhead(bool on) { mFlyStateGoAhead = on ? 1 : 0; }
    // Above 0.95 the team's collision group, else 18.
    void SetCollisionGroupByRotor();
    // Into flight or onto the ground at once; optionally remembered as the start state.
    void SetAirborne(bool airborne, bool rememberAsStart);
    int GetLandedState() const { return mLandedState; }
    // Only while steady with the rotor turning: the area is kept and its start event sent.
    void StartLandingInArea(cAiArea* area);
    cAiArea* GetLandingArea() const;
    void CompleteAreaLanding();
    float GetLandingHeightLimit() const { return mLandingHeightLimit; }
    uint8_t GetHeliFlags() const { return mHeliFlags; }
    void SetHeliFlag(uint8_t flag, bool on) { mHeliFlags = on ? (mHeliFlags | flag) : (mHeliFlags & ~flag); }
    // Messages whose pool was empty, waiting for the next step.
    int GetPendingSendCount() const;

    // ---- Engine sound.
    const cSoundInstance& GetEngineSound() const { return mEngineSound; }
    const cSoundTemplate* GetEngineSoundTemplate() const { return mEngineSoundTemplate; }
    // The class's first-person sound for a player's helicopter, the third-person one otherwise.
    void SelectEngineSound(bool firstPerson);
    const cSoundParameter& GetEngineRpm() const { return mEngineRpm; }
    const cSoundParameter& GetEngineLoad() const { return mEngineLoad; }
    const cSoundParameter& GetEngineDamage() const { return mEngineDamage; }
    const cSoundParameter& GetEngineStartup() const { return mEngineStartup; }
    // The four live values from the control inputs, the velocity, the rotor and the health.
    void UpdateEngineSound(const float controls[4], const VisVector_cl& velocity, float gameSeconds);
    // The driver's forward, side, climb and turn inputs of the step, as the engine hears them.
    void SetEngineControlInputs(const float controls[4]);
    const float* GetEngineControlInputs() const { return mEngineControls; }

    // ---- Network play: the peer that owns the helicopter's network id flies it and sends
    // its motion every fourth network frame, unreliably; the other peers follow that
    // reference once one has come.
    static constexpr uint32_t SYNC_EVERY_FRAMES = 4;
    // Another peer owns the id in a running network game and no local pilot flies it.
    bool IsSimulatedElsewhere() const;
    bool IsRemote() const { return mHasRemoteReference && IsSimulatedElsewhere(); }
    // Off the physics, onto the reference: instead of the driver's own flight.
    void UpdateRemote();
    // From the alive think: the owner's send on every fourth network frame.
    void SendSyncIfDue();
    // Checked by the handler: from the owner, finite.
    void OnMsgHeliSync(const cMsgHeliSync& msg);
    uint32_t GetReceivedSyncCount() const { return mReceivedSyncs; }
    static uint32_t GetRefusedSyncCount() { return sRefusedSyncs; }
    static void CountRefusedSync() { ++sRefusedSyncs; }

private:
    bool mHasRemoteReference = false;
    uint32_t mLastSyncFrame = 0;
    uint32_t mReceivedSyncs = 0;
    static inline uint32_t sRefusedSyncs = 0;

public:
    // ---- Turbulence: while the driver's turbulence runs, the other living helicopters are its
    // sources, the 16 nearest.
    static constexpr int MAX_TURBULENCE_SOURCES = 16;
    void UpdateTurbulenceSources();
    bool IgnoresMissileWarning() const override { return false; }

    // ---- Life.
    void ThinkAlive() override;
    void ThinkDying() override;
    void ThinkDead() override;
    void Die() override;
    void SetActive(bool active) override;
    // The behaviour starts over, and with it the path flight (maneuver 1, default tuning).
    void ResetStateMachine() override;
    void OnDeserializationCallback() override;
    void OnControllerChanged() override;
    // The body's shape for who flies it and whether it lives: the class's box while alive
    // (zero offset without the class's box for players' and the player team's helicopters),
    // the render model's shape for a wreck. Shapes of a physics description or a collision
    // mesh stay. Takes effect at the next physics load.
    void UpdatePhysicsShape(bool playerControlled) { ApplyPhysicsShape(playerControlled, IsAlive()); }
    void ApplyPhysicsShape(bool playerControlled, bool alive);
    // Outside the editor, once set up: the driver's heading, the damage smoke, the engine
    // sound's place.
    void FinishSetup();
    void OnCutsceneStarted(class cEventParameter* parameter);
    void OnCutsceneEnded(class cEventParameter* parameter);
    float GetDyingTime() const { return mDyingTime; }
    // A dying helicopter's vertical speed after this step's brake.
    static float BrakeFall(float verticalSpeed, float dyingSeconds);
    const VisVector_cl& GetDeathVelocity() const { return mDeathVelocity; }

    // ---- Collisions and damage.
    static constexpr int BOUNCE_BUILDING = 0;
    static constexpr int BOUNCE_ENTITY = 1;
    static constexpr int BOUNCE_TERRAIN = 2;
    static constexpr float IMPULSE_STRENGTH = 0.4f;
    void OnContactEntity(VisBaseEntity_cl* partner, const vPhysXContactReport& contact) override;
    void OnContactKindA(void* partner, const vPhysXContactReport& contact) override;
    void OnContactKindB(void* partner, const vPhysXContactReport& contact) override;
    void OnCollision(VisBaseEntity_cl* other, const vPhysXContactReport& contact);
    void OnTerrainCollision(const vPhysXContactReport& contact);
    void OnBuildingCollision(const vPhysXContactReport& contact);
    // Pushes the helicopter off what it hit and damages both sides by the impact speed.
    void ApplyBounceDamage(const vPhysXContactReport* contact, VisBaseEntity_cl* other, int kind);
    // Two helicopters' bodies are placed by their drivers each step, so the physics records no
    // impulse for their meeting: it is their reduced mass times their closing speed along the
    // contact's normal (`away`, turned away from the other). 0 for anything but a helicopter, and
    // when they part.
    float MeetingImpulse(const VisVector_cl& away, const vPhysXActor* partner, const VisBaseEntity_cl* other) const;
    // The unit's velocity; while its tracked pose reads no motion (a body its driver places is not
    // tracked while it flies), the velocity the driver flies the body at.
    VisVector_cl FlightVelocity() const;
    // The push goes to the unit's impulse record, which the driver flies.
    void ApplyImpulse(const VisVector_cl& impulse);
    float GetBounceIgnoreTimer() const { return mBounceIgnoreTimer; }
    // Smoke below two thirds of the health, thicker as it falls.
    void UpdateDamageSmoke();
    VisParticleEffect_cl* GetDamageSmoke() const;
    int GetDamageSmokeAlpha() const { return mDamageSmokeAlpha; }
    float GetDamageSmokeIntensity() const { return mDamageSmokeIntensity; }
    // Building contacts of the wreck after its crash.
    int GetCrashContactCount() const { return mCrashContactCount; }
    void SetDamageSmoke(VisParticleEffect_cl* effect);
    // The wreck crossing the water downwards splashes once.
    int GetWaterSplashCount() const { return mWaterSplashCount; }

protected:
    int mStartAsLanded = 0;                    // editor "mStartAsLanded"

private:
    cEntityHandle mWinchedEntity;
    cEntityHandle mDropTarget;
    cEntityHandle mWinchUpTarget;
    void ReleaseRope();

    int32_t mTransportSlot = -1;
    int32_t mTransportManeuverState = MANEUVER_NONE;
    float mRotorSpeed = 1.0f;
    VisBaseEntity_cl* mRopeEntity = nullptr;   // freed with the last user
    int32_t mRopeUserCount = 0;
    std::vector<cEntityHandle> mRopeUsers;

    void SendFlyState();
    void SendLandingEvent(int kind, const char* areaName);
    void FlushPendingSends();
    void RaiseLandingEventHere(int kind, const char* areaName);
    void KeepEngineSound();

    int32_t mFlyState = FLY_STEADY;
    uint8_t mFlyStateGoAhead = 0;
    uint8_t mHeliFlags = FLAG_WINCH_ENABLED;
    int32_t mLandedState = 0;
    float mLandingHeightLimit = 500.0f;
    cEntityHandle mLandingArea;
    bool mFlyStateSendPending = false;
    struct cPendingLandingEvent
    {
        int kind = 0;
        VString areaName;
    };
    static constexpr int MAX_PENDING_LANDING_EVENTS = 8;
    cPendingLandingEvent mPendingLandingEvents[MAX_PENDING_LANDING_EVENTS];
    int mPendingLandingEventCount = 0;

    const cSoundTemplate* mEngineSoundTemplate = nullptr;
    cSoundInstance mEngineSound;
    cSoundParameter mEngineRpm{"rpm", &mEngineSound};
    cSoundParameter mEngineLoad{"load", &mEngineSound};
    cSoundParameter mEngineDamage{"damage", &mEngineSound};
    cSoundParameter mEngineStartup{"Startup", &mEngineSound};

    VisVector_cl mDeathVelocity{0.0f, 0.0f, 0.0f, 1.0f};
    float mDyingTime = 0.0f;
    float mBounceIgnoreTimer = 0.0f;
    VSmartPtr<VisParticleEffect_cl> mDamageSmoke;
    int mDamageSmokeAlpha = 0;
    float mDamageSmokeIntensity = 0.0f;
    int mCrashContactCount = 0;
    float mEngineControls[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float mLastDeadHeight = 0.0f;
    bool mLastDeadHeightKnown = false;
    int mWaterSplashCount = 0;
    uint8_t mCutsceneCollisionWasOn = 0;
    uint8_t mCutsceneFrozen = 0;

    // ---- The HP change shared with the land vehicles; the player's collision cues, the crash
    // and death-fire effects, respawn, a configuration change and the game-state record.
public:
    float ChangeHP(int percent, const VisVector_cl& position, bool fromPlayer) override;
    // What the helicopter hit, for the pilot's cue.
    static constexpr int HIT_UNIT = 0;
    static constexpr int HIT_BUILDING = 1;
    static constexpr int HIT_TERRAIN = 2;
    static constexpr int HIT_BUILDING_FALLING = 3;   // a dying wreck's building contact: the water cue
    // The pilot's cue for what was hit (an impact cue while not alive), the overlay's collision
    // voice and the damage rumble by the contact's force, for a local player's helicopter;
    // false when nobody local flies it.
    bool PlayCollisionFeedback(const vPhysXContactReport& contact, int hit);
    void Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation) override;
    // The flight keys of the settings group of that name into the helicopter's class; false
    // when the group or the class is missing.
    bool ChangeConfig(const char* groupName);
    // Fly state and rotor speed after the entity's record.
    void SerializeGameState(VArchive& archive) override;
    // The winch is in use: its rope is out or a load hangs on it.
    bool IsWinchInUse() const { return GetWinchState() != WINCH_RETRACTED || GetWinchedEntity() != nullptr; }
    // The winch holds a load.
    bool IsWinchBusy() const { return GetWinchState() != WINCH_RETRACTED && GetWinchedEntity() != nullptr; }
    // The unit's own mode; else the winch mode (9) while the winch holds a load and the level's
    // "AutoWinch" "ChangeCamera" is on.
    int GetActionMode() const override;
    VisParticleEffect_cl* GetCrashEffect() const;
    VisParticleEffect_cl* GetDeathFireEffect() const;
    int GetCrashGroundEffectCount() const { return mCrashGroundEffectCount; }

    // ---- What hangs under the helicopter: one counted object and the entities carried.
    // Each carry adds a use of the object; the entity joins the list.
    void CarryEntity(cRefTargetEntity* object, cRefTargetEntity* entity);
    // One use less (the object goes with its last one); the entity leaves the list.
    void ReleaseCarriedEntity(const cRefTargetEntity* entity);
    void ReleaseCarriedObject();
    cRefTargetEntity* GetCarriedObject() const { return mCarriedObject.Get(); }
    int32_t GetCarriedObjectCount() const { return mCarriedObjectCount; }
    const std::vector<cEntityHandle>& GetCarriedList() const { return mCarriedList; }
    // The entity that shows a spray weapon on the helicopter; seen only while one is enabled.
    cRefTargetEntity* GetWeaponAttachment() const { return mWeaponAttachment.Get(); }
    // Any weapon of any group fires spray (bullet pool 4) and is enabled.
    bool HasEnabledSprayWeapon() const;

private:
    void ShowWeaponAttachment();
    cEntityHandle mCarriedObject;
    int32_t mCarriedObjectCount = 0;
    std::vector<cEntityHandle> mCarriedList;
    cEntityHandle mWeaponAttachment;
    void SpawnCrashEffect(const vPhysXContactReport& contact);
    void FinishLifeEffects();
    VString mOwnModelFile;                     // set while the wreck model stands in for it
    VSmartPtr<VisParticleEffect_cl> mCrashEffect;
    VSmartPtr<VisParticleEffect_cl> mDeathFire;
    int mCrashGroundEffectCount = 0;
public:
    // ---- Transport queries the drop maneuver flies by; each answers for the record while
    // its handle resolves.
    bool HasSoldierTransport() { return GetTransportRecord() != nullptr; }
    bool IsDropInAir();
    cAiArea* GetTransportArea();
    // The hover height over the destination; asked while a record exists (10 without one).
    float GetTransportHeight();
    bool IsTransportDone();
    // Where dropped soldiers leave the helicopter (the model's rope point) in the air drop,
    // else the helicopter's position.
    VisVector_cl GetDropPoint();
    // A transport with a running driver: the drop maneuver flies it, and its states are the
    // transport's "in position" and "over" while the record lasts.
    bool IsTransportFlown() { return mTransportFlown && HasSoldierTransport(); }

    // ---- Winch, rope and chaff.
    static constexpr int32_t WINCH_RETRACTED = 0;
    static constexpr int32_t WINCH_LOWERED = 1;
    static constexpr int32_t WINCH_RAISING = 2;
    static constexpr int32_t WINCH_LOWERING = 3;
    static constexpr uint8_t FLAG_WINCH_RESTORE_GRAVITY = 4;
    // The winch is made with the helicopter and lives as long as it.
    cHeliWinch& GetWinch();
    const cHeliWinch& GetWinch() const;
    void CreateRope();
    void RemoveRope();
    void UpdateWinch();
    void ToggleWinch();
    void SetWinchDeployed(bool deployed);
    void AttachToWinch(cPhysXEntity* entity);
    void DropWinched();
    void RequestAutoWinch();
    void ApplyRopeSway();
    VisVector_cl GetHookPosition() const;
    // 0 (retracted) without a rope: the winch is in use in any other state.
    int32_t GetWinchState() const;
    // One chaff request from a player or a behaviour; refused while cooling down or overheated.
    void LaunchChaff() override;
    float GetChaffCooldown() const { return mChaffCooldown; }
    float GetChaffOverheat() const { return mChaffOverheat; }
    bool IsChaffOverheated() const { return mChaffOverheated != 0; }
    const VisVector_cl& GetChaffLaunchOffset() const { return mChaffLaunchOffset; }
    void SetChaffLaunchOffset(const VisVector_cl& offset) { mChaffLaunchOffset = offset; }
    int GetChaffLaunchCount() const { return mChaffLaunchCount; }
    int GetChaffRefusedSoundCount() const { return mChaffRefusedSoundCount; }
    // Once a step while alive: the chaff cools down.
    void CoolChaff(float dtSeconds);

private:
    struct cHeliWinchDeleter
    {
        void operator()(cHeliWinch* winch) const;
    };
    std::unique_ptr<cHeliWinch, cHeliWinchDeleter> mWinch;
    float mChaffCooldown = 0.0f;
    float mChaffOverheat = 0.0f;
    uint8_t mChaffOverheated = 0;
    VisVector_cl mChaffLaunchOffset{0.0f, 0.0f, 0.0f, 1.0f};
    int mChaffLaunchCount = 0;
    int mChaffRefusedSoundCount = 0;
    bool mTransportFlown = false;
    // ---- Scripted path flight, sway sections and the rotor wash.
public:
    // One flight order: paths, speed (or speed over a distance), look and timing.
    struct cPathMoveOrder
    {
        VisPath_cl* mMove = nullptr;
        VisPath_cl* mLook = nullptr;
        VisPath_cl* mUp = nullptr;
        float mStart = 0.0f;
        float mMoveSpeed = 0.0f;
        float mMoveDistance = 0.0f;        // the distance form only
        float mAcceleration = 0.0f;
        float mLookDirectionDegrees = 0.0f;
        bool mLookMode = false;
        bool mTurnPhysicsOff = false;
        float mFlyTime = -1.0f;
        float mSmoothTime = 0.0f;
        float mCurveBlendTime = -1.0f;     // 0 or less: placed on the path at once
    };
    cHeliPathMove& GetPathMove() { return mPathMove; }
    const cHeliPathMove& GetPathMove() const { return mPathMove; }
    bool IsPathMoveActive() const { return mPathMove.IsActive(); }
    void StartMoveOnPath(const cPathMoveOrder& order);
    void StartMoveOnPathNew(const cPathMoveOrder& order);
    // The landing area is let go (a take-off away from it).
    void ForgetLandingArea() { mLandingArea.Clear(); }
    // What a landing watch asks: the speed below which the helicopter may land (the class's
    // top speed times its landing factor), and the landing height back to its class default.
    float GetLandingSpeedLimit() const;
    void ResetLandingHeightLimit();
    // The named sway section into the driver; false when the helicopter has no helicopter driver.
    bool LoadSwaySettings(const char* section);
    // The dust or spray under a low helicopter; once a frame from the visual update.
    void UpdateRotorDust();
    void ReleaseDustEffect();
    static constexpr int DUST_NONE = 0;
    static constexpr int DUST_GROUND = 1;
    static constexpr int DUST_WATER = 2;
    int GetDustKind() const { return mDustKind; }
    int GetDustAlpha() const { return mDustAlpha; }
    const VisVector_cl& GetDustPosition() const { return mDustPosition; }
    float GetDustScale() const { return mDustScale; }
    // Rotor-wash tuning: look-ahead seconds, wash height, speed scale.
    float mDustSpeedMul = 0.5f;
    float mDustDist0 = 100.0f;
    float mDustScaleMul = 0.0022f;
    // The editor's preview of a path flight: while set, the editor think runs the flight
    // from the saved progress by the editor's clock.
    void SetEditorPreview(bool on) { mEditorPreview = on; }
    bool IsEditorPreview() const { return mEditorPreview; }
    void SetPreviewParameter(float parameter) { mPreviewParameter = parameter; }
    void EditorThinkFunction() override;

private:
    void StartPathMoveWith(const cPathMoveOrder& order, bool byDistance);
    // At the path's start, facing its look point, with the driver's motion reset.
    void JumpToPathStart();
    cHeliPathMove mPathMove;
    VSmartPtr<VisParticleEffect_cl> mDustEffect;
    int mDustKind = DUST_NONE;
    int mDustAlpha = 0;
    float mDustScale = 0.0f;
    VisVector_cl mDustPosition{0.0f, 0.0f, 0.0f, 1.0f};
    bool mEditorPreview = false;
    float mPreviewParameter = 0.0f;
    float mPreviewSpeed = -1.0f;
    // ---- Rotors, turrets and exhaust haze drawn by the game (members at the end of the class).
public:
    // From the model file name's row; a model of no row keeps what it had.
    void SetupRotors();
    // Once a rendered frame, from the visual hook.
    void UpdateRotorVisuals();
    void RemoveRotorEntities();
    // Unless kept, the marks of the last frame leave the wallmark manager.
    void RemoveWallmarks(bool keep);
    void FindTurretBones();
    // Every turret aims at the point, whichever index is given.
    void AimTurretsAt(const VisVector_cl& point, int turretIndex);
    void ResetTurretAim();
    void UpdateTurrets();
    void ApplyTurretBones();
    // The door bone slides open while the transport's soldiers get in or out, and shut again.
    void ApplyDoorBone();
    // The barrel's world matrix of a turret, once a network frame; the unit's for other indices.
    using cAiUnit::GetCachedWorldMatrix;
    const VisMatrix4x4_cl& GetCachedWorldMatrix(int turretIndex) override;
    void CreateHeatHaze();
    void RemoveHeatHaze();
    const cHeliVisuals& GetVisuals() const { return *mVisuals; }
    void VisibleFrameTick() override;
    // Leaving the view range takes the rotor marks away and hides the rotor heads.
    void OnVisibilityChanged(bool visible) override;
    void AimWeaponAttachPoint(const VisVector_cl& point, int attachPoint) override;
    // A listed turret carries a weapon's muzzle effect on its barrel (or turret) bone.
    [[nodiscard]] bool AttachWeaponEffect(int attachPoint, VisParticleEffect_cl* effect,
                                          const VisVector_cl& offset) override;

private:
    std::unique_ptr<cHeliVisuals> mVisuals;

    // ---- The script's rotor switch (members at the end of the class).
public:
    // A hidden rotor draws neither blades nor disc, whatever the camera shows.
    void SetRotorVisible(bool visible) { mRotorVisible = visible; }
    bool IsRotorVisible() const { return mRotorVisible; }

    // The class's refuel tube model, made once and carried by the helicopter; nothing when
    // the class names no model.
    void CreateRefuelTube();
    // The probe while it stands, else null.
    VisBaseEntity_cl* GetRefuelTube() const;
    // Shows or hides the helicopter with its refuel tube, gun mounts and spray gear; a
    // hidden one draws no rotors.
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }

private:
    bool mRotorVisible = true;
    bool mVisible = true;
    VisBaseEntity_cl* mRefuelTube = nullptr;

    // ---- The mission's cutscenes: collisions rest while one runs (members at the end of the class).
public:
    // Outside the editor, with a mission: subscribes to its cutscene start and end.
    void InitFunction() override;
    // Once each; the destructor unsubscribes.
    void SubscribeToCutscenes();
    void UnsubscribeFromCutscenes();
    bool IsSubscribedToCutscenes() const { return mCutsceneStartSubscription || mCutsceneEndSubscription; }
    bool IsCutsceneFrozen() const { return mCutsceneFrozen != 0; }

private:
    class cEventSubscribe* mCutsceneStartSubscription = nullptr;   // owned by the mission's event
    class cEventSubscribe* mCutsceneEndSubscription = nullptr;
};

// The console's "changeconfig": the helicopter of that object key takes the settings group.
void HeliAI_ChangeConfigByKey(const char* objectKey, const char* settingsKey, int flag);
