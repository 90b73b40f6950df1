/*
 * Runs the helicopter's side of a soldier transport: its record, its rope and its script events.
 * StartTransport opens a record in the transport manager, and AddTransportSoldier then fills it,
 * so the calls must come in that order. Other methods reach the record through GetTransportRecord
 * and have to cope with there being none. The rope is one entity shared by its users, made for the
 * first and freed with the last.
 */
#include "ai/heli/cHeliAI.h"

#include "MyGameManager.h"
#include "ai/units/ModelPointTable.h"
#include "ai/nav/cAiArea.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cSoldierTransportComponent.h"
#include "ai/heli/cHeliVisuals.h"
#include "mission/cMission.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "net/cNetworkManager.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>

namespace
{
constexpr const char* ROPE_MODEL = "data/weapon/rope.Model";
}

// The rope stays to the scene: at a level's end it may already be gone.
cHeliAI::~cHeliAI()
{
    UnsubscribeFromCutscenes();
    RemoveTransportRecord(true);
    RemoveWallmarks(false);
    RemoveRotorEntities();
    RemoveHeatHaze();
}

cHeliTransportComponent* cHeliAI::GetTransportRecord()
{
    // Looked up by slot and helicopter together, afresh on each call, so no pointer to a record is
    // kept here between calls.
    return cHeliTransportComponentManager::Instance().Find(mTransportSlot, this);
}

bool cHeliAI::IsControlFireEnabled() const
{
    if (!cAiUnit::IsControlFireEnabled())
        return false;
    const cHeliTransportComponent* record =
        cHeliTransportComponentManager::Instance().Find(mTransportSlot, this);
    // The cast turns a negative state into a huge number, so such a state does not count as busy
    // and control fire stays enabled.
    return !(record && static_cast<uint32_t>(record->mState) < TRANSPORT_BUSY_BELOW);
}

void cHeliAI::RemoveTransportRecord(bool force)
{
    cHeliTransportComponentManager::Instance().Remove(this, &mTransportSlot, force);
}

bool cHeliAI::StartTransport(cAiArea* area, int mode, float height)
{
    // Flown to its area by the drop maneuver; without an area, or with a driver that does not
    // run, the transport runs where the helicopter is.
    const cDriver* driver = GetDriver();
    // Needs both an area to fly to and a running driver; either one missing means the transport
    // starts on the spot.
    const bool flown = area && driver && driver->IsRunning();
    // A helicopter that transports already keeps its errand; the new soldiers stay where they are.
    cHeliTransportComponent* record = GetTransportRecord();
    if (record)
    {
        VisError_cl::Get().Warning("StartTransport %s: a transport runs already; the new one is refused",
                                   VPrintableText(GetObjectKey()).c_str());
        return false;
    }
    mTransportSlot = cHeliTransportComponentManager::Instance().Add(this);
    record = GetTransportRecord();
    // The lookup after Add is the test for success: without a record the state machine is not
    // paused and the call reports failure.
    if (!record)
        return false;
    record->mMode = mode;
    record->SetState(0);
    record->mHeight = height;
    // Empties the list, so soldiers can be added only after this call has returned true.
    record->ClearSoldiers();
    record->mArea.Set(area);
    record->mModelPoints = ModelPointTable_Find(GetModelFileName());
    PauseStateMachine();
    mTransportFlown = flown;
    // A flown transport begins its maneuver at 0; one on the spot is marked as in position at
    // once, as there is no flight to wait for.
    mTransportManeuverState = mTransportFlown ? 0 : MANEUVER_IN_POSITION;
    return true;
}

bool cHeliAI::AddTransportSoldier(cAiUnit* unit)
{
    cHeliTransportComponent* record = GetTransportRecord();
    // A full record refuses further soldiers, which keeps the write below inside the fixed array.
    if (!record || !unit || record->mSoldierCount >= cHeliTransportComponent::MAX_SOLDIERS)
        return false;
    record->mSoldiers[record->mSoldierCount++].Set(unit);
    return true;
}

VisBaseEntity_cl* cHeliAI::GetOrCreateRope()
{
    // The model is set only on a newly made entity; later calls return the same rope.
    if (!mRopeEntity)
    {
        mRopeEntity = Vision::Game().CreateEntity("VisBaseEntity_cl", GetPosition());
        if (mRopeEntity)
            mRopeEntity->SetModelFileName(ROPE_MODEL);
    }
    return mRopeEntity;
}

VisBaseEntity_cl* cHeliAI::GetRope() const { return mRopeEntity; }

// Keeps a count and a list of handles side by side. The count alone decides when the rope is made
// and freed, so each call needs one matching RemoveRopeUser.
void cHeliAI::AddRopeUser(cAiUnit* soldier)
{
    if (mRopeUserCount == 0)
        (void)GetOrCreateRope();
    ++mRopeUserCount;
    cEntityHandle handle;
    handle.Set(soldier);
    mRopeUsers.push_back(handle);
}

void cHeliAI::RemoveRopeUser(const cAiUnit* soldier)
{
    // The last user frees the rope. Setting the count to 0 rather than lowering it keeps an extra
    // call from taking it below zero.
    if (mRopeUserCount <= 1)
    {
        ReleaseRope();
        mRopeUserCount = 0;
    }
    else
        --mRopeUserCount;
    std::erase_if(mRopeUsers, [soldier](const cEntityHandle& user) { return user.Get() == soldier; });
}

void cHeliAI::ReleaseRope()
{
    if (mRopeEntity)
        mRopeEntity->Free();
    // Cleared so that GetOrCreateRope builds a new rope for the next user instead of handing out
    // the freed one.
    mRopeEntity = nullptr;
}

void cHeliAI::OnMsgSetHeliTransportState(const cMsgSetHeliTransportState& msg)
{
    // A state that arrives when no transport runs here is dropped.
    if (cHeliTransportComponent* record = GetTransportRecord())
        record->SetState(msg.mTransportState);
}

void cHeliAI::RaiseTransportCompleted(const cMsgHeliTransportCompleted& msg)
{
    HeliTransport_RaiseScriptEvent(this, "Event_HeliTransportCompleted", msg.mObjectKey.AsChar(),
                                   msg.mUnitScriptId.AsChar());
}

void cHeliAI::RaiseAllSoldiersInTransporter(const cMsgAllSoldiersInTransporter& msg)
{
    HeliTransport_RaiseScriptEvent(this, "Event_AllSoldiersInTransporter", msg.mObjectKey.AsChar(),
                                   msg.mUnitScriptId.AsChar(), msg.mSoldierObjectKey.AsChar());
}
