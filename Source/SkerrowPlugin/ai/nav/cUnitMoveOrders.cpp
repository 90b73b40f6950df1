/*
 * Turns a move request into a route planned by the unit's current area and loads it into the
 * unit's driver. A public move checks its preconditions, reads the positions it needs and passes
 * Run a lambda that calls the area's planner. Run first asks the path follower for a way out of
 * cover, then calls the lambda, and only after both succeed rewrites and starts the driver's
 * route. The unit is held by handle and looked up again on each request, so no move succeeds
 * before SetUnit.
 */
#include "ai/nav/cUnitMoveOrders.h"

#include "ai/nav/cAiArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cDriver.h"
#include "ai/nav/cRoutePointList.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/nav/cUnitPathFollower.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"

#include <cmath>

namespace
{
// Shared by all units: the first cut route silences the message for the others too, until
// ResetRouteCutLog.
bool gRouteCutLogged = false;

constexpr float TWO_PI = 6.2831855f;
constexpr float AROUND_SPREAD = 10.0f;

cRefTargetEntity* ResolvedTarget(const cAiUnit& unit) { return unit.GetTargetEntity(); }
}

void cUnitMoveOrders::SetUnit(const cAiUnit* unit) { mUnit.Set(unit); }

cAiUnit* cUnitMoveOrders::GetUnit() const { return dynamic_cast<cAiUnit*>(mUnit.Get()); }

bool cUnitMoveOrders::WasRouteCutLogged() { return gRouteCutLogged; }

void cUnitMoveOrders::ResetRouteCutLog() { gRouteCutLogged = false; }

// Run dereferences the current area and the driver without checking them, so each move must pass
// this test before calling it.
cAiUnit* cUnitMoveOrders::UnitWithArea() const
{
    cAiUnit* unit = GetUnit();
    return unit && unit->GetCurrentArea() && unit->GetDriver() ? unit : nullptr;
}

// Both plans go into local lists first. The driver's route is touched only once neither can fail
// any more, which is what keeps the old route intact on false.
template <class tQuery>
bool cUnitMoveOrders::Run(cAiUnit& unit, tQuery&& query)
{
    cRoutePointList coverExit;
    cUnitPathFollower* follower = unit.GetPathFollower();
    // A unit without cover, or still running to one, skips the planning and goes on with an empty
    // exit.
    if (follower && follower->HoldsCover() && !follower->PlanCoverExit(coverExit))
        return false;
    cRoutePointList planned;
    if (!query(*unit.GetCurrentArea(), planned))
        return false;
    cDriver& driver = *unit.GetDriver();
    cRoute& route = driver.GetRoute();
    route.Clear();
    // The exit goes in first, so a cut takes points from the end of the planned part. With 6 exit
    // points, 30 planned ones and room for 32, wanted is 36 and the last 4 planned points are
    // lost.
    const uint32_t wanted = coverExit.GetCount() + planned.GetCount();
    route.AddPoints(coverExit);
    route.AddPoints(planned);
    if (route.GetCount() < wanted && !gRouteCutLogged)
    {
        gRouteCutLogged = true;
        DebugLog("Unit %s: a route of %u points keeps its first %u", unit.GetObjectKey(), wanted, route.GetCount());
    }
    driver.StartRoute(true);
    driver.Activate();
    return true;
}

// The threat is the target's plain position, so any target entity will do, unlike in
// MoveTowardTarget.
bool cUnitMoveOrders::FleeFromTarget()
{
    cAiUnit* unit = UnitWithArea();
    const cRefTargetEntity* target = unit ? ResolvedTarget(*unit) : nullptr;
    if (!target)
        return false;
    const VisVector_cl from = unit->GetPhysicsPosition();
    const VisVector_cl threat = target->GetPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list)
               { return area.PlanRouteAwayFrom(*unit, from, threat, list); });
}

bool cUnitMoveOrders::MoveToRandomAreaPoint()
{
    cAiUnit* unit = UnitWithArea();
    if (!unit)
        return false;
    const VisVector_cl from = unit->GetPhysicsPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list) { return area.PlanRouteToRandomPoint(*unit, from, list); });
}

bool cUnitMoveOrders::MoveTowardTarget(float spread)
{
    cAiUnit* unit = GetUnit();
    // The goal is a physics position, so a target that is no cPhysXEntity fails the cast and the
    // move is refused.
    const auto* target = unit ? dynamic_cast<const cPhysXEntity*>(ResolvedTarget(*unit)) : nullptr;
    if (!target || !UnitWithArea())
        return false;
    const VisVector_cl from = unit->GetPhysicsPosition();
    const VisVector_cl goal = target->GetPhysicsPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list)
               { return area.PlanRouteToPoint(*unit, from, goal, list, spread); });
}

bool cUnitMoveOrders::MoveTowardPosition(const VisVector_cl& goal, float spread)
{
    cAiUnit* unit = UnitWithArea();
    if (!unit)
        return false;
    const VisVector_cl from = unit->GetPhysicsPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list)
               { return area.PlanRouteToPoint(*unit, from, goal, list, spread); });
}

bool cUnitMoveOrders::MoveToRandomPointAround(const VisVector_cl& centre, float minDistance, float maxDistance)
{
    cAiUnit* unit = UnitWithArea();
    if (!unit)
        return false;
    cMersenneTwister& random = cMersenneTwister::Global();
    const float angle = random.NextFloat() * TWO_PI;
    // Draws of 0.25 and 0.5 with distances 5 to 15 give a quarter turn and 10, so the goal lies 10
    // along x from the centre. The distance itself is drawn evenly, not the area, so goals gather
    // more densely toward the inner radius. The height stays that of the centre.
    const float distance = minDistance + random.NextFloat() * (maxDistance - minDistance);
    const VisVector_cl goal(centre.x + distance * std::sin(angle), centre.y + distance * std::cos(angle), centre.z);
    const VisVector_cl from = unit->GetPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list)
               { return area.PlanRouteToPoint(*unit, from, goal, list, AROUND_SPREAD); });
}

bool cUnitMoveOrders::FollowAreaPathAuto(uint8_t* direction)
{
    cAiUnit* unit = UnitWithArea();
    if (!unit)
        return false;
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list) { return area.PlanRouteAlongPath(*unit, list, direction); });
}

bool cUnitMoveOrders::FollowAreaPath(bool forward, bool fromPathEnd)
{
    cAiUnit* unit = UnitWithArea();
    if (!unit)
        return false;
    return Run(*unit,
               [&](cAiArea& area, cRoutePointList& list)
               {
                   if (auto* nodes = dynamic_cast<cAiPathAreaNode*>(&area))
                       return nodes->PlanRouteFollowPath(*unit, forward, list, fromPathEnd);
                   if (auto* spline = dynamic_cast<cSplinePathArea*>(&area))
                       return spline->PlanRouteFollowPath(*unit, forward, list, fromPathEnd);
                   // An empty plan still counts as success: the driver's old route is replaced by
                   // the cover exit alone, or by nothing.
                   return true;
               });
}

bool cUnitMoveOrders::MoveBesidePosition(const cRefTargetEntity* object, float sideOffset, float distance,
                                         float heightOffset)
{
    cAiUnit* unit = UnitWithArea();
    if (!unit || !object)
        return false;
    const VisVector_cl centre = object->GetPosition();
    return Run(*unit, [&](cAiArea& area, cRoutePointList& list)
               { return area.PlanRouteBesideTarget(*unit, centre, list, sideOffset, distance, heightOffset); });
}
