// The script's helicopter commands that stay on this peer: configuration, flight tuning,
// path-flight speeds and the winch.
#include "mission/cMission.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "entities/cBaseEntity.h"
#include "entities/cPhysXEntity.h"
#include "mission/ScriptNameLookup.h"

#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cmath>
#include <cstring>

namespace
{
// Picking up and dropping both switch to this one state machine; the target set beforehand
// differs.
constexpr int WINCH_BEHAVIOUR = 29;
constexpr int32_t DISTURBANCE_WANDER = 1;   // the damaged helicopter's spinning wander

// Turns null into an empty string, so that strcmp and the first-character tests below can read the
// result without a check of their own.
const char* Text(const char* text) { return text ? text : ""; }

// Every helicopter the names resolve to (64 at most), in order.
template <class tVisit>
void ForEachHeli(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, label);
    // The lookup may resolve names to other kinds of entities; the cast leaves those out, so
    // visitors receive helicopters only.
    for (int i = 0; i < count; ++i)
        if (auto* heli = dynamic_cast<cHeliAI*>(found[i]))
            visit(*heli);
}

// Builds on ForEachHeli and passes over helicopters that have no driver at the moment. A setting
// given to such a helicopter is not kept for later.
template <class tVisit>
void ForEachHeliDriver(const char* names, const char* label, tVisit visit)
{
    ForEachHeli(names, label, [&](cHeliAI& heli) {
        if (cHeliDriver* driver = heli.GetHeliDriver())
            visit(*driver);
    });
}

// Keeps NaN and infinity out of the flight values, where they would spread through any arithmetic
// done with them.
bool Finite(float value) { return std::isfinite(value); }
}

void cMission::ChangeHeliConfig(const char* names, const char* settingsKey)
{
    // An empty key ends the command before any name is resolved, so every helicopter keeps its
    // present configuration.
    if (Text(settingsKey)[0] == '\0')
        return;
    ForEachHeli(names, "ChangeHeliConfig", [&](cHeliAI& heli) { (void)heli.ChangeConfig(settingsKey); });
}

void cMission::SetManeuverConfig(const char* names, int type, const char* section)
{
    ForEachHeliDriver(names, "SetManeuverConfig",
                      [&](cHeliDriver& driver) { driver.ConfigureManeuver(type, Text(section), true); });
}

void cMission::SetHeliIdealFlyingAlt(const char* names, float altitude)
{
    if (!Finite(altitude))
        return;
    ForEachHeliDriver(names, "SetHeliIdealFlyingAlt", [&](cHeliDriver& driver) { driver.mIdealFlyingAltitude = altitude; });
}

void cMission::SetHeliMinimumFlyingAlt(const char* names, float altitude)
{
    if (!Finite(altitude))
        return;
    ForEachHeliDriver(names, "SetHeliMinimumFlyingAlt",
                      [&](cHeliDriver& driver) { driver.mMinimumFlyingAltitude = altitude; });
}

// Mode and distance are taken independently: the mode is set on each driver found even when the
// distance is refused.
void cMission::SetHeliTurnToTargetEnabled(const char* names, const char* mode, float distance)
{
    const char* word = Text(mode);
    // The comparison is exact and case-sensitive. "true" and "false" force the behaviour, while
    // any other word, such as "True" or an empty one, selects the FSM value.
    const int32_t value = std::strcmp(word, "true") == 0    ? cHeliDriver::TURN_TO_TARGET_TRUE
                          : std::strcmp(word, "false") == 0 ? cHeliDriver::TURN_TO_TARGET_FALSE
                                                            : cHeliDriver::TURN_TO_TARGET_FSM;
    ForEachHeliDriver(names, "SetHeliTurnToTargetEnabled", [&](cHeliDriver& driver) {
        driver.mTurnToTargetMode = value;
        // A negative or non-finite distance leaves the driver's present distance as it was, which
        // lets a script change the mode alone.
        if (Finite(distance) && distance >= 0.0f)
            driver.mTurnToTargetDist = distance;
    });
}

void cMission::SetHeliDamagedControl(const char* names, const float (&values)[5])
{
    // All five values are tested before the first driver is touched, so a bad one never leaves
    // some helicopters wandering and others not.
    for (float value : values)
        if (!Finite(value))
            return;
    ForEachHeliDriver(names, "SetHeliDamagedControl", [&](cHeliDriver& driver) {
        driver.StartWander(values[0], values[1], values[2], values[3], values[4]);
    });
}

// Ends a wander only where one is running. A driver in another disturbance state is left alone,
// unlike in ClearAnyHeliControlModifier, which calls StopWander whatever the state is.
void cMission::ClearHeliDamagedControl(const char* names)
{
    ForEachHeliDriver(names, "ClearHeliDamagedControl", [](cHeliDriver& driver) {
        if (driver.mDisturbanceState == DISTURBANCE_WANDER)
            driver.StopWander();
    });
}

void cMission::ClearAnyHeliControlModifier(const char* names)
{
    ForEachHeliDriver(names, "ClearAnyHeliControlModifier", [](cHeliDriver& driver) { driver.StopWander(); });
}

void cMission::SetHeliMoveOnPathSpeed(const char* names, float speed, float acceleration, float seconds)
{
    if (!Finite(speed) || !Finite(acceleration) || !Finite(seconds))
        return;
    ForEachHeli(names, "SetHeliMoveOnPathSpeed", [&](cHeliAI& heli) {
        cHeliPathMove& move = heli.GetPathMove();
        // Speed and acceleration are given only to a path flight already under way;
        // ChangeHeliMoveOnPathSpeed passes its speed on without this test.
        if (!move.IsActive())
            return;
        move.SetSpeed(speed, seconds);
        move.SetAcceleration(acceleration);
    });
}

void cMission::ChangeHeliMoveOnPathSpeed(const char* names, float speed, float seconds)
{
    if (!Finite(speed) || !Finite(seconds))
        return;
    ForEachHeli(names, "ChangeHeliMoveOnPathSpeed", [&](cHeliAI& heli) { heli.GetPathMove().SetSpeed(speed, seconds); });
}

void cMission::ChangeHeliMoveOnPathLookMode(const char* names, int mode, float seconds)
{
    if (!Finite(seconds))
        return;
    // Any mode other than 0 counts as on, so 1 and -1 have the same effect.
    ForEachHeli(names, "ChangeHeliMoveOnPathLookMode",
                [&](cHeliAI& heli) { heli.GetPathMove().ChangeLookMode(mode != 0, seconds); });
}

// ---- The winch

cHeliAI* cMission::FindWinchHelicopter(const char* name) const
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry || Text(name)[0] == '\0')
        return nullptr;
    // The object key takes precedence. If it finds nothing, or a unit that is no helicopter, the
    // same name is tried as a script id, and that result too must be a helicopter. Null therefore
    // covers a missing registry, an empty name and a failed search alike.
    if (auto* heli = dynamic_cast<cHeliAI*>(registry->FindUnitByObjectKey(name)))
        return heli;
    return dynamic_cast<cHeliAI*>(registry->FindEntityByScriptId(name));
}

// Takes a single helicopter name through FindWinchHelicopter, not a name list as the flight
// commands do. A name that finds none leaves everything unchanged.
void cMission::SetEnableWinch(const char* heliName, int mode)
{
    if (cHeliAI* heli = FindWinchHelicopter(heliName))
        heli->SetHeliFlag(cHeliAI::FLAG_WINCH_ENABLED, mode != 0);
}

void cMission::ControlWinch(const char* heliName)
{
    if (cHeliAI* heli = FindWinchHelicopter(heliName))
        heli->ToggleWinch();
}

void cMission::AttachToWinch(const char* heliName, const char* objectKey)
{
    cHeliAI* heli = FindWinchHelicopter(heliName);
    if (!heli || Text(objectKey)[0] == '\0')
        return;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        // The cast also turns a null slot into null, so empty entries and entities of other types
        // both end up without a key and are passed over.
        auto* entity = dynamic_cast<cPhysXEntity*>(game.GetEntity(i));
        const char* key = entity ? entity->GetObjectKey() : nullptr;
        // The scan goes on after a match, so each physics entity with this key is offered in scene
        // order. The helicopter itself is excluded, since it may carry the same key and must not
        // hang on its own winch.
        if (key && std::strcmp(key, objectKey) == 0 && entity != heli)
            heli->AttachToWinch(entity);
    }
}

void cMission::SetHeliWinchState(const char* names, int state)
{
    // Lowered and lowering put the rope out; retracted and raising take it in.
    const bool out = state == cHeliAI::WINCH_LOWERED || state == cHeliAI::WINCH_LOWERING;
    ForEachHeli(names, "SetHeliWinchState", [&](cHeliAI& heli) {
        if (heli.IsAlive())
            heli.SetWinchDeployed(out);
    });
}

void cMission::HeliReleaseWinch(const char* names)
{
    ForEachHeli(names, "HeliReleaseWinch", [&](cHeliAI& heli) {
        // The load is fetched before the drop because its pickup type is changed afterwards, when
        // the helicopter can no longer be relied on to name it.
        if (auto* object = dynamic_cast<cPhysXEntity*>(heli.GetWinchedEntity()))
        {
            heli.DropWinched();
            // Type 0 means no pickup. SetHeliWinchUpObjectBehaviour passes over such objects, so
            // the released load is not chosen again until SetPickupType gives it another type.
            object->SetPickupType(0);
        }
    });
}

void cMission::SetHeliWinchUpObjectBehaviour(const char* heliNames, const char* objectNames)
{
    cBaseEntity* objects[64] = {};
    int objectCount = 0;
    (void)FindEntitiesByScriptNames64(Text(objectNames), objects, objectCount, "SetHeliWinchUpObjectBehaviour");
    cBaseEntity* helis[64] = {};
    int heliCount = 0;
    (void)FindEntitiesByScriptNames64(Text(heliNames), helis, heliCount, "SetHeliWinchUpObjectBehaviour");
    for (int h = 0; h < heliCount; ++h)
    {
        auto* heli = dynamic_cast<cHeliAI*>(helis[h]);
        if (!heli)
            continue;
        // One helicopter already carrying a load ends the round: the later ones wait.
        if (heli->GetWinchedEntity())
            return;
        for (int o = 0; o < objectCount; ++o)
        {
            cBaseEntity* object = objects[o];
            // The order of the object names decides: if the first is dead, the second has type 0
            // and the third is alive with type 3, the third becomes the target. With no suitable
            // object the helicopter's state machine is not changed.
            if (object && object->IsAlive() && object->GetPickupType() != 0)
            {
                // The target is set before the switch so that it is already in place when the
                // state machine starts.
                heli->SetWinchUpTarget(object);
                (void)heli->ChangeStateMachine(WINCH_BEHAVIOUR, false);
                break;
            }
        }
    }
}

void cMission::SetHeliDropObjectToAreaBehaviour(const char* heliNames, const char* areaName)
{
    auto* area = dynamic_cast<cRefTargetEntity*>(FindEntity(areaName));
    cBaseEntity* helis[64] = {};
    int heliCount = 0;
    (void)FindEntitiesByScriptNames64(Text(heliNames), helis, heliCount, "SetHeliDropObjectToAreaBehaviour");
    for (int h = 0; h < heliCount; ++h)
    {
        auto* heli = dynamic_cast<cHeliAI*>(helis[h]);
        if (!heli)
            continue;
        // The round ends at the first helicopter that carries nothing.
        if (!heli->GetWinchedEntity())
            return;
        heli->SetDropTarget(area);
        (void)heli->ChangeStateMachine(WINCH_BEHAVIOUR, false);
    }
}

VisBaseEntity_cl* cMission::GetWinchPickup(const char* heliName) const
{
    const cHeliAI* heli = FindWinchHelicopter(heliName);
    // Null means either that no helicopter was found or that it carries nothing; the caller cannot
    // tell which.
    return heli ? heli->GetWinchedEntity() : nullptr;
}
