// The script's unit state commands that act on this peer only: water, collisions, physics
// bodies, pickups, score and destruction direction.
#include "mission/cMission.h"

#include "ai/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "mission/MissionReplication.h"
#include "mission/ScriptNameLookup.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisVector_cl.h"

#include <cmath>

namespace
{
const char* Text(const char* text) { return text ? text : ""; }

bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

template <class tVisit>
void ForEach64(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, label);
    for (int i = 0; i < count; ++i)
        visit(*found[i]);
}
}

void cMission::UnmountUnit(const char* names)
{
    // Nothing dismounts here; the lookup still reports names that match nothing.
    cBaseEntity* found[128] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(Text(names), found, count, "UnmountUnit");
}

bool cMission::IsUnderWater(const char* names)
{
    const float water = GetWaterHeight();
    bool under = false;
    ForEach64(names, "IsUnderWater", [&](cBaseEntity& entity) {
        under = under || (entity.IsAlive() && entity.GetPosition().z < water);
    });
    return under;
}

void cMission::SetDestroyDirection(const char* names, const VisVector_cl& direction)
{
    // A direction that is no number would poison the wreck's launch.
    if (!IsFinite(direction))
    {
        VisError_cl::Get().Warning("SetDestroyDirection %s: the direction is not a number; nothing changes", Text(names));
        return;
    }
    const VisVector_cl kept(direction.x, direction.y, direction.z, 1.0f);
    ForEach64(names, "SetDestroyDirection", [&](cBaseEntity& entity) { entity.SetDestroyDirection(kept); });
}

void cMission::SetScoreValue(const char* names, float value)
{
    if (!std::isfinite(value))
        return;
    ForEach64(names, "SetScoreValue", [&](cBaseEntity& entity) { entity.SetScoreValue(value); });
}

void cMission::SetCollisionGroup(const char* names, int group)
{
    // A group outside the engine's 32 is refused by the entity itself.
    ForEach64(names, "SetCollisionGroup", [&](cBaseEntity& entity) { entity.SetCollisionGroup(group, true); });
}

void cMission::TurnCollisionOn(const char* names, int on)
{
    ForEach64(names, "TurnCollisionOn", [&](cBaseEntity& entity) {
        auto* unit = dynamic_cast<cAiUnit*>(&entity);
        if (!unit)
            return;
        if (on)
            unit->EnableCollision();
        else
            unit->DisableCollision(false);
    });
}

void cMission::SetUnitCanRemovePhysx(const char* names, bool canRemove)
{
    cBaseEntity* found[256] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames256(Text(names), found, count, "SetUnitCanRemovePhysx");
    for (int i = 0; i < count; ++i)
        found[i]->SetCanRemovePhysics(canRemove);
}

void cMission::SetPickupType(const char* names, int type)
{
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(names), found, count, "SetPickupType");
    if (count > 0)
    {
        for (int i = 0; i < count; ++i)
            found[i]->SetPickupType(type);
        return;
    }
    // Crates and other plain bodies are no registered units: they answer to their object key.
    MissionReplication_ForEachOfKey<cPhysXEntity>(Text(names), [&](cPhysXEntity& entity) { entity.SetPickupType(type); });
}
