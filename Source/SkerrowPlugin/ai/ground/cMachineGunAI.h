#pragma once
#include "ai/units/cAiUnit.h"
#include "ai/units/cAnimationComponent.h"
#include "ai/ground/cAnimationInfantryComponent.h"
#include "ai/units/cAnimationSequenceSetComponent.h"

class cAiArea;
class cSimpleDriverWithAvoidance;
class VTransitionStateMachine;
class cHeliAI;
class cMsgEnterVehicleKilledSoldier;
class cMsgEnterVehicleStartSoldier;
class cMsgEnteredVehicle;
class cMsgFSMControlledCivil;
class cMsgFSMControlledSoldier;
class cMsgLeaveVehicleStartSoldier;
class cMsgLeavedVehicle;
class cMsgSetSoldierTransportState;

// One step's motion of an infantry unit: what its state machine asks for, shown alike on
// every peer.
struct cInfantryMotion
{
    int32_t mAiMainState = 0;
    int32_t mAnimState = 0;
    int32_t mAnimFlag = 0;
    float mAnimSpeed = 1.0f;
    float mSpeedRatio = 1.0f;
};

// The infantry unit: every soldier and civilian on foot.
class cMachineGunAI : public cAiUnit
{
    V_DECLARE_DYNCREATE(cMachineGunAI)
    V_DECLARE_VARTABLE(cMachineGunAI)

public:
    static constexpr float DEFAULT_RANGE = 300.0f;
    // Starting animations: "Stand", "Lie", "StandUpFloor", "StandUpConcrete".
    static constexpr int STARTING_ANIMATION_COUNT = 4;

    explicit cMachineGunAI(int team = TEAM_ENEMY, float range = DEFAULT_RANGE);

    void Serialize(VArchive& archive) override;
    const char* GetDefaultSettingsKey() const override { return "SoldierBase"; }
    const char* GetEntityClassName() const override { return "Unit_Infantry"; }

    int GetStartingAnimation() const { return mStartingAnimation; }

    // Hands the soldier over from the civil and soldier records to the animated-infantry
    // component. That component comes with the infantry animation layer; until then the
    // request is counted.
    // Leaves the behaviour records for plain animation control (once).
    void SwitchToAnimationControl();
    bool IsAnimationControlled() const { return mAnimatedInfantry.Get() != nullptr; }
    // Infantry motion. The main state machine (0..33) runs in the FSM-controlled records;
    // the animation layer here keeps what they ask for.
    static constexpr int32_t MAIN_STATE_COUNT = 34;
    static constexpr int32_t ANIM_STATE_COUNT = 78;     // ANM_NONE 0 .. ANM_LAST 77
    static constexpr int32_t ANM_IDLE1 = 1;
    static constexpr int32_t ANM_RUN1 = 8;
    static constexpr int32_t ANM_KNEE_DOWN = 14;
    static constexpr int32_t ANM_PICKUP_UP = 37;
    static constexpr int32_t ANM_PICKUP = 38;
    static constexpr int32_t ANM_JUMP_IN_HELI = 69;
    static constexpr int32_t ANM_JUMP_OUT_HELI = 73;
    static constexpr int32_t ANM_GUN_ROPE = 74;
    static constexpr int32_t ANM_JUMP_OUT_TRUCK = 76;
    // Route point marks in the first flag word.
    static constexpr uint16_t MARK_CLIMB = 1;
    static constexpr uint16_t MARK_SHORT_CLIMB = 2;
    static constexpr uint16_t MARK_CLIMB_END = 4;
    static constexpr uint16_t MARK_NO_CLIMB = 8;

    // 0 unarmed, 1 to 3 armed; the unit class's weapons decide it at set-up.
    int GetWeaponKind() const { return mWeaponKind; }
    void SetWeaponKind(int kind) { mWeaponKind = kind < 0 || kind > 3 ? 0 : kind; }

    int32_t GetAiMainState() const { return mAiMainState; }
    void SetAiMainState(int32_t state) { mAiMainState = state; }
    int32_t GetAnimState() const { return mAnimState; }
    int32_t GetAnimFlag() const { return mAnimFlag; }
    float GetAnimSpeed() const { return mAnimSpeed; }
    void SetAnimSpeed(float speed) { mAnimSpeed = speed; }
    // Asks for an animation; a new state or flag restarts it.
    void SetAnimState(int32_t state, int32_t flags);
    // An animation is done one step after it was asked for (until the animation layer plays
    // real lengths). The records driving the unit age it once per step.
    bool IsAnimStateDone() const;
    void AgeAnimation();
    void UpdateAnimState();
    // Until the behaviours' animation groups and transition tables exist: stand and 0.
    int32_t PickAnimState(int group) const;
    int32_t PickNextMainState(int selector) const;
    int32_t PickAimAnimState(int kind) const;
    bool IsNewMainState();
    int GetClimbDirection();
    bool IsClimbFinished();
    bool HasShortClimbMark() const;
    bool CheckSideTarget();
    void UpdateFirePermission();
    bool IsFirePermitted() const { return mFirePermitted != 0; }
    void SetFirePermitted(bool on) { mFirePermitted = on ? 1 : 0; }
    float GetTargetAngle() const { return mTargetAngle; }
    const VisVector_cl& GetFaceDirection() const { return mFaceDirection; }
    // The walking driver turns the unit this way.
    void SetFaceDirection(const VisVector_cl& direction);
    // The primary weapon's target and firing flag.
    cRefTargetEntity* GetPrimaryWeaponTarget() const;
    bool IsPrimaryWeaponFiring() const;
    // Applies a published step: main state, animation, speed, the driver's speed multiplier.
    void SetFsmControlledState(const cInfantryMotion& motion);
    // The unit's current values as a step starts from them.
    cInfantryMotion GetCurrentMotion() const;
    // A changed step: applied at once with a single player record, else sent to every peer
    // (this one too) as the armed or unarmed message; without a message it waits a step.
    void PublishMotion(const cInfantryMotion& motion, bool armed);
    // Apply flags of the driver (bit 0 position, 1 height, 2 turning); the driver kinds read them.
    void SetApplyFlags(int32_t flags);
    int32_t GetApplyFlags() const { return mApplyFlags; }
    bool GetTerrainPermission() const { return mTerrainPermission; }
    void SetTerrainPermission(bool allowed);
    int32_t mStandAnim = ANM_IDLE1;
    int32_t mWalkAnim = ANM_IDLE1;
    int32_t mRunAnim = ANM_RUN1;
    VisVector_cl mClimbPoint{0.0f, 0.0f, 0.0f, 1.0f};
    bool mHasClimbPoint = false;

    // The records that drive the unit, one of each at most.
    void SetupFsmComponents();
    bool HasCivilRecord() const;
    bool HasSoldierRecord() const;
    bool HasEnterVehicleRecord() const;
    bool HasSoldierTransportRecord() const;
    void RemoveCivilRecord(bool force);
    void RemoveSoldierRecord(bool force);
    void RemoveEnterVehicle(bool force);
    void RemoveSoldierTransportRecord(bool force);
    bool EnsureCivilRecord();
    bool EnsureSoldierRecord();
    int32_t* GetCivilSlot() { return &mCivilSlot; }
    int32_t* GetSoldierSlot() { return &mSoldierSlot; }
    int32_t* GetEnterVehicleSlot() { return &mEnterVehicleSlot; }
    int32_t* GetSoldierTransportSlot() { return &mTransportSlot; }

    // Vehicles and transports.
    void StartEnterVehicle(cAiUnit* vehicle);
    void StartLeaveVehicle(cAiUnit* vehicle);
    void FinishVehicleUse();
    void StartSoldierTransport(cHeliAI* transporter, cAiArea* area, int mode, float protectionTime, int listIndex);
    // The transport record's state; -1 without one.
    int32_t GetSoldierTransportState() const;
    float GetSoldierTransportTimer() const;
    void SetSoldierTransportState(int32_t state);
    int32_t GetEnterVehicleState() const;
    // A soldier down a rope keeps its behaviour as its default; one without a behaviour runs
    // the default soldier behaviour, always running, never stopping.
    void AdoptBehaviourAfterRope();
    // The tank the soldier sits in: he dies with it.
    void SetVehicleDependency(const cRefTargetEntity* vehicle);
    // The ride flag: set while the unit sits inside a transporter.
    bool IsRiding() const { return mRiding; }
    void SetRiding(bool riding) { mRiding = riding; }

    // Network entries.
    void OnMsgFSMControlledCivil(const cMsgFSMControlledCivil& msg);
    void OnMsgFSMControlledSoldier(const cMsgFSMControlledSoldier& msg);
    void OnMsgEnterVehicleStartSoldier(const cMsgEnterVehicleStartSoldier& msg);
    void OnMsgLeaveVehicleStartSoldier(const cMsgLeaveVehicleStartSoldier& msg);
    void OnMsgEnterVehicleKilledSoldier(const cMsgEnterVehicleKilledSoldier& msg);
    void OnMsgSetSoldierTransportState(const cMsgSetSoldierTransportState& msg);
    void RaiseEnteredVehicle(const cMsgEnteredVehicle& msg);
    void RaiseLeavedVehicle(const cMsgLeavedVehicle& msg);

    // Death, destruction and deactivation take the records along.
    bool SetLifeState(int state) override;
    void SetActive(bool active) override;
    // Once the level is read the unit gets its FSM-controlled record.
    void OnDeserializationCallback() override;
    ~cMachineGunAI() override;

protected:
    int mStartingAnimation = 0;                // editor "mStartingAnimation"

private:
    int mWeaponKind = 0;
    int32_t mAiMainState = 0;
    int32_t mSeenMainState = -1;
    int32_t mAnimState = 0;
    int32_t mAnimFlag = 0;
    float mAnimSpeed = 1.0f;
    int32_t mAnimAge = 0;
    uint8_t mFirePermitted = 1;
    float mTargetAngle = 0.0f;
    VisVector_cl mFaceDirection{1.0f, 0.0f, 0.0f, 1.0f};
    int32_t mApplyFlags = 7;
    bool mTerrainPermission = true;
    bool mRiding = false;
    int32_t mCivilSlot = -1;
    int32_t mSoldierSlot = -1;
    int32_t mEnterVehicleSlot = -1;
    int32_t mTransportSlot = -1;

    // Walking, riding and the animation tables.
public:
    // The carrier moved this step: the walking driver carries the unit along and steps it.
    void RideCarrier();
    cSimpleDriverWithAvoidance* GetWalkingDriver() const;
    static constexpr int32_t ANM_DIE = 7;
    static constexpr int32_t DIE_BLEND_MODE = 4;
    // Leaves whatever carries it, then falls as a ragdoll with the body's motion.
    void Die() override;
    // A shown model gets its skeletal pose when it has none.
    void OnModelChanged(bool shown) override;
    // How the body goes at death: true to fall as a ragdoll (the kill effect shows otherwise).
    bool ShouldBecomeRagdoll() const;
    // The transition state machine: made with the unit's animation, stepped by its animation
    // component.
    void SetupAnimation();
    VTransitionStateMachine* GetTransitionStateMachine() const { return mTransitions.get(); }
    // The starting animation's state, animation and AI main state; nothing for other values.
    void ApplyStartingAnimation();
    int32_t GetShownAnimState() const { return mShownAnimState; }
    // Aiming waits while the skeleton blends into its new animation.
    bool IsAimedToFire() const;
    bool IsWeaponAttachPointAimed(int attachPoint) const override;
    // Lands a soldier the winch dropped.
    void ThinkAlive() override;
    // One step of the animation: the requested animation goes to the skeleton, which plays on.
    void UpdateAnimation();
    // The animation runs while the unit is active, until it is dead.
    bool HasAnimationComponent() const { return mAnimation.Get() != nullptr; }
    void EnsureAnimationComponent();
    // In the level editor: an old settings key becomes its base key with the skill it stood for.
    void UpdateLegacySettingsKey();
    // The collision capsule's size: the side's "InfantryBBoxSize" vector, or the model's box
    // when that vector's x is not above 0.
    VisVector_cl ComputeCollisionCapsuleSize() const;
    float GetCollisionRadius() const;
    // The winch: picked up it remembers its behaviour; dropped it falls until it stands.
    void OnWinchPickUp() override;
    void OnWinchDrop() override;
    int32_t GetWinchState() const { return mWinchState; }
    static constexpr int32_t WINCH_DROPPED = 100;

private:
    std::unique_ptr<VTransitionStateMachine> mTransitions;
    tComponentHandle<cAnimationComponent> mAnimation{this};
    int32_t mShownAnimState = 0;
    int32_t mWinchState = 0;   // 0 free; behaviour + 1 while carried; + 100 once dropped
    // Stands the dropped soldier on the ground once it is low enough.
    void SettleAfterWinchDrop();
    // ---- A hidden soldier kept for the burning infantry: its death skips the death launch.
public:
    bool IsBurningSoldier() const { return mBurningSoldier; }
    void SetBurningSoldier(bool on) { mBurningSoldier = on; }

private:
    bool mBurningSoldier = false;
    // ---- Scripted animation: a list of animations the script plays in place of the behaviour.
public:
    // The list is made on first use; a duration of 0 lasts until the animation has played out.
    void AddAnimation(int32_t animState, float duration, float speed);
    // Drops the behaviour records and plays the list from its first entry.
    void StartAnimation(bool loop);
    cAnimationSequenceSetComponent* GetAnimationList() const { return mAnimationList.Get(); }
    // An inactive soldier's list waits where it is; a dead one's goes.
    void PauseAnimationList(bool paused);
    void DropAnimationList();

private:
    tComponentHandle<cAnimationSequenceSetComponent> mAnimationList{this};
    tComponentHandle<cAnimationInfantryComponent> mAnimatedInfantry{this};
    // ---- Body and gear: the capsule, the hand, the weapon kind, the transport queries.
public:
    cEntityClass* CreateEntityClass(const char* settingsKey) override;
    cEntityClass* CreateRigidBody() override;
    void LoadPhysics() override;
    // The capsule is made again for the side the viewing player now sees the soldier on.
    void OnControllerChanged() override;
    // Size (when not yet known), radius, length and offset of the capsule body.
    void RebuildCollisionCapsule();
    const VisVector_cl& GetCapsuleSize() const { return mCapsuleSize; }
    // "_gun." in the model file name: 1; "_baz.": 2; a "Molotov" weapon setting: 3; else 0.
    static int WeaponKindFromModel(const char* modelFile, const char* weaponSetting);
    void UpdateWeaponKind();
    // The first bone named like "*finger01_r*" holds the weapon; -1 without one.
    void SetupSkeleton();
    int GetRightHandBone() const { return mRightHandBone; }
    // Each rendered frame: the selected primary weapon's model into the right hand; without a
    // hand bone or pose it stays where it is.
    void UpdateWeaponInHand();
    void VisibleFrameTick() override;
    // The right hand's world matrix (the unit's without hand or pose), once a frame.
    using cAiUnit::GetCachedWorldMatrix;
    const VisMatrix4x4_cl& GetCachedWorldMatrix(int) override;
    // Transport queries: false without a transport record. In state 5, progressed (when given)
    // tells whether the soldier has been boarding long enough; otherwise it is left as it was.
    [[nodiscard]] bool IsTransportState5(bool* progressed) const;
    [[nodiscard]] bool IsTransportState6() const;
    [[nodiscard]] bool HasNoTransport() const { return !HasSoldierTransportRecord(); }
    // The kill-effect settings the soldier dies by: null for none.
    const class cDestructionSettings* ChooseKillEffect() const;

private:
    VisVector_cl mCapsuleSize{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mRightHandBone = -1;
    int32_t mHandMatrixFrame = -1;
    VisMatrix4x4_cl mHandWorld;
};
