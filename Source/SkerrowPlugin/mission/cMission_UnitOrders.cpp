// The script's orders to units that travel as messages: behaviour, area, action mode, look,
// speed, formations, targets, weapons, auto fire, control fire and chain explosions. Each
// function applies its message through the handler here and sends it as its replication
// class says; the handlers check who sent it and drop values out of range.
#include "mission/cMission.h"
#include "mission/MissionReplication.h"

#include "MyGameManager.h"
#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cFormation.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitWeapons.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenAddUnitToFormation.h"
#include "msggen/msGenAddUnitWeaponTarget.h"
#include "msggen/msGenEnableUnitControlFire.h"
#include "msggen/msGenEnableWeapon.h"
#include "msggen/msGenRemoveUnitFromFormation.h"
#include "msggen/msGenSetAutoFireEnabled.h"
#include "msggen/msGenSetChainExplosion.h"
#include "msggen/msGenSetMaxSpeed.h"
#include "msggen/msGenSetTarget.h"
#include "msggen/msGenSetUnitActionMode.h"
#include "msggen/msGenSetUnitArea.h"
#include "msggen/msGenSetUnitBehaviour.h"
#include "msggen/msGenSetUnitForceFire.h"
#include "msggen/msGenSetUnitLook.h"
#include "net/cNetEntityTable.h"
#include "net/cNetworkManager.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>

namespace
{
// Turns a null script string into an empty one before it is assigned to a message field or handed
// to a lookup.
const char* Text(const char* text) { return text ? text : ""; }

// Can return null, and the handlers registered at the end of the file test for that on every
// message.
cMission* Mission() { return MyGameManager::GlobalManager().GetMission(); }

using eReplication = eMissionReplication;

// Applies here and sends to the others as the class says.
template <class tMsg, class tFill, class tApply>
void Replicate(cMission& mission, eReplication kind, const char* name, tMsg* (*create)(), tFill fill, tApply apply)
{
    // The plan always gets false for host-only, since the handlers registered for these orders
    // have no host check and judge the sender unit by unit instead. An order that only the host
    // may give would need both a different flag and a check in its handler.
    MissionReplication_Run(MissionReplication_Plan(kind, false, mission.IsHost()), name, create, fill, apply,
                           [&mission](tMsg* msg) { mission.SendToOthers(msg); });
}

// Called directly by the handlers that look up their names themselves: formations, weapon targets
// and chain explosions.
bool SenderRuns(const cMsgBase& msg, const cBaseEntity& entity) { return MissionReplication_SenderRuns(msg, entity); }

template <int N, class tVisit>
void ForEachNamed(const cMsgBase& msg, const VString& names, const char* label, tVisit visit)
{
    MissionReplication_ForEachNamedFrom<N>(msg, names, label, visit);
}

// Narrows the visit to cAiUnit. Other entities that match a name are skipped without a warning, so
// visit never has to cast.
template <int N, class tVisit>
void ForEachNamedUnit(const cMsgBase& msg, const VString& names, const char* label, tVisit visit)
{
    ForEachNamed<N>(msg, names, label, [&](cBaseEntity& entity) {
        if (auto* unit = dynamic_cast<cAiUnit*>(&entity))
            visit(*unit);
    });
}

// The first engine entity under the object key that can be a target; null for none.
cRefTargetEntity* FirstReferenceTarget(const char* key)
{
    // An empty key would otherwise match entities whose own key is empty.
    if (!key || key[0] == '\0')
        return nullptr;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = game.GetEntity(i);
        const char* objectKey = entity ? entity->GetObjectKey() : nullptr;
        if (objectKey && std::strcmp(objectKey, key) == 0)
            return dynamic_cast<cRefTargetEntity*>(entity);
    }
    return nullptr;
}

// Valid values run from 0 to BEHAVIOUR_COUNT - 1. The test is made twice for each order, on the
// script's number before sending and on the message's number on arrival.
bool IsBehaviour(int behaviour) { return behaviour >= 0 && behaviour < cAiUnit::BEHAVIOUR_COUNT; }
bool IsActionMode(int mode) { return mode >= 0 && mode < ACTION_MODE_COUNT; }
// False as soon as one component is NaN or infinite, so a vector is used whole or not at all.
bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Names the message type and the sending peer, so that a bad value in the log can be traced to
// where it came from.
void DropWarning(const cMsgBase& msg, const char* what)
{
    VisError_cl::Get().Warning("Message %d from peer %u dropped: %s", static_cast<int>(msg.mMsgType), msg.mSenderPeer,
                               what);
}

// The auto-fire flags of one unit; `primary` and `enabled` already read as true or false.
void ApplyAutoFire(cAiUnit& unit, bool primary, bool enabled)
{
    cUnitWeapons& weapons = unit.GetWeapons();
    if (primary)
    {
        // Allowing auto fire also switches primary fire on if it was off, as permission alone
        // would leave it off. Withdrawing it clears only the permission and leaves the fire switch
        // as it was.
        weapons.SetPrimaryAutoFireAllowed(enabled);
        if (enabled && !weapons.IsPrimaryFireEnabled())
            weapons.SetPrimaryFireEnabled(true);
        return;
    }
    // The same rule for the secondary weapons, with one step more: the action mode is applied
    // again at the end, after both flags have their new values.
    weapons.SetSecondaryWeaponsAllowed(enabled);
    if (enabled && !weapons.IsSecondaryFireEnabled())
        weapons.SetSecondaryFireEnabled(true);
    unit.ApplyActionMode();
}
}

// ---- Game functions

void cMission::SetUnitArea(const char* names, const char* area, bool reAttach)
{
    // The area travels by name, and each unit looks it up when the handler passes the name to
    // SetAreaByName.
    Replicate(*this, eReplication::UnlessLocal, "SetUnitArea", &CreateMsgSetUnitArea,
              [&](cMsgSetUnitArea& m) {
                  m.mString = Text(names);
                  m.mString2 = Text(area);
                  m.mReAttach = reAttach;
              },
              [this](const cMsgSetUnitArea& m) { OnMsgSetUnitArea(m); });
}

void cMission::SetUnitBehaviour(const char* names, int behaviour)
{
    // This has to come before the cast to uint8_t below. Cast first, 256 would turn into 0 and
    // pass as a valid behaviour. On a bad number the method returns before a message is made, so
    // nothing is applied or sent.
    if (!IsBehaviour(behaviour))
    {
        VisError_cl::Get().Warning("SetUnitBehaviour %s: behaviour %d is not one of 0 to %d",
                                   VPrintableText(names).c_str(), behaviour, cAiUnit::BEHAVIOUR_COUNT - 1);
        return;
    }
    Replicate(*this, eReplication::UnlessLocal, "SetUnitBehaviour", &CreateMsgSetUnitBehaviour,
              [&](cMsgSetUnitBehaviour& m) {
                  m.mString = Text(names);
                  // Loses nothing for a value that has passed the range check, provided that
                  // BEHAVIOUR_COUNT stays at 256 or less.
                  m.mFSM = static_cast<uint8_t>(behaviour);
              },
              [this](const cMsgSetUnitBehaviour& m) { OnMsgSetUnitBehaviour(m); });
}

void cMission::SetUnitActionMode(const char* names, int mode)
{
    // Rejected on this side, so that a script mistake is reported with the unit names and never
    // becomes a message. The handler tests the mode again for messages from other peers.
    if (!IsActionMode(mode))
    {
        VisError_cl::Get().Warning("SetUnitActionMode %s: action mode %d is not one of 0 to %d",
                                   VPrintableText(names).c_str(), mode, ACTION_MODE_COUNT - 1);
        return;
    }
    Replicate(*this, eReplication::UnlessLocal, "SetUnitActionMode", &CreateMsgSetUnitActionMode,
              [&](cMsgSetUnitActionMode& m) {
                  m.mString = Text(names);
                  m.mMode = mode;
              },
              [this](const cMsgSetUnitActionMode& m) { OnMsgSetUnitActionMode(m); });
}

void cMission::SetUnitLook(const char* names, const VisVector_cl& position)
{
    // The position is a point for the units to turn towards, not a direction. Whether it is finite
    // is tested in the handler.
    Replicate(*this, eReplication::Always, "SetUnitLook", &CreateMsgSetUnitLook,
              [&](cMsgSetUnitLook& m) {
                  m.mString = Text(names);
                  m.mPosition = position;
              },
              [this](const cMsgSetUnitLook& m) { OnMsgSetUnitLook(m); });
}

void cMission::SetMaxSpeed(const char* names, float speed)
{
    // A single speed for all the units named; the handler passes it to each unit's driver.
    Replicate(*this, eReplication::UnlessLocal, "SetMaxSpeed", &CreateMsgSetMaxSpeed,
              [&](cMsgSetMaxSpeed& m) {
                  m.mString = Text(names);
                  m.mSpeed = speed;
              },
              [this](const cMsgSetMaxSpeed& m) { OnMsgSetMaxSpeed(m); });
}

void cMission::AddUnitToFormation(const char* names, const char* formation, float range)
{
    // A range of 0 or less leaves the formation's range as it is, so a script can add units
    // without changing it.
    Replicate(*this, eReplication::UnlessLocal, "AddUnitToFormation", &CreateMsgAddUnitToFormation,
              [&](cMsgAddUnitToFormation& m) {
                  m.mUnitName = Text(names);
                  m.mFormName = Text(formation);
                  m.mRange = range;
              },
              [this](const cMsgAddUnitToFormation& m) { OnMsgAddUnitToFormation(m); });
}

// Takes the named units out of the one formation given; the formation's range is not touched.
void cMission::RemoveUnitFromFormation(const char* names, const char* formation)
{
    Replicate(*this, eReplication::UnlessLocal, "RemoveUnitFromFormation", &CreateMsgRemoveUnitFromFormation,
              [&](cMsgRemoveUnitFromFormation& m) {
                  m.mUnitName = Text(names);
                  m.mFormName = Text(formation);
              },
              [this](const cMsgRemoveUnitFromFormation& m) { OnMsgRemoveUnitFromFormation(m); });
}

// Does not use Replicate, because nothing may be applied ahead of the message. While the script
// runs local-only, a peer other than the host returns without doing anything and the target comes
// from the host's call.
void cMission::SetTarget(const char* units, const char* targets)
{
    // Queued for every peer, this one too: the target takes hold when the message runs.
    if (cMissionScript::sLocalOnly == 1 && !IsHost())
        return;
    cMsgSetTarget* msg = CreateMsgSetTarget();
    // Creating a message can fail, and then no peer takes the target, this one included.
    if (!msg)
    {
        VisError_cl::Get().Warning("SetTarget: no message left to send; nobody takes the target");
        return;
    }
    msg->mUnit = Text(units);
    msg->mTarget = Text(targets);
    // After Send the message is not touched or released here. Only the path without a network
    // manager, below, applies the message itself and releases it.
    if (cNetworkManager* network = cNetworkManager::Instance())
    {
        network->Send(nullptr, msg, cNetworkManager::TARGET_ALL);
        return;
    }
    // Marked as local before the handler runs, because the handler passes the message on to the
    // sender check. Release comes last, as the handler still reads the names from it.
    msg->mIsLocal = true;
    OnMsgSetTarget(*msg);
    msg->Release();
}

void cMission::AddUnitWeaponTarget(const char* units, const char* targets)
{
    // Both sides travel as names. The target may also be the object key of a plain scene object,
    // which the handler tries when no script name matches.
    Replicate(*this, eReplication::Always, "AddUnitWeaponTarget", &CreateMsgAddUnitWeaponTarget,
              [&](cMsgAddUnitWeaponTarget& m) {
                  m.mUnitName = Text(units);
                  m.mTargetName = Text(targets);
              },
              [this](const cMsgAddUnitWeaponTarget& m) { OnMsgAddUnitWeaponTarget(m); });
}

void cMission::SetUnitForceFire(const char* units, int primary, const char* target)
{
    // The target's name is passed through to each unit, which resolves it itself; no target is
    // looked up here or in the handler.
    Replicate(*this, eReplication::UnlessLocal, "SetUnitForceFire", &CreateMsgSetUnitForceFire,
              [&](cMsgSetUnitForceFire& m) {
                  m.mUnitName = Text(units);
                  m.mPrimary = primary;
                  m.mTargetName = Text(target);
              },
              [this](const cMsgSetUnitForceFire& m) { OnMsgSetUnitForceFire(m); });
}

void cMission::SetEnableWeapon(const char* units, const char* weapon, int enable)
{
    // The number becomes true or false before it is sent, so all peers agree on its meaning: 1
    // gives true, 0 and -1 give false.
    Replicate(*this, eReplication::UnlessLocal, "SetEnableWeapon", &CreateMsgEnableWeapon,
              [&](cMsgEnableWeapon& m) {
                  m.mString = Text(units);
                  m.mWeapon = Text(weapon);
                  m.mEnable = enable > 0;
              },
              [this](const cMsgEnableWeapon& m) { OnMsgEnableWeapon(m); });
}

void cMission::SetAutoFireEnabled(const char* units, int primary, int enabled)
{
    // Local-only script code counts a number above 0 as true; the message counts any number
    // but 0. A negative number therefore means one thing here and another replicated.
    if (cMissionScript::sLocalOnly == 1)
    {
        cBaseEntity* found[64] = {};
        int count = 0;
        (void)FindEntitiesByScriptNames64(Text(units), found, count, "SetAutoFireEnabled");
        // Applies directly and sends nothing, without a sender check, as the names are this
        // script's own. With primary 1 and enabled -1 primary auto fire is switched off here,
        // while the message handler would switch it on.
        for (int i = 0; i < count; ++i)
            if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
                ApplyAutoFire(*unit, primary > 0, enabled > 0);
        return;
    }
    // The numbers are sent as given and turned into true or false only by the handler, which tests
    // them against 0.
    Replicate(*this, eReplication::UnlessLocal, "SetAutoFireEnabled", &CreateMsgSetAutoFireEnabled,
              [&](cMsgSetAutoFireEnabled& m) {
                  m.mUnitName = Text(units);
                  m.mPrimary = primary;
                  m.mEnabled = enabled;
              },
              [this](const cMsgSetAutoFireEnabled& m) { OnMsgSetAutoFireEnabled(m); });
}

void cMission::EnableUnitControlFire(const char* units)
{
    // Shares its message with DisableUnitControlFire; only mEnable tells the two apart.
    Replicate(*this, eReplication::UnlessLocal, "EnableUnitControlFire", &CreateMsgEnableUnitControlFire,
              [&](cMsgEnableUnitControlFire& m) {
                  m.mUnitEntityKey = Text(units);
                  m.mEnable = true;
              },
              [this](const cMsgEnableUnitControlFire& m) { OnMsgEnableUnitControlFire(m); });
}

void cMission::DisableUnitControlFire(const char* units)
{
    // The replication class differs from the enabling command, Always in place of UnlessLocal,
    // though message and handler are the same. Keep that in mind before merging the two functions.
    Replicate(*this, eReplication::Always, "DisableUnitControlFire", &CreateMsgEnableUnitControlFire,
              [&](cMsgEnableUnitControlFire& m) {
                  m.mUnitEntityKey = Text(units);
                  m.mEnable = false;
              },
              [this](const cMsgEnableUnitControlFire& m) { OnMsgEnableUnitControlFire(m); });
}

void cMission::SetChainExplosion(const char* names, float speed, float randomSpeedRatio)
{
    // The names form one chain. They must go out in a single call, because the handler gives each
    // member the whole list.
    Replicate(*this, eReplication::HostIfLocal, "SetChainExplosion", &CreateMsgSetChainExplosion,
              [&](cMsgSetChainExplosion& m) {
                  m.mObjKeys = Text(names);
                  m.mSpeed = speed;
                  m.mRandomSpeedRatio = randomSpeedRatio;
              },
              [this](const cMsgSetChainExplosion& m) { OnMsgSetChainExplosion(m); });
}

// ---- Handlers

void cMission::OnMsgSetUnitArea(const cMsgSetUnitArea& msg)
{
    // Applied to every named unit, alive or not; the area name is the same for all of them.
    ForEachNamedUnit<128>(msg, msg.mString, "SetUnitArea",
                          [&](cAiUnit& unit) { unit.SetAreaByName(msg.mString2.AsChar(), msg.mReAttach); });
}

void cMission::OnMsgSetUnitBehaviour(const cMsgSetUnitBehaviour& msg)
{
    // Repeated because the check in SetUnitBehaviour covers only this peer's script, while this
    // number may have come over the network. A bad one drops the order for all units.
    if (!IsBehaviour(msg.mFSM))
    {
        DropWarning(msg, "the behaviour is out of range");
        return;
    }
    ForEachNamedUnit<128>(msg, msg.mString, "SetUnitBehaviour",
                          [&](cAiUnit& unit) { (void)unit.ChangeStateMachine(msg.mFSM, false); });
}

void cMission::OnMsgSetUnitActionMode(const cMsgSetUnitActionMode& msg)
{
    // Tested before any name is looked up, for the same reason as the behaviour above.
    if (!IsActionMode(msg.mMode))
    {
        DropWarning(msg, "the action mode is out of range");
        return;
    }
    // Dead units are skipped, and so are those already in the mode: a repeated order does not run
    // SetActionMode on them again.
    ForEachNamedUnit<64>(msg, msg.mString, "SetUnitActionMode", [&](cAiUnit& unit) {
        if (unit.IsAlive() && unit.GetActionMode() != msg.mMode)
            (void)unit.SetActionMode(msg.mMode);
    });
}

void cMission::OnMsgSetUnitLook(const cMsgSetUnitLook& msg)
{
    // A point with NaN or infinity in it would give the units no usable direction to turn to, so
    // the whole order is dropped.
    if (!IsFinite(msg.mPosition))
    {
        DropWarning(msg, "the position is not a number");
        return;
    }
    ForEachNamedUnit<64>(msg, msg.mString, "SetUnitLook", [&](cAiUnit& unit) {
        if (unit.IsAlive())
            unit.FacePoint(msg.mPosition);
    });
}

void cMission::OnMsgSetMaxSpeed(const cMsgSetMaxSpeed& msg)
{
    // Drops NaN and infinity before they can reach a driver.
    if (!std::isfinite(msg.mSpeed))
    {
        DropWarning(msg, "the speed is not a number");
        return;
    }
    // The limit belongs to the driver, so a unit without one is passed over.
    ForEachNamedUnit<128>(msg, msg.mString, "SetMaxSpeed", [&](cAiUnit& unit) {
        if (cDriver* driver = unit.GetDriver())
            driver->SetMaxSpeed(msg.mSpeed);
    });
}

void cMission::OnMsgAddUnitToFormation(const cMsgAddUnitToFormation& msg)
{
    // With no unit registry there are no formations to join, and the order ends here.
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    // The names are looked up here and not through ForEachNamedUnit, because the count is needed
    // first: if nobody matches, the registry is not asked for the formation at all.
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(msg.mUnitName.AsChar(), found, count, "AddUnitToFormation");
    if (count == 0)
        return;
    cFormation& formation = registry->GetFormation(msg.mFormName.AsChar());
    // Each unit is checked against the sender on its own, so a list may be carried out in part:
    // those the sender runs join and the others are left out.
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]); unit && SenderRuns(msg, *unit))
            (void)formation.AddUnit(unit);
    // 0, a negative number and NaN all mean that the range stays as it is; 25 would set it to 25.
    if (std::isfinite(msg.mRange) && msg.mRange > 0.0f)
        formation.SetRange(msg.mRange);
}

void cMission::OnMsgRemoveUnitFromFormation(const cMsgRemoveUnitFromFormation& msg)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(msg.mUnitName.AsChar(), found, count, "RemoveUnitFromFormation");
    // Mirrors the adding handler: no match means no request for the formation.
    if (count == 0)
        return;
    cFormation& formation = registry->GetFormation(msg.mFormName.AsChar());
    // Again only units that the sender runs are taken out; other members of the list stay in the
    // formation.
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]); unit && SenderRuns(msg, *unit))
            formation.RemoveUnit(unit);
}

void cMission::OnMsgSetTarget(const cMsgSetTarget& msg)
{
    // The targets are looked up once, before the units, and without a sender check, because only
    // the unit that gets the order has to be the sender's.
    cBaseEntity* targets[64] = {};
    int targetCount = 0;
    (void)FindEntitiesByScriptNames64(msg.mTarget.AsChar(), targets, targetCount, "SetTarget (targets)");
    // A name that matches nothing leaves the units with the target they have; this order cannot be
    // used to clear it.
    if (targetCount == 0)
        return;
    ForEachNamedUnit<64>(msg, msg.mUnit, "SetTarget", [&](cAiUnit& unit) {
        // One after the other: the last unit of the list stays the target.
        for (int i = 0; i < targetCount; ++i)
            if (const auto* target = dynamic_cast<const cAiUnit*>(targets[i]))
                unit.SetTarget(target);
    });
}

void cMission::OnMsgAddUnitWeaponTarget(const cMsgAddUnitWeaponTarget& msg)
{
    // Two separate lists are filled, each with room for 64. An empty unit list needs no test of
    // its own, as the loop over it then does nothing.
    cBaseEntity* units[64] = {};
    int unitCount = 0;
    (void)FindEntitiesByScriptNames64(msg.mUnitName.AsChar(), units, unitCount, "AddUnitWeaponTarget");
    cBaseEntity* targets[64] = {};
    int targetCount = 0;
    (void)FindEntitiesByScriptNames64(msg.mTargetName.AsChar(), targets, targetCount, "AddUnitWeaponTarget (targets)");
    // Gives one target to every unit the sender runs. Two units and three targets make six
    // AddWeaponsTarget calls, unlike SetTarget, where only the last target stays.
    const auto addToAll = [&](const cRefTargetEntity* target) {
        for (int i = 0; i < unitCount; ++i)
            if (auto* unit = dynamic_cast<cAiUnit*>(units[i]); unit && SenderRuns(msg, *unit))
                unit->GetWeapons().AddWeaponsTarget(target);
    };
    // The search by object key is made only when no script name matched; a single match by name is
    // enough to skip it.
    if (targetCount == 0)
    {
        // A plain scene object can still be a target by its key.
        if (const cRefTargetEntity* target = FirstReferenceTarget(msg.mTargetName.AsChar()))
            addToAll(target);
        return;
    }
    // No cast is needed here: every cBaseEntity is also a cRefTargetEntity. Targets other than
    // units are therefore accepted, while OnMsgSetTarget takes only a cAiUnit.
    for (int i = 0; i < targetCount; ++i)
        addToAll(targets[i]);
}

void cMission::OnMsgSetUnitForceFire(const cMsgSetUnitForceFire& msg)
{
    // Above 0 means primary, so -1 selects the other weapons. The auto-fire message reads its
    // numbers differently and takes everything but 0 as true.
    const bool primary = msg.mPrimary > 0;
    ForEachNamedUnit<64>(msg, msg.mUnitName, "SetUnitForceFire",
                         [&](cAiUnit& unit) { unit.SetForceFireTarget(primary, msg.mTargetName.AsChar()); });
}

void cMission::OnMsgEnableWeapon(const cMsgEnableWeapon& msg)
{
    // The result is ignored, so a weapon name that a unit does not know causes no warning in this
    // handler.
    ForEachNamedUnit<64>(msg, msg.mString, "SetEnableWeapon", [&](cAiUnit& unit) {
        (void)unit.GetWeapons().EnableWeaponByName(msg.mWeapon.AsChar(), msg.mEnable);
    });
}

void cMission::OnMsgSetAutoFireEnabled(const cMsgSetAutoFireEnabled& msg)
{
    // This is where the message's numbers become true or false. ApplyAutoFire is shared with the
    // local-only path, so a change there affects both.
    ForEachNamedUnit<64>(msg, msg.mUnitName, "SetAutoFireEnabled",
                         [&](cAiUnit& unit) { ApplyAutoFire(unit, msg.mPrimary != 0, msg.mEnabled != 0); });
}

void cMission::OnMsgEnableUnitControlFire(const cMsgEnableUnitControlFire& msg)
{
    // Serves the enabling and the disabling command alike, so messages from either carry the label
    // EnableUnitControlFire.
    ForEachNamedUnit<64>(msg, msg.mUnitEntityKey, "EnableUnitControlFire",
                         [&](cAiUnit& unit) { unit.SetControlFireEnabled(msg.mEnable); });
}

void cMission::OnMsgSetChainExplosion(const cMsgSetChainExplosion& msg)
{
    // Both numbers must be finite, or the chain is not set on any of its members.
    if (!std::isfinite(msg.mSpeed) || !std::isfinite(msg.mRandomSpeedRatio))
    {
        DropWarning(msg, "the chain speed is not a number");
        return;
    }
    // The lookup for 256 names is used here, as a chain can be longer than the lists of most
    // orders. The array lives on this method's stack, so the pointer given to SetChainExplosion is
    // valid only during that call.
    cBaseEntity* chain[256] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames256(msg.mObjKeys.AsChar(), chain, count, "SetChainExplosion");
    // Each member gets the complete list with its count, while the sender check decides only who
    // is set. If three entities match and the sender runs two, there are two calls, each with all
    // three.
    for (int i = 0; i < count; ++i)
        if (chain[i] && SenderRuns(msg, *chain[i]))
            chain[i]->SetChainExplosion(chain, count, msg.mSpeed, msg.mRandomSpeedRatio);
}

// A peer other than the host may order only the units it runs (checked per unit above);
// fires along paths come from the host's script alone.
void cMission::RegisterUnitOrderHandlers()
{
    // None of these handlers asks whether the sender is the host, so each OnMsg method called here
    // has to check the sender for every unit. A new order that skips both checks would let a peer
    // command units it does not run. Without a mission the message is ignored.
    cMsgSetUnitArea::sHandler = [](cMsgSetUnitArea& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitArea(msg);
    };
    cMsgSetUnitBehaviour::sHandler = [](cMsgSetUnitBehaviour& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitBehaviour(msg);
    };
    cMsgSetUnitActionMode::sHandler = [](cMsgSetUnitActionMode& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitActionMode(msg);
    };
    cMsgSetUnitLook::sHandler = [](cMsgSetUnitLook& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitLook(msg);
    };
    cMsgSetMaxSpeed::sHandler = [](cMsgSetMaxSpeed& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetMaxSpeed(msg);
    };
    cMsgAddUnitToFormation::sHandler = [](cMsgAddUnitToFormation& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgAddUnitToFormation(msg);
    };
    cMsgRemoveUnitFromFormation::sHandler = [](cMsgRemoveUnitFromFormation& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgRemoveUnitFromFormation(msg);
    };
    // With a network manager present this is also the way in for this peer's own SetTarget call,
    // which is sent to everyone and not applied directly.
    cMsgSetTarget::sHandler = [](cMsgSetTarget& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetTarget(msg);
    };
    cMsgAddUnitWeaponTarget::sHandler = [](cMsgAddUnitWeaponTarget& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgAddUnitWeaponTarget(msg);
    };
    cMsgSetUnitForceFire::sHandler = [](cMsgSetUnitForceFire& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetUnitForceFire(msg);
    };
    cMsgEnableWeapon::sHandler = [](cMsgEnableWeapon& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgEnableWeapon(msg);
    };
    cMsgSetAutoFireEnabled::sHandler = [](cMsgSetAutoFireEnabled& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetAutoFireEnabled(msg);
    };
    // One handler is enough for both control-fire commands, as they send the same message type.
    cMsgEnableUnitControlFire::sHandler = [](cMsgEnableUnitControlFire& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgEnableUnitControlFire(msg);
    };
    cMsgSetChainExplosion::sHandler = [](cMsgSetChainExplosion& msg, VisBaseEntity_cl*) {
        if (cMission* mission = Mission())
            mission->OnMsgSetChainExplosion(msg);
    };
    // Called last, so that a single call registers the fires along paths together with the unit
    // orders.
    RegisterFireOnPathHandler();
}
