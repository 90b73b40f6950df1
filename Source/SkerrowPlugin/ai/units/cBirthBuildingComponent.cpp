/*
 * Holds a unit in its birth building until it has a target, then sends it out.
 * AddBirthBuildingRecord creates the record and pauses the unit's state machine; Update finds the
 * building, puts the unit there, waits for a target and then for the driver to stop.
 * EndBirthFromBuilding resumes the state machine, and the record is removed next to that call.
 * BirthBuildings_OnBuildingDestroyed ends the same wait from the building's side.
 */
#include "ai/units/cBirthBuildingComponent.h"

#include "MyGameManager.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/DebugLog.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/ScriptNameLookup.h"
#include "mission/cMission.h"

#include <cstring>
#include <vector>

template class tComponentManager2<cBirthBuildingComponent>;

namespace
{
// Takes the first match when several entities fit, and gives null when none does.
cBaseEntity* FirstNamed(const char* names)
{
    cBaseEntity* found[4] = {};
    int count = 0;
    (void)FindEntitiesByScriptNames4(names, found, count, "mBirthBuilding");
    return count > 0 ? found[0] : nullptr;
}

void RemoveRecord(const cBirthBuildingComponent& record)
{
    BirthBuilding_GetManager().Remove(record.mIndex, record.mSerial, true);
}
}

tComponentManager2<cBirthBuildingComponent>& BirthBuilding_GetManager()
{
    return tComponentManager2<cBirthBuildingComponent>::Instance("BirthBuildingComponent", 512);
}

void cBirthBuildingComponent::Update(float)
{
    cAiUnit* unit = mOwner;
    if (!unit || unit->GetBirthBuildingName().IsEmpty())
        return;
    if (mBuildingToResolve)
    {
        // The cast turns a match of another entity type into null, so it is handled like a missing
        // building.
        auto* building = dynamic_cast<cStaticBaseEntity*>(FirstNamed(unit->GetBirthBuildingName().AsChar()));
        if (!building)
        {
            // Logged before EndBirthFromBuilding, which empties the name printed here.
            DebugLog("Birth building %s of unit %s not found: the unit is born where it stands",
                     unit->GetBirthBuildingName().AsChar(), unit->GetObjectKey());
            unit->EndBirthFromBuilding();
            RemoveRecord(*this);
            return;
        }
        if (!building->IsAlive())
        {
            // The building died before the unit was placed in it, so the unit loses its respawns
            // and the notice is queued.
            unit->SetRespawnCount(0);
            (void)EntityNotifyQueue_Push(unit, 0, "BirthBuilding");
            RemoveRecord(*this);
            return;
        }
        // Inside: at the building, standing still, in its cover when it has one.
        cUnitPathFollower* follower = unit->GetPathFollower();
        if (!follower || !follower->EnterCoverAt(building))
        {
            unit->Teleport(building->GetPosition());
            unit->StopDriver();
        }
        unit->SetBirthBuildingEntity(building);
        // Cleared so that the lookup and the placing happen once. The return leaves the target
        // test to a later update.
        mBuildingToResolve = 0;
        return;
    }
    if (!unit->GetTarget())
        return;
    if (!mLeaving)
    {
        // The way out: the cover's exit route when the follower plans one, else straight out.
        cRoutePointList route;
        if (cUnitPathFollower* follower = unit->GetPathFollower(); follower && follower->PlanCoverExit(route))
            if (cDriver* driver = unit->GetDriver())
            {
                driver->GetRoute() = route;
                driver->StartRoute(false);
            }
        // Set even when no route was planned, so the exit is planned a single time. Without a
        // route or a moving driver, the lines below end the birth in this same update.
        mLeaving = 1;
    }
    if (const cDriver* driver = unit->GetDriver(); driver && driver->IsMoving())
        return;
    unit->EndBirthFromBuilding();
    RemoveRecord(*this);
}

void BirthBuildings_OnBuildingDestroyed(const cStaticBaseEntity& building)
{
    tComponentManager2<cBirthBuildingComponent>& manager = BirthBuilding_GetManager();
    const char* key = building.GetObjectKey();
    // Owners are collected first because the second loop removes records, which must not happen
    // while the record array is being walked.
    std::vector<cAiUnit*> owners;
    const tComponentArray<cBirthBuildingComponent>& records = manager.GetRecords();
    for (uint32_t pos = 0; pos < records.GetCount(); ++pos)
    {
        cAiUnit* owner = records.At(pos).mOwner;
        // The level may name the building by its script id as well as by its key.
        if (owner && records.At(pos).mIndex >= 0 &&
            (owner->GetBirthBuildingName() == key || owner->GetBirthBuildingName() == building.GetScriptId()))
            owners.push_back(owner);
    }
    for (cAiUnit* unit : owners)
    {
        unit->EndBirthFromBuilding();
        unit->SetRespawnTime(0.0f);
        unit->SetRespawnCount(0);
        unit->RemoveBirthBuildingRecord();
        // A unit that is already out, or already dead, only loses its respawns and its record; the
        // kill below is for a living, inactive one.
        if (unit->IsActive() || !unit->IsAlive())
            continue;
        // Still inside: it dies with the building, without a death of its own.
        unit->KillInsideBuilding();
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->AddKilledUnit(unit->GetHandle().GetIndex(), unit->GetHandle().GetSerial());
    }
}

cBaseEntity* cAiUnit::GetBirthBuildingEntity() const
{
    return dynamic_cast<cBaseEntity*>(mBirthBuildingEntity.Get());
}

void cAiUnit::SetBirthBuildingEntity(const cBaseEntity* building) { mBirthBuildingEntity.Set(building); }

bool cAiUnit::HasBirthBuildingRecord() const { return mBirthBuildingRecord && mBirthBuildingRecord->Get(); }

// Can be called again while a record exists: that record is kept, and the building's mark and the
// pause are simply applied once more. On false neither has been applied.
bool cAiUnit::AddBirthBuildingRecord()
{
    (void)BirthBuilding_GetManager();
    if (!mBirthBuildingRecord)
        mBirthBuildingRecord = std::make_unique<tComponentHandle<cBirthBuildingComponent>>(this);
    if (!mBirthBuildingRecord->Get() && !mBirthBuildingRecord->Create())
        return false;   // the manager reported it is full
    if (cBaseEntity* building = FirstNamed(mBirthBuilding.AsChar()))
        building->SetBirthBuilding(true);
    PauseStateMachine();
    return true;
}

void cAiUnit::RemoveBirthBuildingRecord()
{
    if (mBirthBuildingRecord)
        mBirthBuildingRecord->Remove();
}

// Does not remove the record; callers do that. Until then the empty name makes the record's Update
// return at once.
void cAiUnit::EndBirthFromBuilding()
{
    mBirthBuilding = "";
    mBirthBuildingEntity.Clear();
    ResumeStateMachine();
}

void cAiUnit::KillInsideBuilding()
{
    mHP = 0.0f;
    SetLifeState(LIFE_DEAD);
}
