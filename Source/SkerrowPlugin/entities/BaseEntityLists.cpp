/*
 * Keeps three independent handle lists of one fixed-size type and exposes them through free
 * functions. The lists hold handles rather than pointers, so a row can outlive its entity, and the
 * entity is looked up again at each use. Rows are positions, not identities: a removal shifts the
 * later ones down.
 */
#include "entities/BaseEntityLists.h"

#include "entities/cBaseEntity.h"
#include "entities/cEntityTable.h"

namespace
{
// A fixed list of handles; removal closes the gap so the order stays the joining order.
class cEntityHandleList
{
public:
    static constexpr int CAPACITY = cEntityTable::CAPACITY;

    bool Add(const cEntityHandle& handle)
    {
        if (mCount >= CAPACITY)
            return false;
        mHandles[mCount++] = handle;
        return true;
    }

    // True means the handle is on the list afterwards, so a full list still answers true for one
    // it already holds.
    bool AddOnce(const cEntityHandle& handle) { return Contains(handle) || Add(handle); }

    void Remove(const cEntityHandle& handle)
    {
        const int row = Find(handle);
        if (row < 0)
            return;
        // Removing B from A B C D moves C and D down one row, and the freed last row is emptied. A
        // caller that removes while walking upwards must look at the same row again, or it skips
        // the entity that slid into it.
        for (int i = row; i + 1 < mCount; ++i)
            mHandles[i] = mHandles[i + 1];
        mHandles[--mCount] = cEntityHandle();
    }

    void Clear()
    {
        for (int i = 0; i < mCount; ++i)
            mHandles[i] = cEntityHandle();
        mCount = 0;
    }

    bool Contains(const cEntityHandle& handle) const { return Find(handle) >= 0; }
    int GetCount() const { return mCount; }
    cEntityHandle Get(int row) const { return row >= 0 && row < mCount ? mHandles[row] : cEntityHandle(); }

private:
    int Find(const cEntityHandle& handle) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mHandles[i] == handle)
                return i;
        return -1;
    }

    cEntityHandle mHandles[CAPACITY];
    int mCount = 0;
};

cEntityHandleList& BaseEntities()
{
    // Built on the first call, so static initialisation in another file can already use the list.
    static cEntityHandleList list;
    return list;
}

cEntityHandleList& HudMarkers()
{
    static cEntityHandleList list;
    return list;
}

cEntityHandleList& FlirEntities()
{
    static cEntityHandleList list;
    return list;
}
} // namespace

// Unlike the two lists below, this one does not look for duplicates: a handle added twice takes
// two rows, and one removal frees only the first.
bool BaseEntityList_Add(const cEntityHandle& handle) { return BaseEntities().Add(handle); }
void BaseEntityList_Remove(const cEntityHandle& handle) { BaseEntities().Remove(handle); }
int BaseEntityList_GetCount() { return BaseEntities().GetCount(); }

cBaseEntity* BaseEntityList_Get(int row)
{
    return dynamic_cast<cBaseEntity*>(BaseEntities().Get(row).Get());
}

bool HudMarkerList_Add(const cEntityHandle& handle) { return HudMarkers().AddOnce(handle); }
void HudMarkerList_Remove(const cEntityHandle& handle) { HudMarkers().Remove(handle); }
bool HudMarkerList_Contains(const cEntityHandle& handle) { return HudMarkers().Contains(handle); }
int HudMarkerList_GetCount() { return HudMarkers().GetCount(); }
cEntityHandle HudMarkerList_GetHandle(int row) { return HudMarkers().Get(row); }

bool FlirColorEntities_Add(const cEntityHandle& handle) { return FlirEntities().AddOnce(handle); }
void FlirColorEntities_Remove(const cEntityHandle& handle)
{
    // The colour shader is cleared below whether or not the handle was listed, as long as it still
    // resolves to a base entity.
    FlirEntities().Remove(handle);
    // Off the list, no thermal glow stays behind.
    if (auto* entity = dynamic_cast<cBaseEntity*>(handle.Get()))
        entity->ClearColorShader();
}
bool FlirColorEntities_Contains(const cEntityHandle& handle) { return FlirEntities().Contains(handle); }
int FlirColorEntities_GetCount() { return FlirEntities().GetCount(); }
cEntityHandle FlirColorEntities_GetHandle(int row) { return FlirEntities().Get(row); }

// Drops the handles only: unlike FlirColorEntities_Remove, it leaves the entities' colour shaders
// alone.
void BaseEntityLists_Clear()
{
    BaseEntities().Clear();
    HudMarkers().Clear();
    FlirEntities().Clear();
}
