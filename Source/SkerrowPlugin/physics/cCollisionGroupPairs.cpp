/*
 * Keeps one 32-bit row per collision group, in which a set bit switches a pair off.
 */
#include "physics/cCollisionGroupPairs.h"

namespace
{
// Also keeps the shifts below in range.
bool IsGroup(int group) { return group >= 0 && group < cCollisionGroupPairs::GROUP_COUNT; }
}

cCollisionGroupPairs& cCollisionGroupPairs::Get()
{
    static cCollisionGroupPairs pairs;
    return pairs;
}

void cCollisionGroupPairs::DisableCollision(int groupA, int groupB)
{
    if (!IsGroup(groupA) || !IsGroup(groupB))
        return;
    // Both rows are set, so lookups work in either order.
    mIgnored[groupA] |= 1u << groupB;
    mIgnored[groupB] |= 1u << groupA;
}

void cCollisionGroupPairs::EnableAll()
{
    for (uint32_t& row : mIgnored)
        row = 0;
}

bool cCollisionGroupPairs::DoCollide(int groupA, int groupB) const
{
    // Unknown groups collide.
    if (!IsGroup(groupA) || !IsGroup(groupB))
        return true;
    return (mIgnored[groupA] & (1u << groupB)) == 0;
}
