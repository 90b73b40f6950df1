/*
 * Keeps the cover rows in a fixed array filled from the front; the finders compare text keys row
 * by row, so of two rows with equal keys the lower index wins.
 */
#include "ai/nav/cCoverDataTable.h"

bool cCoverDataTable::PushBack(const cCoverData& row)
{
    if (mCount >= CAPACITY)
        return false;
    mRows[mCount++] = row;
    return true;
}

void cCoverDataTable::Clear()
{
    // Resets the used rows, so no old nodes or names stay behind.
    for (int32_t i = 0; i < mCount; ++i)
        mRows[i] = cCoverData();
    mCount = 0;
}

const cCoverData* cCoverDataTable::FindByCustomType(const char* customType) const
{
    const cStringKey64 key(customType);
    for (int32_t i = 0; i < mCount; ++i)
        if (mRows[i].GetCustomTypeKey() == key)
            return &mRows[i];
    return nullptr;
}

const cCoverData* cCoverDataTable::FindByFileName(const char* fileName) const
{
    const cStringKey64 key(fileName);
    for (int32_t i = 0; i < mCount; ++i)
        if (mRows[i].GetFileNameKey() == key)
            return &mRows[i];
    return nullptr;
}

cCoverDataTable& CoverData_GetTable()
{
    static cCoverDataTable table;
    return table;
}
