/*
 * Keeps a list of spline areas as entity handles, each area once; handles whose entity is gone are
 * skipped on reading and dropped at the next unlisting.
 */
#include "mission/cMission.h"

#include "ai/nav/cSplinePathArea.h"

#include <algorithm>

// Null means either an index out of range or a listed area that is gone, so callers must test each
// entry.
cSplinePathArea* cMission::GetPlayerTankMovementArea(int index) const
{
    if (index < 0 || index >= GetPlayerTankMovementAreaCount())
        return nullptr;
    return dynamic_cast<cSplinePathArea*>(mPlayerTankMovementAreas[static_cast<size_t>(index)].Get());
}

void cMission::ListPlayerTankMovementArea(cSplinePathArea* area)
{
    if (!area)
        return;
    for (const cEntityHandle& handle : mPlayerTankMovementAreas)
        if (handle.Get() == area)
            return;
    mPlayerTankMovementAreas.emplace_back(area);
}

void cMission::UnlistPlayerTankMovementArea(const cSplinePathArea* area)
{
    // Areas gone from the scene drop out with it.
    auto& areas = mPlayerTankMovementAreas;
    areas.erase(std::remove_if(areas.begin(), areas.end(),
                               [area](const cEntityHandle& handle) { return !handle.Get() || handle.Get() == area; }),
                areas.end());
}
