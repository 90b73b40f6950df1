/*
 * Answers area queries and plans routes for a rectangle that may be turned in the world. World
 * points are taken into the area's local frame, compared with the half-extents there, and results
 * are turned back into world space. Each route is a single point, passed through Snap before it is
 * stored, and planning does not test whether the unit stands inside.
 */
#include "ai/nav/cAiRectArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cmath>

V_IMPLEMENT_SERIAL(cAiRectArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiRectArea, cAiArea, "cAiRectArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiRectArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiRectArea, mWidth, "mWidth", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiRectArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    (void)SerializeShapeSizes(archive, {&mLength, &mWidth});
}

namespace
{
constexpr float JITTER_SHARE = 0.1f;
}

bool cAiRectArea::IsInside(const VisVector_cl& point) const
{
    // Height is not tested, and the border itself is outside: with mLength 4, a local x of 3.9
    // passes and 4 does not.
    const VisVector_cl local = ToLocal(point);
    return std::fabs(local.x) < mLength && std::fabs(local.y) < mWidth;
}

bool cAiRectArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    // A negative margin shrinks the rectangle.
    const VisVector_cl local = ToLocal(point);
    return std::fabs(local.x) < mLength + margin && std::fabs(local.y) < mWidth + margin;
}

bool cAiRectArea::GetRandomPoint(VisVector_cl& point) const
{
    cMersenneTwister& random = cMersenneTwister::Global();
    const float u = random.NextFloat();
    const float v = random.NextFloat();
    // Maps 0..1 to -1..1 before scaling: u = 0.75 with mLength 4 gives x = 2.
    point = ToWorld(mLength * (2.0f * u - 1.0f), mWidth * (2.0f * v - 1.0f), 0.0f);
    return true;
}

bool cAiRectArea::GetRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points,
                                  cMersenneTwister& random) const
{
    return Area_AppendRandomPoints(count, enabled, points, random, [this](float u, float v) {
        // Same mapping as in GetRandomPoint; change both together.
        return ToWorld(mLength * (2.0f * u - 1.0f), mWidth * (2.0f * v - 1.0f), 0.0f);
    });
}

bool cAiRectArea::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    if (IsInside(point))
    {
        nearest = point;
        return true;
    }
    const VisVector_cl local = ToLocal(point);
    // Clamping needs sizes that are not negative. The result lies on the border, which IsInside
    // counts as outside.
    nearest = ToWorld(std::clamp(local.x, -mLength, mLength), std::clamp(local.y, -mWidth, mWidth), local.z);
    return true;
}

bool cAiRectArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl&, cRoutePointList& list)
{
    VisVector_cl point;
    (void)GetRandomPoint(point);
    Snap(point);
    Area_SetOnePoint(list, point);
    return true;
}

bool cAiRectArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl&, const VisVector_cl& threatPosition,
                                          cRoutePointList& list)
{
    if (!Area_IsFinite3(threatPosition))
        return false;
    const VisVector_cl threat = ToLocal(threatPosition);
    // Each axis takes the side opposite the threat, and 0 goes to the positive side. With sizes 4
    // and 2, a threat at local (3, -1) gives the corner (-4, 2).
    VisVector_cl corner = ToWorld(threat.x > 0.0f ? -mLength : mLength, threat.y > 0.0f ? -mWidth : mWidth, 0.0f);
    Snap(corner);
    Area_SetOnePoint(list, corner);
    return true;
}

bool cAiRectArea::PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                  cRoutePointList& list, float spread)
{
    // A goal that is no number would put the unit nowhere.
    if (!Area_IsFinite3(goal) || !Area_IsFinite3(from))
        return false;
    cMersenneTwister& random = cMersenneTwister::Global();
    const VisVector_cl local = ToLocal(goal);
    // Both numbers are drawn even for a goal inside, where they go unused. With mLength 10 and a
    // draw of 0.5, jx is 0.5, so a goal at x = 14 becomes 9.5.
    float jx = random.NextFloat() * JITTER_SHARE * mLength;
    float jy = random.NextFloat() * JITTER_SHARE * mWidth;
    // A negative spread means no cap; 0 puts an outside goal exactly on the border.
    if (spread >= 0.0f)
    {
        jx = std::min(jx, spread);
        jy = std::min(jy, spread);
    }
    float x = local.x;
    float y = local.y;
    // The axes are handled separately, so a goal beyond only one side keeps its other coordinate.
    if (x > mLength)
        x = mLength - jx;
    else if (x < -mLength)
        x = jx - mLength;
    if (y > mWidth)
        y = mWidth - jy;
    else if (y < -mWidth)
        y = jy - mWidth;
    VisVector_cl target = ToWorld(x, y, 0.0f);
    Snap(target);
    // Measured after Snap and in 3D, so a height difference counts against having arrived.
    const float dx = target.x - from.x;
    const float dy = target.y - from.y;
    const float dz = target.z - from.z;
    // Already there: the unit stays where it stands, and that counts as an answer.
    Area_SetOnePoint(list, std::sqrt(dx * dx + dy * dy + dz * dz) < Area_ArrivalDistance(unit) ? from : target);
    return true;
}
