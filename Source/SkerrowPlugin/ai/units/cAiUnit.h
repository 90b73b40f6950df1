#pragma once
#include "ai/units/cAiUnitTargetSelectComponent.h"
#include "ai/nav/cAutoAreaChange.h"
#include "ai/nav/cBirthPathComponent.h"
#include "ai/behaviours/cFsmTimer.h"
#include "ai/units/cPassengerList.h"
#include "ai/units/cReflectorComponent.h"
#include "ai/units/cThinkAliveComponent.h"
#include "ai/nav/cTrafficComponent.h"
#include "ai/units/cUnitCollisionComponent.h"
#include "ai/units/cUnitDependencyComponent.h"
#include "ai/units/cUnitHighlightComponent.h"
#include "ai/units/cUnitWeapons.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityHandle.h"
#include "entities/cInvulnerableComponent.h"
#include "entities/tComponentHandle.h"
#include "core/cStringKey64.h"
#include "physics/cAiBlastDamageRequest.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <map>
#include <memory>
#include <vector>

class cAiActorClass;
class VisLightSource_cl;
class cAiArea;
class cBullet;
class cUnitMoveOrders;
class cUnitPathFollower;
class cDriver;
class cEventList;
class cEventParameter;
class cMsgEnterVehicleEnteringVehicle;
class cRespawn;
class cStateMachine;
class cFormation;
class VisParticleEffect_cl;
class cMsgCreateBullet;
class cMsgDamageOverTime;
class cMsgRespawnUnit;
class cMsgDriverParamsChanged;
class cMsgLaserBullet;
class cMsgSetWeaponAim;
class cPlayer;
class cWeapon;
class cUnitImpulseComponent;
struct cBirthVehicle;
struct cDamagePerSecond;
struct cBirthBuildingComponent;
struct cObjectCarryingTheUnitComponent;

// A vehicle, soldier or emplacement that the AI or a local player drives. The scene owns
// it; the unit registry lists it by team from construction to destruction. Its class
// configuration arms it with the weapon sets, skills and range it fights with.
class cAiUnit : public cBaseEntity
{
    V_DECLARE_DYNCREATE(cAiUnit)
    V_DECLARE_VARTABLE(cAiUnit)

public:
    // Unit kinds whose hits by a player make the radio complain.
    static constexpr int KIND_FRIENDLY_A = 3;
    static constexpr int KIND_FRIENDLY_B = 6;
    static constexpr int KIND_CIVIL = 14;
    // Teams as the editor lists them, "Player" 0 to "Civil" 14.
    static constexpr int TEAM_PLAYER = 0;
    static constexpr int TEAM_ENEMY = 1;
    static constexpr int TEAM_COUNT = 15;
    // Behaviour ids, "Nincs" (none) 0 to "CutscenePathWalker" 32.
    static constexpr int BEHAVIOUR_NONE = 0;
    static constexpr int BEHAVIOUR_COUNT = 33;
    static constexpr int BEHAVIOUR_PERIOD_STEPS = 10;
    static constexpr float DEFAULT_RANGE = 1000.0f;
    static constexpr float NO_DRIVER_SPEED = 80.0f;
    // A default reach below this is raised to it when either range is negative.
    static constexpr float SHORTEST_DEFAULT_REACH = 50.0f;

    explicit cAiUnit(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);
    ~cAiUnit() override;

    void Serialize(VArchive& archive) override;
    void OnSceneVariablesApplied() override;
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    // The entity's class hooks; a unit answers them with its own set-up.
    void ApplyEntityClass() override { SetupFromSettings(); }
    void ReapplyEntityClass() override { ReapplyClassSettings(); }
    // The class configuration arms the unit: range, weapon sets, action mode, behaviour.
    void SetupFromSettings();
    void ReapplyClassSettings();
    // Once the whole level is read: the skills take hold.
    bool WantsDeserializationCallback() const override;
    void OnDeserializationCallback() override;
    const cAiActorClass* GetActorClass() const;

    // Teams and hostility.
    // True when the other unit's team attacks this unit's team.
    [[nodiscard]] bool IsEnemyOf(const cAiUnit& other) const;
    // Moves the unit to another team's list and forgets its target; false for a team
    // outside 0..14, which changes nothing.
    [[nodiscard]] bool SetTeam(int team);
    int GetTeam() const { return mTeam; }

    // Targets.
    void SetTarget(const cRefTargetEntity* target) { mTarget.Set(target); }
    // The target, making sure the unit's target selection runs; null when gone.
    cRefTargetEntity* GetTarget();
    cRefTargetEntity* GetTargetEntity() const { return mTarget.Get(); }
    bool HasLiveTarget() const;
    bool CanAttackTarget() const;
    void SetTargetPriority(const cRefTargetEntity* target, int32_t priority);
    int32_t GetTargetPriority(const cRefTargetEntity* candidate) const;
    // Whether the attacker may attack this unit: alive, active, hostile and within reach.
    // A negative range means the default reach of the two units.
    bool IsAttackableBy(const cAiUnit* attacker, float range) const;
    // The same with the attacker's hearing multiplier given: a search asks it once, not per unit.
    bool IsAttackableBy(const cAiUnit& attacker, float range, float attackerHearing) const;
    // The class's hearing multiplier; 1 without a unit class.
    float GetHearingMultiplier() const;
    cAiUnitTargetSelectComponent* GetTargetSelectComponent() const { return mTargetSelect.Get(); }

    // Weapons (sets, selection, fire flags) and the action mode over them.
    cUnitWeapons& GetWeapons() { return mWeapons; }
    const cUnitWeapons& GetWeapons() const { return mWeapons; }
    // The weapon a peer names; null for a place the unit does not have.
    cWeapon* GetWeapon(bool primary, int group, int index) const;
    virtual int GetActionMode() const { return mActionMode; }
    void ApplyActionMode() { mWeapons.ApplyActionMode(); }
    // A new mode takes hold of the weapon groups; false (and logged) outside 0..9.
    [[nodiscard]] bool SetActionMode(int mode);
    // Every weapon adds the area of that object key to its targets; false for no such area.
    [[nodiscard]] bool AddWeaponsAreaTarget(const char* objectKey);
    void SetFireMode(int mode) { mWeapons.SetFireMode(mode); }
    void FireWeaponGroup(bool primary, int group, int slot) { mWeapons.FireWeaponGroup(primary, group, slot); }
    // The weapons' hold on the unit's turrets and bones. A unit without turrets aims with its
    // whole body: its attach points are always aimed and every shot is allowed.
    virtual bool IsWeaponAttachPointAimed(int attachPoint) const { return true; }
    virtual void AimWeaponAttachPoint(const VisVector_cl& point, int attachPoint) {}
    virtual void ReleaseWeaponAttachPoint(int attachPoint) {}
    // True when the unit carries the effect on that attach point itself.
    [[nodiscard]] virtual bool AttachWeaponEffect(int attachPoint, VisParticleEffect_cl* effect,
                                                  const VisVector_cl& offset) { return false; }
    virtual bool IsShotAllowed() { return true; }
    // How the weapons pick from their script targets: 0 first in list, 1 nearest, 2 random, 3 none.
    int GetWeaponTargetChoiceMode() const { return mWeaponTargetChoiceMode; }
    void SetWeaponTargetChoiceMode(int mode) { mWeaponTargetChoiceMode = mode >= 0 && mode <= 3 ? mode : 0; }
    // How far a player's lock on this unit has come for the primary or secondary weapons; 1 locked.
    float GetLockValue(bool primary) const { return mLockValues[primary ? 0 : 1]; }
    void SetLockValue(bool primary, float value) { mLockValues[primary ? 0 : 1] = value; }

    // Skills: the level's names, applied once the unit's class has set it up.
    virtual void ApplyCombatSkill();
    virtual void ApplyDefenseSkill();
    virtual void ApplyMovementSkill();
    const VString& GetCombatSkill() const { return mCombatSkill; }
    const VString& GetDefenseSkill() const { return mDefenseSkill; }
    const VString& GetMovementSkill() const { return mMovementSkill; }
    float GetMaxSpeedModifier() const { return mMaxSpeedModifierPercent; }
    float GetTurnMaxModifier() const { return mTurnMaxModifierPercent; }
    float GetDamageRangeModifier() const { return mDamageRangeModifierPercent; }
    float GetOverheatDecreaseModifier() const { return mOverheatDecreaseModifierPercent; }
    // Turns the unit to look at the point (horizontally) and stops its driver there.
    virtual void FacePoint(const VisVector_cl& point);

    // Driver.
    void SetDriver(std::unique_ptr<cDriver> driver);
    cDriver* GetDriver() const { return mDriver.get(); }
    float GetDriverSpeed() const;

    // Network entries of the unit.
    void OnMsgLaserBullet(const cMsgLaserBullet& msg);
    void OnMsgCreateBullet(const cMsgCreateBullet& msg);
    void OnMsgDriverParamsChanged(const cMsgDriverParamsChanged& msg);
    void OnMsgSetWeaponAim(const cMsgSetWeaponAim& msg);

    // The world matrix, asked of the engine at most once a network frame.
    const VisMatrix4x4_cl& GetCachedWorldMatrix();
    VisVector_cl GetForwardDirection() const;
    VisVector_cl GetVelocity() const;
    uint32_t GetBehaviourPhase() const { return mBehaviourPhase; }
    // The per-step hook the menu state runs; only helicopters use it.
    virtual void MenuStep() {}

    // The local player driving the unit through either controller slot; null for none.
    cPlayer* GetLocalController() const;
    bool IsControlledByLocalPlayer() const { return GetLocalController() != nullptr; }

    int GetStateMachine() const { return mStateMachine; }
    int GetDefaultStateMachine() const { return mDefaultStateMachine; }
    float GetUnitRange() const { return mUnitRange; }
    void SetUnitRange(float range) { mUnitRange = range; }
    uint32_t GetRespawnsLeft() const { return mRespawnsLeft; }
    bool GetInitialActive() const { return mInitialActive != 0; }
    bool GetBehaviourOnceFlag() const { return mBehaviourOnceFlag; }
    void SetBehaviourOnceFlag(bool on) { mBehaviourOnceFlag = on; }
    virtual bool IsControlFireEnabled() const { return mPlayerFireControl; }
    void SetControlFireEnabled(bool on) { mPlayerFireControl = on; }
    void SetControlEnabled(bool on) { mPlayerMoveControl = on; }
    bool IsControlEnabled() const { return mPlayerMoveControl; }
    // A unit that comes back after death: its attached objects are hidden, not removed.
    bool CanRespawn() const { return mRespawnCount != 0 && mRespawnTime != 0.0f; }
    // The unit's cell in the unit registry's unit grid; (-1, -1) while in none.
    int32_t* GetUnitGridCell() { return mUnitGridCell; }
    // The grid component that keeps the unit's cell current; added when missing. Removing it
    // takes the unit out of its cell.
    void AddUnitGridComponent();
    void RemoveUnitGridComponent();
    bool HasUnitGridComponent() const;

    // Life cycle. The think records follow the life state while the unit is active.
    bool SetLifeState(int state) override;
    virtual void ThinkAlive() {}
    virtual void ThinkDying();
    virtual void ThinkDead();
    // In play or out of it; a first activation with an activate time waits for it.
    void SetActive(bool active) override;
    // A unit on the winch looks for no targets.
    void OnWinchPickUp() override;
    void StartDying(const cMsgKill& msg) override;
    // A kill without a dying phase, or the end of the burn: the final death.
    void OnKilled() override;
    virtual void Die();
    // Told when the unit's model comes into view or leaves it: given or taken away, shown or
    // hidden. Only changes are told (see RefreshModelShown).
    virtual void OnModelChanged(bool shown) {}
    // Tells OnModelChanged when "has a model and is visible" differs from what it was told last.
    void RefreshModelShown();
    bool IsModelShown() const { return mModelShown; }
    // A skeletal animation configuration for the model when the entity has none; false when
    // there is still none (no model or no skeleton).
    bool EnsureSkeletalAnimConfig();
    virtual void Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    void OnMsgRespawnUnit(const cMsgRespawnUnit& msg);
    // Sends the respawn to every peer; false when no message could be taken.
    [[nodiscard]] bool SendRespawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation, int countAfter);
    void SetRespawnCount(int count);
    float GetRespawnTime() const { return mRespawnTime; }
    void SetRespawnTime(float seconds) { mRespawnTime = seconds; }
    // In local co-op a player's unit respawns only while the other player's still lives;
    // it comes back invulnerable for a while. False: nobody respawns.
    bool PrepareCoopRespawn();
    // Burning for `seconds`; a running burn changes only when replace is set.
    void Burn(float seconds, float damagePerSecond, bool replace);
    // The burn for every peer; false when no message could be taken.
    [[nodiscard]] bool SendBurn(float seconds, float damagePerSecond, bool replace);
    void OnMsgDamageOverTime(const cMsgDamageOverTime& msg);
    bool IsBurning() const;
    float GetBurnTimeLeft() const;
    // The unit's burn record, made without fire or time when missing; null while the unit is
    // inactive or the burn manager is full.
    cDamagePerSecond* EnsureDamagePerSecond();
    void RemoveDamagePerSecond();
    bool HasRespawnRecord() const;
    void RemoveRespawnRecord();
    // The local player's unit gets back its class's share of HP each half second, unless it is
    // off the HUD.
    void RegenerateHitPoints();
    void SendSetHP(float hp) { SendSetHPMessage(hp); }
    void UpdateCollisionGroupByTeam();
    void SetCollisionEnabled(bool enabled);
    void CreatePhysics();
    float GetActivateTime() const { return mActivateTime; }
    void SetActivateTime(float seconds) { mActivateTime = seconds; }
    // Adds the activate timer when there is none; a running one is not restarted.
    bool StartActivateTimer();
    bool HasActivateTimer() const;
    void RemoveActivateTimer(bool force);
    // Behaviour selection and stepping. A behaviour update runs every tenth step while the
    // unit carries its FSM record, is not paused and walks no birth path.
    // False, changing nothing, for an id outside 0..32.
    virtual bool SetStateMachine(int behaviour);
    virtual void ResetStateMachine();
    bool ChangeStateMachine(int behaviour, bool makeDefault);
    void RestoreDefaultStateMachine();
    void UpdateStateMachine();
    void PauseStateMachine() { mStateMachinePaused = 1; }
    void ResumeStateMachine() { mStateMachinePaused = 0; }
    bool IsStateMachinePaused() const { return mStateMachinePaused != 0; }
    // The behaviour runs at the next step whatever the phase.
    void RunStateMachineNextStep() { mBehaviourPhase = BEHAVIOUR_PERIOD_STEPS; }
    // The time between two behaviour updates: ten fixed steps.
    static float GetStateMachinePeriod();
    // The behaviour's FSM record, made when the unit has none (a full manager refuses, logged).
    void EnsureBehaviourComponent();
    [[nodiscard]] bool HasBehaviourComponent() const;
    // The driver stops where the unit stands.
    void StopDriver();
    bool GetBehaviourRestartFlag() const { return mBehaviourRestart != 0; }
    void SetBehaviourRestartFlag(bool on) { mBehaviourRestart = on ? 1 : 0; }
    uint8_t* GetBehaviourMemory() { return mBehaviourMemory; }
    cStateMachine* GetCoverStateMachine() const { return mCoverStateMachine.get(); }
    void SetCoverStateMachine(std::unique_ptr<cStateMachine> machine);

    // Step history of the running behaviour, on the active row.
    struct cFsmStepRow
    {
        int32_t mPrevious = -1;
        int32_t mCurrent = 0;
        int32_t mNext = 0;
    };
    static constexpr int FSM_STEP_ROWS = 4;
    int32_t GetFsmStep() const { return ActiveRow().mCurrent; }
    void SetFsmNextStep(int32_t step) { ActiveRow().mNext = step; }
    void SetFsmStep(int32_t step) { ActiveRow().mCurrent = ActiveRow().mNext = step; }
    void SetFsmStepAll(int32_t step) { ActiveRow().mPrevious = ActiveRow().mCurrent = ActiveRow().mNext = step; }
    bool IsFsmStepNew() const { return ActiveRow().mCurrent != ActiveRow().mPrevious; }
    bool IsFsmStepUnstarted() const { return ActiveRow().mPrevious < 0; }
    cFsmStepRow& GetActiveStepRow() { return ActiveRow(); }

    // Notices passed to the running behaviour's event function; each field is set only while
    // the function runs.
    void NotifyBehaviourSoldierEvent();
    void NotifyBehaviourBullet(cBullet* bullet);
    // A missile launched at the unit sounds no lock warning to its player; helicopters say no.
    virtual bool IgnoresMissileWarning() const { return true; }
    int32_t NotifyBehaviourManeuver(int32_t kind, int32_t first, int32_t second);
    void OnCloseImpact(const VisVector_cl& impact);
    bool IsSoldierEventNotice() const { return mNoticeSoldierEvent != 0; }
    bool IsCloseImpactNotice() const { return mNoticeCloseImpact != 0; }
    bool IsVehiclePickupRequested() const { return mVehiclePickupRequested != 0; }
    const VisVector_cl& GetCloseImpact() const { return mCloseImpact; }
    cBullet* GetNoticeBullet() const { return mNoticeBullet; }
    int32_t GetManeuverNotice() const { return mManeuverNotice; }
    // The notice's first and second value.
    int32_t GetManeuverValue(int index) const { return index == 0 ? mManeuverValues[1] : mManeuverValues[0]; }

    // Players driving the unit: the first and second controller slot.
    bool IsPlayerControlled() const { return mLocalControllers[0] || mLocalControllers[1]; }
    void SetControllingPlayer1(cPlayer* player);
    void SetControllingPlayer2(cPlayer* player);
    void DetachPlayer(const cPlayer* player);
    virtual void OnControllerChanged();
    // Network play: the peer whose player sits in a gunner seat (0 or 1), -1 for none. That
    // peer may aim and fire the seat's weapons although another peer runs the unit.
    void SetSeatPeer(int seat, int32_t peer);
    int32_t GetSeatPeer(int seat) const;
    // In a running network game, a player of another peer sits in one of the unit's seats.
    bool IsFlownByRemotePlayer() const;
    // The peer sits in the seat of that weapon's group.
    bool IsWeaponSeatPeer(bool primary, int group, uint32_t peer) const;
    // A second-slot player scores the victim's class score.
    void AddKillScore(VisBaseEntity_cl* victim);
    // The light that shows the local player whether the unit is hostile.
    void UpdateTeamMarker(bool show);
    // Each alive step: the marker shows while the unit is in the local player's view range and
    // belongs to another team than the player's unit, and goes when it leaves the view.
    void RefreshTeamMarker();
    VisLightSource_cl* GetTeamMarkerLight() const;
    bool HasHighlight() const { return mHighlight.Get() != nullptr; }
    // Counts as an enemy for the hit-point share rule: by marker kind, else by team.
    bool CountsAsEnemy() const;

    // Named behaviour parameters: texts under a name's key, set by scripts and the unit.
    // A missing name reads as the shared empty text.
    const VString& GetBehaviourParameter(const char* name) const;
    // A blank or missing text gives the default; other text reads its leading number, 0
    // when it has none. A read that is not a finite number gives the default too.
    float GetBehaviourParameterFloat(const char* name, float defaultValue) const;
    int32_t GetBehaviourParameterInt(const char* name, int32_t defaultValue) const;
    void SetBehaviourParameter(const char* name, const char* value);
    void SetBehaviourParameterIfMissing(const char* name, const char* value);
    bool HasBehaviourParameter(const char* name) const;
    // Points the selected weapons of one set at the area or unit of that name; no name or an
    // unknown one forces fire without a target.
    void SetForceFireTarget(bool primary, const char* targetName);
    // Multipliers of the driver's speed.
    float GetAttackSpeedFactor() const;
    float GetTravelSpeedFactor() const;
    bool GetAlwaysRun() const { return mAlwaysRun != 0; }
    void SetAlwaysRun(bool on) { mAlwaysRun = on ? 1 : 0; }
    bool GetNeverStop() const { return mNeverStop != 0; }
    void SetNeverStop(bool on) { mNeverStop = on ? 1 : 0; }
    bool GetPathWalkerStopAtEndPoint() const { return mPathWalkerStopAtEndPoint != 0; }

    int mMarkerKind = 0;                       // the mission's unit marker: 1 and 4 count as enemy
    float mMarkerHeightOffset = 0.0f;
    float mMarkerRadius = 1.0f;
    float mMarkerFriendlyIntensity = 3.0f;
    float mMarkerHostileIntensity = 0.0f;
    bool IsBodyRemovalPending() const { return mBodyRemovalPending; }
    const VisVector_cl& GetSpawnPosition() const { return mSpawnPosition; }
    void SetSpawnPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    bool HasThinkRecord(int lifeState) const;
    bool HasFSMRecord() const { return mFSM.Get() != nullptr; }
    void EnsureFSMRecord();
    // No think runs for the unit in any life state until a life-state change or a respawn
    // brings one back; behaviour, driver and animation records go on.
    void RemoveThinkRecords();
    // Forgets who hit the unit last: a later death is credited to nobody.
    void ClearLastDamage();
    bool HasDriverRecord() const { return mDriverRecord.Get() != nullptr; }
    // Queues the blast against the entity (or none) as this unit's one delayed blast; false
    // while one is pending or when the request manager is full.
    [[nodiscard]] bool RequestBlastDamage(const cBlastDamage& blast, const cBaseEntity* target);

    // Damage. Every hit enters through OnHit: cover, player involvement, the controlling
    // player's reaction and HUD, damage over time and the music.
    static constexpr int DAMAGE_KIND_NO_AFTEREFFECTS = 6;
    static constexpr float COVER_DAMAGE_SHARE = 0.25f;
    void OnHit(const cDamageInfo& damage, float delaySeconds) override;
    // The hit-point damage: skipped for a player's unit during a cutscene, the cover's
    // protection as armour, the controlling player's factor; a death is never delayed.
    void ApplyDamage(float damage, float factor, bool ignoreArmor, float delaySeconds) override;
    // The burn a dying kill carries: 2 to 3 s standing still, less the faster the unit goes.
    float GetBurnTime() const override { return GetKillBurnTime(); }
    float GetKillBurnTime() const;
    // What the path follower knows of the unit's cover point: held in cover, whether it
    // shields against the current target, and the armour it gives.
    void SetCoverState(bool inCover, bool shieldsTarget, float protection);
    bool IsCoverSafeFromTarget() const;
    // Physics rebuilt: the driver runs again and the behaviour starts over.
    void ReloadPhysics() override;
    // Entities the unit carries; they die with it. The attachment service lists them.
    void OnObjectAttached(cPhysXEntity* object) override;
    // Lists the entity as a rider at that place in the unit's frame and freezes it there.
    bool AddPassengerAt(cBaseEntity* entity, const VisVector_cl& localPosition, const VisMatrix3x3_cl& localRotation);
    // The driver stops too, until the unit is released.
    void FreezeAsDependent() override;
    // Carried by an object that is no unit (a building, a crate): the unit keeps its place in
    // the object's frame and dies with it.
    void RideObject(const cBaseEntity& carrier);
    bool IsRidingObject() const;
    int GetPassengerCount() const { return mPassengers.GetCount(); }
    // No damage for `seconds` (the invulnerability record); 0 or less ends it.
    void SetInvulnerableTime(float seconds);
    bool HasInvulnerableRecord() const { return mInvulnerableRecord.Get() != nullptr; }
    bool HasHighlightRecord() const { return mHighlight.Get() != nullptr; }
    const cUnitHighlightComponent* GetHighlight() const { return mHighlight.Get(); }
    // Weapon loading asks for it when a weapon has a searchlight.
    void EnsureReflectorComponent();
    bool HasReflectorComponent() const { return mReflector.Get() != nullptr; }
    void UpdateWeaponSearchlights();

    // Shared small operations.
    // Between the previous and the current tracked position by the fixed step's render
    // interpolation factor; w = 1.
    VisVector_cl GetInterpolatedPosition() const;
    VisMatrix3x3_cl GetOrientationMatrix() const;
    // Null while the unit has no respawn record.
    cRespawn* GetRespawnRecord() const;

    // Events. The respawn subscriptions fire at the end of every respawn.
    cEventList& GetRespawnSubscriptions();
    // Once it stands in the area the unit takes it and the behaviour; after every respawn
    // again. A second call adds a second subscription; the record holds the latest.
    void ChangeAreaOnEnter(cAiArea* area, int behaviour);
    void OnRespawnChangeArea(cEventParameter* parameter);
    // Only for the area the record holds: its kept subscription and the record go.
    void UnchangeAreaOnEnter(const cAiArea* area);
    cAutoAreaChange* GetAutoAreaChange() const { return mAutoAreaChange.Get(); }

    // Soldiers getting on or off hold the behaviour back (PauseStateMachine) until they sit
    // or are off.
    // A soldier takes its seat on this gun's "turret" bone; the gun fights again, with or
    // without the soldier (gone by now, or never one).
    void AttachAsTurretGunner(const cMsgEnterVehicleEnteringVehicle& msg);

    // Collision damage of the unit's body: switched by traffic and mission commands.
    void SetCollisionDamage(bool enable, float damageFactor, float sizeMargin, bool spareVehicles);
    // The values of the unit's collision component; its creation values while it has none.
    bool IsCollisionDamageOn() const { return GetCollisionComponent() != nullptr; }
    float GetCollisionDamageFactor() const;
    float GetCollisionSizeMargin() const;
    bool GetCollisionSparesVehicles() const;
    cUnitCollisionComponent* GetCollisionComponent() const { return mCollision.Get(); }
    // Traffic vehicles react to hits; null without the record.
    cTrafficComponent* GetTrafficComponent() const { return mTraffic.Get(); }
    cTrafficComponent* AddTrafficComponent();

    // Panic: the unit panics while it holds a cPanicComponent record.
    // A new panic, unless one runs (false). While the behaviour forbids panic (its restart
    // flag is clear) any panic ends and the result is false.
    bool StartPanic(float delay, float duration);
    bool IsPanicking() const;
    // A panic without end (a burning soldier's); a running panic becomes one. False when the
    // panic manager is full.
    bool StartEndlessPanic();
    void RemovePanicRecord();

    // Formation: the formation's own link to its member; null when in none.
    cFormation* GetFormation() const { return mFormation; }
    void SetFormationLink(cFormation* formation) { mFormation = formation; }
    // Leaves the formation, when in one.
    void LeaveFormation();

    // Moves, areas and the editor's view of the unit.
    cUnitMoveOrders* GetMoveOrders() const { return mMoveOrders.get(); }
    cUnitPathFollower* GetPathFollower() const { return mPathFollower.get(); }
    // Another follower kind in place of the plain one; null is refused.
    void SetPathFollower(std::unique_ptr<cUnitPathFollower> follower);
    // The area the move orders plan in; null for none or a gone one.
    cAiArea* GetCurrentArea() const;
    cAiArea* GetHomeArea() const;
    // Leaves the current area (and the carrier it rides) for the new one; the driver plans
    // afresh. The same area again changes nothing unless forced.
    void SetArea(cAiArea* area, bool force);
    // "NULL" leaves every area; a name no area bears does the same.
    void SetAreaByName(const char* name, bool force);
    // A unit without area takes the area it is placed under, or, when it has a behaviour, a
    // new circle at its feet (and only friendly units keep their behaviour then).
    virtual void EnsureArea();
    // Every unit but the helicopter stands on its area's ground.
    virtual bool PlacesOnAreaGround() const { return true; }
    void AddRandomPathArea(const cAiArea* area);
    size_t GetRandomPathAreaCount() const { return mRandomPathAreas.size(); }
    // A random path area that reaches the unit, asked with that chance; null for none.
    cAiArea* PickRandomPathArea(float margin, float chance);
    // Runs to the nearest flee path of the current area; false when none can be planned.
    bool StartFleePath();
    // The automatic alarm; false unless the alarm behaviour was started.
    bool CheckAlarm();
    bool IsAlarmBuildingIsLive() const;
    void StartBuildingAlarm();
    void StopBuildingAlarm();
    // The alarm as the unit's class gives it.
    void ApplyClassAlarm(const cAiActorClass& actorClass);
    // A close impact starts the alarm whatever the distance; a started alarm clears it.
    void SetCloseImpact(bool on) { mAlarmCloseImpact = on; }
    float GetAreaQueryValue() const { return mAreaQueryValue; }
    void SetAreaQueryValue(float value) { mAreaQueryValue = value; }
    // The active flag a LOD area restores.
    void SaveInitialActive() { mInitialActive = IsActive() ? 1 : 0; }
    bool IsBehaviourParked() const { return mParkedBehaviour != 0; }
    // The record that waits for the unit to enter an area; made when missing (null when the
    // manager is full).
    cAutoAreaChange* EnsureAutoAreaChange();
    void RemoveAutoAreaChange() { mAutoAreaChange.Remove(); }

    // The editor's view: debug text, status line, ranges, the area and the driver.
    void DrawDebugText() override;
    void EditorThinkFunction() override;
    void DrawDebugIdentity(int argument);
    // The status line as drawn above the unit, cut to fit the shared buffer.
    const char* BuildStatusLine() const;

    // Damage a script forces on named entities, and the pushes the unit takes.
    // Adds one force damage record against what the names match now (invulnerable entities
    // left out); false when the force damage manager is full (logged, nothing changes).
    bool AddForceDamage(const char* targetNames, float damagePerSecond);
    // Every record added with these names (cut as stored) goes; stale entries are purged.
    void StopForceDamage(const char* targetNames);
    void RemoveAllForceDamage();
    int GetForceDamageHandleCount() const { return static_cast<int>(mForceDamageSlots.size()); }
    // Only a living, active unit allowed pushes whose driver flies (the helicopter) is pushed.
    void AddImpulse(const VisVector_cl& impulse, float seconds, bool mode);
    cUnitImpulseComponent* GetImpulseComponent() const;
    void SetCanReceiveImpulse(bool on) { mCanReceiveImpulse = on ? 1 : 0; }
    bool CanReceiveImpulse() const { return mCanReceiveImpulse != 0; }

    // Births: a birth vehicle's passenger rides hidden until it is put down.
    const VString& GetBirthVehicleScriptId() const { return mBirthVehicleScriptId; }
    bool IsBirthPrecise() const { return mBirthPrecise != 0; }
    const VisMatrix3x3_cl& GetSpawnRotation() const { return mSpawnRotation; }
    cBirthVehicle* GetBirthVehicleRecord() const;
    // At load completion: the record when the unit names a birth vehicle (false when the
    // manager is full, logged).
    bool AddBirthVehicle();
    void RemoveBirthVehicle();

    // Births from a building: the unit waits inside (behaviour paused) until it has a target.
    const VString& GetBirthBuildingName() const { return mBirthBuilding; }
    cBaseEntity* GetBirthBuildingEntity() const;
    void SetBirthBuildingEntity(const cBaseEntity* building);
    // The record, made when missing; the named building learns it is one.
    bool AddBirthBuildingRecord();
    void RemoveBirthBuildingRecord();
    bool HasBirthBuildingRecord() const;
    // The birth is over: no building any more, the behaviour runs.
    void EndBirthFromBuilding();
    // Dead inside a destroyed building: no message, no dying.
    void KillInsideBuilding();

    // Radar: the unit's record (made when missing) with the height and fill rate; false when
    // the radar manager is full.
    bool AddToRadarDetect(float minimumHeight, float fillRatePerSecond);
    void RemoveFromRadarDetect();
    bool IsRadar() const;
    void RemoveAlertRecord();

    cPlayer* mLocalControllers[2] = {nullptr, nullptr};
    int32_t mSeatPeers[2] = {-1, -1};
    int mUnitKind = 0;
    int mTeam = TEAM_ENEMY;                    // editor "mTeam"; changed through SetTeam
    float mDamageBonusPercent = 0.0f;          // combat skill "Damage"
    int mRespawnCount = 0;                     // editor "mRespawnCount"; 0 before a final kill
    int mActionMode = 0;                       // 0 to 9, applied to the weapon groups

protected:
    bool mBehaviourOnceFlag = false;           // a frightened unit; survives behaviour changes
    int mDefaultStateMachine = -1;
    int mStateMachine = BEHAVIOUR_NONE;        // editor "mStateMachine"
    int mAlwaysRun = 0;                        // editor "mAlwaysRun"
    int mPathWalkerStopAtEndPoint = 0;         // editor "mPathWalkerStopAtEndPoint"
    int mNeverStop = 0;                        // editor "mNeverStop"
    float mUnitRange = DEFAULT_RANGE;
    float mActivateTime = 0.0f;                // editor "mActivateTime", seconds
    uint32_t mRespawnsLeft = 0;
    float mRespawnTime = 0.0f;                 // editor "mRespawnTime", seconds
    VString mDebugText;                        // editor "mDebugText"
    int mDisplayDebugText = 1;                 // editor "mDisplayDebugText"
    int mDrawRange = 1;                        // editor "mDrawRange"
    VString mBirthBuilding;                    // editor "mBirthBuilding"
    int mBirthPrecise = 0;                     // editor "mBirthPrecise"
    VString mBirthPathKey;                     // editor "mBirthPathKey"
    VString mBirthVehicleScriptId;             // editor "mBirthVehicleScriptId"
    VString mCombatSkill;                      // editor "mCombatSkill"
    VString mDefenseSkill;                     // editor "mDefenseSkill"
    VString mMovementSkill;                    // editor "mMovementSkill"
    int mInitialActive = 1;                    // the level's active flag, kept while areas switch it
    int32_t mUnitGridCell[2] = {-1, -1};
    int32_t mUnitGridSlot = -1;
    int mParkedBehaviour = 0;                  // non-zero while a winch holds the behaviour back

private:
    // What loading derives from the level's values, from a record or from a scene's texts.
    void ApplyLoadedUnitFields();
    void JoinTeamList();
    void LeaveTeamList();
    void ReadSkillGroup(const VString& name, const char* const* keys, float* const* fields, int count);

    uint32_t mBehaviourPhase = 0;
    bool mCachedMatrixValid = false;
    uint32_t mCachedMatrixFrame = 0;
    VisMatrix4x4_cl mCachedWorldMatrix;
    bool mPlayerMoveControl = true;
    bool mPlayerFireControl = true;
    int mListedTeam = -1;                      // the team list the registry holds the unit in
    float mDamageRangeModifierPercent = 0.0f;
    float mMaxSpeedModifierPercent = 0.0f;
    float mTurnMaxModifierPercent = 0.0f;
    float mOverheatDecreaseModifierPercent = 0.0f;
    std::unique_ptr<cDriver> mDriver;
    cUnitWeapons mWeapons;
    int mWeaponTargetChoiceMode = 0;
    float mLockValues[2] = {0.0f, 0.0f};
    cEntityHandle mTarget;
    std::map<cEntityHandle, int32_t> mTargetPriorities;
    tComponentHandle<cAiUnitTargetSelectComponent> mTargetSelect;

    void RemoveLifeRecords();
    // The record filled from the spawn pose; null when the respawn manager is full.
    cRespawn* AddRespawnRecord();
    // The death's respawn decision: false when the unit does not come back.
    bool AddRespawnAtDeath();
    void KillPassengers();
    void StopRidingObject();
    void CreditKill();
    void ShakeCameras();
    void PauseAreaChangeAndTraffic(bool paused);
    void SinkBody();
    void RemoveBody();
    void SwitchThinkRecords(int state);

    const cFsmStepRow& ActiveRow() const { return mStepRows[mActiveStepRow]; }
    cFsmStepRow& ActiveRow() { return mStepRows[mActiveStepRow]; }
    int32_t CallBehaviourEvent();
    void ReleaseTeamMarker();

    uint8_t mBehaviourMemory[FSM_MEMORY_BYTES] = {};
    std::unique_ptr<cStateMachine> mCoverStateMachine;
    cFsmStepRow mStepRows[FSM_STEP_ROWS];
    uint32_t mActiveStepRow = 0;
    uint8_t mStateMachinePaused = 0;
    uint8_t mBehaviourRestart = 1;
    uint8_t mNoticeSoldierEvent = 0;
    uint8_t mNoticeCloseImpact = 0;
    uint8_t mVehiclePickupRequested = 0;
    VisVector_cl mCloseImpact{0.0f, 0.0f, 0.0f, 0.0f};
    cBullet* mNoticeBullet = nullptr;
    int32_t mManeuverNotice = 0;
    int32_t mManeuverValues[2] = {0, 0};       // second value, then first
    VSmartPtr<VisLightSource_cl> mTeamMarkerLight;
    std::map<cStringKey64, VString> mBehaviourParameters;

    tComponentHandle<cThinkAliveComponent> mThinkAlive;
    tComponentHandle<cThinkDyingComponent> mThinkDying;
    tComponentHandle<cThinkDeadComponent> mThinkDead;
    tComponentHandle<cFSMComponent> mFSM;
    tComponentHandle<cDriverComponent> mDriverRecord;
    tComponentHandle<cAiBlastDamageRequest> mBlastRequest{this};
    int32_t mDamagePerSecondSlot = -1;
    int32_t mPanicSlot = -1;
    cFormation* mFormation = nullptr;
    int32_t mRespawnSlot = -1;
    int32_t mActivateTimerSlot = -1;
    float mRegenerationTimer = 0.0f;
    uint8_t mDeathInProgress = 0;
    bool mBodyRemovalEnabled = true;
    bool mBodyRemovalPending = false;
    bool mModelShown = false;                  // last state told to OnModelChanged
    float mDeadBodyTimer = 0.0f;
    float mDeadBodyGroundHeight = 0.0f;
    VisVector_cl mDeathPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mSpawnPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mSpawnRotation;
    int mCollisionGroupBeforeDisable = -1;
    VSmartPtr<VisParticleEffect_cl> mRemovalEffect;
    tComponentHandle<cInvulnerableComponent> mInvulnerableRecord{this};
    tComponentHandle<cUnitHighlightComponent> mHighlight{this};
    tComponentHandle<cReflectorComponent> mReflector{this};
    cPassengerList mPassengers;
    struct cCoverState
    {
        bool mInCover = false;
        bool mShieldsTarget = false;
        float mProtection = 0.0f;
    } mCover;
    std::unique_ptr<cEventList> mRespawnSubscriptions;    // made on first use
    tComponentHandle<cAutoAreaChange> mAutoAreaChange{this};
    tComponentHandle<cTrafficComponent> mTraffic{this};
    tComponentHandle<cUnitCollisionComponent> mCollision{this};
    std::vector<int32_t> mForceDamageSlots;    // slots in the force damage manager
    std::unique_ptr<tComponentHandle<cUnitImpulseComponent>> mImpulse;
    uint8_t mCanReceiveImpulse = 1;
    int32_t mBirthVehicleSlot = -1;
    std::unique_ptr<tComponentHandle<cBirthBuildingComponent>> mBirthBuildingRecord;
    cEntityHandle mBirthBuildingEntity;
    std::unique_ptr<tComponentHandle<cObjectCarryingTheUnitComponent>> mCarriedByObject;
    int32_t mRadarSlot = -1;
    int32_t mAlertSlot = -1;

    std::unique_ptr<cUnitPathFollower> mPathFollower;
    std::unique_ptr<cUnitMoveOrders> mMoveOrders;
    cEntityHandle mCurrentArea;
    cEntityHandle mHomeArea;
    std::vector<cEntityHandle> mRandomPathAreas;
    VString mAlarmBuildingNames;               // ';'-separated script names
    float mAlarmFillRate = 0.0f;
    float mAlarmMaximum = 0.0f;
    bool mDeactivateAfterAlarm = false;
    bool mAlarmSwitch = false;
    float mAlarmRange = 0.0f;
    bool mAlarmCloseImpact = false;
    bool mAlarmBuildingsChecked = false;       // the names were looked up in the level
    void DropMissingAlarmBuildings();
    float mAreaQueryValue = 0.0f;

    // ---- The death health: the share of the maximum HP at or below which a vehicle counts
    // as brought down for the players' achievements (the mission's SetUnitDeathHPPercentage).
public:
    float GetDeathHPFraction() const { return mDeathHPFraction; }
    // Held to 0..1; a fraction that is no number is refused.
    void SetDeathHPFraction(float fraction);

private:
    float mDeathHPFraction = 0.0f;
    // ---- The world transform a weapon fires from (units with turrets or bones answer the
    // attach point's; the unit's own otherwise).
public:
    virtual const VisMatrix4x4_cl& GetCachedWorldMatrix(int attachPoint) { return GetCachedWorldMatrix(); }
    // ---- Hooks of the ground unit kinds (gun emplacements, critters) ----
public:
    // The driver component goes: a unit that must never be moved by its driver.
    void RemoveDriverComponent() { mDriverRecord.Remove(); }

protected:
    // Runs at the end of every respawn, before the respawn subscriptions fire.
    virtual void OnRespawned() {}
    // What the unit depends on (a soldier on the tank he boarded); the death removes it.
    tComponentHandle<cUnitDependencyComponent> mDependency{this};
    // ---- Countermeasures ----
public:
    // A baiting rocket homing on the unit asks for chaff each step; only helicopters answer.
    virtual void LaunchChaff() {}
    // ---- A player's lock: a unit may refuse to be locked by a player's aim.
public:
    bool mPlayerLockable = true;

    // ---- Machine-gun mounts: two plain models the class may hang on the unit, shown with it
    // and let go at its death.
public:
    static constexpr int MOUNT_COUNT = 2;
    // Made again from the class at set-up; a mount the class does not name is let go.
    void CreateMountEntities();
    void ShowMountEntities(bool shown);
    void ReleaseMountEntities();
    VisBaseEntity_cl* GetMountEntity(int index) const;

    // The unit hears when it enters or leaves the view range (OnVisibilityChanged); kept over
    // deactivations, which take the view-range record away.
    void SetVisibilityNotices(bool on);
    bool HasVisibilityRecord() const;

private:
    VString mMountMeshNames[MOUNT_COUNT];
    VisVector_cl mMountPositions[MOUNT_COUNT] = {VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f),
                                                 VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f)};
    VisBaseEntity_cl* mMountEntities[MOUNT_COUNT] = {nullptr, nullptr};   // freed by ReleaseMountEntities
    bool mVisibilityNotices = false;
    void AddVisibilityRecord();
    void RemoveVisibilityRecord();
    // ---- Birth along a path: the record a unit with a birth path gets at load.
public:
    cBirthPathComponent* GetBirthPathComponent() const { return mBirthPath.Get(); }
    void AddBirthPathComponent();
    const VString& GetBirthPathKey() const { return mBirthPathKey; }
    void SetBirthPathKey(const char* key) { mBirthPathKey = key; }
    // The unit's part of each birth step: false while the walk waits. A unit waits for its
    // first enemy unless the mission forced its birth.
    virtual bool BirthPathStep(const cBirthPathComponent& record);
    // The walk's driver step, unless the unit's driver record runs the driver already.
    void UpdateBirthPathDriver(float dtSeconds);
    // The walk is over: the unit thinks again, its behaviour runs, and the record goes.
    void FinishBirthPath();
    // The walk stops while the unit is inactive.
    void PauseBirthPath(bool paused);

private:
    tComponentHandle<cBirthPathComponent> mBirthPath{this};
    // ---- Turret elevation the lobbing weapons ask for, radians, on the weapon's mount; a
    // unit without a turret that pitches ignores it.
public:
    virtual void SetTurretPitch(float pitch, int mountIndex) {}
    // ---- The player's steering: a cutscene or a fly-by holds it back from the unit it
    // drives; a level's cutscene reset gives it back.
public:
    void SetPlayerInputEnabled(bool enabled) { mPlayerInputEnabled = enabled; }
    bool IsPlayerInputEnabled() const { return mPlayerInputEnabled; }

private:
    bool mPlayerInputEnabled = true;
    // ---- Items: the pick-up a unit collects (the winch raising it in), and whether its
    // dead body has lain long enough to show cold in the thermal view.
public:
    // Applies the item's kind (ammunition, health, score, collectible), then tells the
    // mission's script "ItemCollected" with the item's object key. Nothing for null.
    void OnItemCollected(cPhysXEntity* item);
    bool IsDeadBodyCooled() const;
    // ---- The HUD over the unit: a unit may switch its player's HUD off, carry no marker of its
    // own, or show its marker through what covers it. The HUD keeps its last sight test of the
    // marker in the unit; the health bar shows while the entity's marker flag is set.
public:
    bool IsHudOff() const { return mHudOff; }
    void SetHudOff(bool off) { mHudOff = off; }
    bool HasNoMarker() const { return mNoMarker; }
    void SetNoMarker(bool none) { mNoMarker = none; }
    bool IsMarkerSeeThrough() const { return mMarkerSeeThrough; }
    void SetMarkerSeeThrough(bool on) { mMarkerSeeThrough = on; }
    bool IsHealthBarShown() const { return mMarkerFlag != 0; }
    float GetMarkerSight() const { return mMarkerSight; }
    bool IsMarkerSeen() const { return mMarkerSeen != 0; }
    void SetMarkerSight(float alpha, bool seen)
    {
        mMarkerSight = alpha;
        mMarkerSeen = seen ? 1 : 0;
    }

private:
    bool mHudOff = false;
    bool mNoMarker = false;
    bool mMarkerSeeThrough = false;
};
