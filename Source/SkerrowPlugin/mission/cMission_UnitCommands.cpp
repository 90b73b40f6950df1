/*
 * Passes script commands on to the units they name and to the radar detection manager, and raises
 * three script events in the other direction. Each unit command resolves its names into at most
 * 256 entities, drops whatever is not a cAiUnit and makes one call on each unit left. The radar
 * setup commands act on one shared manager, while adding or removing a unit goes through the unit
 * itself.
 */
#include "mission/cMission.h"

#include "ai/units/cAiUnit.h"
#include "ai/units/cRadarDetectComponent.h"
#include "mission/ScriptNameLookup.h"

#include <cmath>

namespace
{
// The units the names match, as a script's unit command sees them.
template <class tApply>
void ForEachNamedUnit(const char* names, const char* label, tApply apply)
{
    // The array size matches the 256 in the lookup's name. Only count says how many slots are
    // filled, so names without a match simply skip the loop.
    cBaseEntity* found[256] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames256(names, found, count, label);
    for (int i = 0; i < count; ++i)
        if (auto* unit = dynamic_cast<cAiUnit*>(found[i]))
            apply(*unit);
}
}

void cMission::ForceDamage(const char* sourceNames, const char* targetNames, float damagePerSecond)
{
    ForEachNamedUnit(sourceNames, "ForceDamage (source)", [&](cAiUnit& unit) {
        // A dead unit is still given the force damage if it can respawn; one that is dead for good
        // is skipped.
        if (unit.IsAlive() || unit.CanRespawn())
            (void)unit.AddForceDamage(targetNames, damagePerSecond);
    });
}

void cMission::StopForceDamage(const char* sourceNames, const char* targetNames)
{
    ForEachNamedUnit(sourceNames, "StopForceDamage (source)",
                     [&](cAiUnit& unit) { unit.StopForceDamage(targetNames); });
}

void cMission::SetUnitDeathHPPercentage(const char* unitNames, float percent)
{
    if (!std::isfinite(percent))
        return;
    // The script speaks in percent and the unit in fractions, so 25 becomes 0.25. Only NaN and
    // infinity are stopped above; other values pass as given.
    ForEachNamedUnit(unitNames, "SetUnitDeathHPPercentage",
                     [&](cAiUnit& unit) { unit.SetDeathHPFraction(percent * 0.01f); });
}

void cMission::SetUnitCanReceiveImpulse(const char* unitNames, bool on)
{
    ForEachNamedUnit(unitNames, "SetUnitCanReceiveImpulse", [&](cAiUnit& unit) { unit.SetCanReceiveImpulse(on); });
}

void cMission::InitRadarDetect(float maximum, float drainRatePerSecond)
{
    cRadarDetectComponentManager::Instance().Init(maximum, drainRatePerSecond);
}

void cMission::DeInitRadarDetect() { cRadarDetectComponentManager::Instance().DeInit(); }

void cMission::AddUnitToRadarDetect(const char* unitNames, float minimumHeight, float fillRatePerSecond)
{
    if (!std::isfinite(minimumHeight) || !std::isfinite(fillRatePerSecond))
        return;
    ForEachNamedUnit(unitNames, "AddUnitToRadarDetect: pUnitEntityKey",
                     [&](cAiUnit& unit) { (void)unit.AddToRadarDetect(minimumHeight, fillRatePerSecond); });
}

void cMission::RemoveUnitFromRadarDetect(const char* unitNames)
{
    ForEachNamedUnit(unitNames, "RemoveUnitFromRadarDetect", [&](cAiUnit& unit) { unit.RemoveFromRadarDetect(); });
}

void cMission::RaiseRadarDetected()
{
    (void)CallScriptFunction("Event_RadarDetected", "*");
}

void cMission::RaiseBuildingAlert(const char* objectKey, const char* scriptId)
{
    (void)CallScriptFunction("Event_BuildingAlert", "*ss", objectKey ? objectKey : "", scriptId ? scriptId : "");
}

void cMission::RaiseAirPlaneOnPathCompleted(const char* objectKey, const char* scriptId)
{
    (void)CallScriptFunction("Event_AirPlaneOnPathCompleted", "*ss", objectKey ? objectKey : "",
                             scriptId ? scriptId : "");
}
