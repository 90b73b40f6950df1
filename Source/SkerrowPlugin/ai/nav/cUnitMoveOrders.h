#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VisVector_cl.h"

#include <cstdint>

class cAiArea;
class cAiUnit;
class cRefTargetEntity;
class cRoutePointList;

// The moves a behaviour asks of its unit. Each plans inside the unit's current area, puts
// the way out of an occupied cover in front and hands the route to the driver, replacing its
// route whole. False: nothing was handed over and the driver's route is as it was.
class cUnitMoveOrders
{
public:
    cUnitMoveOrders() = default;
    cUnitMoveOrders(const cUnitMoveOrders&) = delete;
    cUnitMoveOrders& operator=(const cUnitMoveOrders&) = delete;

    void SetUnit(const cAiUnit* unit);
    cAiUnit* GetUnit() const;

    [[nodiscard]] bool FleeFromTarget();
    [[nodiscard]] bool MoveToRandomAreaPoint();
    [[nodiscard]] bool MoveTowardTarget(float spread);
    [[nodiscard]] bool MoveTowardPosition(const VisVector_cl& goal, float spread);
    [[nodiscard]] bool MoveToRandomPointAround(const VisVector_cl& centre, float minDistance, float maxDistance);
    // The direction the area chose goes to the byte when one is given.
    [[nodiscard]] bool FollowAreaPathAuto(uint8_t* direction);
    // Only path areas plan; in any other area the route is just the way out of cover.
    [[nodiscard]] bool FollowAreaPath(bool forward, bool fromPathEnd);
    [[nodiscard]] bool MoveBesidePosition(const cRefTargetEntity* object, float sideOffset, float distance,
                                          float heightOffset);

    // A route longer than the driver holds keeps its first points; said once per run.
    static bool WasRouteCutLogged();
    static void ResetRouteCutLog();

private:
    template <class tQuery>
    bool Run(cAiUnit& unit, tQuery&& query);
    cAiUnit* UnitWithArea() const;

    cEntityHandle mUnit;
};
