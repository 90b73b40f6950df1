/*
 * Keeps an object's visibility zones in a list of smart pointers that each update rebuilds from
 * scratch, so an index from before an update may name another zone.
 */
#include "Vision/VisObject3DVisData_cl.h"

VisVisibilityZone_cl* VisObject3DVisData_cl::GetNode(int index) const
{
    if (index < 0 || index >= GetNumNodes())
        return nullptr;
    return mNodes[static_cast<size_t>(index)].GetPtr();
}

void VisObject3DVisData_cl::UpdateNodeList(int count, VisVisibilityZone_cl* const* zones)
{
    mNodes.clear();
    if (count <= 0 || !zones)
        return;
    for (int i = 0; i < count; ++i)
        if (zones[i])
            mNodes.emplace_back(zones[i]);
}
