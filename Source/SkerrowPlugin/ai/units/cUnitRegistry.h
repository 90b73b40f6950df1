#pragma once

#include "ai/units/TeamRelations.h"
#include "core/cStringKey64.h"
#include "core/tGlobalInstance.h"
#include "entities/cEntityHandle.h"

#include "Vision/VString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class cAiArea;
class cAiUnit;
class cBaseEntity;
class cFormation;
class cHeliAI;
class cRefTargetEntity;
class cSpatialGrid;
class cWeapon;
class VisVector_cl;
class VType;

// One candidate of a target search.
struct cTargetCandidate
{
    cAiUnit* mUnit = nullptr;
    int32_t mPriority = 0;
    float mScore = 0.0f;      // distance, plus a weapon's penalty for recent reports
};

// The one global index of the game's units, areas, cover owners and helicopters, with a
// unit list per team and the name maps of the mission scripts. The game manager owns it
// from its start to its quit. Lists hold handles; every reader treats a stale one as absent.
class cUnitRegistry : public tGlobalInstance<cUnitRegistry>
{
public:
    static constexpr int32_t GRID_CELL_SIZE = 1024;
    static constexpr uint32_t MAX_PLAYER_LOCK_OBJECTS = 192;
    static constexpr uint32_t MAX_TARGET_CANDIDATES = 1024;

    cUnitRegistry();
    ~cUnitRegistry();

    // The spatial grids of base entities, units and trees over the level's corners (x, y),
    // made in that order; any earlier ones go first. False when the corners are unusable:
    // the level then has no grids.
    bool CreateLookupTables(const VisVector_cl& minCorner, const VisVector_cl& maxCorner, int32_t cellSize);
    void FreeLookupTables();
    cSpatialGrid* GetEntityGrid() const { return mEntityGrid.get(); }
    cSpatialGrid* GetUnitGrid() const { return mUnitGrid.get(); }
    cSpatialGrid* GetTreeGrid() const { return mTreeGrid.get(); }

    // Units and their team lists.
    void AddUnit(const cAiUnit& unit);
    void RemoveUnit(const cAiUnit& unit);
    // The unit keeps which list it is in; a team outside 0..14 has none.
    void AddToTeamList(const cAiUnit& unit, int team);
    void RemoveFromTeamList(const cAiUnit& unit, int team);
    const std::vector<cEntityHandle>& GetUnits() const { return mUnits; }
    uint32_t GetTeamListCount() const { return mTeamListCount; }
    // Empty for a team without a list.
    const std::vector<cEntityHandle>& GetTeamList(int team) const;
    void ClearTeamLists();
    void AssignTeamLists();

    // Areas, cover owners, helicopters.
    void AddArea(const cRefTargetEntity& area);
    int GetAreaCount() const { return static_cast<int>(mAreas.size()); }
    cRefTargetEntity* GetArea(int row) const;                 // null outside or when gone
    // First area whose object key is exactly `name`; null for none.
    cRefTargetEntity* FindAreaByObjectKey(const char* name) const;
    void AddCoverEntity(const cRefTargetEntity* entity);
    void RemoveCoverEntity(const cRefTargetEntity* entity);   // closes the gap
    int GetCoverEntityCount() const { return static_cast<int>(mCoverEntities.size()); }
    cRefTargetEntity* GetCoverEntity(int row) const;          // null outside or when gone
    // The listed cover entities with an entry node inside the area, in list order, stale
    // handles skipped; `found` is emptied first. Their count.
    int CollectCoverEntitiesInArea(const cAiArea& area, std::vector<cRefTargetEntity*>& found) const;
    // The same over several areas: an entity comes once for each area holding one of its
    // entry nodes, in list order and then area order. Null areas are skipped.
    void CollectCoverEntitiesInAreas(const std::vector<const cAiArea*>& areas,
                                     std::vector<cRefTargetEntity*>& found) const;
    void AddHelicopter(const cAiUnit& helicopter);            // listed once
    int GetHelicopterCount() const { return static_cast<int>(mHelicopters.size()); }
    // The first listed helicopter whose carried object is the entity; null when none.
    cHeliAI* FindHelicopterCarrying(const cRefTargetEntity* entity) const;

    // Objects a player's aim may lock on to; false (logged once a level) when all 192 are taken.
    [[nodiscard]] bool AddPlayerLockObject(const cRefTargetEntity& entity);
    void ClearPlayerLockObjects();
    uint32_t GetPlayerLockCount() const { return mPlayerLockCount; }
    cRefTargetEntity* GetPlayerLockObject(uint32_t slot) const;

    // Names. Script ids and object keys are path keys: case and '/' against '\' do not count.
    void RegisterEntityNames(const cBaseEntity& entity);
    // Erases the entity's script-id entry only while it names this entity or nothing live.
    void RemoveScriptId(const cBaseEntity& entity);
    void SetEntityKey(const cBaseEntity& entity, const char* oldKey, const char* newKey);
    // Any live entity registered under the script id; null for none.
    cBaseEntity* FindByScriptId(const char* scriptId) const;
    // The same, but only a unit.
    cAiUnit* FindEntityByScriptId(const char* scriptId) const;
    cAiUnit* FindUnitByObjectKey(const char* objectKey) const;
    // Live entities registered under the object key, at most `capacity` of them; their count.
    int FindByObjectKey(const char* objectKey, cBaseEntity** found, int capacity) const;
    // A script id wins (count 1, written when capacity allows); else the object key's entities.
    int CollectEntitiesByName(const char* name, cBaseEntity** found, int capacity) const;

    // Formations by name (letter case counts); a missing one is made. Never null.
    cFormation& GetFormation(const char* name);
    // Null when none of that name was made.
    cFormation* FindFormation(const char* name) const;
    size_t GetFormationCount() const { return mFormations.size(); }
    // Every formation releases its members and goes.
    void FreeFormations();

    // Once a step from the menu state: the units' menu hook.
    void Step();
    // Every named entity re-reads its class configuration.
    void ReloadAllConfig();
    // Level load and mission reset: every list and map emptied; debug settings and grids stay.
    void Clear();

    // Target searches over the team lists the searcher's team attacks. Range -1: each
    // candidate's default reach. Not re-entrant: they share one candidate list.
    cAiUnit* FindTargets(cAiUnit& searcher, const cWeapon* weapon = nullptr, float range = -1.0f);
    cAiUnit* FindTargetInCone(const cAiUnit* searcher, float coneDegrees, const VType* unitType, float range);
    static bool CompareTargets(const cTargetCandidate& a, const cTargetCandidate& b);
    uint32_t GetCandidateCount() const { return mCandidateCount; }
    // The last search's candidates, best first; past the sixth, a search without a weapon
    // leaves them unordered with squared distances.
    const cTargetCandidate& GetCandidate(uint32_t row) const { return mCandidates[row]; }

    // Once a rendered frame: with a debug level, every live active unit the level takes in
    // (2 all but helicopters, 3 helicopters only) draws its identity and its weapons' targeting.
    void UpdateWeaponDebugDisplay();

    uint8_t mWeaponDebugLevel = 0;   // weapon line-of-sight debug drawing; 0 off
    VString mDebugWeaponName;        // the one weapon debugged on its own; empty for none

private:
    void CollectCoverEntities(const cAiArea* const* areas, size_t areaCount,
                              std::vector<cRefTargetEntity*>& found) const;
    bool CollectCandidate(cAiUnit& searcher, float hearing, cAiUnit& candidate, const cWeapon* weapon, float range,
                          const VisVector_cl& searcherPosition);
    cAiUnit* PickWithoutWeapon(const cAiUnit& searcher, float range, cAiUnit* current);
    cAiUnit* PickWithWeapon(const cAiUnit& searcher, const cWeapon& weapon, float range);

    std::vector<cEntityHandle> mUnits;
    std::vector<cEntityHandle> mAreas;
    std::vector<cEntityHandle> mCoverEntities;
    cEntityHandle mPlayerLockObjects[MAX_PLAYER_LOCK_OBJECTS];
    uint32_t mPlayerLockCount = 0;
    bool mPlayerLockFullReported = false;
    std::map<cStringKey64, cEntityHandle> mScriptIds;
    std::map<cStringKey64, std::vector<cEntityHandle>> mObjectKeys;
    std::vector<cEntityHandle> mTeamLists[TEAM_LIST_COUNT];
    uint32_t mTeamListCount = TEAM_LIST_COUNT;
    std::vector<cEntityHandle> mHelicopters;
    std::map<cStringKey64, std::unique_ptr<cFormation>> mFormations;
    std::unique_ptr<cSpatialGrid> mEntityGrid;
    std::unique_ptr<cSpatialGrid> mUnitGrid;
    std::unique_ptr<cSpatialGrid> mTreeGrid;
    std::unique_ptr<cTargetCandidate[]> mCandidates;
    uint32_t mCandidateCount = 0;
    bool mCandidatesFullReported = false;

    // ---- The listed helicopters by row, for the mission's item drops.
public:
    // Null outside the list or when the helicopter is gone.
    cRefTargetEntity* GetHelicopter(int row) const
    {
        return row >= 0 && row < GetHelicopterCount() ? mHelicopters[static_cast<size_t>(row)].Get() : nullptr;
    }
};
