#pragma once
#include <vector>

#include "Vision/VSmartPtr.h"
#include "Vision/VisVisibilityZone_cl.h"

// The visibility zones an object is listed in; with none it is culled everywhere.
class VisObject3DVisData_cl
{
public:
    int GetNumNodes() const { return static_cast<int>(mNodes.size()); }
    VisVisibilityZone_cl* GetNode(int index) const;     // null outside the list
    // Replaces the list with the given zones in order; null zones are skipped, a negative
    // count or null array gives an empty list.
    void UpdateNodeList(int count, VisVisibilityZone_cl* const* zones);

private:
    std::vector<VSmartPtr<VisVisibilityZone_cl>> mNodes;
};
