/*
 * Runs a foot soldier or civilian whose movement is driven by records kept in component managers:
 * a civil or soldier motion record, a vehicle record or a transport record. The unit holds one
 * slot number per manager, and SetupFsmComponents picks the motion record by whether the unit is
 * armed. Boarding or leaving a vehicle swaps that record for a vehicle record and pauses the
 * behaviour; FinishVehicleUse swaps them back. Motion goes through PublishMotion, which applies it
 * directly when playing alone and otherwise sends it as a message whose handler applies it.
 * Changes of life state and activity must reach the records, the animation and the body together.
 */
#include "ai/ground/cMachineGunAI.h"

#include "SkerrowModule.h"
#include "ai/ground/InfantryAnimationTables.h"
#include "ai/ground/InfantrySoundTimers.h"
#include "ai/units/UnitArchiveFields.h"
#include "ai/nav/cSimpleDriverWithAvoidance.h"
#include "MyGameManager.h"
#include "ai/nav/cDriver.h"
#include "ai/units/cEnterVehicleComponent.h"
#include "ai/behaviours/cFSMControlledCivilComponent.h"
#include "ai/behaviours/cFSMControlledSoldierComponent.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "core/DebugLog.h"
#include "core/cSettingsDatabase.h"
#include "mission/cMission.h"
#include "msggen/msGenEnterVehicleKilledSoldier.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenFSMControlledCivil.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenLeavedVehicle.h"
#include "msggen/msGenSetSoldierTransportState.h"
#include "net/cNetworkManager.h"

#include "Vision/VArchive.h"
#include "Vision/VTransitionStateMachine.h"
#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cMachineGunAI, cAiUnit, 0, &gSkerrowModule)
V_START_VAR_TABLE(cMachineGunAI, cAiUnit, "cMachineGunAI", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_ENUM(cMachineGunAI, mStartingAnimation, "Kezdeti animacio", "Stand",
                      "Stand,Lie,StandUpFloor,StandUpConcrete", 0, nullptr)
V_END_VAR_TABLE

cMachineGunAI::cMachineGunAI(int team, float range) : cAiUnit(team, range)
{
    // GetWalkingDriver casts back to this type. With another kind of driver, face direction and
    // apply flags are only stored, and RideCarrier does nothing.
    SetDriver(std::make_unique<cSimpleDriverWithAvoidance>(*this));
}

// The starting animation follows the unit's own record, so reading has to keep the same order as
// writing.
void cMachineGunAI::Serialize(VArchive& archive)
{
    cAiUnit::Serialize(archive);
    if (archive.IsSaving())
    {
        UpdateLegacySettingsKey();
        // Stored as a number in the order of the variable table's list: Stand is 0, Lie 1,
        // StandUpFloor 2, StandUpConcrete 3. Reordering that list would change what saved scenes
        // mean.
        archive << static_cast<int32_t>(mStartingAnimation);
        return;
    }
    // After a failed base read the archive's position means nothing, so no further field is taken
    // from it.
    if (archive.HasError())
        return;
    int32_t startingAnimation = 0;
    if (!archive.ReadS32(startingAnimation))
        return;  // the loader drops the entity with the broken record
    mStartingAnimation = CheckedChoice(startingAnimation, STARTING_ANIMATION_COUNT, 0, *this, "starting animation");
}

// The managers look records up by owner, so none may outlive the unit. Removal is forced here,
// while the paths of a unit that goes on existing pass false.
cMachineGunAI::~cMachineGunAI()
{
    RemoveCivilRecord(true);
    RemoveSoldierRecord(true);
    RemoveEnterVehicle(true);
    RemoveSoldierTransportRecord(true);
}

void cMachineGunAI::OnDeserializationCallback()
{
    cAiUnit::OnDeserializationCallback();
    // The weapon kind has to be settled before SetupFsmComponents, which chooses between the civil
    // and the soldier record by it.
    UpdateWeaponKind();
    SetupFsmComponents();
    BuildBehaviourActionTable();
    SetupSkeleton();
    SetupAnimation();
    if (cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings())
        LoadInfantrySoundTimers(*settings);
}

// The side effects run only on a real change: setting the state the unit already has goes to the
// base class and returns, so records and animation are not rebuilt.
bool cMachineGunAI::SetLifeState(int state)
{
    const int before = GetLifeState();
    const bool result = cAiUnit::SetLifeState(state);
    if (state == before)
        return result;
    // The animation goes only at LIFE_DEAD, while the records below go in any state other than
    // LIFE_ALIVE. A state in between therefore keeps its animation but is no longer driven.
    if (state == LIFE_DEAD)
        mAnimation.Remove();
    else if (state == LIFE_ALIVE && IsActive())
        EnsureAnimationComponent();
    if (state == LIFE_ALIVE)
        SetupFsmComponents();
    else
    {
        // A dying soldier leaves whatever carried or drove it.
        RemoveCivilRecord(false);
        RemoveSoldierRecord(false);
        RemoveEnterVehicle(false);
        RemoveSoldierTransportRecord(false);
    }
    return result;
}

void cMachineGunAI::SetActive(bool active)
{
    // A delayed first activation only starts its timer: the body waits with it. A change of
    // state rebuilds the living soldier's body (or takes it away); a dead one keeps the body
    // it fell with.
    const bool delayed = active && !IsActive() && GetActivateTime() > 0.0f;
    // This has to run before the base call, while IsActive still gives the old state; afterwards
    // the comparison could not see the change.
    if (!delayed && active != IsActive() && IsAlive() && GetRigidBody())
    {
        if (active)
        {
            RebuildCollisionCapsule();
            LoadPhysics();
        }
        else
            RemovePhysicsActor();
    }
    cAiUnit::SetActive(active);
    // Read back from the unit instead of taken from the argument: a delayed activation leaves it
    // inactive, and the animation and records must then stay paused.
    const bool paused = !IsActive();
    if (!paused && GetLifeState() != LIFE_DEAD)
        EnsureAnimationComponent();
    else
        mAnimation.Remove();
    PauseAnimationList(paused);
    cFSMControlledSoldierComponentManager::Instance().SetPaused(this, &mSoldierSlot, paused);
    cFSMControlledCivilComponentManager::Instance().SetPaused(this, &mCivilSlot, paused);
    cEnterVehicleComponentManager::Instance().SetPaused(this, &mEnterVehicleSlot, paused);
    cSoldierTransportComponentManager::Instance().SetPaused(this, &mTransportSlot, paused);
    RefreshModelShown();
}

// A snapshot of the present motion, in the form PublishMotion takes. A unit without a driver
// reports a speed ratio of 1.
cInfantryMotion cMachineGunAI::GetCurrentMotion() const
{
    cInfantryMotion motion;
    motion.mAiMainState = mAiMainState;
    motion.mAnimState = mAnimState;
    motion.mAnimFlag = mAnimFlag;
    motion.mAnimSpeed = mAnimSpeed;
    const cDriver* driver = GetDriver();
    motion.mSpeedRatio = driver ? driver->GetSpeedMultiplier() : 1.0f;
    return motion;
}

namespace
{
// Index 0 is for civil messages, 1 for soldier messages. The flags are shared by all units and
// never cleared, so a drained pool logs one line per kind instead of one per unit and step.
bool gMotionMessageMissingReported[2] = {false, false};

// The civil and soldier messages are separate types with the same five members, so one template
// serves both; a member added to the motion has to be added here, in MotionOf and in both
// messages.
template <class Msg>
void FillMotion(Msg& msg, const cInfantryMotion& motion)
{
    msg.mAiMainState = motion.mAiMainState;
    msg.mAnimState = motion.mAnimState;
    msg.mAnimFlag = motion.mAnimFlag;
    msg.mAnimSpeed = motion.mAnimSpeed;
    msg.mSpeedRatio = motion.mSpeedRatio;
}

// States must lie from 0 to one below their count, and neither speed may be infinite or NaN, since
// a bad number would carry on into the motion.
template <class Msg>
bool IsMotionValid(const Msg& msg)
{
    return msg.mAiMainState >= 0 && msg.mAiMainState < cMachineGunAI::MAIN_STATE_COUNT && msg.mAnimState >= 0 &&
           msg.mAnimState < cMachineGunAI::ANIM_STATE_COUNT && std::isfinite(msg.mAnimSpeed) &&
           std::isfinite(msg.mSpeedRatio);
}

// The values are given by position, so their order has to match cInfantryMotion's.
template <class Msg>
cInfantryMotion MotionOf(const Msg& msg)
{
    return {msg.mAiMainState, msg.mAnimState, msg.mAnimFlag, msg.mAnimSpeed, msg.mSpeedRatio};
}
}

// Either applies the motion at once or sends it, never both: in a network game this call leaves
// the unit's state alone, and the two OnMsgFSMControlled handlers set it where the message
// arrives.
void cMachineGunAI::PublishMotion(const cInfantryMotion& motion, bool armed)
{
    cNetworkManager* network = cNetworkManager::Instance();
    // A session with a single player counts as playing alone, so no message is spent on it.
    if (!network || network->GetPlayerCount() <= 1)
    {
        SetFsmControlledState(motion);
        return;
    }
    cMsgBase* msg = nullptr;
    if (armed)
    {
        if (cMsgFSMControlledSoldier* soldier = CreateMsgFSMControlledSoldier())
        {
            FillMotion(*soldier, motion);
            msg = soldier;
        }
    }
    else if (cMsgFSMControlledCivil* civil = CreateMsgFSMControlledCivil())
    {
        FillMotion(*civil, motion);
        msg = civil;
    }
    if (!msg)
    {
        // The step is tried again next step, when the pool may have a message.
        bool& reported = gMotionMessageMissingReported[armed ? 1 : 0];
        if (!reported)
            DebugLog("Infantry: no %s motion message left; peers wait a step", armed ? "soldier" : "civil");
        reported = true;
        return;
    }
    network->Send(this, msg, cNetworkManager::TARGET_ALL);
}

// A message with one bad value is dropped whole, and the unit keeps the motion it had.
void cMachineGunAI::OnMsgFSMControlledCivil(const cMsgFSMControlledCivil& msg)
{
    if (IsMotionValid(msg))
        SetFsmControlledState(MotionOf(msg));
}

void cMachineGunAI::OnMsgFSMControlledSoldier(const cMsgFSMControlledSoldier& msg)
{
    if (IsMotionValid(msg))
        SetFsmControlledState(MotionOf(msg));
}

// Records.

bool cMachineGunAI::HasCivilRecord() const
{
    // The slot number alone proves nothing; the manager is asked for a record at that slot
    // belonging to this unit. The other three checks work the same way.
    return cFSMControlledCivilComponentManager::Instance().Find(mCivilSlot, this) != nullptr;
}

bool cMachineGunAI::HasSoldierRecord() const
{
    return cFSMControlledSoldierComponentManager::Instance().Find(mSoldierSlot, this) != nullptr;
}

bool cMachineGunAI::HasEnterVehicleRecord() const
{
    return cEnterVehicleComponentManager::Instance().Find(mEnterVehicleSlot, this) != nullptr;
}

bool cMachineGunAI::HasSoldierTransportRecord() const
{
    return cSoldierTransportComponentManager::Instance().Find(mTransportSlot, this) != nullptr;
}

void cMachineGunAI::RemoveCivilRecord(bool force)
{
    cFSMControlledCivilComponentManager::Instance().Remove(this, &mCivilSlot, force);
}

void cMachineGunAI::RemoveSoldierRecord(bool force)
{
    cFSMControlledSoldierComponentManager::Instance().Remove(this, &mSoldierSlot, force);
}

void cMachineGunAI::RemoveEnterVehicle(bool force)
{
    cEnterVehicleComponentManager::Instance().Remove(this, &mEnterVehicleSlot, force);
}

void cMachineGunAI::RemoveSoldierTransportRecord(bool force)
{
    cSoldierTransportComponentManager::Instance().Remove(this, &mTransportSlot, force);
}

// Can be called repeatedly: an existing record is kept, and a new one is added only when none is
// found. A negative slot from the manager means it gave no record, and the result is false.
bool cMachineGunAI::EnsureCivilRecord()
{
    if (HasCivilRecord())
        return true;
    mCivilSlot = cFSMControlledCivilComponentManager::Instance().Add(this);
    return mCivilSlot >= 0;
}

bool cMachineGunAI::EnsureSoldierRecord()
{
    if (HasSoldierRecord())
        return true;
    mSoldierSlot = cFSMControlledSoldierComponentManager::Instance().Add(this);
    return mSoldierSlot >= 0;
}

// Puts the unit back on foot. Any vehicle or transport record goes first, so calling this in the
// middle of boarding ends the boarding.
void cMachineGunAI::SetupFsmComponents()
{
    RemoveEnterVehicle(false);
    RemoveSoldierTransportRecord(false);
    // Armed is what the class gave the unit: any primary weapon.
    if (mWeaponKind == 0 && GetWeapons().GetCurrentPrimaryWeapon())
        mWeaponKind = 1;
    if (mWeaponKind == 0)
    {
        // An unarmed unit has every weapon switched off before it gets the civil record.
        GetWeapons().EnableAll(false);
        (void)EnsureCivilRecord();
    }
    else
        (void)EnsureSoldierRecord();
    // A record may be added while the unit is inactive, for example on loading, so the pause state
    // is set here too and not only in SetActive.
    const bool paused = !IsActive();
    cFSMControlledCivilComponentManager::Instance().SetPaused(this, &mCivilSlot, paused);
    cFSMControlledSoldierComponentManager::Instance().SetPaused(this, &mSoldierSlot, paused);
}

// Vehicles.

namespace
{
// The soldier's vehicle record (made when it has none) takes the vehicle and the state, and
// holds the behaviour back.
void StartVehicleRecord(cMachineGunAI& soldier, cAiUnit* vehicle, int32_t state)
{
    cEnterVehicleComponentManager& manager = cEnterVehicleComponentManager::Instance();
    int32_t& slot = *soldier.GetEnterVehicleSlot();
    // A record already there is reused and its vehicle and state overwritten, so a soldier told to
    // leave while still boarding turns round within the same record.
    if (!soldier.HasEnterVehicleRecord())
        slot = manager.Add(&soldier);
    // Nothing is found when Add failed. The callers have already removed the motion records by
    // then, so without SetupFsmComponents below the unit would be left with no record at all.
    cEnterVehicleComponent* record = manager.Find(slot, &soldier);
    if (!record)
    {
        // A full manager: the soldier goes on as it was.
        soldier.SetupFsmComponents();
        return;
    }
    record->mVehicle.Set(vehicle);
    record->mState = state;
    // Paired with ResumeStateMachine in FinishVehicleUse.
    soldier.PauseStateMachine();
}

// The motion records give way to the vehicle record.
void RemoveMotionRecords(cMachineGunAI& soldier)
{
    soldier.RemoveCivilRecord(false);
    soldier.RemoveSoldierRecord(false);
    soldier.RemoveSoldierTransportRecord(false);
}
}

// A missing or dead vehicle is refused before anything is removed, so the soldier keeps its motion
// record.
void cMachineGunAI::StartEnterVehicle(cAiUnit* vehicle)
{
    if (!vehicle || !vehicle->IsAlive())
        return;
    RemoveMotionRecords(*this);
    // A soldier already using a vehicle keeps that vehicle and state; a second order does not
    // redirect it.
    if (HasEnterVehicleRecord())
        return;
    StartVehicleRecord(*this, vehicle, 0);
}

void cMachineGunAI::StartLeaveVehicle(cAiUnit* vehicle)
{
    if (!vehicle || !vehicle->IsAlive())
        return;
    // Activated before the record starts, since a passenger may be inactive: SetActive brings back
    // its animation and, where it has a rigid body, its physics.
    SetActive(true);
    RemoveMotionRecords(*this);
    StartVehicleRecord(*this, vehicle, cEnterVehicleComponent::STATE_LEAVE);
}

// Ends boarding or leaving: the vehicle record goes, the behaviour paused by StartVehicleRecord
// resumes, and a motion record is chosen again.
void cMachineGunAI::FinishVehicleUse()
{
    RemoveEnterVehicle(false);
    ResumeStateMachine();
    SetupFsmComponents();
}

// -1 means no record; it cannot be taken for a real state, as boarding starts at 0.
int32_t cMachineGunAI::GetEnterVehicleState() const
{
    const cEnterVehicleComponent* record = cEnterVehicleComponentManager::Instance().Find(mEnterVehicleSlot, this);
    return record ? record->mState : -1;
}

int32_t cMachineGunAI::GetSoldierTransportState() const
{
    const cSoldierTransportComponent* record =
        cSoldierTransportComponentManager::Instance().Find(mTransportSlot, this);
    return record ? record->mState : -1;
}

// 0 is also the answer without a record, so GetSoldierTransportState has to be asked to tell that
// from a timer standing at 0.
float cMachineGunAI::GetSoldierTransportTimer() const
{
    const cSoldierTransportComponent* record =
        cSoldierTransportComponentManager::Instance().Find(mTransportSlot, this);
    return record ? record->mBoardingTimer : 0.0f;
}

// Without a transport record the state is dropped; none is created for it.
void cMachineGunAI::SetSoldierTransportState(int32_t state)
{
    if (cSoldierTransportComponent* record = cSoldierTransportComponentManager::Instance().Find(mTransportSlot, this))
        record->mState = state;
}

// A unit with no behaviour is given behaviour 1 and set to run without stopping; one that has a
// behaviour is asked to change to that same one again.
void cMachineGunAI::AdoptBehaviourAfterRope()
{
    if (GetStateMachine() == BEHAVIOUR_NONE)
    {
        mAlwaysRun = 1;
        mNeverStop = 1;
        (void)ChangeStateMachine(1, true);
        return;
    }
    (void)ChangeStateMachine(GetStateMachine(), true);
}

namespace
{
// Gives null both for an empty handle and for an entity that is not a unit; StartEnterVehicle and
// StartLeaveVehicle refuse null.
cAiUnit* VehicleOf(const cEntityHandle& handle) { return dynamic_cast<cAiUnit*>(handle.Get()); }
}

void cMachineGunAI::OnMsgEnterVehicleStartSoldier(const cMsgEnterVehicleStartSoldier& msg)
{
    StartEnterVehicle(VehicleOf(msg.mVehicle));
}

void cMachineGunAI::OnMsgLeaveVehicleStartSoldier(const cMsgLeaveVehicleStartSoldier& msg)
{
    StartLeaveVehicle(VehicleOf(msg.mVehicle));
}

// Only the record goes. The behaviour is not resumed and no motion record is made, unlike in
// FinishVehicleUse.
void cMachineGunAI::OnMsgEnterVehicleKilledSoldier(const cMsgEnterVehicleKilledSoldier&)
{
    RemoveEnterVehicle(false);
}

void cMachineGunAI::OnMsgSetSoldierTransportState(const cMsgSetSoldierTransportState& msg)
{
    // The state comes from a message, so a number outside the component's states is ignored and
    // the present one stays.
    if (msg.mTransportState >= 0 && msg.mTransportState < cSoldierTransportComponent::STATE_COUNT)
        SetSoldierTransportState(msg.mTransportState);
}

namespace
{
// The four texts reach the script only as string values; an absent one is "".
template <class Msg>
void RaiseVehicleEvent(cMachineGunAI& unit, const char* function, const Msg& msg)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return;
    // The posted event carries only the vehicle's key. The direct call passes the vehicle's key
    // and script id, then the unit's own key and script id, and scripts depend on that order.
    mission->PostScriptEvent(&unit, function, msg.mVehicleObjectKey.AsChar());
    (void)mission->CallScriptFunction(function, "*ssss", msg.mVehicleObjectKey.AsChar(),
                                      msg.mVehicleUnitScriptId.AsChar(), msg.mObjectKey.AsChar(),
                                      msg.mUnitScriptId.AsChar());
}
}

void cMachineGunAI::RaiseEnteredVehicle(const cMsgEnteredVehicle& msg)
{
    RaiseVehicleEvent(*this, "Event_EnteredVehicle", msg);
}

void cMachineGunAI::RaiseLeavedVehicle(const cMsgLeavedVehicle& msg)
{
    RaiseVehicleEvent(*this, "Event_LeavedVehicle", msg);
}

// The dependency record is made on first use and then kept: passing null clears the link but
// leaves the record. If none can be created, the call does nothing.
void cMachineGunAI::SetVehicleDependency(const cRefTargetEntity* vehicle)
{
    cUnitDependencyComponent* record = mDependency.Get();
    if (!record)
        record = mDependency.Create();
    if (record)
        record->mDependsOn.Set(vehicle);
}

// Walking.

cSimpleDriverWithAvoidance* cMachineGunAI::GetWalkingDriver() const
{
    return dynamic_cast<cSimpleDriverWithAvoidance*>(GetDriver());
}

// The direction is kept in the unit as well as handed to the driver, so it is remembered even when
// there is no walking driver. SetApplyFlags does the same.
void cMachineGunAI::SetFaceDirection(const VisVector_cl& direction)
{
    mFaceDirection = direction;
    if (cSimpleDriverWithAvoidance* driver = GetWalkingDriver())
        driver->SetFaceDirection(direction);
}

void cMachineGunAI::SetApplyFlags(int32_t flags)
{
    mApplyFlags = flags;
    if (cSimpleDriverWithAvoidance* driver = GetWalkingDriver())
        (void)driver->SetApplyFlags(flags);
}

// Moves the unit along with whatever it stands on, by one driver step of fixed length per call.
void cMachineGunAI::RideCarrier()
{
    cSimpleDriverWithAvoidance* driver = GetWalkingDriver();
    // A soldier in a transport is placed by the transport step itself.
    if (!driver || GetLifeState() == LIFE_DEAD || HasSoldierTransportRecord())
        return;
    // Put on the carrier without a stop: the frame is taken now, where the unit stands.
    if (!driver->GetCarrier())
        driver->TakeCarrier();
    // The carrier's movement is followed before the driver takes its own step, so that step starts
    // from the carried position.
    driver->FollowCarrier();
    driver->Update(cDriver::STEP_SECONDS);
}
