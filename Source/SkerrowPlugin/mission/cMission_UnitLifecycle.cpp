// The script's commands on unit state and lifecycle: behaviours and their parameters,
// invulnerability, keys, teams, respawns, health, automatic area changes, the peer that
// runs a unit, removal and destruction. Replicated ones apply here through their handler.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "mission/MissionReplication.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenResetFSMTimer.h"
#include "msggen/msGenSetBehaviourParameter.h"
#include "msggen/msGenSetBirthVehiclePositionTolerance.h"
#include "msggen/msGenSetEntityKey.h"
#include "msggen/msGenSetInvulnerable.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "msggen/msGenSetUnitTeam.h"
#include "net/cNetEntityTable.h"
#include "net/cNetwork.h"
#include "net/cNetworkManager.h"
#include "physics/cBuildingParts.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const char* Text(const char* text) { return text ? text : ""; }

// Valid teams run from 0 to TEAM_COUNT - 1. The commands test this before they build a message, so
// a bad value is never sent to another peer.
bool IsTeam(int team) { return team >= 0 && team < cAiUnit::TEAM_COUNT; }
bool IsBehaviour(int behaviour) { return behaviour >= 0 && behaviour < cAiUnit::BEHAVIOUR_COUNT; }

// Gives null when there is no registry, when the name is null or empty, when no area has the key,
// or when the object found is not a cAiArea. Callers have to handle null: the area queries stop
// there, while OnMsgChangeAreaOnEnter passes it on.
cAiArea* AreaByKey(const char* name)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || !name || name[0] == '\0')
        return nullptr;
    return dynamic_cast<cAiArea*>(registry->FindAreaByObjectKey(name));
}
}

// ---- Replicated commands

void cMission::SetBehaviourParameter(const char* names, const char* parameter, const char* value)
{
    // The replicated commands share this shape. The plan is made from the replication kind and
    // from whether this peer is the host; Run then gets the message factory and three lambdas that
    // fill the message, apply it through the OnMsg handler and send it to the others. The fill
    // lambda captures the arguments by reference, so it must not outlive this call.
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, false, IsHost()),
                           "SetBehaviourParameter", &CreateMsgSetBehaviourParameter,
                           [&](cMsgSetBehaviourParameter& m) {
                               m.mUnitId = Text(names);
                               m.mParamName = Text(parameter);
                               m.mParamValue = Text(value);
                           },
                           [this](const cMsgSetBehaviourParameter& m) { OnMsgSetBehaviourParameter(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::ResetFSMTimer(const char* names)
{
    // From "ClientInit" (local-only) every peer applies it; otherwise the host alone acts
    // and its message reaches the others.
    if (cMissionScript::sLocalOnly == 1)
    {
        // The message is built on the stack only to reuse the handler. It is marked local and
        // handed over directly, so nothing is sent from this branch.
        cMsgResetFSMTimer local;
        local.mIsLocal = true;
        local.mObjectKey = Text(names);
        OnMsgResetFSMTimer(local);
        return;
    }
    // Past this point the peer is known to be the host, which is why the plan below gets a literal
    // true where other commands pass IsHost().
    if (!IsHost())
        return;
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::Host, true, true), "ResetFSMTimer",
                           &CreateMsgResetFSMTimer, [&](cMsgResetFSMTimer& m) { m.mObjectKey = Text(names); },
                           [this](const cMsgResetFSMTimer& m) { OnMsgResetFSMTimer(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetInvulnerable(const char* names, int invulnerable)
{
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::UnlessLocal, false, IsHost()),
                           "SetInvulnerable", &CreateMsgSetInvulnerable,
                           [&](cMsgSetInvulnerable& m) {
                               m.mString = Text(names);
                               // The int travels unchanged and becomes a bool only in
                               // OnMsgSetInvulnerable, where any value other than 0 means
                               // invulnerable.
                               m.mInvulnerable = invulnerable;
                           },
                           [this](const cMsgSetInvulnerable& m) { OnMsgSetInvulnerable(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetEntityKey(const char* names, const char* newKey)
{
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::UnlessLocal, false, IsHost()), "SetEntityKey",
                           &CreateMsgSetEntityKey,
                           [&](cMsgSetEntityKey& m) {
                               m.mUnitId = Text(names);
                               m.mNewEntityKey = Text(newKey);
                           },
                           [this](const cMsgSetEntityKey& m) { OnMsgSetEntityKey(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetUnitTeam(const char* names, int team)
{
    if (!IsTeam(team))
    {
        VisError_cl::Get().Warning("SetUnitTeam %s: team %d is not one of 0 to %d; nothing changes",
                                   VPrintableText(names).c_str(), team, cAiUnit::TEAM_COUNT - 1);
        return;
    }
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::Always, false, IsHost()), "SetUnitTeam",
                           &CreateMsgSetUnitTeam,
                           [&](cMsgSetUnitTeam& m) {
                               m.mIdentifier = Text(names);
                               m.mTeam = team;
                           },
                           [this](const cMsgSetUnitTeam& m) { OnMsgSetUnitTeam(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::ChangeAreaOnEnter(const char* names, const char* areaName, int behaviour)
{
    if (!IsBehaviour(behaviour))
    {
        VisError_cl::Get().Warning("ChangeAreaOnEnter %s: behaviour %d is not one of 0 to %d; nothing changes",
                                   VPrintableText(names).c_str(), behaviour, cAiUnit::BEHAVIOUR_COUNT - 1);
        return;
    }
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::UnlessLocal, false, IsHost()),
                           "ChangeAreaOnEnter", &CreateMsgChangeAreaOnEnter,
                           [&](cMsgChangeAreaOnEnter& m) {
                               m.mUnitName = Text(names);
                               m.mAreaName = Text(areaName);
                               // The message holds the behaviour in one byte. The range check
                               // above keeps the cast from losing anything as long as
                               // BEHAVIOUR_COUNT is at most 256.
                               m.mBehaviour = static_cast<uint8_t>(behaviour);
                           },
                           [this](const cMsgChangeAreaOnEnter& m) { OnMsgChangeAreaOnEnter(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetBirthVehiclePositionTolerance(const char* unitNames, float tolerance)
{
    // A NaN or infinite tolerance ends here, before a message exists, so neither this peer nor the
    // others store it.
    if (!std::isfinite(tolerance))
        return;
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, false, IsHost()),
                           "SetBirthVehiclePositionTolerance", &CreateMsgSetBirthVehiclePositionTolerance,
                           [&](cMsgSetBirthVehiclePositionTolerance& m) {
                               m.mUnitId = Text(unitNames);
                               m.mTolerance = tolerance;
                           },
                           [this](const cMsgSetBirthVehiclePositionTolerance& m) {
                               OnMsgSetBirthVehiclePositionTolerance(m);
                           },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetUnitServerPeer(const char* names, int peer)
{
    if (peer < 0 || peer >= cNetwork::MAX_PEERS)
    {
        VisError_cl::Get().Warning("SetUnitServerPeer %s: peer %d does not exist; nothing changes",
                                   VPrintableText(names).c_str(), peer);
        return;
    }
    MissionReplication_Run(MissionReplication_Plan(eMissionReplication::HostIfLocal, true, IsHost()),
                           "SetUnitServerPeer", &CreateMsgSetUnitServerPeer,
                           [&](cMsgSetUnitServerPeer& m) {
                               m.mUnitName = Text(names);
                               // The check above has ruled out negative numbers; without it -1
                               // would turn into 4294967295 in this cast.
                               m.mNewServerPeer = static_cast<uint32_t>(peer);
                           },
                           [this](const cMsgSetUnitServerPeer& m) { OnMsgSetUnitServerPeer(m); },
                           [this](cMsgBase* m) { SendToOthers(m); });
}

// ---- Handlers

void cMission::OnMsgSetBehaviourParameter(const cMsgSetBehaviourParameter& msg)
{
    // A parameter needs a name, but an empty value is allowed and reaches the unit as an empty
    // string.
    if (msg.mParamName.IsEmpty())
        return;
    MissionReplication_ForEachNamedFrom<128>(msg, msg.mUnitId, "SetBehaviourParameter", [&](cBaseEntity& entity) {
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            unit->SetBehaviourParameter(msg.mParamName.AsChar(), msg.mParamValue.AsChar());
    });
}

void cMission::OnMsgResetFSMTimer(const cMsgResetFSMTimer& msg)
{
    // Only cMachineGunAI soldiers react. The handler writes no timer; it moves the soldier's state
    // machine on to its next step.
    MissionReplication_ForEachNamedFrom<64>(msg, msg.mObjectKey, "ResetFSMTimer", [](cBaseEntity& entity) {
        if (auto* soldier = dynamic_cast<cMachineGunAI*>(&entity))
            soldier->RunStateMachineNextStep();
    });
}

void cMission::OnMsgSetInvulnerable(const cMsgSetInvulnerable& msg)
{
    MissionReplication_ForEachNamedFrom<256>(msg, msg.mString, "SetInvulnerable", [&](cBaseEntity& entity) {
        // Entities that are already dead keep the setting they had.
        if (entity.IsAlive())
            entity.SetInvulnerable(msg.mInvulnerable != 0);
    });
}

void cMission::OnMsgSetEntityKey(const cMsgSetEntityKey& msg)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    MissionReplication_ForEachNamedFrom<64>(msg, msg.mUnitId, "SetEntityKey", [&](cBaseEntity& entity) {
        // The old key is kept in a string of its own because the registry call needs both the old
        // and the new key. The registry is told first, while the entity still carries the old key.
        // Without a registry the entity is renamed all the same.
        const VString oldKey = Text(entity.GetObjectKey());
        if (registry)
            registry->SetEntityKey(entity, oldKey.AsChar(), msg.mNewEntityKey.AsChar());
        entity.SetObjectKey(msg.mNewEntityKey.AsChar());
    });
}

void cMission::OnMsgSetUnitTeam(const cMsgSetUnitTeam& msg)
{
    MissionReplication_ForEachNamedFrom<128>(msg, msg.mIdentifier, "SetUnitTeam", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        // A unit already in the team is left alone, so repeating the command does not work out its
        // collision group again.
        if (!unit || !unit->IsAlive() || unit->GetTeam() == msg.mTeam)
            return;
        // The collision group follows the team, so it is refreshed only when SetTeam reports
        // success.
        if (unit->SetTeam(msg.mTeam))
            unit->UpdateCollisionGroupByTeam();
    });
}

void cMission::OnMsgChangeAreaOnEnter(const cMsgChangeAreaOnEnter& msg)
{
    // The area is looked up once for all units, on the peer that handles the message, since the
    // message carries only its name. An unknown name gives null, which is handed to the units as
    // it is.
    cAiArea* area = AreaByKey(msg.mAreaName.AsChar());
    MissionReplication_ForEachNamedFrom<64>(msg, msg.mUnitName, "ChangeAreaOnEnter", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        if (unit && unit->IsAlive())
            unit->ChangeAreaOnEnter(area, msg.mBehaviour);
    });
}

void cMission::OnMsgSetBirthVehiclePositionTolerance(const cMsgSetBirthVehiclePositionTolerance& msg)
{
    MissionReplication_ForEachNamedFrom<128>(msg, msg.mUnitId, "SetBirthVehiclePositionTolerance", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        // The tolerance is written straight into the unit's birth vehicle record. Units without
        // such a record are skipped, and whether the unit is alive plays no part.
        if (cBirthVehicle* birth = unit ? unit->GetBirthVehicleRecord() : nullptr)
            birth->mPositionTolerance = msg.mTolerance;
    });
}

void cMission::OnMsgSetUnitServerPeer(const cMsgSetUnitServerPeer& msg)
{
    // Only the named peer looks the units up; what it should then do with them is not
    // settled, so the lookup is all that happens.
    const cNetworkManager* network = cNetworkManager::Instance();
    // Without a network manager this peer counts as peer 0, so a message naming peer 0 still gets
    // past the test below.
    const uint32_t local = network ? network->GetLocalPeerIndex() : 0;
    if (msg.mNewServerPeer != local)
        return;
    MissionReplication_ForEachNamed<256>(msg.mUnitName.AsChar(), "SetUnitServerPeer", [](cBaseEntity&) {});
}

// ---- Local commands and queries

void cMission::ResetUnitBehaviour(const char* names)
{
    MissionReplication_ForEachNamed<256>(names, "ResetUnitBehaviour", [](cBaseEntity& entity) {
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            unit->RestoreDefaultStateMachine();
    });
}

// Only the first match is asked. The result is -1 when nothing matches, and also when the first
// match is not a cAiUnit, even if a later one is.
int cMission::GetStateMachine(const char* name) const
{
    int behaviour = -1;
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(Text(name), found, count, "GetStateMachine");
    if (count > 0)
        if (const auto* unit = dynamic_cast<const cAiUnit*>(found[0]))
            behaviour = unit->GetStateMachine();
    return behaviour;
}

void cMission::SetRespawnCount(const char* names, int count)
{
    MissionReplication_ForEachNamed<64>(names, "SetRespawnCount", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        // Negative counts are raised to 0, so -3 is stored as 0. Dead units are skipped and keep
        // the count they have.
        if (unit && unit->IsAlive())
            unit->SetRespawnCount(std::max(count, 0));
    });
}

void cMission::SetOriginalHP(const char* names, float baseHP)
{
    // Zero is refused along with negative and non-finite values, so a base health set from here is
    // always above 0.
    if (!std::isfinite(baseHP) || baseHP <= 0.0f)
        return;
    MissionReplication_ForEachNamed<128>(names, "SetOriginalHP", [&](cBaseEntity& entity) { entity.SetOriginalHP(baseHP); });
}

// Gives the average health in percent over the matches. With aliveOnly off, dead entities pull the
// average down: units at 100 and 50 percent plus a dead one give 150 / 3 = 50. With aliveOnly on,
// the same group gives 150 / 2 = 75.
float cMission::GetRelativeHealth(const char* names, bool aliveOnly) const
{
    cBaseEntity* found[256] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames256(Text(names), found, count, "GetRelativeHealth");
    // An entity with no maximum health counts as 0 percent, which avoids dividing by zero. Health
    // 50 of 200 gives 25.
    const auto percent = [](const cBaseEntity& e) { return e.GetMaxHP() > 0.0f ? e.GetHP() * 100.0f / e.GetMaxHP() : 0.0f; };
    // A single match returns its own percentage at once. The active and alive filters and the
    // floor at 0 below apply only to groups.
    if (count == 1)
        return percent(*found[0]);
    float sum = 0.0f;
    int counted = 0;
    for (int i = 0; i < count; ++i)
    {
        const cBaseEntity& entity = *found[i];
        const auto* unit = dynamic_cast<const cAiUnit*>(&entity);
        // The active test concerns units alone; other entities have only the aliveOnly test to
        // pass.
        if ((unit && !unit->IsActive()) || (aliveOnly && !entity.IsAlive()))
            continue;
        // Counted before the alive test on purpose of the average: a dead entity enlarges the
        // divisor but adds nothing to the sum.
        ++counted;
        if (entity.IsAlive())
            sum += std::max(percent(entity), 0.0f);
    }
    // If the filters leave nobody, the result is 0, which a caller cannot tell apart from a group
    // that is entirely dead.
    return counted > 0 ? sum / static_cast<float>(counted) : 0.0f;
}

bool cMission::IsAnyUnitInArea(const char* names, const char* areaName, bool aliveOnly) const
{
    const cAiArea* area = AreaByKey(areaName);
    // An unknown area holds nobody, so the answer is false without looking up the names.
    if (!area)
        return false;
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "IsAnyUnitInArea");
    for (int i = 0; i < count; ++i)
    {
        const auto* unit = dynamic_cast<const cAiUnit*>(found[i]);
        if (!unit || !unit->IsActive() || (aliveOnly && !unit->IsAlive()))
            continue;
        // The point tested is the unit's physics position, and the first unit inside settles the
        // answer, so the order of the matches does not matter.
        if (area->IsInside(unit->GetPhysicsPosition()))
            return true;
    }
    return false;
}

void cMission::UnchangeAreaOnEnter(const char* names, const char* areaName)
{
    // Here an unknown area ends the command, unlike in OnMsgChangeAreaOnEnter, where null still
    // reaches the units.
    const cAiArea* area = AreaByKey(areaName);
    if (!area)
        return;
    MissionReplication_ForEachNamed<64>(names, "UnchangeAreaOnEnter", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        if (unit && unit->IsAlive())
            unit->UnchangeAreaOnEnter(area);
    });
}

void cMission::RemoveUnits(const char* names)
{
    cBaseEntity* found[128] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(Text(names), found, count, "RemoveUnits");
    if (count == 0)
    {
        // When the script names match nothing, the whole string is taken as one object key and
        // tried on VisBaseEntity_cl, the engine's base class. This reaches engine entities that
        // are not a cBaseEntity.
        MissionReplication_ForEachOfKey<VisBaseEntity_cl>(names, [](VisBaseEntity_cl& entity) { entity.Free(); });
        return;
    }
    // The lookup is complete before the first Free, so removing entities cannot disturb the search
    // that found them.
    for (int i = 0; i < count; ++i)
        found[i]->Free();
}

void cMission::Destroy(const char* names, int mode)
{
    constexpr int DESTROY_MODE_NONE = 1;
    if (mode < 0 || mode > 3)
    {
        VisError_cl::Get().Warning("Destroy %s: destruction mode %d is not one of 0 to 3; nothing changes",
                                   VPrintableText(names).c_str(), mode);
        return;
    }
    MissionReplication_ForEachNamed<256>(names, "Destroy", [&](cBaseEntity& entity) {
        // This has to be read before the health is set to 0 below, since afterwards an entity
        // killed by this call could not be told from one that was dead before.
        const bool wasAlive = entity.IsAlive();
        // The destroy mode and the cleared score values are in place before the health drops to 0,
        // so whatever that drop sets off already finds them.
        entity.SetDestroyMode(mode);
        entity.ClearScoreValueRecursive();
        entity.SetHPPercent(0);
        // An entity that was already dead is not killed a second time by the drop to 0, so with
        // mode 1 its remaining building parts are freed here directly.
        if (!wasAlive && mode == DESTROY_MODE_NONE)
            if (cBuildingParts* parts = entity.GetBuildingPartsEntity())
                parts->Free();
    });
}

void cMission::SetEntityRunOnAllPeers(const char* names, bool on)
{
    cNetworkManager* network = cNetworkManager::Instance();
    // With no network manager, or with no entity table in it, there is nothing to record the
    // change in, and the command ends without looking up the names.
    cNetEntityTable* table = network ? network->GetEntityTable() : nullptr;
    if (!table)
        return;
    // The table leaves an entity that already runs so (or does not) as it is.
    MissionReplication_ForEachNamed<256>(names, "SetEntityRunOnAllPeers", [&](cBaseEntity& entity) {
        if (on)
            table->RunOnAllPeers(&entity);
        else
            table->RunOnOwnerOnly(&entity);
    });
}
