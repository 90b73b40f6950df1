/*
 * Delivers network messages about infantry motion, vehicle entry and helicopter transport to the
 * unit they concern. Registration stores one function in each message class's static slot; the
 * function casts the entity to the class it needs, checks that the sender may speak for it, and
 * calls the unit. State comes from the peer that simulates the unit, start commands come from the
 * host, and reports that raise script events must also arrive on the host. A message that fails a
 * check is dropped without a log entry.
 */
#include "ai/ground/InfantryMessages.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliTransportComponent.h"
#include "ai/ground/cMachineGunAI.h"
#include "msggen/msGenAllSoldiersInTransporter.h"
#include "msggen/msGenEnterVehicleKilledSoldier.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnteredVehicle.h"
#include "msggen/msGenFSMControlledCivil.h"
#include "msggen/msGenFSMControlledSoldier.h"
#include "msggen/msGenHeliTransportCompleted.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenLeavedVehicle.h"
#include "msggen/msGenSetHeliTransportState.h"
#include "msggen/msGenSetSoldierTransportState.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

namespace
{
constexpr uint32_t HOST_PEER = 0;

// Motion and transport states come from the peer that runs the unit, or from this one.
bool FromSimulator(const cMsgBase& msg)
{
    // A message made on this machine passes at once. A remote one passes only if the peer that
    // owns the net id is also the one that sent it, so a peer cannot move another peer's units.
    return msg.mIsLocal || NetIdOwnerPeer(msg.mNetId) == msg.mSenderPeer;
}

// The mission's commands run on the host.
bool FromHost(const cMsgBase& msg) { return msg.mIsLocal || msg.mSenderPeer == HOST_PEER; }

// Script events are the host's; the unit's simulator reports them.
bool IsHostHere()
{
    const cNetworkManager* network = cNetworkManager::Instance();
    // Without a network manager this process counts as the host, so script events are still
    // raised.
    return !network || network->IsHost();
}

template <class Unit>
Unit* As(VisBaseEntity_cl* entity)
{
    // The dynamic cast gives null both for a null entity and for one of another class, so a
    // handler needs a single test for either case.
    return dynamic_cast<Unit*>(entity);
}

void OnFSMControlledCivil(cMsgFSMControlledCivil& msg, VisBaseEntity_cl* entity)
{
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromSimulator(msg))
        unit->OnMsgFSMControlledCivil(msg);
}

void OnFSMControlledSoldier(cMsgFSMControlledSoldier& msg, VisBaseEntity_cl* entity)
{
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromSimulator(msg))
        unit->OnMsgFSMControlledSoldier(msg);
}

void OnEnterVehicleStartSoldier(cMsgEnterVehicleStartSoldier& msg, VisBaseEntity_cl* entity)
{
    // A soldier begins to enter a vehicle on the host's word, even when another peer simulates
    // him; being his simulator is not enough here.
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromHost(msg))
        unit->OnMsgEnterVehicleStartSoldier(msg);
}

void OnLeaveVehicleStartSoldier(cMsgLeaveVehicleStartSoldier& msg, VisBaseEntity_cl* entity)
{
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromHost(msg))
        unit->OnMsgLeaveVehicleStartSoldier(msg);
}

void OnEnterVehicleKilledSoldier(cMsgEnterVehicleKilledSoldier& msg, VisBaseEntity_cl* entity)
{
    // The one message that either side may send: the host or the peer that simulates the soldier.
    if (auto* unit = As<cMachineGunAI>(entity); unit && (FromHost(msg) || FromSimulator(msg)))
        unit->OnMsgEnterVehicleKilledSoldier(msg);
}

void OnSetSoldierTransportState(cMsgSetSoldierTransportState& msg, VisBaseEntity_cl* entity)
{
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromSimulator(msg))
        unit->OnMsgSetSoldierTransportState(msg);
}

void OnSetHeliTransportState(cMsgSetHeliTransportState& msg, VisBaseEntity_cl* entity)
{
    // The state comes off the wire, so it is limited to 0 up to STATE_COUNT - 1 before the
    // helicopter gets to see it.
    if (msg.mTransportState < 0 || msg.mTransportState >= cHeliTransportComponent::STATE_COUNT)
        return;
    if (auto* heli = As<cHeliAI>(entity); heli && FromSimulator(msg))
        heli->OnMsgSetHeliTransportState(msg);
}

void OnEnteredVehicle(cMsgEnteredVehicle& msg, VisBaseEntity_cl* entity)
{
    // The simulator's report may reach several peers, but only the host turns it into an event;
    // elsewhere it has no effect. The other three report handlers follow the same rule.
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromSimulator(msg) && IsHostHere())
        unit->RaiseEnteredVehicle(msg);
}

void OnLeavedVehicle(cMsgLeavedVehicle& msg, VisBaseEntity_cl* entity)
{
    if (auto* unit = As<cMachineGunAI>(entity); unit && FromSimulator(msg) && IsHostHere())
        unit->RaiseLeavedVehicle(msg);
}

void OnHeliTransportCompleted(cMsgHeliTransportCompleted& msg, VisBaseEntity_cl* entity)
{
    if (auto* heli = As<cHeliAI>(entity); heli && FromSimulator(msg) && IsHostHere())
        heli->RaiseTransportCompleted(msg);
}

void OnAllSoldiersInTransporter(cMsgAllSoldiersInTransporter& msg, VisBaseEntity_cl* entity)
{
    if (auto* heli = As<cHeliAI>(entity); heli && FromSimulator(msg) && IsHostHere())
        heli->RaiseAllSoldiersInTransporter(msg);
}
}

// Plain assignments, so a second call stores the same pointers again. A new message type needs its
// handler added here, or its slot stays as it was.
void InfantryMessages_Register()
{
    cMsgFSMControlledCivil::sHandler = &OnFSMControlledCivil;
    cMsgFSMControlledSoldier::sHandler = &OnFSMControlledSoldier;
    cMsgEnterVehicleStartSoldier::sHandler = &OnEnterVehicleStartSoldier;
    cMsgLeaveVehicleStartSoldier::sHandler = &OnLeaveVehicleStartSoldier;
    cMsgEnterVehicleKilledSoldier::sHandler = &OnEnterVehicleKilledSoldier;
    cMsgSetSoldierTransportState::sHandler = &OnSetSoldierTransportState;
    cMsgSetHeliTransportState::sHandler = &OnSetHeliTransportState;
    cMsgEnteredVehicle::sHandler = &OnEnteredVehicle;
    cMsgLeavedVehicle::sHandler = &OnLeavedVehicle;
    cMsgHeliTransportCompleted::sHandler = &OnHeliTransportCompleted;
    cMsgAllSoldiersInTransporter::sHandler = &OnAllSoldiersInTransporter;
}
