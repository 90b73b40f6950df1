/*
 * Keeps the links between rails in one shared object: SetNextPath stores a link forwards in the
 * chosen table and backwards in a single map common to the tables.
 */
#include "ai/ground/cRailLinks.h"

cRailLinks& cRailLinks::Get()
{
    static cRailLinks links;
    return links;
}

bool cRailLinks::SetNextPath(VisPath_cl* rail, VisPath_cl* next, int table)
{
    if (!rail || table < 0 || table >= TABLE_COUNT)
        return false;
    mNext[table][rail] = next;
    if (next)
        mPrev[next] = rail;
    return true;
}

VisPath_cl* cRailLinks::GetNextPath(const VisPath_cl* rail, int table) const
{
    if (!rail || table < 0 || table >= TABLE_COUNT)
        return nullptr;
    // For table 2 the order is 2, 1, 0; a link stored as null counts as found and ends the search.
    for (int i = table; i >= 0; --i)
    {
        const auto found = mNext[i].find(rail);
        if (found != mNext[i].end())
            return found->second;
    }
    return nullptr;
}

VisPath_cl* cRailLinks::GetPrevPath(const VisPath_cl* rail) const
{
    const auto found = mPrev.find(rail);
    return found == mPrev.end() ? nullptr : found->second;
}

void cRailLinks::Clear()
{
    for (auto& table : mNext)
        table.clear();
    mPrev.clear();
}
