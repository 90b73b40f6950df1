/*
 * Changes a vehicle's hit points and reports kills to the platform. UnitHP_Change takes the health
 * before and after the entity's own change and hands both to UnitHP_AchievementEvents, which
 * decides by the crossing of the death threshold alone. No record of reported kills is kept here.
 */
#include "ai/units/UnitHPChange.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "net/cPlatformManager.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int ACHIEVEMENT_EVENT_VEHICLE_DOWN = 14;
constexpr int ACHIEVEMENT_EVENT_MINI_BOSS_DOWN = 15;
}

bool UnitHP_CountsAsHostileKill(const cAiUnit& unit)
{
    return !unit.IsPlayerControlled() && unit.CountsAsEnemy();
}

int UnitHP_AchievementEvents(const cAiUnit& unit, float before, float after, bool fromPlayer, int (&outEvents)[2])
{
    if (!fromPlayer || !UnitHP_CountsAsHostileKill(unit))
        return 0;
    const float deathHP = unit.GetDeathHPFraction() * unit.GetMaxHP();
    // Negated so that a NaN fails the test. With 200 maximum HP and a fraction of 0.25 the
    // threshold is 50: 60 to 50 counts, 50 to 40 does not.
    if (!(before > deathHP) || !(after <= deathHP))
        return 0;
    int count = 0;
    outEvents[count++] = ACHIEVEMENT_EVENT_VEHICLE_DOWN;
    const cAiActorClass* actorClass = unit.GetActorClass();
    if (actorClass && actorClass->mMiniBoss)
        outEvents[count++] = ACHIEVEMENT_EVENT_MINI_BOSS_DOWN;
    return count;
}

float UnitHP_Change(cAiUnit& unit, int percent, const VisVector_cl& position, bool fromPlayer)
{
    const float before = unit.GetHPToChange();
    const float after = unit.cBaseEntity::ChangeHP(percent, position, fromPlayer);
    int events[2] = {};
    const int count = UnitHP_AchievementEvents(unit, before, after, fromPlayer, events);
    if (cPlatformManager* platform = count > 0 ? cPlatformManager::Instance() : nullptr)
        for (int i = 0; i < count; ++i)
            platform->ReportAchievementEvent(events[i], 1);
    return after;
}

void cAiUnit::SetDeathHPFraction(float fraction)
{
    // NaN would pass through the clamp unchanged, so a non-finite fraction leaves the old one.
    if (std::isfinite(fraction))
        mDeathHPFraction = std::clamp(fraction, 0.0f, 1.0f);
}
