/*
 * Keeps a fixed table of glow sets in static storage, filled from the front and emptied as a
 * whole. FakeLightSets_Add hands out the next entry, which the caller then fills in place through
 * AddModelPath and AddPlacement. Readers walk the indices from 0 up to the count; a pointer into
 * the table stays valid after a clear but then shows a blank set.
 */
#include "render/cFakeLightSet.h"

#include <cstring>

namespace
{
struct cFakeLightSetTable
{
    cFakeLightSet mSets[FAKE_LIGHT_SET_CAPACITY];
    int mCount = 0;
};

cFakeLightSetTable& Table()
{
    static cFakeLightSetTable table;
    return table;
}
}

bool cFakeLightSet::AddModelPath(const char* path)
{
    if (!path || mModelPathCount >= MAX_MODELS)
        return false;
    mModelPaths[mModelPathCount++] = path;
    return true;
}

bool cFakeLightSet::AddPlacement(const VisVector_cl& position, const VisVector_cl& direction)
{
    if (mPlacementCount >= MAX_PLACEMENTS)
        return false;
    mPlacements[mPlacementCount++] = cPlacement{position, direction};
    return true;
}

bool cFakeLightSet::HasModelPath(const char* path) const
{
    for (int i = 0; i < mModelPathCount; ++i)
        if (path && std::strcmp(mModelPaths[i].AsChar(), path) == 0)
            return true;
    return false;
}

cFakeLightSet* FakeLightSets_Add()
{
    cFakeLightSetTable& table = Table();
    if (table.mCount >= FAKE_LIGHT_SET_CAPACITY)
        return nullptr;
    cFakeLightSet& set = table.mSets[table.mCount++];
    // An entry starts blank, with a pick count of -1, whatever it held before.
    set = cFakeLightSet();
    return &set;
}

int FakeLightSets_GetCount() { return Table().mCount; }

const cFakeLightSet* FakeLightSets_Get(int index)
{
    cFakeLightSetTable& table = Table();
    return index >= 0 && index < table.mCount ? &table.mSets[index] : nullptr;
}

void FakeLightSets_Clear()
{
    cFakeLightSetTable& table = Table();
    for (int i = 0; i < table.mCount; ++i)
        table.mSets[i] = cFakeLightSet();
    table.mCount = 0;
}
