// The script's commands that find entities, hang them on others, show and hide them and
// stop building alarms; and the registration of the command messages' handlers.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "entities/cEntityAttachment.h"
#include "entities/cPhysXEntity.h"
#include "mission/MissionReplication.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cObjectivePosition.h"
#include "msggen/msGenAddUnitTerrainObject.h"
#include "msggen/msGenChangeAirplaneSpeed.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenRemoveUnitTerrainObject.h"
#include "msggen/msGenResetFSMTimer.h"
#include "msggen/msGenSetBehaviourParameter.h"
#include "msggen/msGenSetBirthVehiclePositionTolerance.h"
#include "msggen/msGenSetEntityKey.h"
#include "msggen/msGenSetInvulnerable.h"
#include "msggen/msGenSetUnitServerPeer.h"
#include "msggen/msGenSetUnitTeam.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "msggen/msGenStartTransporter.h"
#include "net/cNetwork.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>

namespace
{
const char* Text(const char* text) { return text ? text : ""; }

cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

// Takes the first match of the name lookup and null when there is none, so a command that needs
// one entity ignores further matches. The label is handed to the lookup with the names.
cBaseEntity* FirstNamed(const char* names, const char* label)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, label);
    return count > 0 ? found[0] : nullptr;
}

// A cached position still stands for its name: listed, not removed, and still so named.
bool StillNamed(const VisBaseEntity_cl* entity, const VString& name)
{
    // The game's list is asked before the entity is touched: IsRemoved and the cast below read the
    // object itself, which a stale pointer no longer has behind it.
    if (!entity || !Vision::Game().IsListed(entity) || entity->IsRemoved())
        return false;
    const auto* position = dynamic_cast<const cObjectivePosition*>(entity);
    // Only an objective position has its key compared; other entities pass by being listed. A
    // position cached as "A" whose key is now "B" fails, and FindScriptEntity then searches by
    // script name.
    return !position || position->mKey == name;
}

// All 32 bits go on or off together, so the entity is not left visible under some masks and hidden
// under others.
uint32_t Mask(bool visible) { return visible ? 0xFFFFFFFFu : 0u; }
}

// ---- Finding entities

VisBaseEntity_cl* cMission::FindScriptEntity(const char* name) const
{
    if (!name || name[0] == '\0')
        return nullptr;
    if (VisBaseEntity_cl* named = FindNamedEntity(name); named && StillNamed(named, VString(name)))
        return named;
    // Reached for an unknown name and for a cached entity that no longer stands for its name. The
    // result may be null.
    return FirstNamed(name, "FindEntity");
}

// Hangs the first match of one name on the first match of another. If either is not found, nothing
// is attached and no warning comes from here.
void cMission::ParentEntityTo(const char* entityName, const char* parentName)
{
    cBaseEntity* entity = FirstNamed(entityName, "ParentEntityTo");
    cBaseEntity* parent = FirstNamed(parentName, "ParentEntityTo (parent)");
    if (!entity || !parent)
        return;
    // The attachment table may refuse the pair; the entity's parent is then left to the table and
    // the command just reports it.
    if (!EntityAttachments_SetParent(EntityAttachments_Get(), *entity, parent))
        VisError_cl::Get().Warning("ParentEntityTo: %s cannot ride %s (it would carry itself)",
                                   VPrintableText(entityName).c_str(), VPrintableText(parentName).c_str());
}

// Releases each matching entity from its carrier when the carrier is a plane or a unit. An entity
// without a parent, or on another kind of carrier, is skipped and the loop goes on to the next
// match.
void cMission::DetachEntity(const char* names)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "DetachEntity");
    for (int i = 0; i < count; ++i)
    {
        cBaseEntity& entity = *found[i];
        // Read before the attachment is cleared, because the carrier's kind decides whether the
        // entity is released at all and whether a passenger entry must go too.
        cRefTargetEntity* parent = entity.GetAttachParent();
        if (!parent)
            continue;
        // A plane also lets go of it as a passenger; other carriers are left alone.
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(parent))
            plane->RemovePassenger(&entity);
        else if (!dynamic_cast<cAiUnit*>(parent))
            continue;
        (void)EntityAttachments_SetParent(EntityAttachments_Get(), entity, nullptr);
    }
}

// Shows or hides every entity that the key lookup visits. The callback runs once for each entity,
// so its early return skips the physics part for that entity alone.
void cMission::SetEntityVisible(const char* objectKey, bool visible, bool alsoPhysics)
{
    MissionReplication_ForEachOfKey<VisBaseEntity_cl>(objectKey, [&](VisBaseEntity_cl& entity) {
        entity.SetVisibleBitmask(Mask(visible));
        // Lights have their own mask and would keep shining after their carrier is hidden. Only
        // direct children are visited, and children other than lights keep their masks.
        for (int child = 0; child < entity.GetChildCount(); ++child)
            if (auto* light = dynamic_cast<VisLightSource_cl*>(entity.GetChild(child)))
                light->SetVisibleBitmask(Mask(visible));
        // Without alsoPhysics, or for an entity that is not a physics one, the work ends here: a
        // hidden entity then keeps its collision and can still be run into.
        auto* physics = alsoPhysics ? dynamic_cast<cPhysXEntity*>(&entity) : nullptr;
        if (!physics)
            return;
        if (visible)
            physics->EnableCollision();
        else
            physics->DisableCollision(false);
        // Picking up follows visibility together with collision, so an entity hidden with its
        // physics cannot be collected unseen.
        physics->SetPickupable(visible);
    });
}

// The names may match entities of other kinds; those that are not units are passed over without a
// warning.
void cMission::StopBuildingAlarm(const char* names)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "StopBuildingAlarm");
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            unit->StopBuildingAlarm();
}

// ---- Handlers of the commands' messages

namespace
{
// Values that have no meaning drop a peer's message whole.
bool TeamFits(const cMsgSetUnitTeam& msg) { return msg.mTeam >= 0 && msg.mTeam < cAiUnit::TEAM_COUNT; }

// Logs the message type and the sender. It returns void so that a handler can write "return
// Dropped(...)" and leave in one statement.
void Dropped(const cMsgBase& msg, const char* why)
{
    VisError_cl::Get().Warning("Message %d from peer %u dropped: %s", static_cast<int>(msg.mMsgType), msg.mSenderPeer,
                               why);
}
}

// Sets one static handler for each command message. The handlers capture nothing and look the
// mission up when a message arrives, so they stay valid when the mission is replaced, and a
// message that comes while there is none is ignored.
void cMission::RegisterCommandMessageHandlers()
{
    cMsgSetUnitTeam::sHandler = [](cMsgSetUnitTeam& msg, VisBaseEntity_cl*) {
        // Tested before the mission is looked up, so a bad team is logged even when no mission
        // exists. Valid teams are 0 to TEAM_COUNT - 1.
        if (!TeamFits(msg))
            return Dropped(msg, "no such team");
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitTeam(msg);
    };
    cMsgSetEntityKey::sHandler = [](cMsgSetEntityKey& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetEntityKey(msg);
    };
    cMsgSetInvulnerable::sHandler = [](cMsgSetInvulnerable& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetInvulnerable(msg);
    };
    cMsgSetBehaviourParameter::sHandler = [](cMsgSetBehaviourParameter& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetBehaviourParameter(msg);
    };
    // Only the host resets behaviour timers for everyone.
    cMsgResetFSMTimer::sHandler = [](cMsgResetFSMTimer& msg, VisBaseEntity_cl*) {
        // The true lets this peer's own local message through as well as the host's; one from
        // another client is dropped with a warning.
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgResetFSMTimer(msg);
    };
    cMsgSetBirthVehiclePositionTolerance::sHandler = [](cMsgSetBirthVehiclePositionTolerance& msg, VisBaseEntity_cl*) {
        // A NaN fails every ordered comparison, so it has to be refused here rather than by a
        // later range test.
        if (!std::isfinite(msg.mTolerance))
            return Dropped(msg, "the tolerance is not a number");
        if (cMission* mission = Mission())
            mission->OnMsgSetBirthVehiclePositionTolerance(msg);
    };
    // Who runs which unit is the host's to say.
    cMsgSetUnitServerPeer::sHandler = [](cMsgSetUnitServerPeer& msg, VisBaseEntity_cl*) {
        // Peer numbers run from 0 to MAX_PEERS - 1. The range is tested before the sender, so a
        // number outside it is dropped even when the host sends it.
        if (msg.mNewServerPeer >= static_cast<uint32_t>(cNetwork::MAX_PEERS))
            return Dropped(msg, "no such peer");
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, true))
            mission->OnMsgSetUnitServerPeer(msg);
    };
    cMsgChangeAreaOnEnter::sHandler = [](cMsgChangeAreaOnEnter& msg, VisBaseEntity_cl*) {
        if (msg.mBehaviour >= cAiUnit::BEHAVIOUR_COUNT)
            return Dropped(msg, "no such behaviour");
        if (cMission* mission = Mission())
            mission->OnMsgChangeAreaOnEnter(msg);
    };
    cMsgStartTransporter::sHandler = [](cMsgStartTransporter& msg, VisBaseEntity_cl*) {
        // Accepted modes are 0 to TRANSPORT_MODES - 1; the value is signed, so both ends need the
        // test.
        if (msg.mTransportMode < 0 || msg.mTransportMode >= TRANSPORT_MODES)
            return Dropped(msg, "no such transport mode");
        if (cMission* mission = Mission())
            mission->OnMsgStartTransporter(msg);
    };
    cMsgStartAirPlaneOnPath::sHandler = [](cMsgStartAirPlaneOnPath& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgStartAirPlaneOnPath(msg);
    };
    cMsgChangeAirplaneSpeed::sHandler = [](cMsgChangeAirplaneSpeed& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgChangeAirplaneSpeed(msg);
    };
    cMsgAddUnitTerrainObject::sHandler = [](cMsgAddUnitTerrainObject& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgAddUnitTerrainObject(msg);
    };
    cMsgRemoveUnitTerrainObject::sHandler = [](cMsgRemoveUnitTerrainObject& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgRemoveUnitTerrainObject(msg);
    };
}
