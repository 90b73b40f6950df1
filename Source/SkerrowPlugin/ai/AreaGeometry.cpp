/*
 * Converts points between an area's own frame and the world, and gives the area shapes their
 * shared ground snap, arrival distance and one-point route. Converted points carry w = 1.
 */
#include "ai/AreaGeometry.h"

#include "MyGameManager.h"
#include "ai/cAiActorClass.h"
#include "ai/cAiArea.h"
#include "ai/cAiUnit.h"
#include "ai/cRoutePointList.h"

namespace
{
constexpr float DEFAULT_ARRIVAL_DISTANCE = 30.0f;
}

VisVector_cl Area_ToLocal(const cAiArea& area, const VisVector_cl& point)
{
    // The transposed matrix undoes the rotation only while it is a pure rotation without scale.
    VisVector_cl local = area.GetRotationMatrix().TransformTransposed(point - area.GetPosition());
    local.w = 1.0f;
    return local;
}

VisVector_cl Area_ToWorld(const cAiArea& area, float x, float y, float z)
{
    VisVector_cl world = area.GetPosition() + area.GetRotationMatrix() * VisVector_cl(x, y, z, 0.0f);
    world.w = 1.0f;
    return world;
}

void Area_Snap(const cAiArea& area, VisVector_cl& point)
{
    if (area.mFollowTerrain)
        MyGameManager::GlobalManager().SnapToGround(point);
}

float Area_ArrivalDistance(const cAiUnit& unit)
{
    const float own = unit.GetAreaQueryValue();
    // Zero means the unit sets no distance of its own; its class then decides, or the default of
    // 30 for a unit without a class.
    if (own != 0.0f)
        return own;
    const cAiActorClass* actorClass = unit.GetActorClass();
    return actorClass ? actorClass->mMovingTreshold : DEFAULT_ARRIVAL_DISTANCE;
}

void Area_SetOnePoint(cRoutePointList& list, const VisVector_cl& position)
{
    list.Clear();
    cRoutePoint point;
    point.mPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    (void)list.AddPoint(point);
}
