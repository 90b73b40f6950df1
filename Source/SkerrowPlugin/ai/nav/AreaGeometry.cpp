/*
 * Small helpers the area shapes share: choosing an arrival distance, reducing a route list to a
 * single point, and failing an archive when a number read from it is unusable.
 */
#include "ai/nav/AreaGeometry.h"

#include "ai/units/cAiActorClass.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cRoutePointList.h"
#include "core/DebugLog.h"

#include "Vision/VArchive.h"

namespace
{
constexpr float DEFAULT_ARRIVAL_DISTANCE = 30.0f;
}

float Area_ArrivalDistance(const cAiUnit& unit)
{
    const float own = unit.GetAreaQueryValue();
    // Exactly 0 means the unit brings no value of its own. Then its class decides, and the 30
    // serves only a unit without a class.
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

bool Area_CheckReadNumber(VArchive& archive, float value, const char* kind, const char* key, const char* what)
{
    if (std::isfinite(value))
        return true;
    DebugLog("%s %s: %s is not a number, record dropped", kind, key, what);
    archive.SetError();
    return false;
}
