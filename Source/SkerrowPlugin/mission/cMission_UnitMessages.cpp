// The script's unit state commands: each applies its message here through its handler and
// sends it to the other peers as its replication class says; the handlers check who sent.
#include "mission/cMission.h"
#include "mission/MissionReplication.h"

#include "MyGameManager.h"
#include "ai/heli/cAirPlaneOnPath.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cTankAI.h"
#include "entities/BaseEntityLists.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cAnimationSequence.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenActivateUnit.h"
#include "msggen/msGenChangeHP.h"
#include "msggen/msGenDeactivateAnimationSequence.h"
#include "msggen/msGenDeactivateUnit.h"
#include "msggen/msGenDisableUnitControl.h"
#include "msggen/msGenSetFlirColor.h"
#include "msggen/msGenSetHitBlink.h"
#include "msggen/msGenSetPlayerUnit.h"
#include "msggen/msGenSetSelfKillRadius.h"
#include "msggen/msGenSetUnitMarker.h"
#include "msggen/msGenShowUnitHealthBar.h"
#include "msggen/msGenStartAnimationSequence.h"
#include "msggen/msGenTeleportUnit.h"
#include "msggen/msGenUnitCollisionEvent.h"
#include "msggen/msGenEndHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPathNew.h"
#include "net/cNetEntityTable.h"
#include "player/cPlayer.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>

namespace
{
// The one value of GetPlayerMode() that OnMsgSetPlayerUnit treats as local co-op; every other mode
// gives the whole unit to the first player.
constexpr int COOP_PLAY_MODE = 1;

// Script strings may arrive as null. They become an empty text here, so a message's string fields
// are never assigned from a null pointer.
const char* Text(const char* text) { return text ? text : ""; }

// Returns null while the game manager has no mission, so the registered handlers test the result
// before they use it.
cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

using eReplication = eMissionReplication;
using cPlan = cMissionReplicationPlan;

// hostOnlyOnTheWire has to agree with the handler registered for the same message: true where that
// handler calls AcceptFromHost, false where the units are checked one by one. Change one and the
// other must follow.
cPlan PlanFor(eReplication kind, bool hostOnlyOnTheWire, bool isHost)
{
    return MissionReplication_Plan(kind, hostOnlyOnTheWire, isHost);
}

// The message type is deduced from the create function, so fill and apply must take that same
// type. The callers' fill lambdas capture their arguments by reference, so they may only run
// before the script command returns; do not store them for later.
template <class tMsg, class tFill, class tApply, class tSend>
void Replicate(const cPlan& plan, const char* name, tMsg* (*create)(), tFill fill, tApply apply, tSend send)
{
    MissionReplication_Run(plan, name, create, fill, apply, send);
}

// Used directly only for collision reports, which carry a unit handle. The handlers that work from
// names pass their message to ForEachNamed instead.
bool SenderRuns(const cMsgBase& msg, const cBaseEntity& entity) { return MissionReplication_SenderRuns(msg, entity); }

// N has to be a compile-time constant and each handler picks its own: 4 for the player unit, 64 or
// 256 for the rest. The message goes along with the names because the sender is judged for each
// entity, not once for the whole list.
template <int N, class tVisit>
void ForEachNamed(const cMsgBase& msg, const VString& names, const char* label, tVisit visit)
{
    MissionReplication_ForEachNamedFrom<N>(msg, names, label, visit);
}

// Every engine entity under the object key, exactly as written.
template <class tVisit>
void ForEachWithObjectKey(const VString& key, tVisit visit)
{
    // Without this test an empty key would compare equal to every entity whose own key is an empty
    // string, and visit would run on all of them.
    if (key.IsEmpty())
        return;
    VisGame_cl& game = Vision::Game();
    // The count is read again on each pass, so the bound follows if visit adds or removes
    // entities. The loop does not stop at the first match: two entities sharing a key are both
    // visited.
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        // Both the entity and its key can be null, and strcmp accepts neither, so each is tested
        // before the comparison.
        VisBaseEntity_cl* entity = game.GetEntity(i);
        const char* objectKey = entity ? entity->GetObjectKey() : nullptr;
        if (objectKey && std::strcmp(objectKey, key.AsChar()) == 0)
            visit(*entity);
    }
}

// One bad component spoils the whole vector: (1, 2, NaN) and (1, 2, infinity) both give false.
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}

// ---- Game functions

void cMission::ActivateUnit(const char* names)
{
    // The names travel as text and are looked up by the handler on each peer, so no pointer or
    // handle of this peer goes into the message.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "ActivateUnit", &CreateMsgActivateUnit,
              [&](cMsgActivateUnit& m) { m.mString = Text(names); },
              [this](const cMsgActivateUnit& m) { OnMsgActivateUnit(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::DeactivateUnit(const char* names)
{
    // Mirrors ActivateUnit, with the same replication class and the same way of carrying the
    // names.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "DeactivateUnit", &CreateMsgDeactivateUnit,
              [&](cMsgDeactivateUnit& m) { m.mString = Text(names); },
              [this](const cMsgDeactivateUnit& m) { OnMsgDeactivateUnit(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::EnableUnitControl(const char* names)
{
    // Switching control back on stays on this peer.
    cBaseEntity* found[64] = {};
    // The lookup's result is ignored because count alone bounds the loop: if nothing matches it
    // stays 0 and nothing happens.
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "EnableUnitControl");
    // No sender is checked here, as the names come from this peer's own script and not from a
    // message. Entities that are not a cAiUnit are passed over.
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            unit->SetControlEnabled(true);
}

void cMission::DisableUnitControl(const char* names)
{
    // Sent with the class Always, whereas EnableUnitControl sends nothing. A peer that took this
    // message therefore needs its own script to call EnableUnitControl before the unit's control
    // is switched on again.
    Replicate(PlanFor(eReplication::Always, false, IsHost()), "DisableUnitControl", &CreateMsgDisableUnitControl,
              [&](cMsgDisableUnitControl& m) { m.mString = Text(names); },
              [this](const cMsgDisableUnitControl& m) { OnMsgDisableUnitControl(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetPlayerUnit(const char* names)
{
    // The true marks the message as one for the host alone on the wire, matching the
    // AcceptFromHost test in its registered handler.
    Replicate(PlanFor(eReplication::UnlessLocal, true, IsHost()), "SetPlayerUnit", &CreateMsgSetPlayerUnit,
              [&](cMsgSetPlayerUnit& m) { m.mString = Text(names); },
              [this](const cMsgSetPlayerUnit& m) { OnMsgSetPlayerUnit(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::TeleportUnit(const char* names, const VisVector_cl& position)
{
    // The position is not tested here. OnMsgTeleportUnit does that, so one check covers both a
    // script call on this peer and a message from another.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "TeleportUnit", &CreateMsgTeleportUnit,
              [&](cMsgTeleportUnit& m) {
                  m.mString = Text(names);
                  m.mPosition = position;
              },
              [this](const cMsgTeleportUnit& m) { OnMsgTeleportUnit(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::ChangeHealth(const char* names, int percent)
{
    // The percentage is a change to be added to the health, not the level to set, so applying the
    // same message twice would count twice.
    Replicate(PlanFor(eReplication::UnlessLocal, true, IsHost()), "ChangeHealth", &CreateMsgChangeHP,
              [&](cMsgChangeHP& m) {
                  m.mString = Text(names);
                  m.mHPChange = percent;
              },
              [this](const cMsgChangeHP& m) { OnMsgChangeHP(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetSelfKillRadius(const char* names, float radius)
{
    // The radius goes out as given, and the handler sets the same value on each entity it finds.
    Replicate(PlanFor(eReplication::HostIfLocal, true, IsHost()), "SetSelfKillRadius", &CreateMsgSetSelfKillRadius,
              [&](cMsgSetSelfKillRadius& m) {
                  m.mString = Text(names);
                  m.mRadius = radius;
              },
              [this](const cMsgSetSelfKillRadius& m) { OnMsgSetSelfKillRadius(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetUnitMarker(const char* names, int markerType, float markerHeight)
{
    // Type and height share one message but are judged apart: a height that is not finite is left
    // out by the handler while the type still takes effect.
    Replicate(PlanFor(eReplication::HostIfLocal, true, IsHost()), "SetUnitMarker", &CreateMsgSetUnitMarker,
              [&](cMsgSetUnitMarker& m) {
                  m.mString = Text(names);
                  m.mMarkerType = markerType;
                  m.mMarkerHeight = markerHeight;
              },
              [this](const cMsgSetUnitMarker& m) { OnMsgSetUnitMarker(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::ShowUnitHealthBar(const char* names, int show)
{
    // The number is sent unchanged and the handler reads everything but 0 as show, so 1 and -1
    // both show the bar.
    Replicate(PlanFor(eReplication::HostIfLocal, true, IsHost()), "ShowUnitHealthBar", &CreateMsgShowUnitHealthBar,
              [&](cMsgShowUnitHealthBar& m) {
                  m.mString = Text(names);
                  m.mShow = show;
              },
              [this](const cMsgShowUnitHealthBar& m) { OnMsgShowUnitHealthBar(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetFlirColor(const char* names, int colourType)
{
    // Type 0 has a meaning of its own in the handler: it can take the entity off the thermal-view
    // list, where other types put it on.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "SetFlirColor", &CreateMsgSetFlirColor,
              [&](cMsgSetFlirColor& m) {
                  m.mScriptId = Text(names);
                  m.mType = colourType;
              },
              [this](const cMsgSetFlirColor& m) { OnMsgSetFlirColor(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::SetHitBlink(const char* names, int blinkType)
{
    // The type passes through unchanged; the handler hands it straight to each entity.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "SetHitBlink", &CreateMsgSetHitBlink,
              [&](cMsgSetHitBlink& m) {
                  m.mScriptId = Text(names);
                  m.mType = blinkType;
              },
              [this](const cMsgSetHitBlink& m) { OnMsgSetHitBlink(m); }, [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::StartAnimationSequence(const char* identifier, const char* sequence, float speed)
{
    // The identifier is a single object key that is compared whole, not a list of script names as
    // in the unit commands above. The sequence name and speed are passed on to whatever carries
    // that key.
    Replicate(PlanFor(eReplication::HostIfLocal, true, IsHost()), "StartAnimationSequence",
              &CreateMsgStartAnimationSequence,
              [&](cMsgStartAnimationSequence& m) {
                  m.mIdentifier = Text(identifier);
                  m.mSequenceName = Text(sequence);
                  m.mSpeed = speed;
              },
              [this](const cMsgStartAnimationSequence& m) { OnMsgStartAnimationSequence(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::DeactivateAnimationSequence(const char* identifier)
{
    // Takes the same object key that StartAnimationSequence was given; no sequence name is needed,
    // as the whole cAnimationSequence entity is deactivated.
    Replicate(PlanFor(eReplication::HostIfLocal, true, IsHost()), "DeactivateAnimationSequence",
              &CreateMsgDeactivateAnimationSequence,
              [&](cMsgDeactivateAnimationSequence& m) { m.mIdentifier = Text(identifier); },
              [this](const cMsgDeactivateAnimationSequence& m) { OnMsgDeactivateAnimationSequence(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

// ---- Handlers

void cMission::OnMsgActivateUnit(const cMsgActivateUnit& msg)
{
    // Names are looked up when the message is applied, so the entities that exist on this peer at
    // that moment are the ones affected.
    ForEachNamed<256>(msg, msg.mString, "ActivateUnit", [](cBaseEntity& entity) {
        // The dead stay as they are, so activating a list of names does not switch a destroyed
        // unit back on.
        if (!entity.IsAlive())
            return;
        // A plane on a path has its own way in and out, Start and Hide, which are called in place
        // of SetActive. Keep this handler and OnMsgDeactivateUnit in step when another such type
        // is added.
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            plane->Start();
        else
            entity.SetActive(true);
    });
}

void cMission::OnMsgDeactivateUnit(const cMsgDeactivateUnit& msg)
{
    // There is no test for life here, unlike in activation: a destroyed unit can still be switched
    // off or a plane hidden.
    ForEachNamed<256>(msg, msg.mString, "DeactivateUnit", [](cBaseEntity& entity) {
        if (auto* plane = dynamic_cast<cAirPlaneOnPath*>(&entity))
            plane->Hide();
        else
            entity.SetActive(false);
    });
}

void cMission::OnMsgDisableUnitControl(const cMsgDisableUnitControl& msg)
{
    // Switches off the same flag that EnableUnitControl switches on. Named entities that are not a
    // cAiUnit have no such control and are skipped.
    ForEachNamed<64>(msg, msg.mString, "DisableUnitControl", [](cBaseEntity& entity) {
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            unit->SetControlEnabled(false);
    });
}

void cMission::OnMsgSetPlayerUnit(const cMsgSetPlayerUnit& msg)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Read once before the loop, so every entity named in the message is handled under the same
    // mode.
    const bool coop = game.GetPlayerMode() == COOP_PLAY_MODE;
    ForEachNamed<4>(msg, msg.mString, "SetPlayerUnit", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        // If the name gives something that is not a cAiUnit, or a dead one, the players keep the
        // units they have.
        if (!unit || !unit->IsAlive())
            return;
        // In local co-op both players share the unit, the first flying, the second gunning.
        if (cPlayer* first = game.GetPlayer(0))
            first->SetControlledUnit(unit, coop ? cPlayer::ROLE_DRIVER : cPlayer::ROLE_ALL);
        // Outside co-op the second pointer is null and only the first player is touched. In mode 1
        // player 0 becomes driver and player 1 gunner; in another mode player 0 gets ROLE_ALL.
        if (cPlayer* second = coop ? game.GetPlayer(1) : nullptr)
            second->SetControlledUnit(unit, cPlayer::ROLE_GUNNER);
    });
}

void cMission::OnMsgTeleportUnit(const cMsgTeleportUnit& msg)
{
    // A position that is no number would poison the physics scene.
    if (!IsFinite(msg.mPosition))
    {
        // The return comes before any name is looked up, so a bad position leaves all the named
        // units untouched rather than moving some of them.
        VisError_cl::Get().Warning("TeleportUnit %s: the position is not a number; nothing moves",
                                   VPrintableText(msg.mString.AsChar()).c_str());
        return;
    }
    // One point serves the whole list: all units named in one message are sent to the same place.
    // To spread a group out, the script has to call once per unit.
    const VisVector_cl position(msg.mPosition.x, msg.mPosition.y, msg.mPosition.z);
    ForEachNamed<64>(msg, msg.mString, "TeleportUnit", [&](cBaseEntity& entity) {
        // Wrecks stay where they are.
        if (!entity.IsAlive())
            return;
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        // Plain entities and units without a driver give null here and are moved by
        // entity.Teleport alone.
        cDriver* driver = unit ? unit->GetDriver() : nullptr;
        // The driver is activated before anything moves. Its result is ignored, so the teleport
        // goes on whatever it returns.
        if (driver)
            (void)driver->Activate();
        // Entity and driver are told separately, the entity first. A driver left out would not
        // hear of the new position from this handler.
        entity.Teleport(position);
        if (driver)
            driver->Teleport(position);
        // A helicopter flies on from there at full rotor speed, its path flight ended.
        if (auto* heli = dynamic_cast<cHeliAI*>(&entity))
        {
            // These steps come after the move. Resetting the path flight is the same call that
            // OnMsgEndHeliMoveOnPath uses, and the driver's velocities are cleared so that the
            // motion from before the teleport is not carried along. A helicopter can lack a driver
            // of this kind, hence the test.
            heli->SetRotorSpeed(1.0f);
            heli->GetPathMove().Reset();
            if (cHeliDriver* heliDriver = heli->GetHeliDriver())
                heliDriver->ResetVelocities();
        }
    });
}

void cMission::OnMsgChangeHP(const cMsgChangeHP& msg)
{
    // The label is the name of the script command, ChangeHealth, although the message type is
    // called ChangeHP.
    ForEachNamed<256>(msg, msg.mString, "ChangeHealth", [&](cBaseEntity& entity) {
        // Skipping the dead means that a positive change cannot bring a destroyed unit back
        // through this command.
        if (entity.IsAlive())
            (void)entity.AddHPPercent(msg.mHPChange);
    });
}

void cMission::OnMsgSetSelfKillRadius(const cMsgSetSelfKillRadius& msg)
{
    // Applied to every kind of entity found, with no cast and no test for life.
    ForEachNamed<256>(msg, msg.mString, "SetSelfKillRadius",
                      [&](cBaseEntity& entity) { entity.SetSelfKillRadius(msg.mRadius); });
}

void cMission::OnMsgSetUnitMarker(const cMsgSetUnitMarker& msg)
{
    // Worked out once for the whole list. With a type of 2 and a height of NaN, each entity gets
    // type 2 and keeps the height offset it had.
    const bool heightValid = std::isfinite(msg.mMarkerHeight);
    ForEachNamed<64>(msg, msg.mString, "SetUnitMarker", [&](cBaseEntity& entity) {
        // For a cAiUnit the type is held in two places, the entity's marker extra and mMarkerKind.
        // Both are written before the HUD marker is refreshed, so that the refresh does not meet
        // one new and one old value.
        entity.SetMarkerExtra(msg.mMarkerType);
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            unit->mMarkerKind = msg.mMarkerType;
        entity.RefreshHudMarker();
        // The height offset is set after the refresh, and only when it is a finite number.
        if (heightValid)
            entity.SetMarkerHeightOffset(msg.mMarkerHeight);
    });
}

void cMission::OnMsgShowUnitHealthBar(const cMsgShowUnitHealthBar& msg)
{
    ForEachNamed<64>(msg, msg.mString, "ShowUnitHealthBar", [&](cBaseEntity& entity) {
        // The flag is changed first and the marker refreshed after it, so that the refresh works
        // from the new state.
        entity.SetMarkerFlag(msg.mShow != 0);
        entity.RefreshHudMarker();
    });
}

void cMission::OnMsgSetFlirColor(const cMsgSetFlirColor& msg)
{
    ForEachNamed<64>(msg, msg.mScriptId, "SetFlirColor", [&](cBaseEntity& entity) {
        entity.SetFlirColorKind(msg.mType);
        // An entity belongs on the thermal-view list while it has a colour type or a blink counter
        // still running. Type 0 with a counter of 0.5 keeps it listed; type 0 with a counter of 0
        // removes it.
        if (msg.mType != 0 || entity.GetFlirBlinkCounter() != 0.0f)
        {
            // The list has limited room. When it refuses the handle, the colour kind set above
            // stays on the entity and only the warning tells that it is not listed.
            if (!FlirColorEntities_Add(entity.GetHandle()))
                VisError_cl::Get().Warning("SetFlirColor: the thermal-view list is full; %s keeps no colour",
                                           VPrintableText(entity.GetObjectKey()).c_str());
        }
        else
            FlirColorEntities_Remove(entity.GetHandle());
    });
}

void cMission::OnMsgSetHitBlink(const cMsgSetHitBlink& msg)
{
    // Unlike OnMsgSetFlirColor, this handler does not touch the thermal-view list itself.
    ForEachNamed<64>(msg, msg.mScriptId, "SetHitBlink", [&](cBaseEntity& entity) { entity.SetHitBlink(msg.mType); });
}

void cMission::OnMsgStartAnimationSequence(const cMsgStartAnimationSequence& msg)
{
    // A speed of NaN or infinity is dropped without a warning, before any entity is searched for;
    // 0 and negative speeds pass.
    if (!std::isfinite(msg.mSpeed))
        return;
    // The key may belong to a sequence entity or to a tank, and each has its own call to play.
    // Other entities under the same key are ignored.
    ForEachWithObjectKey(msg.mIdentifier, [&](VisBaseEntity_cl& entity) {
        if (auto* sequence = dynamic_cast<cAnimationSequence*>(&entity))
            sequence->Play(msg.mSequenceName.AsChar(), msg.mSpeed);
        else if (auto* tank = dynamic_cast<cTankAI*>(&entity))
            tank->PlayAnimation(msg.mSequenceName.AsChar(), msg.mSpeed);
    });
}

void cMission::OnMsgDeactivateAnimationSequence(const cMsgDeactivateAnimationSequence& msg)
{
    // Only sequence entities are deactivated. A tank that StartAnimationSequence set playing is
    // not affected by this command.
    ForEachWithObjectKey(msg.mIdentifier, [](VisBaseEntity_cl& entity) {
        if (auto* sequence = dynamic_cast<cAnimationSequence*>(&entity))
            sequence->Deactivate();
    });
}

// Markers, health bars, self-kill radii, health changes, the player unit and animation
// sequences follow the host alone; the other types speak for the units their sender runs
// (checked per unit in the handler).
void cMission::RegisterUnitMessageHandlers()
{
    // The handlers capture nothing and look up the mission when a message arrives, so they need
    // not be set again for a new mission, and a message that comes while there is none is ignored.
    // Commands given on this peer do not pass through here: their apply step calls the OnMsg
    // method directly.
    cMsgActivateUnit::sHandler = [](cMsgActivateUnit& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgActivateUnit(msg);
    };
    cMsgDeactivateUnit::sHandler = [](cMsgDeactivateUnit& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgDeactivateUnit(msg);
    };
    cMsgDisableUnitControl::sHandler = [](cMsgDisableUnitControl& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgDisableUnitControl(msg);
    };
    cMsgTeleportUnit::sHandler = [](cMsgTeleportUnit& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgTeleportUnit(msg);
    };
    cMsgSetFlirColor::sHandler = [](cMsgSetFlirColor& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetFlirColor(msg);
    };
    cMsgSetHitBlink::sHandler = [](cMsgSetHitBlink& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetHitBlink(msg);
    };
    // From here on the messages are accepted from the host only. The mission is tested first, so
    // without one AcceptFromHost is not even asked. The matching commands above pass true for
    // hostOnlyOnTheWire.
    cMsgSetPlayerUnit::sHandler = [](cMsgSetPlayerUnit& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetPlayerUnit(msg);
    };
    cMsgChangeHP::sHandler = [](cMsgChangeHP& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgChangeHP(msg);
    };
    cMsgSetSelfKillRadius::sHandler = [](cMsgSetSelfKillRadius& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetSelfKillRadius(msg);
    };
    cMsgSetUnitMarker::sHandler = [](cMsgSetUnitMarker& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgSetUnitMarker(msg);
    };
    cMsgShowUnitHealthBar::sHandler = [](cMsgShowUnitHealthBar& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgShowUnitHealthBar(msg);
    };
    cMsgStartAnimationSequence::sHandler = [](cMsgStartAnimationSequence& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgStartAnimationSequence(msg);
    };
    cMsgDeactivateAnimationSequence::sHandler = [](cMsgDeactivateAnimationSequence& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission(); mission && AcceptFromHost(msg, false))
            mission->OnMsgDeactivateAnimationSequence(msg);
    };
    // The host collects them; a peer reports collisions of the units it runs, nobody else's.
    cMsgUnitCollisionEvent::sHandler = [](cMsgUnitCollisionEvent& msg, VisBaseEntity_cl*) {
        // A handle that no longer leads to an entity, or leads to something other than a cAiUnit,
        // gives null, and the report is then ignored.
        const cBaseEntity* unit = dynamic_cast<const cAiUnit*>(msg.mUnit.Get());
        // Only the reporting unit is tied to the sender. The victim is not examined here;
        // CheckUnitCollisionEvents resolves it when the event is raised.
        if (cMission* mission = Mission(); mission && mission->IsHost() && unit && SenderRuns(msg, *unit))
            mission->OnMsgUnitCollisionEvent(msg);
    };
    // Called from here so that one registration call covers the helicopter path messages too.
    RegisterHeliPathMessageHandlers();
}

void cMission::OnMsgUnitCollisionEvent(const cMsgUnitCollisionEvent& msg)
{
    // Tested before adding, so this method never takes the list past the limit. Room is made again
    // when CheckUnitCollisionEvents empties it.
    if (mUnitCollisionEvents.size() >= MAX_UNIT_COLLISION_EVENTS)
    {
        VisError_cl::Get().Warning("Unit collision events: more than %d in one tick; the rest are dropped",
                                   static_cast<int>(MAX_UNIT_COLLISION_EVENTS));
        return;
    }
    // Handles are stored, not pointers, because either entity may be gone by the time the event is
    // raised.
    mUnitCollisionEvents.emplace_back(msg.mUnit, msg.mVictim);
}

void cMission::CheckUnitCollisionEvents()
{
    // The script may report more collisions while it runs: raise what was there at the start.
    std::vector<std::pair<cEntityHandle, cEntityHandle>> events;
    // The swap leaves the member list empty. If three events wait and the script causes a fourth,
    // three are raised now and the fourth waits for the next call; the loop below never walks a
    // list that is growing.
    events.swap(mUnitCollisionEvents);
    for (const auto& [first, second] : events)
    {
        // The handles are resolved inside the loop, one event at a time, since the script run for
        // an earlier event may have removed an entity that a later one names.
        const cBaseEntity* unit = dynamic_cast<const cBaseEntity*>(first.Get());
        const cBaseEntity* other = dynamic_cast<const cBaseEntity*>(second.Get());
        // If either side is gone the event is dropped. Otherwise the script gets four strings:
        // script id and object key of the unit, then the same two of the other. An object key can
        // be null, so it goes through Text.
        if (!unit || !other)
            continue;
        (void)CallScriptFunction("Event_UnitCollision", "*ssss", unit->GetScriptId().AsChar(),
                                 Text(unit->GetObjectKey()), other->GetScriptId().AsChar(),
                                 Text(other->GetObjectKey()));
    }
}

// ---- Scripted helicopter path flights

namespace
{
// A path named in a message; an empty name or one that matches nothing gives none.
VisPath_cl* NamedPath(const VString& name) { return name.IsEmpty() ? nullptr : VisScene_cl::Get().SearchPath(name.AsChar()); }

// Serves both start messages, so it tests only the fields they share; the move distance of the
// newer message is tested by its own handler. Call it before OrderFrom, which copies the values
// unchecked.
template <class tMsg>
bool HasFiniteValues(const tMsg& m)
{
    return std::isfinite(m.mMoveSpeed) && std::isfinite(m.mAccelSpeed) && std::isfinite(m.mLookDir) &&
           std::isfinite(m.mForcedFinishTime) && std::isfinite(m.mSmoothTime) && std::isfinite(m.mCurveBlendTime);
}

template <class tMsg>
cHeliAI::cPathMoveOrder OrderFrom(const tMsg& m)
{
    // The paths are searched once per message and the finished order is shared by all helicopters
    // named in it. The move distance is not set here, because only the newer message carries one.
    cHeliAI::cPathMoveOrder order;
    // Each of the three paths may come out null, when its name is empty or unknown on this peer,
    // and goes into the order that way.
    order.mMove = NamedPath(m.mPathMove);
    order.mLook = NamedPath(m.mPathLook);
    order.mUp = NamedPath(m.mPathUp);
    order.mMoveSpeed = m.mMoveSpeed;
    order.mAcceleration = m.mAccelSpeed;
    order.mLookDirectionDegrees = m.mLookDir;
    // Any number above 0 turns the look mode on: 1 and 2 give true, 0 and -1 give false.
    order.mLookMode = m.mLookMode > 0;
    order.mTurnPhysicsOff = m.mTurnPhysicsOff;
    order.mFlyTime = m.mForcedFinishTime;
    order.mSmoothTime = m.mSmoothTime;
    order.mCurveBlendTime = m.mCurveBlendTime;
    return order;
}

template <class tMsg>
void FillHeliPath(tMsg& m, const cMission::cHeliPathCommand& c)
{
    // Path names are sent as text and looked up in the receiver's own scene. A field added to the
    // command must be copied here and again in OrderFrom, or it is lost on the way.
    m.mHeliName = Text(c.mNames);
    m.mPathMove = Text(c.mPathMove);
    m.mPathLook = Text(c.mPathLook);
    m.mMoveSpeed = c.mMoveSpeed;
    m.mAccelSpeed = c.mAccelSpeed;
    m.mLookMode = c.mLookMode;
    m.mLookDir = c.mLookDir;
    m.mTurnPhysicsOff = c.mTurnPhysicsOff;
    m.mForcedFinishTime = c.mForcedFinishTime;
    m.mSmoothTime = c.mSmoothTime;
    m.mCurveBlendTime = c.mCurveBlendTime;
    m.mPathUp = Text(c.mPathUp);
}
}

void cMission::StartHeliMoveOnPath(const cHeliPathCommand& command)
{
    // The command is captured by reference and copied into the message, texts included, by
    // FillHeliPath.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "StartHeliMoveOnPath", &CreateMsgStartHeliMoveOnPath,
              [&](cMsgStartHeliMoveOnPath& m) { FillHeliPath(m, command); },
              [this](const cMsgStartHeliMoveOnPath& m) { OnMsgStartHeliMoveOnPath(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::StartHeliMoveOnPathNew(const cHeliPathCommand& command)
{
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "StartHeliMoveOnPathNew",
              &CreateMsgStartHeliMoveOnPathNew,
              [&](cMsgStartHeliMoveOnPathNew& m) {
                  // The shared fields come first; the distance is added here because the older
                  // message is filled by the same helper without it.
                  FillHeliPath(m, command);
                  m.mMoveDist = command.mMoveDist;
              },
              [this](const cMsgStartHeliMoveOnPathNew& m) { OnMsgStartHeliMoveOnPathNew(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::EndHeliMoveOnPath(const char* names)
{
    // Carries only the helicopters' names: whatever path each one is on is ended.
    Replicate(PlanFor(eReplication::UnlessLocal, false, IsHost()), "EndHeliMoveOnPath", &CreateMsgEndHeliMoveOnPath,
              [&](cMsgEndHeliMoveOnPath& m) { m.mHeliName = Text(names); },
              [this](const cMsgEndHeliMoveOnPath& m) { OnMsgEndHeliMoveOnPath(m); },
              [this](cMsgBase* m) { SendToOthers(m); });
}

void cMission::OnMsgStartHeliMoveOnPath(const cMsgStartHeliMoveOnPath& msg)
{
    // One bad number drops the whole order before any path is looked up, so no helicopter starts
    // on part of it.
    if (!HasFiniteValues(msg))
    {
        VisError_cl::Get().Warning("StartHeliMoveOnPath %s: a value is not a number; nothing flies",
                                   VPrintableText(msg.mHeliName.AsChar()).c_str());
        return;
    }
    // Built outside the loop, so a long list of helicopters costs only one search per path.
    const cHeliAI::cPathMoveOrder order = OrderFrom(msg);
    ForEachNamed<64>(msg, msg.mHeliName, "StartHeliMoveOnPath", [&](cBaseEntity& entity) {
        auto* heli = dynamic_cast<cHeliAI*>(&entity);
        // A wreck flies no path.
        if (!heli || !heli->IsAlive())
            return;
        // The helicopter is made active before it gets its order. One that is active already is
        // not activated again.
        if (!heli->IsActive())
            heli->SetActive(true);
        heli->StartMoveOnPath(order);
    });
}

void cMission::OnMsgStartHeliMoveOnPathNew(const cMsgStartHeliMoveOnPathNew& msg)
{
    // The distance needs its own test, as HasFiniteValues does not know the field.
    if (!HasFiniteValues(msg) || !std::isfinite(msg.mMoveDist))
    {
        VisError_cl::Get().Warning("StartHeliMoveOnPathNew %s: a value is not a number; nothing flies",
                                   VPrintableText(msg.mHeliName.AsChar()).c_str());
        return;
    }
    // Not const as in the older handler, because the distance is still to be filled in.
    cHeliAI::cPathMoveOrder order = OrderFrom(msg);
    order.mMoveDistance = msg.mMoveDist;
    ForEachNamed<64>(msg, msg.mHeliName, "StartHeliMoveOnPathNew", [&](cBaseEntity& entity) {
        auto* heli = dynamic_cast<cHeliAI*>(&entity);
        // A wreck flies no path.
        if (!heli || !heli->IsAlive())
            return;
        // Here SetActive is called whether or not the helicopter is active already, again ahead of
        // the flight order.
        heli->SetActive(true);
        heli->StartMoveOnPathNew(order);
    });
}

void cMission::OnMsgEndHeliMoveOnPath(const cMsgEndHeliMoveOnPath& msg)
{
    // Only the path flight is reset: the helicopter stays active. Destroyed helicopters are
    // included, as there is no test for life.
    ForEachNamed<64>(msg, msg.mHeliName, "EndHeliMoveOnPath", [](cBaseEntity& entity) {
        if (auto* heli = dynamic_cast<cHeliAI*>(&entity))
            heli->GetPathMove().Reset();
    });
}

void cMission::RegisterHeliPathMessageHandlers()
{
    // There is no AcceptFromHost in these three: a peer may send them for helicopters it runs, and
    // the handlers pass the message to ForEachNamed for that check.
    cMsgStartHeliMoveOnPath::sHandler = [](cMsgStartHeliMoveOnPath& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgStartHeliMoveOnPath(msg);
    };
    cMsgStartHeliMoveOnPathNew::sHandler = [](cMsgStartHeliMoveOnPathNew& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgStartHeliMoveOnPathNew(msg);
    };
    cMsgEndHeliMoveOnPath::sHandler = [](cMsgEndHeliMoveOnPath& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgEndHeliMoveOnPath(msg);
    };
}
