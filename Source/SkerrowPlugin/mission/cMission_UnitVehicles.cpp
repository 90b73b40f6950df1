// The script's commands that move units without a behaviour: soldiers into and out of
// vehicles, helicopter transports, planes on paths, terrain a driver may stand on, wagons
// and the player's tank.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "ai/heli/cHeliAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "ai/ground/cTrainAI.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/MissionReplication.h"
#include "mission/ScriptNameLookup.h"
#include "msggen/msGenAddUnitTerrainObject.h"
#include "msggen/msGenChangeAirplaneSpeed.h"
#include "msggen/msGenEnterVehicleStartSoldier.h"
#include "msggen/msGenEnterVehicleStartVehicle.h"
#include "msggen/msGenLeaveVehicleStartSoldier.h"
#include "msggen/msGenLeaveVehicleStartVehicle.h"
#include "msggen/msGenRemoveUnitTerrainObject.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "msggen/msGenStartTransporter.h"
#include "net/cNetworkManager.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
// Script arguments may be null; this turns them into an empty string, so message strings and
// lookups are given a real C string.
const char* Text(const char* text) { return text ? text : ""; }

// The first entity of the names when it is a unit.
cAiUnit* FirstUnit(const char* names, const char* label)
{
    // The first entry alone decides the result: if it is not a unit the function returns null,
    // even when a later match is one. The zeroed array and count give null for names that match
    // nothing.
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(Text(names), found, count, label);
    return count > 0 ? dynamic_cast<cAiUnit*>(found[0]) : nullptr;
}

// NaN fails ordered comparisons, so a test such as duration <= 0 would let it through. Callers
// therefore run this check beside their range checks, both before sending and again on receipt.
bool AllFinite(std::initializer_list<float> values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Starts (or ends) the vehicle use: the vehicle's message and one a soldier, each to the
// peer that runs it. Nothing changes before they execute, in single play too.
template <class tVehicleMsg, class tSoldierMsg>
void SendVehicleUse(const char* soldierNames, const char* vehicleName, tVehicleMsg* (*createVehicle)(),
                    tSoldierMsg* (*createSoldier)(), const char* label)
{
    cNetworkManager* network = cNetworkManager::Instance();
    if (!network)
        return;
    // The vehicle is resolved and messaged before the soldiers. A name that gives no unit does not
    // stop the command: the soldiers are still messaged, with an empty vehicle handle.
    cAiUnit* vehicle = FirstUnit(vehicleName, label);
    if (vehicle)
    {
        if (tVehicleMsg* msg = createVehicle())
            network->Send(vehicle, msg, cNetworkManager::TARGET_ENTITY_OWNER);
        else
            MissionReplication_WarnNoMessage(label);
    }
    // The soldiers' messages carry a handle instead of a pointer, because the peer that executes
    // them has to find its own copy of the vehicle.
    const cEntityHandle vehicleHandle = vehicle ? vehicle->GetHandle() : cEntityHandle();
    MissionReplication_ForEachNamed<64>(soldierNames, label, [&](cBaseEntity& entity) {
        auto* soldier = dynamic_cast<cMachineGunAI*>(&entity);
        if (!soldier)
            return;
        // A fresh message is made inside the loop because each soldier may have a different owner,
        // and Send addresses one entity's owner at a time. Failing to create one skips that
        // soldier and the walk goes on.
        tSoldierMsg* msg = createSoldier();
        if (!msg)
        {
            MissionReplication_WarnNoMessage(label);
            return;
        }
        msg->mVehicle = vehicleHandle;
        network->Send(soldier, msg, cNetworkManager::TARGET_ENTITY_OWNER);
    });
}
}

// ---- Vehicles and transports

void cMission::EnterVehicle(const char* soldierNames, const char* vehicleName)
{
    // Entering and leaving share SendVehicleUse and differ in the two message factories passed
    // here, so a change to the sending order or the lookup affects both commands.
    SendVehicleUse(soldierNames, vehicleName, &CreateMsgEnterVehicleStartVehicle, &CreateMsgEnterVehicleStartSoldier,
                   "EnterVehicle");
}

void cMission::LeaveVehicle(const char* soldierNames, const char* vehicleName)
{
    SendVehicleUse(soldierNames, vehicleName, &CreateMsgLeaveVehicleStartVehicle, &CreateMsgLeaveVehicleStartSoldier,
                   "LeaveVehicle");
}

// Checks the numbers, then packs the names as text. Helicopter, area and soldiers are looked up in
// OnMsgStartTransporter, so a misspelt name shows no effect here.
void cMission::StartTransporter(const char* soldierNames, const char* heliName, const char* areaName, int mode,
                                float height, float invulnerableSeconds)
{
    // Valid modes run from 0 to TRANSPORT_MODES - 1. One bad value refuses the whole command, so
    // no transport starts half configured.
    if (!AllFinite({height, invulnerableSeconds}) || mode < 0 || mode >= TRANSPORT_MODES)
    {
        VisError_cl::Get().Warning("StartTransporter %s: a value is not a number or no transport mode; nothing starts",
                                   VPrintableText(heliName).c_str());
        return;
    }
    // The arguments after the factory fill the message, execute it on this peer and pass it to the
    // others. The local path uses the same handler as a received message, so both must stay valid
    // for the same contents.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::Always, false, IsHost()), "StartTransporter",
                           &CreateMsgStartTransporter,
                           [&](cMsgStartTransporter& m) {
                               m.mUnitEntityKey = Text(soldierNames);
                               m.mTransporterEntityKey = Text(heliName);
                               m.mTransportAreaEntityKey = Text(areaName);
                               m.mTransportMode = mode;
                               m.mHeight = height;
                               m.mInvulnerableTimer = invulnerableSeconds;
                           },
                           [this](const cMsgStartTransporter& m) { OnMsgStartTransporter(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

// Works in a fixed order: helicopter, area, transport start, then soldiers. A failure in the
// helicopter lookup or the start leaves the soldiers untouched.
void cMission::OnMsgStartTransporter(const cMsgStartTransporter& msg)
{
    if (!AllFinite({msg.mHeight, msg.mInvulnerableTimer}))
        return;
    cBaseEntity* helis[4] = {};
    int heliCount = 0;
    (void)FindEntitiesByScriptNames4(msg.mTransporterEntityKey.AsChar(), helis, heliCount, "StartTransporter");
    auto* heli = heliCount > 0 ? dynamic_cast<cHeliAI*>(helis[0]) : nullptr;
    // The sender is tested against the helicopter here and against each soldier below, so a
    // message accepted for the helicopter can still have some of its soldiers skipped.
    if (!heli || !MissionReplication_SenderRuns(msg, *heli))
        return;
    // The first area found under the key is used and further matches are ignored. With no match
    // the pointer stays null and is still handed to StartTransport, which decides whether to
    // accept it.
    cAiArea* area = nullptr;
    MissionReplication_ForEachOfKey<cAiArea>(msg.mTransportAreaEntityKey.AsChar(), [&](cAiArea& found) {
        if (!area)
            area = &found;
    });
    if (!heli->StartTransport(area, msg.mTransportMode, msg.mHeight))
        return;
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(msg.mUnitEntityKey.AsChar(), found, count, "StartTransporter");
    // Counts accepted soldiers, separately from the loop index. If the names find a crate, soldier
    // A and soldier B, A starts with index 1 and B with index 2, while carried ends at 2.
    int carried = 0;
    for (int i = 0; i < count; ++i)
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(found[i]);
        // These skips come before the capacity test, so inactive units and entities that are no
        // soldiers neither use up a place nor trigger the warning.
        if (!soldier || !soldier->IsActive() || !MissionReplication_SenderRuns(msg, *soldier))
            continue;
        // Reached by a further eligible soldier, so a group of exactly MAX_TRANSPORT_SOLDIERS
        // boards without a warning.
        if (carried >= MAX_TRANSPORT_SOLDIERS)
        {
            VisError_cl::Get().Warning("StartTransporter %s: a helicopter carries %d soldiers; the rest stay",
                                       VPrintableText(msg.mTransporterEntityKey.AsChar()).c_str(),
                                       MAX_TRANSPORT_SOLDIERS);
            break;
        }
        // A refusal ends the loop instead of trying the next soldier. Once accepted, a soldier
        // counts as carried even if the helicopter is no longer alive; his own transport behaviour
        // starts only if it is.
        if (!heli->AddTransportSoldier(soldier))
            break;
        ++carried;
        // The start delay counts every entity the names found, soldier or not.
        if (heli->IsAlive())
            soldier->StartSoldierTransport(heli, area, msg.mTransportMode, msg.mInvulnerableTimer, i);
    }
}

// ---- Planes on paths

void cMission::StartAirPlaneOnPath(const char* names, const char* pathName, float duration, float positionSmoothing,
                                   float aheadTime, float rotationSmoothing, float upAddon, bool loop)
{
    // A plane that flies its path in no time would divide by zero.
    if (!AllFinite({duration, positionSmoothing, aheadTime, rotationSmoothing, upAddon}) || duration <= 0.0f)
    {
        VisError_cl::Get().Warning("StartAirPlaneOnPath %s: the duration must be a positive number; nothing flies",
                                   VPrintableText(names).c_str());
        return;
    }
    // The path travels by name, and whoever executes the message looks it up in its own scene.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, false, IsHost()),
                           "StartAirPlaneOnPath", &CreateMsgStartAirPlaneOnPath,
                           [&](cMsgStartAirPlaneOnPath& m) {
                               m.mString = Text(names);
                               m.mPathName = Text(pathName);
                               m.mDurationTime = duration;
                               m.mPosSmooth = positionSmoothing;
                               m.mAheadTime = aheadTime;
                               m.mRotSmooth = rotationSmoothing;
                               m.mUpAddon = upAddon;
                               m.mLoopEnabled = loop;
                           },
                           [this](const cMsgStartAirPlaneOnPath& m) { OnMsgStartAirPlaneOnPath(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::OnMsgStartAirPlaneOnPath(const cMsgStartAirPlaneOnPath& msg)
{
    // Repeats the sender's test on the message's own values, since they may come from another peer
    // and the duration must stay above zero for the flight.
    if (!AllFinite({msg.mDurationTime, msg.mPosSmooth, msg.mAheadTime, msg.mRotSmooth, msg.mUpAddon}) ||
        msg.mDurationTime <= 0.0f)
    {
        VisError_cl::Get().Warning("StartAirPlaneOnPath from peer %u dropped: the duration must be a positive number",
                                   msg.mSenderPeer);
        return;
    }
    // The path is searched once, before the planes, and shared by them. An empty or unknown path
    // name ends the handler without touching a plane.
    VisPath_cl* path = msg.mPathName.IsEmpty() ? nullptr : VisScene_cl::Get().SearchPath(msg.mPathName.AsChar());
    if (!path)
        return;
    MissionReplication_ForEachNamedFrom<64>(msg, msg.mString, "StartAirPlaneOnPath", [&](cBaseEntity& entity) {
        // Entities under the name that are no such planes are passed over. StartOnPath takes the
        // rotation smoothing before the ahead time, the reverse of the script command's order;
        // both are floats, so the compiler would not notice a swap.
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            (void)plane->StartOnPath(path, msg.mDurationTime, msg.mPosSmooth, msg.mRotSmooth, msg.mAheadTime,
                                     msg.mUpAddon, msg.mLoopEnabled);
    });
}

void cMission::HideAirPlaneOnPath(const char* names)
{
    // Hide is called directly on the planes found here, without building a message as the start
    // command does.
    MissionReplication_ForEachNamed<64>(names, "HideAirPlaneOnPath", [](cBaseEntity& entity) {
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            plane->Hide();
    });
}

void cMission::ChangeAirPlaneSway(const char* names, const char* settingsGroup)
{
    // Without a settings group there is nothing to change to, so null and empty both leave the
    // current sway as it is.
    if (!settingsGroup || settingsGroup[0] == '\0')
        return;
    MissionReplication_ForEachNamed<64>(names, "ChangeAirPlaneSway", [&](cBaseEntity& entity) {
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            plane->ChangeSway(settingsGroup);
    });
}

void cMission::ChangeAirplaneSpeed(const char* names, float speed, float changeSeconds)
{
    if (!AllFinite({speed, changeSeconds}))
    {
        VisError_cl::Get().Warning("ChangeAirplaneSpeed %s: a value is not a number; nothing changes",
                                   VPrintableText(names).c_str());
        return;
    }
    // The command changes no plane itself. It sends one message tied to no entity, and
    // OnMsgChangeAirplaneSpeed applies the speed to the named planes.
    cNetworkManager* network = cNetworkManager::Instance();
    // A missing network manager and a failed creation both end in a null message, so one warning
    // covers both and network is not null at the Send below.
    cMsgChangeAirplaneSpeed* msg = network ? CreateMsgChangeAirplaneSpeed() : nullptr;
    if (!msg)
    {
        MissionReplication_WarnNoMessage("ChangeAirplaneSpeed");
        return;
    }
    msg->mUnitName = Text(names);
    msg->mNewSpeed = speed;
    msg->mChangeTime = changeSeconds;
    network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
}

void cMission::OnMsgChangeAirplaneSpeed(const cMsgChangeAirplaneSpeed& msg)
{
    // The values are tested again here because the handler works from the message, not from the
    // arguments checked before sending.
    if (!AllFinite({msg.mNewSpeed, msg.mChangeTime}))
        return;
    MissionReplication_ForEachNamedFrom<64>(msg, msg.mUnitName, "ChangeAirplaneSpeed", [&](cBaseEntity& entity) {
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            plane->ChangeSpeed(msg.mNewSpeed, msg.mChangeTime);
    });
}

void cMission::SetAirPlanePathSpeedMul(const char* names, int node, float multiplier)
{
    // Nodes count from 1 and both ends are valid: 0 is refused, SPEED_MUL_NODES is accepted. An
    // infinite or NaN multiplier is refused with the same warning.
    if (node < 1 || node > cAirPlaneOnPath::SPEED_MUL_NODES || !std::isfinite(multiplier))
    {
        VisError_cl::Get().Warning("SetAirPlanePathSpeedMul %s: node %d is not one of 1 to %d (or the value is no "
                                   "number); nothing changes",
                                   VPrintableText(names).c_str(), node, cAirPlaneOnPath::SPEED_MUL_NODES);
        return;
    }
    MissionReplication_ForEachNamed<64>(names, "SetAirPlanePathSpeedMul", [&](cBaseEntity& entity) {
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            (void)plane->SetPathSpeedMul(node, multiplier);
    });
}

// ---- Terrain a driver may stand on

void cMission::AddUnitTerrainObject(const char* names, const char* objectName, bool keepGround)
{
    // Both names go out as text. Whether the object exists is found out in
    // OnMsgAddUnitTerrainObject, so an unknown name still produces a message.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, false, IsHost()),
                           "AddUnitTerrainObject", &CreateMsgAddUnitTerrainObject,
                           [&](cMsgAddUnitTerrainObject& m) {
                               m.mEntityName = Text(names);
                               m.mObjectName = Text(objectName);
                               m.mAboveLandscape = keepGround;
                           },
                           [this](const cMsgAddUnitTerrainObject& m) { OnMsgAddUnitTerrainObject(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::RemoveUnitTerrainObject(const char* names, const char* objectName)
{
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, false, IsHost()),
                           "RemoveUnitTerrainObject", &CreateMsgRemoveUnitTerrainObject,
                           [&](cMsgRemoveUnitTerrainObject& m) {
                               m.mEntityName = Text(names);
                               m.mObjectName = Text(objectName);
                           },
                           [this](const cMsgRemoveUnitTerrainObject& m) { OnMsgRemoveUnitTerrainObject(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::OnMsgAddUnitTerrainObject(const cMsgAddUnitTerrainObject& msg)
{
    // Gathers the objects before walking the units, so the key search is done once and not again
    // for every driver. The pointers are used within this call and not kept in the handler.
    std::vector<cPhysXEntity*> objects;
    MissionReplication_ForEachOfKey<cPhysXEntity>(msg.mObjectName.AsChar(), [&](cPhysXEntity& object) { objects.push_back(&object); });
    if (objects.empty())
        return;
    MissionReplication_ForEachNamedFrom<128>(msg, msg.mEntityName, "AddUnitTerrainObject", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        cDriver* driver = unit ? unit->GetDriver() : nullptr;
        if (!driver)
            return;
        for (cPhysXEntity* object : objects)
        {
            // Fetched anew for each object because the add below changes the count. With one free
            // place and two objects, the first is added and the second meets the full list.
            const cTerrainObjectList* list = driver->GetTerrainObjects();
            if (list && list->mCount >= cTerrainObjectList::CAPACITY)
            {
                VisError_cl::Get().Warning("AddUnitTerrainObject %s: a driver holds %u terrain objects; %s is left out",
                                           VPrintableText(Text(unit->GetObjectKey())).c_str(),
                                           cTerrainObjectList::CAPACITY, msg.mObjectName.AsChar());
                // Leaves the lambda for this unit, dropping its remaining objects; the walk
                // continues with the next unit, whose driver has a list of its own.
                return;
            }
            driver->AddTerrainObject(object, msg.mAboveLandscape ? 1 : 0);
        }
    });
}

void cMission::OnMsgRemoveUnitTerrainObject(const cMsgRemoveUnitTerrainObject& msg)
{
    // Mirrors the add handler: objects first, then units. Every object under the key is offered to
    // the driver for removal, without first testing whether its list holds it.
    std::vector<cPhysXEntity*> objects;
    MissionReplication_ForEachOfKey<cPhysXEntity>(msg.mObjectName.AsChar(), [&](cPhysXEntity& object) { objects.push_back(&object); });
    if (objects.empty())
        return;
    MissionReplication_ForEachNamedFrom<128>(msg, msg.mEntityName, "RemoveUnitTerrainObject", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        if (cDriver* driver = unit ? unit->GetDriver() : nullptr)
            for (const cPhysXEntity* object : objects)
                driver->RemoveTerrainObject(object);
    });
}

// ---- Trains and tanks

void cMission::DetachWagon(const char* names)
{
    // Each train found gets one DetachWagon call, so a script repeats the command to ask for more.
    MissionReplication_ForEachNamed<64>(names, "DetachWagon", [](cBaseEntity& entity) {
        if (auto* train = dynamic_cast<cTrainAI*>(&entity))
            train->DetachWagon();
    });
}

void cMission::AddPlayerTankMovementArea(const char* areaName)
{
    // Every spline area with this key is listed, unlike the transport's area, where the first
    // match wins.
    MissionReplication_ForEachOfKey<cSplinePathArea>(areaName, [this](cSplinePathArea& area) { ListPlayerTankMovementArea(&area); });
}

void cMission::SetAIDriveOnTank(const char* names, bool on)
{
    MissionReplication_ForEachNamed<64>(names, "SetAIDriveOnTank", [&](cBaseEntity& entity) {
        // Needs two matches: the unit must be a tank and its driver a tank driver. A tank without
        // a driver ends as null through the second cast and is skipped.
        auto* tank = dynamic_cast<cTankAI*>(&entity);
        if (auto* driver = tank ? dynamic_cast<cTankDriver*>(tank->GetDriver()) : nullptr)
            driver->SetAIDrive(on);
    });
}

void cMission::SetUnitTargetReachThreshold(const char* names, float distance)
{
    if (!std::isfinite(distance))
        return;
    MissionReplication_ForEachNamed<64>(names, "SetUnitTargetReachThreshold", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        cDriver* driver = unit ? unit->GetDriver() : nullptr;
        if (!driver)
            return;
        // The override takes the value as given, while the active distance changes only for zero
        // or more. A call with 5 sets both to 5; a call with -1 stores -1 as the override and
        // leaves the current reach distance alone.
        driver->SetReachDistanceOverride(distance);
        if (distance >= 0.0f)
            driver->SetReachDistance(distance);
    });
}
