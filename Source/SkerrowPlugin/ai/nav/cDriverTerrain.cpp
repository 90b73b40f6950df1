// The driver's terrain lists, its teleport and its stop.
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cDriverTerrainLists.h"
#include "core/DebugLog.h"

namespace
{
// Room for one more entry below the capacity; a full list says so once.
bool HasRoom(uint32_t count, uint32_t capacity, bool& fullReported, const char* kind, const char* things)
{
    // The flag outlives the list's contents: Reset empties the entries but does not touch it, so a
    // list that fills up a second time stays silent.
    if (count < capacity)
        return true;
    if (!fullReported)
        DebugLog("Driver terrain-%s list is full (%u): further %s are not added", kind, capacity, things);
    fullReported = true;
    return false;
}
}

void cTerrainObjectList::Reset()
{
    for (cEntry& entry : mEntries)
        entry = cEntry{};
    mCount = 0;
}

bool cTerrainObjectList::Add(const cEntityHandle& entity, uint8_t flag)
{
    if (!HasRoom(mCount, CAPACITY, mFullReported, "object", "objects"))
        return false;
    mEntries[mCount].mEntity = entity;
    mEntries[mCount].mFlag = flag;
    ++mCount;
    return true;
}

void HandleList64_RemoveAt(cTerrainObjectList& list, uint32_t index)
{
    // This also covers an empty list, where mCount - 1 below would wrap round to a huge index.
    if (index >= list.mCount)
        return;
    const uint32_t last = list.mCount - 1;
    // With 5 entries and index 1, entry 4 is copied into place 1, place 4 is reset and the count
    // becomes 4. The order of entries is not kept, so an index held across a removal may name
    // another entry.
    if (index != last)
        list.mEntries[index] = list.mEntries[last];
    list.mEntries[last] = cTerrainObjectList::cEntry{};
    list.mCount = last;
}

void cTerrainMeshList::Reset()
{
    for (cEntry& entry : mEntries)
        entry = cEntry{};
    mCount = 0;
}

bool cTerrainMeshList::Add(uint32_t key, uint8_t flag)
{
    if (!HasRoom(mCount, CAPACITY, mFullReported, "mesh", "meshes"))
        return false;
    mEntries[mCount].mKey = key;
    mEntries[mCount].mFlag = flag;
    ++mCount;
    return true;
}

void cTerrainMeshList::Remove(uint32_t key)
{
    uint32_t index = 0;
    while (index < mCount)
    {
        if (mEntries[index].mKey != key)
        {
            // The index moves on only past an entry that stays. After a removal the place holds
            // the former last entry, which may carry the same key.
            ++index;
            continue;
        }
        const uint32_t last = mCount - 1;
        mEntries[index] = mEntries[last];
        mEntries[last] = cEntry{};
        mCount = last;
    }
}

void cDriver::AddTerrainMesh(uint32_t key, uint8_t flag)
{
    if (key != 0)
    {
        if (!mTerrainMeshes)
            mTerrainMeshes = std::make_unique<cTerrainMeshList>();
        (void)mTerrainMeshes->Add(key, flag);
    }
    // This also runs for key 0 and when the list is full. The AND can only clear bits: after one
    // flag of 0 the value stays 0, and a later flag of 1 does not bring it back. RemoveTerrainMesh
    // does not restore it either.
    mUseTerrain &= flag;
}

void cDriver::RemoveTerrainMesh(uint32_t key)
{
    if (key != 0 && mTerrainMeshes)
        mTerrainMeshes->Remove(key);
}

void cDriver::AddTerrainObject(const cRefTargetEntity* entity, uint8_t flag)
{
    if (entity)
    {
        if (!mTerrainObjects)
            mTerrainObjects = std::make_unique<cTerrainObjectList>();
        (void)mTerrainObjects->Add(cEntityHandle(entity), flag);
    }
    mUseTerrain &= flag;
}

void cDriver::RemoveTerrainObject(const cRefTargetEntity* entity)
{
    if (!entity || !mTerrainObjects)
        return;
    uint32_t index = 0;
    while (index < mTerrainObjects->mCount)
    {
        // The comparison uses what the handle resolves to now. The index stands still after a
        // removal, because HandleList64_RemoveAt fills that place with the last entry.
        if (mTerrainObjects->mEntries[index].mEntity.Get() == entity)
            HandleList64_RemoveAt(*mTerrainObjects, index);
        else
            ++index;
    }
}

void cDriver::Teleport(const VisVector_cl& position)
{
    // Both points take the new position together, so no difference between them is left over from
    // the jump.
    mCurrentPoint = position;
    mLastPosition = position;
    mVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
}

void cDriver::HoldPosition()
{
    ++mHoldCount;
    mGoal = GetOwner().GetPosition();
    mCurrentPoint = mGoal;
    // Only a driver that had a route starts one again, now with the list emptied and the goal
    // already set to where the owner stands.
    if (!mRoute.IsEmpty())
    {
        mRoute.Clear();
        StartRoute(true);
    }
}
