#pragma once

#include "core/tGlobalInstance.h"
#include "entities/cEntityHandle.h"

#include "Vision/VString.h"

#include <cstdint>
#include <memory>
#include <cstdint>
#include <vector>

class cBaseEntity;
class cRefTargetEntity;
class cSpatialGrid;
class VisVector_cl;

// The global unit registry as the game flow sees it before units exist: it only
// exists from the game manager's start to its quit. So far it names entities for the
// mission scripts: by unit script id (the first entity wins) and by object key.
class cUnitRegistry : public tGlobalInstance<cUnitRegistry>
{
public:
    static constexpr int32_t GRID_CELL_SIZE = 1024;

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

    // Maps the entity's script id (when free) and its object key to its handle.
    void RegisterEntityNames(const cBaseEntity& entity);
    // Drops the script-id entry that names this entity.
    void RemoveScriptId(const cBaseEntity& entity);
    // Null when no live entity carries that script id.
    cBaseEntity* FindByScriptId(const char* scriptId) const;
    // Live entities registered under the object key, at most `capacity` of them; their count.
    int FindByObjectKey(const char* objectKey, cBaseEntity** found, int capacity) const;

    // Static entities that own a cover set, in the order they were added.
    void AddCoverEntity(const cRefTargetEntity* entity);
    void RemoveCoverEntity(const cRefTargetEntity* entity);   // closes the gap
    int GetCoverEntityCount() const { return static_cast<int>(mCoverEntities.size()); }
    cRefTargetEntity* GetCoverEntity(int row) const;          // null outside or when gone

    uint8_t mWeaponDebugLevel = 0;   // weapon line-of-sight debug drawing; 0 off
    VString mDebugWeaponName;        // the one weapon debugged on its own; empty for none

private:
    struct cNamedHandle
    {
        VString mName;
        cEntityHandle mHandle;
    };
    std::vector<cNamedHandle> mScriptIds;
    std::vector<cNamedHandle> mObjectKeys;
    std::vector<cEntityHandle> mCoverEntities;
    std::unique_ptr<cSpatialGrid> mEntityGrid;
    std::unique_ptr<cSpatialGrid> mUnitGrid;
    std::unique_ptr<cSpatialGrid> mTreeGrid;
};
