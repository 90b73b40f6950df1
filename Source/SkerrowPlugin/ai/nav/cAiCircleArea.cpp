/*
 * Answers containment, nearest-point and random-point queries for a circle given by the area's
 * position and mRadius, and turns them into routes of a single point. The two random queries share
 * RandomOffset and differ in whose generator they draw from. Each planner works out one target,
 * passes it through Snap and hands it to Area_SetOnePoint as its last step, so a planner that
 * returns false has not touched the list.
 */
#include "ai/nav/cAiCircleArea.h"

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

namespace
{
constexpr float TWO_PI = 6.2831855f;
constexpr float JITTER_SHARE = 0.2f;
}

V_IMPLEMENT_SERIAL(cAiCircleArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCircleArea, cAiArea, "cAiCircleArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiCircleArea, mRadius, "mRadius", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiCircleArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    (void)SerializeShapeSizes(archive, {&mRadius});
}

bool cAiCircleArea::IsInside(const VisVector_cl& point) const
{
    return Area_GroundDistance(point, GetPosition()) < mRadius;
}

bool cAiCircleArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    // A negative margin narrows the circle: with radius 10 and margin -3, only points closer than
    // 7 pass.
    return Area_GroundDistance(point, GetPosition()) < mRadius + margin;
}

bool cAiCircleArea::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    const VisVector_cl& centre = GetPosition();
    const float d = Area_GroundDistance(point, GetPosition());
    if (d <= mRadius)
    {
        nearest = point;
        return true;
    }
    // A negative radius pulls every outside point onto the centre.
    const float share = d > 0.0f ? std::max(mRadius, 0.0f) / d : 0.0f;
    // With radius 10 and a point 40 away, share is 0.25 and the result lies a quarter of the way
    // out, on the border.
    nearest = VisVector_cl(centre.x + (point.x - centre.x) * share, centre.y + (point.y - centre.y) * share, centre.z,
                           1.0f);
    return true;
}

// Distance is linear in v, so half of the v range falls within half the radius, which is just a
// quarter of the surface. For radius 8, u 0.25 and v 0.5 give a point 4 units from the centre
// along +y.
VisVector_cl cAiCircleArea::RandomOffset(float u, float v) const
{
    const VisVector_cl& centre = GetPosition();
    // A radius of 0 or less keeps every point on the centre.
    const float r = v * std::max(mRadius, 0.0f);
    const float angle = u * TWO_PI;
    return VisVector_cl(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), centre.z, 1.0f);
}

bool cAiCircleArea::GetRandomPoint(VisVector_cl& point) const
{
    cMersenneTwister& random = cMersenneTwister::Global();
    // Two statements fix the order of the draws; as arguments of one call their order would be
    // unspecified.
    const float u = random.NextFloat();
    const float v = random.NextFloat();
    const VisVector_cl offset = RandomOffset(u, v);
    point.x = offset.x;
    point.y = offset.y;
    point.z = offset.z;
    return true;
}

bool cAiCircleArea::GetRandomPoints(int count, bool enabled, std::vector<VisVector_cl>& points,
                                    cMersenneTwister& random) const
{
    return Area_AppendRandomPoints(count, enabled, points, random,
                                   [this](float u, float v) { return RandomOffset(u, v); });
}

bool cAiCircleArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl&, cRoutePointList& list)
{
    VisVector_cl point;
    (void)GetRandomPoint(point);
    // GetRandomPoint leaves w alone, so it is set here.
    point.w = 1.0f;
    Snap(point);
    Area_SetOnePoint(list, point);
    return true;
}

bool cAiCircleArea::PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                    cRoutePointList& list, float spread)
{
    // A goal that is no number would put the unit nowhere.
    if (!Area_IsFinite3(goal) || !Area_IsFinite3(from))
        return false;
    cMersenneTwister& random = cMersenneTwister::Global();
    const VisVector_cl& centre = GetPosition();
    const float arrival = Area_ArrivalDistance(unit);
    VisVector_cl anchor;
    float limit = mRadius * JITTER_SHARE;
    if (IsInside(goal))
    {
        anchor = VisVector_cl(goal.x, goal.y, goal.z, 1.0f);
        // Spread can only narrow the jitter: with radius 10 the limit is 2, a spread of 0.5 lowers
        // it to 0.5, and a spread of 5 or a negative one changes nothing.
        if (spread >= 0.0f && spread < limit)
            limit = spread;
    }
    else
    {
        float dx = goal.x - centre.x;
        float dy = goal.y - centre.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A goal on the centre gets here when the radius is 0 or less; skipping the division
        // avoids NaN.
        if (length > 0.0f)
        {
            dx /= length;
            dy /= length;
        }
        anchor = VisVector_cl(centre.x + mRadius * dx, centre.y + mRadius * dy, centre.z, 1.0f);
    }
    Snap(anchor);
    // The jitter only ever adds.
    const float jx = random.NextFloat() * limit;
    const float jy = random.NextFloat() * limit;
    const VisVector_cl jittered(anchor.x + jx, anchor.y + jy, anchor.z, 1.0f);
    if (from.GetDistanceTo(jittered) < arrival)
        return false;
    // An anchor on the border can be pushed out of the circle by the jitter; the plain anchor is
    // used then.
    Area_SetOnePoint(list, IsInside(jittered) ? jittered : anchor);
    return true;
}

bool cAiCircleArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                            const VisVector_cl& threatPosition, cRoutePointList& list)
{
    float dx = unitPosition.x - threatPosition.x;
    float dy = unitPosition.y - threatPosition.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(length >= 0.01f) || !std::isfinite(length))
        return false;
    dx /= length;
    dy /= length;
    // The line threat + t * d against the circle; d is of unit length.
    const VisVector_cl& centre = GetPosition();
    const float ex = threatPosition.x - centre.x;
    const float ey = threatPosition.y - centre.y;
    const float f = ex * dx + ey * dy;
    // Putting the line into the circle's equation gives t * t + 2 * f * t + (e * e - r * r) = 0.
    // With radius 10, the threat 20 left of the centre and the unit to its right, f is -20, disc
    // is 100 and the crossings are at t 10 and 30; both are ahead, so 30, the far border, wins.
    const float disc = f * f - (ex * ex + ey * ey - mRadius * mRadius);
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    const float t[2] = {-f - root, root - f};
    // A crossing beyond the threat in the unit's direction; else the farther one.
    const bool ahead[2] = {t[0] >= 0.0f, t[1] >= 0.0f};
    int chosen;
    if (ahead[0] && !ahead[1])
        chosen = 0;
    else if (!ahead[0] && ahead[1])
        chosen = 1;
    else
        chosen = std::fabs(t[0]) > std::fabs(t[1]) ? 0 : 1;
    VisVector_cl point(threatPosition.x + dx * t[chosen], threatPosition.y + dy * t[chosen], centre.z, 1.0f);
    Snap(point);
    Area_SetOnePoint(list, point);
    return true;
}
