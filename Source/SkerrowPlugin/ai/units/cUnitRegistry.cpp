/*
 * Keeps the lists and name maps of units, areas, cover entities, helicopters and formations, owns
 * three spatial grids, and picks targets. Entities are held as handles and resolved at the time of
 * use, so one that is gone reads as null and is skipped. FindTargets walks the team lists the
 * searcher's team attacks, gathers candidates into one shared array, sorts them and draws from the
 * leading few, so one such search must finish before the next begins. Clear empties lists and maps
 * but leaves the grids, which CreateLookupTables and FreeLookupTables manage.
 */
#include "ai/units/cUnitRegistry.h"
#include "render/cSpotlightDef.h"
#include "render/cTree.h"

#include "ai/nav/cCoverDataTable.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cCoverData.h"
#include "ai/nav/cFormation.h"
#include "ai/heli/cHeliAI.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"
#include "entities/cBaseEntity.h"
#include "entities/cSpatialGrid.h"
#include "entities/cStaticBaseEntity.h"
#include "weapons/cWeapon.h"

#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Random picks among the best candidates look no further than this.
constexpr uint32_t MAX_RANDOM_PICKS = 6;
constexpr float NEAR_REACH_WITHOUT_WEAPON = 800.0f;
constexpr float NEAR_REACH_WITH_WEAPON = 700.0f;
// Takes over from the fixed reach only for long ranges: above 3200 without a weapon (0.25 * 3200 =
// 800) and above 2800 with one (0.25 * 2800 = 700).
constexpr float REACH_RANGE_SHARE = 0.25f;
constexpr float REPORT_PENALTY_WINDOW_SECONDS = 6.0f;
constexpr float REPORT_PENALTY = 10000.0f;
constexpr float RECENT_REPORT_SECONDS = 5.0f;
constexpr float PREFERRED_PLAYER_BONUS = 0.15f;
constexpr float DEG_PER_RAD = 57.2957795f;
// Gives GetTeamList something to return by reference for a team without a list.
const std::vector<cEntityHandle> NO_UNITS;

cAiUnit* AsUnit(const cEntityHandle& handle) { return dynamic_cast<cAiUnit*>(handle.Get()); }

// Team lists hold nothing but units, and a handle resolves only to the entity it was made
// from: the walks of the searches need no type test.
cAiUnit* TeamMember(const cEntityHandle& handle) { return static_cast<cAiUnit*>(handle.Get()); }

// Takes out the first match only and closes the gap, so the order of the rest stays. The
// comparison is between resolved entities, so removal must come while the entity's handle still
// resolves.
void RemoveFirstResolving(std::vector<cEntityHandle>& handles, const cRefTargetEntity& entity)
{
    const auto found = std::find_if(handles.begin(), handles.end(),
                                    [&](const cEntityHandle& handle) { return handle.Get() == &entity; });
    if (found != handles.end())
        handles.erase(found);
}

// The searcher's position: its body's when it has one.
VisVector_cl SearchPosition(const cAiUnit& unit) { return unit.GetPhysicsPosition(); }

// Unsigned angle, 0 to 180 degrees, between the x, y parts of two vectors; height plays no part.
// Forward (1, 0) and direction (1, 1) give 1 / 1.414 = 0.707, which is 45 degrees.
float HorizontalAngleDeg(const VisVector_cl& forward, const VisVector_cl& direction)
{
    const float lengths = std::sqrt((forward.x * forward.x + forward.y * forward.y) *
                                    (direction.x * direction.x + direction.y * direction.y));
    // Something straight above or on the same spot has no horizontal direction and counts as dead
    // ahead. The negated test also catches a NaN length.
    if (!(lengths > 0.0f))
        return 0.0f;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const float cosine = std::clamp((forward.x * direction.x + forward.y * direction.y) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * DEG_PER_RAD;
}
}

// The candidate array is allocated once at its full size, so no search has to grow it.
cUnitRegistry::cUnitRegistry() : mCandidates(new cTargetCandidate[MAX_TARGET_CANDIDATES])
{
    InitCoverData();
    InitCoverDataUnits();
    BuildSpotlightDefs();
}

// The map alone would delete the formations without first calling ReleaseAll on them.
cUnitRegistry::~cUnitRegistry() { FreeFormations(); }

// Gives all three grids or none: when one cannot be made, the others are freed again, so the
// getters return either a full set or three nulls.
bool cUnitRegistry::CreateLookupTables(const VisVector_cl& minCorner, const VisVector_cl& maxCorner, int32_t cellSize)
{
    FreeLookupTables();
    mEntityGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    mUnitGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    mTreeGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    if (mEntityGrid && mUnitGrid && mTreeGrid)
        return true;
    DebugLog("Level bounds (%g, %g) - (%g, %g) give no spatial grid", minCorner.x, minCorner.y, maxCorner.x,
             maxCorner.y);
    FreeLookupTables();
    return false;
}

void cUnitRegistry::FreeLookupTables()
{
    // Members outlive the grids (a level restart keeps its entities): their cell pairs must
    // not name cells of a grid that is gone, or the next grid would never list them.
    if (mEntityGrid)
        mEntityGrid->ForgetMembers([](cRefTargetEntity& member) -> int32_t*
                                   {
                                       auto* entity = dynamic_cast<cBaseEntity*>(&member);
                                       return entity ? entity->GetGridCell() : nullptr;
                                   });
    if (mUnitGrid)
        mUnitGrid->ForgetMembers([](cRefTargetEntity& member) -> int32_t*
                                 {
                                     auto* unit = dynamic_cast<cAiUnit*>(&member);
                                     return unit ? unit->GetUnitGridCell() : nullptr;
                                 });
    if (mTreeGrid)
        mTreeGrid->ForgetMembers([](cRefTargetEntity& member) -> int32_t*
                                 {
                                     auto* tree = dynamic_cast<cTree*>(&member);
                                     cTreeComponent* record = tree ? tree->GetTreeComponent() : nullptr;
                                     return record ? record->mGridCell : nullptr;
                                 });
    // The grids may go only now, since the calls above still work on them.
    mEntityGrid.reset();
    mUnitGrid.reset();
    mTreeGrid.reset();
}

void cUnitRegistry::AddUnit(const cAiUnit& unit) { mUnits.push_back(unit.GetHandle()); }

void cUnitRegistry::RemoveUnit(const cAiUnit& unit) { RemoveFirstResolving(mUnits, unit); }

void cUnitRegistry::AddToTeamList(const cAiUnit& unit, int team)
{
    // After ClearTeamLists the count is 0, so each team fails this test and no unit is listed
    // until AssignTeamLists sets the count again.
    if (team >= 0 && static_cast<uint32_t>(team) < mTeamListCount)
        mTeamLists[team].push_back(unit.GetHandle());
}

void cUnitRegistry::RemoveFromTeamList(const cAiUnit& unit, int team)
{
    if (team >= 0 && static_cast<uint32_t>(team) < mTeamListCount)
        RemoveFirstResolving(mTeamLists[team], unit);
}

const std::vector<cEntityHandle>& cUnitRegistry::GetTeamList(int team) const
{
    return team >= 0 && static_cast<uint32_t>(team) < mTeamListCount ? mTeamLists[team] : NO_UNITS;
}

void cUnitRegistry::ClearTeamLists()
{
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    for (uint32_t team = 0; team < mTeamListCount; ++team)
        std::vector<cEntityHandle>().swap(mTeamLists[team]);
    mTeamListCount = 0;
}

void cUnitRegistry::AssignTeamLists()
{
    // Walks the whole array and not just the counted lists, as the count may be 0 at this point.
    for (std::vector<cEntityHandle>& list : mTeamLists)
        list.clear();
    mTeamListCount = TEAM_LIST_COUNT;
}

void cUnitRegistry::AddArea(const cRefTargetEntity& area) { mAreas.push_back(area.GetHandle()); }

// Areas are only appended until Clear empties the list, so a row number keeps its meaning even
// after another area is gone.
cRefTargetEntity* cUnitRegistry::GetArea(int row) const
{
    return row >= 0 && row < GetAreaCount() ? mAreas[static_cast<size_t>(row)].Get() : nullptr;
}

// A linear scan with an exact comparison: letter case counts here, unlike in the lookups that go
// through MakePathKey.
cRefTargetEntity* cUnitRegistry::FindAreaByObjectKey(const char* name) const
{
    if (!name)
        return nullptr;
    for (const cEntityHandle& handle : mAreas)
        if (cRefTargetEntity* area = handle.Get())
            if (std::strcmp(area->GetObjectKey(), name) == 0)
                return area;
    return nullptr;
}

void cUnitRegistry::AddCoverEntity(const cRefTargetEntity* entity)
{
    if (entity && !entity->GetHandle().IsEmpty())
        mCoverEntities.push_back(entity->GetHandle());
}

void cUnitRegistry::RemoveCoverEntity(const cRefTargetEntity* entity)
{
    if (entity)
        EntityHandleVector_Remove(mCoverEntities, entity);
}

cRefTargetEntity* cUnitRegistry::GetCoverEntity(int row) const
{
    return row >= 0 && row < GetCoverEntityCount() ? mCoverEntities[static_cast<size_t>(row)].Get() : nullptr;
}

int cUnitRegistry::CollectCoverEntitiesInArea(const cAiArea& area, std::vector<cRefTargetEntity*>& found) const
{
    // The single area becomes an array of one, so both public collectors share the same walk.
    const cAiArea* const areas[] = {&area};
    CollectCoverEntities(areas, 1, found);
    return static_cast<int>(found.size());
}

void cUnitRegistry::CollectCoverEntitiesInAreas(const std::vector<const cAiArea*>& areas,
                                                std::vector<cRefTargetEntity*>& found) const
{
    CollectCoverEntities(areas.data(), areas.size(), found);
}

void cUnitRegistry::CollectCoverEntities(const cAiArea* const* areas, size_t areaCount,
                                         std::vector<cRefTargetEntity*>& found) const
{
    found.clear();
    for (const cEntityHandle& handle : mCoverEntities)
    {
        auto* entity = dynamic_cast<cStaticBaseEntity*>(handle.Get());
        // One already on its way out of the scene shields nobody.
        const cCoverData* cover = entity && !entity->IsRemoved() ? entity->GetCoverPoints() : nullptr;
        if (!cover)
            continue;
        // The loop runs on after a match, which is what gives an entity one entry per matching
        // area: with entry nodes in two of three areas it is pushed twice in a row.
        for (size_t i = 0; i < areaCount; ++i)
            if (areas[i] && cover->HasEntryNodeInside(*areas[i]))
                found.push_back(entity);
    }
}

// Stale entries stay listed until Clear, so rows handed to GetHelicopter do not shift, and the
// count includes helicopters that are gone.
void cUnitRegistry::AddHelicopter(const cAiUnit& helicopter)
{
    for (const cEntityHandle& handle : mHelicopters)
        if (handle.Get() == &helicopter)
            return;
    mHelicopters.push_back(helicopter.GetHandle());
}

cHeliAI* cUnitRegistry::FindHelicopterCarrying(const cRefTargetEntity* entity) const
{
    // Without this test a null entity would match the first helicopter whose carried object is
    // null.
    if (!entity)
        return nullptr;
    for (const cEntityHandle& handle : mHelicopters)
        if (auto* heli = dynamic_cast<cHeliAI*>(handle.Get()); heli && heli->GetCarriedObject() == entity)
            return heli;
    return nullptr;
}

bool cUnitRegistry::AddPlayerLockObject(const cRefTargetEntity& entity)
{
    if (mPlayerLockCount >= MAX_PLAYER_LOCK_OBJECTS)
    {
        // The first refusal is logged and sets the flag; later ones return false silently until
        // Clear resets it. ClearPlayerLockObjects frees the slots but leaves the flag.
        if (!mPlayerLockFullReported)
            DebugLog("Player lock objects: all %u slots are taken, %s not added", MAX_PLAYER_LOCK_OBJECTS,
                     entity.GetObjectKey());
        mPlayerLockFullReported = true;
        return false;
    }
    mPlayerLockObjects[mPlayerLockCount++] = entity.GetHandle();
    return true;
}

void cUnitRegistry::ClearPlayerLockObjects()
{
    for (uint32_t slot = 0; slot < mPlayerLockCount; ++slot)
        mPlayerLockObjects[slot].Clear();
    mPlayerLockCount = 0;
}

cRefTargetEntity* cUnitRegistry::GetPlayerLockObject(uint32_t slot) const
{
    return slot < mPlayerLockCount ? mPlayerLockObjects[slot].Get() : nullptr;
}

void cUnitRegistry::RegisterEntityNames(const cBaseEntity& entity)
{
    const cEntityHandle handle = entity.GetHandle();
    if (handle.IsEmpty())
        return;
    const VString& scriptId = entity.GetScriptId();
    // A script id names one entity: try_emplace does nothing when the key is already present, so
    // the first holder keeps it. An object key, below, may have many holders.
    if (!scriptId.IsEmpty())
        (void)mScriptIds.try_emplace(MakePathKey(scriptId.AsChar()), handle);
    const char* key = entity.GetObjectKey();
    if (key && key[0] != '\0')
    {
        std::vector<cEntityHandle>& holders = mObjectKeys[MakePathKey(key)];
        // Registering an entity again must not list it twice, or FindByObjectKey would return it
        // twice.
        if (std::find(holders.begin(), holders.end(), handle) == holders.end())
            holders.push_back(handle);
    }
}

void cUnitRegistry::RemoveScriptId(const cBaseEntity& entity)
{
    if (mScriptIds.empty() || entity.GetScriptId().IsEmpty())
        return;
    const auto found = mScriptIds.find(MakePathKey(entity.GetScriptId().AsChar()));
    if (found == mScriptIds.end())
        return;
    // A second holder of the id must not unname the live first one.
    const cRefTargetEntity* holder = found->second.Get();
    // An entry whose holder is gone is erased too. That frees the id for a later registration,
    // which could not overwrite it.
    if (holder == &entity || !holder)
        mScriptIds.erase(found);
}

// Either key may be null or empty, so the same call can give a first key, rename, or drop the key.
// A list left empty stays in the map and simply finds nothing.
void cUnitRegistry::SetEntityKey(const cBaseEntity& entity, const char* oldKey, const char* newKey)
{
    if (oldKey && oldKey[0] != '\0')
    {
        const auto found = mObjectKeys.find(MakePathKey(oldKey));
        if (found != mObjectKeys.end())
            RemoveFirstResolving(found->second, entity);
    }
    if (newKey && newKey[0] != '\0')
        mObjectKeys[MakePathKey(newKey)].push_back(entity.GetHandle());
}

cBaseEntity* cUnitRegistry::FindByScriptId(const char* scriptId) const
{
    if (!scriptId || scriptId[0] == '\0')
        return nullptr;
    const auto found = mScriptIds.find(MakePathKey(scriptId));
    // A stale handle resolves to null, and dynamic_cast of null is null, so it needs no test of
    // its own.
    return found == mScriptIds.end() ? nullptr : dynamic_cast<cBaseEntity*>(found->second.Get());
}

cAiUnit* cUnitRegistry::FindEntityByScriptId(const char* scriptId) const
{
    return dynamic_cast<cAiUnit*>(FindByScriptId(scriptId));
}

cAiUnit* cUnitRegistry::FindUnitByObjectKey(const char* objectKey) const
{
    if (!objectKey || objectKey[0] == '\0')
        return nullptr;
    const auto found = mObjectKeys.find(MakePathKey(objectKey));
    if (found == mObjectKeys.end())
        return nullptr;
    // Holders come in the order they were listed; those that are gone or are no units are passed
    // over, and the first live unit wins.
    for (const cEntityHandle& handle : found->second)
        if (cAiUnit* unit = AsUnit(handle))
            return unit;
    return nullptr;
}

int cUnitRegistry::FindByObjectKey(const char* objectKey, cBaseEntity** found, int capacity) const
{
    if (!objectKey || objectKey[0] == '\0' || !found)
        return 0;
    const auto holders = mObjectKeys.find(MakePathKey(objectKey));
    if (holders == mObjectKeys.end())
        return 0;
    // Counts the entries written, not the holders that exist: with five live holders and a
    // capacity of 3 the result is 3.
    int count = 0;
    for (const cEntityHandle& handle : holders->second)
    {
        if (count >= capacity)
            break;
        if (auto* entity = dynamic_cast<cBaseEntity*>(handle.Get()))
            found[count++] = entity;
    }
    return count;
}

int cUnitRegistry::CollectEntitiesByName(const char* name, cBaseEntity** found, int capacity) const
{
    // The result is 1 on a script-id hit even when nothing was written, so a caller that passed no
    // array or a capacity of 0 has no found[0] to read. A null or empty name fails both lookups
    // and gives 0.
    if (cBaseEntity* named = FindByScriptId(name))
    {
        if (capacity >= 1 && found)
            found[0] = named;
        return 1;
    }
    return FindByObjectKey(name, found, capacity);
}

void cUnitRegistry::Step()
{
    // MenuStep must not add or remove units, as changing the vector would invalidate the iterators
    // of this walk.
    for (const cEntityHandle& handle : mUnits)
        if (cAiUnit* unit = AsUnit(handle))
            unit->MenuStep();
}

void cUnitRegistry::ReloadAllConfig()
{
    // Goes through the script-id map only, so an entity known just by its object key is not
    // reached. ReapplyEntityClass must not erase the entry being visited.
    for (const auto& [key, handle] : mScriptIds)
        if (auto* entity = dynamic_cast<cBaseEntity*>(handle.Get()))
            entity->ReapplyEntityClass();
}

void cUnitRegistry::Clear()
{
    std::vector<cEntityHandle>().swap(mUnits);
    std::vector<cEntityHandle>().swap(mAreas);
    std::vector<cEntityHandle>().swap(mCoverEntities);
    mScriptIds.clear();
    FreeFormations();
    // The first call frees the lists' memory and sets the count to 0, the second sets the count
    // back; without it no team could take a unit.
    ClearTeamLists();
    AssignTeamLists();
    mHelicopters.clear();
    ClearPlayerLockObjects();
    // With both flags down, the next level can log each full table once more.
    mPlayerLockFullReported = false;
    mCandidatesFullReported = false;
    mObjectKeys.clear();
}

cFormation& cUnitRegistry::GetFormation(const char* name)
{
    // A new name first gets a null pointer from operator[], filled just below. Each formation has
    // its own allocation, so the returned reference stays valid as others are added, until
    // FreeFormations.
    std::unique_ptr<cFormation>& formation = mFormations[cStringKey64(name)];
    if (!formation)
        formation = std::make_unique<cFormation>();
    return *formation;
}

cFormation* cUnitRegistry::FindFormation(const char* name) const
{
    const auto found = mFormations.find(cStringKey64(name));
    return found != mFormations.end() ? found->second.get() : nullptr;
}

void cUnitRegistry::FreeFormations()
{
    for (auto& [key, formation] : mFormations)
        formation->ReleaseAll();
    mFormations.clear();
}

// Priority outweighs distance: priority 5 at 3000 sorts before priority 4 at 100. Scores decide
// only between equals, and must all be squared or all be plain distances for that to hold.
bool cUnitRegistry::CompareTargets(const cTargetCandidate& a, const cTargetCandidate& b)
{
    if (a.mPriority != b.mPriority)
        return a.mPriority > b.mPriority;
    return a.mScore < b.mScore;
}

// The result tells the caller whether to go on, not whether the candidate was taken: a rejected
// one also gives true, and false means the array is full.
bool cUnitRegistry::CollectCandidate(cAiUnit& searcher, float hearing, cAiUnit& candidate, const cWeapon* weapon,
                                     float range, const VisVector_cl& searcherPosition)
{
    if (!candidate.IsAttackableBy(searcher, range, hearing) || (weapon && !weapon->AcceptsTarget(candidate)))
        return true;
    // Tested after the filters, so only a candidate that would have been kept can end the search.
    if (mCandidateCount >= MAX_TARGET_CANDIDATES)
    {
        if (!mCandidatesFullReported)
            DebugLog("Target search of %s: more than %u candidates, the rest not weighed", searcher.GetObjectKey(),
                     MAX_TARGET_CANDIDATES);
        mCandidatesFullReported = true;
        return false;
    }
    const VisVector_cl position = candidate.GetPosition();
    const float dx = position.x - searcherPosition.x;
    const float dy = position.y - searcherPosition.y;
    const float dz = position.z - searcherPosition.z;
    cTargetCandidate& entry = mCandidates[mCandidateCount++];
    entry.mUnit = &candidate;
    entry.mPriority = searcher.GetTargetPriority(&candidate);
    // Squared distances sort alike; without a weapon only the best few need the root.
    entry.mScore = dx * dx + dy * dy + dz * dz;
    // The penalty is added to a plain distance, so the root comes first: offsets 300, 400 and 0
    // give sqrt(250000) = 500, plus whatever the weapon adds.
    if (weapon)
        entry.mScore = std::sqrt(entry.mScore) +
                       weapon->GetRecentReportPenalty(&candidate, REPORT_PENALTY_WINDOW_SECONDS, REPORT_PENALTY);
    return true;
}

void cUnitRegistry::UpdateWeaponDebugDisplay()
{
    if (mWeaponDebugLevel == 0)
        return;
    for (const cEntityHandle& handle : mUnits)
    {
        auto* unit = dynamic_cast<cAiUnit*>(handle.Get());
        if (!unit || !unit->IsActive() || unit->GetLifeState() != cAiUnit::LIFE_ALIVE)
            continue;
        const bool helicopter = dynamic_cast<const cHeliAI*>(unit) != nullptr;
        // Any other level that is not 0 draws both kinds.
        if ((mWeaponDebugLevel == 2 && helicopter) || (mWeaponDebugLevel == 3 && !helicopter))
            continue;
        unit->DrawDebugIdentity(mWeaponDebugLevel);
    }
}

cAiUnit* cUnitRegistry::FindTargets(cAiUnit& searcher, const cWeapon* weapon, float range)
{
    if (!searcher.IsActive() || !searcher.IsAlive())
        return nullptr;
    // Kept as the answer for a search without a weapon that finds no candidate; a search with a
    // weapon then returns null instead.
    cAiUnit* current = weapon ? nullptr : dynamic_cast<cAiUnit*>(searcher.GetTargetEntity());
    mCandidateCount = 0;
    const VisVector_cl position = SearchPosition(searcher);
    const uint32_t attacks = TeamRelation_GetAttackMask(searcher.mTeam);
    const float hearing = searcher.GetHearingMultiplier();
    bool room = true;
    for (uint32_t team = 0; team < mTeamListCount && room; ++team)
    {
        // Bit n stands for team n: a mask of 6, binary 110, searches lists 1 and 2.
        if ((attacks & (1u << team)) == 0)
            continue;
        for (const cEntityHandle& handle : mTeamLists[team])
        {
            cAiUnit* candidate = TeamMember(handle);
            // The assignment in the condition is meant: a full array sets room to false, which
            // breaks this loop and also ends the outer one through its own condition.
            if (candidate && !(room = CollectCandidate(searcher, hearing, *candidate, weapon, range, position)))
                break;
        }
    }
    // Without a weapon only the best few are looked at: the rest need no order. A weapon
    // walks past the candidates it reported lately, so its list is sorted whole.
    cTargetCandidate* first = mCandidates.get();
    const uint32_t ordered = weapon ? mCandidateCount : std::min(mCandidateCount, MAX_RANDOM_PICKS);
    std::partial_sort(first, first + ordered, first + mCandidateCount, &CompareTargets);
    // The pick adds a reach in plain distance to the best score and compares the others with it,
    // so the entries it looks at need their roots now.
    if (!weapon)
        for (uint32_t i = 0; i < ordered; ++i)
            first[i].mScore = std::sqrt(first[i].mScore);
    return weapon ? PickWithWeapon(searcher, *weapon, range) : PickWithoutWeapon(searcher, range, current);
}

cAiUnit* cUnitRegistry::PickWithoutWeapon(const cAiUnit& searcher, float range, cAiUnit* current)
{
    if (mCandidateCount == 0)
        return current;
    if (mCandidateCount == 1)
        return mCandidates[0].mUnit;
    // With a unit range of 4000, a range of -1 and the best at 500, the reach is max(800, 0.25 *
    // 4000) + 500 = 1500. The default range of -1 drops out of the inner max.
    const float reach = std::max(NEAR_REACH_WITHOUT_WEAPON, REACH_RANGE_SHARE * std::max(searcher.GetUnitRange(), range)) +
                        mCandidates[0].mScore;
    uint32_t near = 1;
    const uint32_t last = std::min(mCandidateCount, MAX_RANDOM_PICKS);
    // The list is sorted, so the first entry to fail ends the run. No entry can have a higher
    // priority than the first, so this keeps equal priorities only.
    while (near < last && mCandidates[near].mPriority >= mCandidates[0].mPriority && mCandidates[near].mScore < reach)
        ++near;
    if (near == 1)
        return mCandidates[0].mUnit;
    return mCandidates[cMersenneTwister::Global().NextBelow(near)].mUnit;
}

cAiUnit* cUnitRegistry::PickWithWeapon(const cAiUnit& searcher, const cWeapon& weapon, float range)
{
    cAiUnit* chosen[MAX_RANDOM_PICKS] = {};
    uint32_t chosenCount = 0;
    int preferred = -1;
    bool passedOver = false;
    float reach = 0.0f;
    int32_t referencePriority = 0;
    for (uint32_t i = 0; i < mCandidateCount && chosenCount < MAX_RANDOM_PICKS; ++i)
    {
        const cTargetCandidate& candidate = mCandidates[i];
        // A candidate reported within the last 5 seconds is skipped so that another gets its turn,
        // but remembered for the case that nobody else is left.
        if (weapon.WasReportedWithin(candidate.mUnit, RECENT_REPORT_SECONDS))
        {
            passedOver = true;
            continue;
        }
        if (chosenCount == 0)
        {
            // The first candidate not passed over sets the standard, which need not be entry 0. At
            // a score of 900 and a unit range of 2000 the reach is max(700, 500) + 900 = 1600.
            reach = std::max(NEAR_REACH_WITH_WEAPON, REACH_RANGE_SHARE * std::max(searcher.GetUnitRange(), range)) +
                    candidate.mScore;
            referencePriority = candidate.mPriority;
        }
        else if (candidate.mPriority < referencePriority || !(candidate.mScore < reach))
            break;
        // An index into chosen, not into mCandidates; the two differ once a candidate has been
        // passed over.
        if (preferred < 0 && candidate.mUnit->IsControlledByLocalPlayer())
            preferred = static_cast<int>(chosenCount);
        chosen[chosenCount++] = candidate.mUnit;
    }
    // Nothing chosen but some passed over means that all candidates were reported lately, and then
    // the best of them is better than none. Without any candidate the flag is still false and the
    // result is null.
    if (chosenCount == 0)
        return passedOver ? mCandidates[0].mUnit : nullptr;
    if (chosenCount == 1)
        return chosen[0];
    cMersenneTwister& random = cMersenneTwister::Global();
    if (preferred >= 0)
    {
        // Lifts the player above an even share: with four chosen the threshold is 0.25 + 0.15 =
        // 0.40, with two it is 0.65.
        if (random.NextFloat() < 1.0f / static_cast<float>(chosenCount) + PREFERRED_PLAYER_BONUS)
            return chosen[preferred];
        uint32_t pick = random.NextBelow(chosenCount - 1);
        if (static_cast<int>(pick) == preferred)
            ++pick;
        return chosen[pick];
    }
    return chosen[random.NextBelow(chosenCount - 1)];
}

// Makes one pass with a running best and no random draw, and leaves the shared candidate array of
// FindTargets untouched.
cAiUnit* cUnitRegistry::FindTargetInCone(const cAiUnit* searcher, float coneDegrees, const VType* unitType,
                                         float range)
{
    if (!searcher || !searcher->IsActive() || !searcher->IsAlive())
        return nullptr;
    const VisMatrix3x3_cl& rotation = searcher->GetRotationMatrix();
    const VisVector_cl forward = rotation.GetColumn(0);
    const VisVector_cl position = SearchPosition(*searcher);
    // The parameter is the full opening: 60 degrees allow 30 to either side of forward.
    const float halfCone = coneDegrees * 0.5f;
    auto withinCone = [&](const cAiUnit& unit)
    {
        const VisVector_cl other = unit.GetPosition();
        return HorizontalAngleDeg(forward, VisVector_cl(other.x - position.x, other.y - position.y, 0.0f)) <= halfCone;
    };
    auto isOfType = [&](const cAiUnit& unit) { return !unitType || unit.IsOfType(unitType); };

    cAiUnit* best = dynamic_cast<cAiUnit*>(searcher->GetTargetEntity());
    int32_t bestPriority = -10000;
    // The present target starts as the best if it still passes type, reach and cone. Its reach is
    // tested with -1, not with the caller's range.
    if (best && isOfType(*best) && best->IsAttackableBy(searcher, -1.0f) && withinCone(*best))
        bestPriority = searcher->GetTargetPriority(best);
    else
        best = nullptr;
    const uint32_t attacks = TeamRelation_GetAttackMask(searcher->mTeam);
    for (uint32_t team = 0; team < mTeamListCount; ++team)
    {
        if ((attacks & (1u << team)) == 0)
            continue;
        for (const cEntityHandle& handle : mTeamLists[team])
        {
            cAiUnit* unit = TeamMember(handle);
            // A unit without a current primary weapon is no target here. The cone test comes last,
            // as it costs a root and an acos.
            if (!unit || !unit->IsActive() || !isOfType(*unit) || !unit->IsAttackableBy(searcher, range) ||
                !unit->GetWeapons().GetCurrentPrimaryWeapon() || !withinCone(*unit))
                continue;
            const int32_t priority = searcher->GetTargetPriority(unit);
            // Only a strictly higher priority replaces the best, so among equals the present
            // target, or else the first one found, is kept. Testing for no best lets the first
            // match in whatever its priority.
            if (!best || priority > bestPriority)
            {
                best = unit;
                bestPriority = priority;
            }
        }
    }
    return best;
}
