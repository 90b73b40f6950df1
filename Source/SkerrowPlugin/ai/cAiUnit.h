#pragma once
#include "ai/cAiUnitTargetSelectComponent.h"
#include "ai/cAutoAreaChange.h"
#include "ai/cThinkAliveComponent.h"
#include "ai/cUnitWeapons.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityHandle.h"
#include "entities/tComponentHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

#include <map>
#include <memory>
#include <vector>

class cAiActorClass;
class cAiArea;
class cUnitMoveOrders;
class cUnitPathFollower;
class cDriver;
class VisParticleEffect_cl;
class cMsgCreateBullet;
class cMsgDamageOverTime;
class cMsgRespawnUnit;
class cMsgDriverParamsChanged;
class cMsgLaserBullet;
class cMsgSetWeaponAim;
class cPlayer;
class cWeapon;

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
    // The class configuration arms the unit: range, weapon sets, action mode, behaviour.
    void ApplyEntityClass() override;
    void ReapplyEntityClass() override;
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

    // Skills: store the name and apply it at once.
    void SetCombatSkill(const char* name);
    void SetDefenseSkill(const char* name);
    void SetMovementSkill(const char* name);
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
    // Which kill counter of the player's statistics a kill of this unit raises.
    virtual int GetKillStatisticsKind() const;

    int GetStateMachine() const { return mStateMachine; }
    int GetDefaultStateMachine() const { return mDefaultStateMachine; }
    float GetUnitRange() const { return mUnitRange; }
    void SetUnitRange(float range) { mUnitRange = range; }
    uint32_t GetRespawnsLeft() const { return mRespawnsLeft; }
    bool GetInitialActive() const { return mInitialActive != 0; }
    bool GetBehaviourOnceFlag() const { return mBehaviourOnceFlag; }
    void SetBehaviourOnceFlag(bool on) { mBehaviourOnceFlag = on; }
    bool IsControlFireEnabled() const { return mPlayerFireControl; }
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
    void ThinkDying();
    void ThinkDead();
    // In play or out of it; a first activation with an activate time waits for it.
    void SetActive(bool active) override;
    // A unit on the winch looks for no targets.
    void OnWinchPickUp() override;
    void StartDying(const cMsgKill& msg) override;
    // A kill without a dying phase, or the end of the burn: the final death.
    void OnKilled() override;
    void Die();
    void Respawn(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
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
    void RemoveDamagePerSecond();
    bool HasRespawnRecord() const;
    void RemoveRespawnRecord();
    // The local player's unit gets back its class's share of HP each half second.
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
    // Behaviour stepping; the behaviours themselves are not built yet.
    virtual void UpdateStateMachine() {}
    void SetStateMachine(int behaviour);
    void ResetStateMachine() {}
    bool IsBodyRemovalPending() const { return mBodyRemovalPending; }
    const VisVector_cl& GetSpawnPosition() const { return mSpawnPosition; }
    void SetSpawnPose(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    bool HasThinkRecord(int lifeState) const;
    bool HasFSMRecord() const { return mFSM.Get() != nullptr; }
    bool HasDriverRecord() const { return mDriverRecord.Get() != nullptr; }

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
    void SetAlarmSwitch(bool on) { mAlarmSwitch = on; }
    void SetAlarmRange(float range) { mAlarmRange = range; }
    void SetAlarmBuildingNames(const char* names) { mAlarmBuildingNames = names ? names : ""; }
    void SetCloseImpact(bool on) { mCloseImpact = on; }
    float GetAreaQueryValue() const { return mAreaQueryValue; }
    void SetAreaQueryValue(float value) { mAreaQueryValue = value; }
    // The active flag a LOD area restores.
    void SaveInitialActive() { mInitialActive = IsActive() ? 1 : 0; }
    bool IsBehaviourParked() const { return mParkedBehaviour != 0; }
    // The record that waits for the unit to enter an area; made when missing (null when the
    // manager is full).
    cAutoAreaChange* EnsureAutoAreaChange();
    cAutoAreaChange* GetAutoAreaChange() const { return mAutoAreaChange.Get(); }
    void RemoveAutoAreaChange() { mAutoAreaChange.Remove(); }

    // The editor's view: debug text, status line, ranges, the area and the driver.
    void DrawDebugText() override;
    void EditorThinkFunction() override;
    void DrawDebugIdentity(int argument);
    // The status line as drawn above the unit, cut to fit the shared buffer.
    const char* BuildStatusLine() const;

    cPlayer* mLocalControllers[2] = {nullptr, nullptr};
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
    cEntityHandle mTarget;
    std::map<cEntityHandle, int32_t> mTargetPriorities;
    tComponentHandle<cAiUnitTargetSelectComponent> mTargetSelect;

    void RemoveLifeRecords();
    void SinkBody();
    void RemoveBody();
    void SwitchThinkRecords(int state);

    tComponentHandle<cThinkAliveComponent> mThinkAlive;
    tComponentHandle<cThinkDyingComponent> mThinkDying;
    tComponentHandle<cThinkDeadComponent> mThinkDead;
    tComponentHandle<cFSMComponent> mFSM;
    tComponentHandle<cDriverComponent> mDriverRecord;
    int32_t mDamagePerSecondSlot = -1;
    int32_t mRespawnSlot = -1;
    int32_t mActivateTimerSlot = -1;
    float mRegenerationTimer = 0.0f;
    uint8_t mDeathInProgress = 0;
    bool mBodyRemovalEnabled = true;
    bool mBodyRemovalPending = false;
    float mDeadBodyTimer = 0.0f;
    float mDeadBodyGroundHeight = 0.0f;
    VisVector_cl mDeathPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mSpawnPosition{0.0f, 0.0f, 0.0f, 1.0f};
    VisMatrix3x3_cl mSpawnRotation;
    int mCollisionGroupBeforeDisable = -1;
    VSmartPtr<VisParticleEffect_cl> mRemovalEffect;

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
    bool mCloseImpact = false;
    float mAreaQueryValue = 0.0f;
    tComponentHandle<cAutoAreaChange> mAutoAreaChange;
};
