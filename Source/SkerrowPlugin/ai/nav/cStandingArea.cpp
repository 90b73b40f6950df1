/*
 * Answers the area queries for a single spot, the area's own position. The nearest-point query and
 * the route planners take the spot from GetSpot, so they agree on its height. The inside tests
 * measure ground distance from the raw position instead, so snapping to the terrain plays no part
 * in them.
 */
#include "ai/nav/cStandingArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/cRoutePointList.h"

#include "Vision/VVarTableRegistration.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cStandingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cStandingArea, cAiArea, "cStandingArea", VCLASS_FLAG_HIDE, "")
V_END_VAR_TABLE

void cStandingArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
}

bool cStandingArea::IsInside(const VisVector_cl& point) const
{
    return Area_GroundDistance(point, GetPosition()) < INSIDE_RADIUS;
}

bool cStandingArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    // A margin of 0.5 gives a limit of 1.5, tighter than the plain IsInside; only margins above 1
    // reach past its 2. A margin of -1 or less accepts nothing.
    return Area_GroundDistance(point, GetPosition()) < margin + MARGIN_RADIUS;
}

VisVector_cl cStandingArea::GetSpot() const
{
    const VisVector_cl& position = GetPosition();
    VisVector_cl spot(position.x, position.y, position.z, 1.0f);
    // The snap works on the local copy, so the area's own position stays as it was placed.
    if (mFollowTerrain)
        MyGameManager::GlobalManager().SnapToGround(spot);
    return spot;
}

void cStandingArea::PlanToSpot(cRoutePointList& list) const
{
    list.Clear();
    cRoutePoint point;
    point.mPosition = GetSpot();
    (void)list.AddPoint(point);
}

bool cStandingArea::GetNearestPointInside(const VisVector_cl&, VisVector_cl& nearest) const
{
    nearest = GetSpot();
    return true;
}

bool cStandingArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl&, const VisVector_cl&,
                                            cRoutePointList& list)
{
    PlanToSpot(list);
    return true;
}

bool cStandingArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl&, cRoutePointList& list)
{
    PlanToSpot(list);
    return true;
}

bool cStandingArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl&, const VisVector_cl&, cRoutePointList& list, float)
{
    PlanToSpot(list);
    return true;
}
