/*
 * Moves a soldier into a vehicle and out again as a state machine that Update advances by at most
 * one state a step. Entering goes from 0, leaving cover, through 1, planning the route, 2, running
 * it, and 3 and 4, the two pickup animations, to 5, where Update rests. Leaving goes from 7 to 8
 * and back to 5. The switch never sets 0 or 7 itself, so each trip begins with a write to mState
 * from elsewhere. Tanks and guns part ways in state 4, and a gun is let go through ReleaseGunner.
 */
#include "ai/units/cEnterVehicleComponent.h"

#include "states/cGameState.h"
#include "ai/ground/InfantryMotionStep.h"
#include "ai/units/ModelPointTable.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cArtilleryAI.h"
#include "ai/nav/cDriver.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTankAI.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/DebugLog.h"
#include "entities/cEntityAttachment.h"
#include "entities/cEntityNotifyQueue.h"
#include "msggen/msGenEnterVehicleEnteringVehicle.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenLeavedVehicle.h"
#include "net/cNetworkManager.h"

namespace
{
bool gMessageMissingReported = false;

VisVector_cl WorldPoint(const VisObject3D_cl& frame, const VisVector_cl& local)
{
    // With w at 0 the point is only turned, not moved; the frame's position is added after. Local
    // 2, 0, 0 on an unturned vehicle at 10, 5, 0 gives 12, 5, 0.
    VisVector_cl p = frame.GetRotationMatrix() * VisVector_cl(local.x, local.y, local.z, 0.0f);
    p += frame.GetPosition();
    p.w = 1.0f;
    return p;
}

VisVector_cl FlatForward(const cAiUnit& unit)
{
    // Height is dropped before normalizing, so a vehicle on a slope does not tilt the soldier's
    // facing.
    VisVector_cl d = unit.GetForwardDirection();
    VisVector_cl flat(d.x, d.y, 0.0f, 1.0f);
    (void)flat.Normalize();
    return flat;
}

// Turned along the vehicle while the animation plays; true once it is done.
bool FacesVehicleUntilAnimDone(cMachineGunAI& soldier, const cAiUnit* vehicle, const cModelPointRow* points)
{
    // A true result also promises that vehicle and points are not null; states 3 and 4 dereference
    // both on the strength of it.
    if (!vehicle || !points)
        return false;
    soldier.SetFaceDirection(FlatForward(*vehicle));
    return soldier.IsAnimStateDone();
}

// Entered (103) or left (104): the host's script hears of it.
template <class Msg>
void SendVehicleEvent(Msg* msg, cMachineGunAI& soldier, const cAiUnit* vehicle)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!msg || !network)
    {
        // The flag is shared by both events and all soldiers, so a lasting shortage is logged
        // once.
        if (!gMessageMissingReported)
            DebugLog("EnterVehicle: no event message left; the script misses %s's", soldier.GetObjectKey());
        gMessageMissingReported = true;
        if (msg)
            msg->Release();
        return;
    }
    msg->mVehicleObjectKey = vehicle ? vehicle->GetObjectKey() : "";
    msg->mVehicleUnitScriptId = vehicle ? vehicle->GetScriptId() : VString("");
    msg->mObjectKey = soldier.GetObjectKey();
    msg->mUnitScriptId = soldier.GetScriptId();
    network->Send(&soldier, msg, cNetworkManager::TARGET_HOST);
}
}

void cEnterVehicleComponent::OnClear() { ReleaseGunner(); }

void cEnterVehicleComponent::ReleaseGunner() const
{
    if (!mOwner || cGameState::IsChangePending())
        return;
    // For a tank, or a vehicle already gone, the cast gives null and there is no seat to free.
    auto* gun = dynamic_cast<cArtilleryAI*>(mVehicle.Get());
    if (!gun)
        return;
    gun->DetachFromBone(mOwner);
    (void)EntityAttachments_SetParent(EntityAttachments_Get(), *gun, nullptr);
    gun->GetWeapons().SetPrimaryFireEnabled(false);
    gun->GetWeapons().SetSecondaryFireEnabled(false);
    gun->GetWeapons().EnableAll(false);
}

bool cEnterVehicleComponent::EndsWithVehicle()
{
    const auto* vehicle = dynamic_cast<cAiUnit*>(mVehicle.Get());
    if (vehicle && vehicle->IsAlive())
        return false;
    // Cleared first, so a later ReleaseGunner finds no gun to act on.
    mVehicle.Clear();
    mOwner->FinishVehicleUse();
    return true;
}

void cEnterVehicleComponent::Update(float)
{
    cMachineGunAI& s = *mOwner;
    // The state is kept while the soldier is inactive, but a gun is freed at once.
    if (!s.IsActive())
    {
        ReleaseGunner();
        return;
    }
    // Lives until Update returns, so its destructor runs after the state's work on whichever
    // return is taken.
    const cAnimationStepEnd stepEnd(s);
    cDriver* driver = s.GetDriver();
    auto* v = dynamic_cast<cAiUnit*>(mVehicle.Get());
    switch (mState)
    {
    case 0:
        // Cover is released again each step until the follower is out of it; a soldier without a
        // follower passes straight on.
        if (cUnitPathFollower* follower = s.GetPathFollower())
        {
            follower->ReleaseCover();
            if (driver)
                (void)driver->Activate();
            if (follower->GetFollowState() != cUnitPathFollower::CoverState_None)
                return;
        }
        // Out of cover with the vehicle gone, or a vehicle without points: the use ends now.
        if (!v || !(mModelPoints = ModelPointTable_Find(v->GetModelFileName())))
        {
            if (v)
                DebugLog("EnterVehicle: %s has no model points; %s stays out", v->GetObjectKey(), s.GetObjectKey());
            mVehicle.Clear();
            s.FinishVehicleUse();
            return;
        }
        mState = 1;
        return;
    case 1:
        if (v && mModelPoints && driver)
        {
            // Worked out when the route is planned; a vehicle that moves later does not shift the
            // goal.
            const VisVector_cl goal = WorldPoint(*v, mModelPoints->mA);
            cAiArea* area = s.GetCurrentArea();
            driver->GetRoute().Clear();
            // An empty route counts as a failure, because state 2 takes an empty route for
            // arrival. After a failure the state stays 1 and the next step plans again.
            if (area && area->PlanRouteToPoint(s, s.GetPosition(), goal, driver->GetRoute(), 0.0f) &&
                driver->GetRoute().GetCount() > 0)
            {
                driver->StartRoute(false);
                (void)driver->Activate();
                mState = 2;
                driver->SetSpeedMultiplier(1.0f);
                s.SetAnimState(cMachineGunAI::ANM_RUN1, 2);
                s.SetApplyFlags(7);
            }
        }
        (void)EndsWithVehicle();
        return;
    case 2:
        if (v && driver && driver->GetRoute().GetCount() == 0)
        {
            mState = 3;
            s.SetApplyFlags(1);
            s.SetAnimState(cMachineGunAI::ANM_PICKUP, 4);
        }
        (void)EndsWithVehicle();
        return;
    case 3:
        if (FacesVehicleUntilAnimDone(s, v, mModelPoints))
        {
            mState = 4;
            const VisVector_cl p = WorldPoint(*v, mModelPoints->mC);
            s.SetApplyFlags(3);
            s.Teleport(p);
            s.SetPosition(p);
            if (driver)
                driver->Stop(false);
            s.SetAnimState(cMachineGunAI::ANM_PICKUP_UP, 4);
        }
        (void)EndsWithVehicle();
        return;
    case 4:
        if (FacesVehicleUntilAnimDone(s, v, mModelPoints))
        {
            // The state moves on first, so the entering work below runs a single time.
            mState = STATE_IN_VEHICLE;
            SendVehicleEvent(CreateMsgEnteredVehicle(), s, v);
            // A tank is woken here: its state machine, crew and weapons are switched on. For a gun
            // the soldier's own fire and driver are switched off instead, and a message tells the
            // gun's owning peer who rides and where.
            if (auto* tank = dynamic_cast<cTankAI*>(v))
            {
                (void)EntityNotifyQueue_Push(&s, 0, "EnterVehicle");
                s.SetVehicleDependency(tank);
                tank->ResumeStateMachine();
                tank->SetCrewVisible(true);
                tank->GetWeapons().EnableAll(true);
            }
            else if (dynamic_cast<cArtilleryAI*>(v))
            {
                s.GetWeapons().SetPrimaryFireEnabled(false);
                s.GetWeapons().SetSecondaryFireEnabled(false);
                if (driver)
                    driver->Deactivate();
                s.SetRotationMatrix(v->GetRotationMatrix());
                cNetworkManager* network = cNetworkManager::Instance();
                cMsgEnterVehicleEnteringVehicle* msg = network ? CreateMsgEnterVehicleEnteringVehicle() : nullptr;
                if (msg)
                {
                    msg->mSoldier.Set(&s);
                    // Sent as stored, in the vehicle's own frame; it has not gone through
                    // WorldPoint.
                    msg->mRidePos = mModelPoints->mC;
                    network->Send(v, msg, cNetworkManager::TARGET_ENTITY_OWNER);
                }
            }
        }
        (void)EndsWithVehicle();
        return;
    case STATE_LEAVE:
        // Set at once, so the steps below run a single time; state 8 then waits for the animation.
        mState = 8;
        s.SetApplyFlags(0);
        if (v)
        {
            s.SetFaceDirection(FlatForward(*v));
            if (auto* tank = dynamic_cast<cTankAI*>(v))
            {
                // The soldier comes out where the tank stands now, not where it got in.
                s.Teleport(tank->GetPosition());
                s.SetPosition(tank->GetPosition());
                if (driver)
                {
                    driver->Stop(true);
                    driver->Deactivate();
                }
                s.GetWeapons().EnableAll(false);
                s.SetAnimState(cMachineGunAI::ANM_JUMP_OUT_TRUCK, 4);
                tank->PauseStateMachine();
                tank->SetCrewVisible(false);
                tank->GetWeapons().EnableAll(false);
            }
        }
        (void)EndsWithVehicle();
        return;
    case 8:
        if (v)
            s.SetFaceDirection(FlatForward(*v));
        if (!s.IsAnimStateDone())
            return;
        // Weapons and driver, switched off on the way, come back only when the animation is done.
        s.GetWeapons().EnableAll(true);
        if (driver)
            (void)driver->Activate();
        s.ResumeStateMachine();
        // Off the vehicle the soldier thinks for itself again.
        s.EnsureBehaviourComponent();
        // State 5 is also the idle state after leaving, so it does not prove that the soldier is
        // aboard.
        mState = STATE_IN_VEHICLE;
        SendVehicleEvent(CreateMsgLeavedVehicle(), s, v);
        if (v)
            v->ResumeStateMachine();
        s.FinishVehicleUse();
        return;
    default:
        return;
    }
}

cEnterVehicleComponentManager& cEnterVehicleComponentManager::Instance()
{
    static cEnterVehicleComponentManager manager;
    return manager;
}

cComponentManagerBase* EnterVehicle_GetManager() { return &cEnterVehicleComponentManager::Instance(); }
