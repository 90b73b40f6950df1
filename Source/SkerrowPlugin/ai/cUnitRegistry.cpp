/*
 * Keeps the global lists by which units and entities are found: by script id, by object key, by
 * cover row and through three spatial grids. Names and cover rows hold handles, not pointers, so
 * an entity may vanish without being removed first; lookups resolve the handle and skip or return
 * null for one that is gone. The grids are created and freed together.
 */
#include "ai/cUnitRegistry.h"

#include "ai/cAiUnit.h"
#include "core/DebugLog.h"
#include "entities/cBaseEntity.h"
#include "entities/cSpatialGrid.h"

#include "Vision/VisVector_cl.h"

#include <cstring>

// Constructor and destructor are defined here because the header only forward-declares
// cSpatialGrid, and the unique_ptr members need the full type to delete it.
cUnitRegistry::cUnitRegistry() = default;
cUnitRegistry::~cUnitRegistry() = default;

bool cUnitRegistry::CreateLookupTables(const VisVector_cl& minCorner, const VisVector_cl& maxCorner, int32_t cellSize)
{
    FreeLookupTables();
    mEntityGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    mUnitGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    mTreeGrid = cSpatialGrid::Create(minCorner, maxCorner, cellSize);
    // All three or none: if one grid fails, the others are freed too, so no caller meets a partial
    // set.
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
                                       // An entity has one cell pair for this grid and a unit has
                                       // another for the unit grid, hence the two callbacks. Null
                                       // is returned for a member of another type.
                                       auto* entity = dynamic_cast<cBaseEntity*>(&member);
                                       return entity ? entity->GetGridCell() : nullptr;
                                   });
    if (mUnitGrid)
        mUnitGrid->ForgetMembers([](cRefTargetEntity& member) -> int32_t*
                                 {
                                     auto* unit = dynamic_cast<cAiUnit*>(&member);
                                     return unit ? unit->GetUnitGridCell() : nullptr;
                                 });
    mEntityGrid.reset();
    mUnitGrid.reset();
    mTreeGrid.reset();
}

void cUnitRegistry::RegisterEntityNames(const cBaseEntity& entity)
{
    const cEntityHandle handle = entity.GetHandle();
    if (handle.IsEmpty())
        return;
    const VString& scriptId = entity.GetScriptId();
    // The lookup sees live entities only, so an id whose earlier holder is gone can be taken over,
    // while a second live entity with the same id is not entered.
    if (!scriptId.IsEmpty() && !FindByScriptId(scriptId.AsChar()))
        mScriptIds.push_back({scriptId, handle});
    const char* key = entity.GetObjectKey();
    if (key && key[0] != '\0')
    {
        // Several entities may share an object key; only the same key with the same handle is
        // refused, which makes repeated registration harmless.
        for (const cNamedHandle& named : mObjectKeys)
            if (named.mHandle == handle && std::strcmp(named.mName.AsChar(), key) == 0)
                return;
        mObjectKeys.push_back({VString(key), handle});
    }
}

void cUnitRegistry::RemoveScriptId(const cBaseEntity& entity)
{
    const cEntityHandle handle = entity.GetHandle();
    for (auto it = mScriptIds.begin(); it != mScriptIds.end(); ++it)
        if (it->mHandle == handle)
        {
            // Erasing invalidates the iterator, so the loop has to end here.
            mScriptIds.erase(it);
            return;
        }
}

cBaseEntity* cUnitRegistry::FindByScriptId(const char* scriptId) const
{
    if (!scriptId)
        return nullptr;
    // Goes on past rows whose entity is gone, since a later row may carry the same id for a live
    // one.
    for (const cNamedHandle& named : mScriptIds)
        if (std::strcmp(named.mName.AsChar(), scriptId) == 0)
            if (auto* entity = dynamic_cast<cBaseEntity*>(named.mHandle.Get()))
                return entity;
    return nullptr;
}

int cUnitRegistry::FindByObjectKey(const char* objectKey, cBaseEntity** found, int capacity) const
{
    int count = 0;
    if (!objectKey)
        return 0;
    for (const cNamedHandle& named : mObjectKeys)
    {
        // Rows come in order of registration: with three live entities under a key and a capacity
        // of 2, the first two are written and 2 is returned.
        if (count >= capacity)
            break;
        if (std::strcmp(named.mName.AsChar(), objectKey) != 0)
            continue;
        if (auto* entity = dynamic_cast<cBaseEntity*>(named.mHandle.Get()))
            found[count++] = entity;
    }
    return count;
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

// A row number is only good until the next removal, which moves the later rows down by one.
cRefTargetEntity* cUnitRegistry::GetCoverEntity(int row) const
{
    return row >= 0 && row < GetCoverEntityCount() ? mCoverEntities[static_cast<size_t>(row)].Get() : nullptr;
}
