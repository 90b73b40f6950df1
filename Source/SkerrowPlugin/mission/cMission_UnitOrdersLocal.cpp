// The script's orders to units that stay on the peer that gives them: random path areas,
// speed shares, ranges, target priorities, formation settings, trains, player tank areas,
// weapon targets and selections, the players' lock list and secondary weapons.
#include "mission/cMission.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cFormation.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankDriver.h"
#include "ai/ground/cTrainAI.h"
#include "ai/ground/cTrainDriver.h"
#include "ai/units/cUnitRegistry.h"
#include "ai/units/cUnitWeapons.h"
#include "entities/cBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "player/cPlayer.h"
#include "weapons/cWeapon.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <cmath>
#include <cstring>

namespace
{
// A null script string becomes an empty one, so the lookups below get a valid pointer whatever the
// script passes.
const char* Text(const char* text) { return text ? text : ""; }

constexpr int COOP_PLAY_MODE = 1;

// Wagons behind one car: a broken chain that loops ends here.
constexpr int MAX_TRAIN_CARS = 256;

// Looks the names up once into a fixed array of N slots, then calls visit for the entities that
// are cAiUnit, in the order found. Other entity kinds and null slots fail the cast and are passed
// over without a message. The lookup's return value is dropped, so callers can't tell an empty
// match from a full one. The label names the script command to the lookup.
template <int N, class tVisit>
void ForEachUnit(const char* names, const char* label, tVisit visit)
{
    cBaseEntity* found[N] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames(Text(names), found, count, N, label);
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            visit(*unit);
}

// Scans the engine's entity list rather than the unit registry, so it also reaches entities that
// are no units. The key must match exactly, including case, and a null or empty key visits
// nothing. The count is read again on each pass while the index only climbs, so a visitor that
// adds or removes entities changes what the scan sees.
template <class tVisit>
void ForEachWithObjectKey(const char* key, tVisit visit)
{
    if (!key || key[0] == '\0')
        return;
    VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        VisBaseEntity_cl* entity = game.GetEntity(i);
        const char* objectKey = entity ? entity->GetObjectKey() : nullptr;
        if (objectKey && std::strcmp(objectKey, key) == 0)
            visit(*entity);
    }
}

cRefTargetEntity* FirstReferenceTarget(const char* key)
{
    cRefTargetEntity* first = nullptr;
    // Kept apart from first because the cast can give null. Only the first entity with the key
    // counts: if it is of another type the result is null, even when a later entity with the same
    // key is a reference target.
    bool seen = false;
    ForEachWithObjectKey(key, [&](VisBaseEntity_cl& entity) {
        if (!seen)
            first = dynamic_cast<cRefTargetEntity*>(&entity);
        seen = true;
    });
    return first;
}
}

void cMission::AddUnitRandomPathArea(const char* names, const char* area)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    // The area is resolved once, before the units are looked up. An unknown key or an area of
    // another type leaves found null, and the order is dropped.
    const auto* found = registry ? dynamic_cast<const cAiArea*>(registry->FindAreaByObjectKey(Text(area))) : nullptr;
    if (!found)
        return;
    ForEachUnit<64>(names, "AddUnitRandomPathArea", [&](cAiUnit& unit) { unit.AddRandomPathArea(found); });
}

void cMission::SetMaxSpeedPercent(const char* names, float percent)
{
    if (!std::isfinite(percent))
        return;
    ForEachUnit<64>(names, "SetMaxSpeedPercent", [&](cAiUnit& unit) {
        // The script gives percent and the driver takes a factor: 50 becomes 0.5 and 150 becomes
        // 1.5. Nothing is clamped here, and units without a driver are skipped.
        if (cDriver* driver = unit.GetDriver())
            driver->SetSpeedMultiplier(percent * 0.01f);
    });
}

void cMission::SetUnitRange(const char* names, float range)
{
    if (!std::isfinite(range))
        return;
    ForEachUnit<256>(names, "SetUnitRange", [&](cAiUnit& unit) { unit.SetUnitRange(range); });
}

void cMission::SetTargetPriority(const char* units, const char* targets, int priority)
{
    // Targets are looked up once and then applied to each unit, so 3 units and 4 targets make 12
    // priority entries at most. Targets that are not units are skipped.
    cBaseEntity* found[64] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames64(Text(targets), found, count, "SetTargetPriority (targets)");
    ForEachUnit<64>(units, "SetTargetPriority", [&](cAiUnit& unit) {
        for (int i = 0; i < count; ++i)
            if (const auto* target = dynamic_cast<const cAiUnit*>(found[i]))
                unit.SetTargetPriority(target, priority);
        // The unit's target selection runs with the new priorities.
        (void)unit.GetTarget();
    });
}

void cMission::SetFormationRange(const char* formation, float range)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (registry && std::isfinite(range))
        registry->GetFormation(Text(formation)).SetRange(range);
}

void cMission::SetFormationKeepDistance(const char* formation, bool keep, float distance)
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->GetFormation(Text(formation)).SetKeepDistance(keep, distance);
}

void cMission::SetTrainPathIndex(const char* names, int index)
{
    // The driver itself judges the index and returns false when it refuses it. The warning then
    // comes once for each refused train, while units that are no trains, or have no driver, are
    // passed over silently.
    ForEachUnit<64>(names, "SetTrainPathIndex", [&](cAiUnit& unit) {
        auto* train = dynamic_cast<cTrainAI*>(&unit);
        cTrainDriver* driver = train ? train->GetTrainDriver() : nullptr;
        if (driver && !driver->SetTrainPathIndex(index))
            VisError_cl::Get().Warning("SetTrainPathIndex %s: path index %d is not one of 0 to %d",
                                       VPrintableText(unit.GetObjectKey()).c_str(), index,
                                       cTrainDriver::PATH_TABLE_COUNT - 1);
    });
}

void cMission::InitTrainSpeed(const char* names, float speed)
{
    if (!std::isfinite(speed))
        return;
    ForEachUnit<128>(names, "InitTrainSpeed", [&](cAiUnit& unit) {
        auto* car = dynamic_cast<cTrainAI*>(&unit);
        // Starts at the named car and follows the rear links, so wagons in front of it keep their
        // speed. Naming the front car therefore covers the whole chain, up to MAX_TRAIN_CARS. A
        // car without a driver is skipped but the walk goes on behind it.
        for (int cars = 0; car && cars < MAX_TRAIN_CARS; ++cars, car = car->GetRearWagon())
            if (cTrainDriver* driver = car->GetTrainDriver())
                driver->TakeSpeed(speed);
    });
}

void cMission::TeleportTrain(const char* names, const char* path, const VisVector_cl& position, bool halted)
{
    // An empty or unknown path ends the order without a warning, before any unit is looked up.
    VisPath_cl* rail = path && path[0] != '\0' ? VisScene_cl::Get().SearchPath(path) : nullptr;
    if (!rail)
        return;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        VisError_cl::Get().Warning("TeleportTrain %s: the position is not a number; nothing moves",
                                   VPrintableText(names).c_str());
        return;
    }
    const VisVector_cl place(position.x, position.y, position.z);
    ForEachUnit<128>(names, "TeleportTrain", [&](cAiUnit& unit) {
        auto* train = dynamic_cast<cTrainAI*>(&unit);
        if (!train)
            return;
        // The rail is set first so that Teleport runs with the new path already in place. Only the
        // named car gets these two calls; the loop below handles the wagons behind it.
        train->SetRail(rail);
        train->Teleport(place);
        auto* car = train;
        for (int cars = 0; car && cars < MAX_TRAIN_CARS; ++cars, car = car->GetRearWagon())
        {
            // The halted flag follows the script, but each driver is stopped either way, so a
            // train that is not halted also arrives stopped.
            car->SetHalted(halted);
            if (cTrainDriver* driver = car->GetTrainDriver())
                driver->Stop(true);
        }
    });
}

void cMission::RemovePlayerTankMovementArea(const char* area)
{
    // Unlike the reference target lookup, this takes every entity with the key, so several spline
    // areas sharing one key are all unlisted.
    ForEachWithObjectKey(area, [this](VisBaseEntity_cl& entity) {
        if (const auto* spline = dynamic_cast<const cSplinePathArea*>(&entity))
            UnlistPlayerTankMovementArea(spline);
    });
}

void cMission::RemoveUnitWeaponTarget(const char* units, const char* target)
{
    const cRefTargetEntity* found = FirstReferenceTarget(target);
    if (!found)
        return;
    ForEachUnit<64>(units, "RemoveUnitWeaponTarget",
                    [&](cAiUnit& unit) { unit.GetWeapons().RemoveWeaponsTarget(found); });
}

void cMission::SetUnitWeaponTargetArea(const char* units, const char* area)
{
    ForEachUnit<64>(units, "SetUnitWeaponTargetArea", [&](cAiUnit& unit) { (void)unit.AddWeaponsAreaTarget(Text(area)); });
}

void cMission::ClearUnitWeaponTargetArea(const char* units)
{
    // Every target of the lists goes, not only the areas.
    ForEachUnit<64>(units, "ClearUnitWeaponTargetArea", [](cAiUnit& unit) {
        unit.GetWeapons().ForEachWeapon([](cWeapon& weapon) { weapon.ClearTargetList(); });
    });
}

void cMission::SelectUnitPrimaryWeapon(const char* units, int group)
{
    ForEachUnit<64>(units, "SelectUnitPrimaryWeapon", [&](cAiUnit& unit) {
        // True picks the primary weapons; the secondary order below passes false. Dead units keep
        // their selection.
        if (unit.IsAlive())
            (void)unit.GetWeapons().SelectWeaponGroup(true, group, 0);
    });
}

void cMission::SelectUnitSecondaryWeapon(const char* units, int group)
{
    ForEachUnit<64>(units, "SelectUnitSecondaryWeapon", [&](cAiUnit& unit) {
        if (unit.IsAlive())
            (void)unit.GetWeapons().SelectWeaponGroup(false, group, 0);
    });
}

void cMission::ClearPlayerLockObjects()
{
    if (cUnitRegistry* registry = cUnitRegistry::Instance())
        registry->ClearPlayerLockObjects();
}

void cMission::AddObjectToPlayerLock(const char* names)
{
    cUnitRegistry* registry = cUnitRegistry::Instance();
    if (!registry)
        return;
    cBaseEntity* found[128] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames128(Text(names), found, count, "AddObjectToPlayerLock");
    // Units are left out on purpose of this list: only living entities that are not cAiUnit are
    // added.
    for (int i = 0; i < count; ++i)
        if (found[i] && found[i]->IsAlive() && !dynamic_cast<cAiUnit*>(found[i]))
            (void)registry->AddPlayerLockObject(*found[i]);
}

void cMission::SetEnableSecondaryWeapon(const char* units, int enable)
{
    ForEachUnit<64>(units, "SetEnableSecondaryWeapon", [&](cAiUnit& unit) {
        cUnitWeapons& weapons = unit.GetWeapons();
        weapons.SetSecondaryWeaponsAllowed(enable != 0);
        // Enabling also turns secondary fire on if it was off. Disabling only withdraws the
        // permission and leaves the fire flag as it was. ApplyActionMode comes last in both cases,
        // so it runs with the new flags.
        if (enable != 0 && !weapons.IsSecondaryFireEnabled())
            weapons.SetSecondaryFireEnabled(true);
        unit.ApplyActionMode();
    });
}

void cMission::SetChaffEnabledForPlayer(bool enable)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    cPlayer* second = game.GetPlayer(1);
    const bool coop = game.GetPlayerMode() == COOP_PLAY_MODE;
    // In coop the first player is taken when its role bits include the gunner; in all other cases
    // the second player is, which may be null. If this is also the driving player, the second call
    // just repeats the same value.
    cPlayer* gunning = coop && first && (first->GetRole() & cPlayer::ROLE_GUNNER) != 0 ? first : second;
    if (cPlayer* driving = GetDrivingPlayer())
        driving->SetChaffEnabled(enable);
    if (gunning)
        gunning->SetChaffEnabled(enable);
}

void cMission::ResetUnitOrders()
{
    ClearFireOnPath();
    // The next level's script names its own player-tank areas.
    ClearPlayerTankMovementAreas();
    MyGameManager& game = MyGameManager::GlobalManager();
    // Chaff goes back on for both player slots, undoing an earlier SetChaffEnabledForPlayer(false)
    // whichever role each player had. Empty slots are skipped.
    for (int slot = 0; slot < 2; ++slot)
        if (cPlayer* player = game.GetPlayer(slot))
            player->SetChaffEnabled(true);
}
