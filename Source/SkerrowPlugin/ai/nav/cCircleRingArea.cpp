/*
 * Tests points against a ring-shaped area, draws random points in it and plans walking routes that
 * curve around its centre. The three route planners share one path: each turns positions into
 * directions from the centre, works out a turn in degrees and hands both to PlanArcRoute, which
 * writes the points. The random draws come from the global generator, so the same request gives
 * different routes. Inside tests measure in the ground plane and ignore height.
 */
#include "ai/nav/cCircleRingArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisMath_cl.h"

#include <cmath>

V_IMPLEMENT_SERIAL(cCircleRingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cCircleRingArea, cAiArea, "cCircleRingArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cCircleRingArea, mRadiusOuter, "mRadius", "2.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cCircleRingArea, mRadiusInner, "mRadius", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cCircleRingArea::Serialize(VArchive& archive)
{
    // The base record comes first, then outer before inner; data already saved is misread if this
    // order changes.
    cAiArea::Serialize(archive);
    (void)SerializeShapeSizes(archive, {&mRadiusOuter, &mRadiusInner});
}

namespace
{
constexpr float TWO_PI = 6.2831855f;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float ONE_TWELFTH = 0.083333336f;

float GroundDistance(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }

VisVector_cl ScaledNormal(const VisVector_cl& v, float length)
{
    const float norm = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negated test so that NaN lands here too, not just a zero vector that would
    // divide by zero.
    if (!(norm > 0.0f))
        return VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    return VisVector_cl(v.x / norm * length, v.y / norm * length, v.z / norm * length, 0.0f);
}
}

bool cCircleRingArea::IsInside(const VisVector_cl& point) const
{
    const float d = GroundDistance(point, GetPosition());
    // Both edges are excluded: with radii 2 and 1, a distance of exactly 1 or 2 is outside.
    return mRadiusInner < d && d < mRadiusOuter;
}

bool cCircleRingArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    const float d = GroundDistance(point, GetPosition());
    // The margin widens the band on both sides. Once it exceeds the inner radius the hole closes:
    // inner 1 and margin 1.5 give -0.5 < 0, so the centre itself counts as inside.
    return mRadiusInner - margin < d && d < mRadiusOuter + margin;
}

bool cCircleRingArea::GetRandomPoint(VisVector_cl& point) const
{
    cMersenneTwister& random = cMersenneTwister::Global();
    const float angle = random.NextFloat() * TWO_PI;
    const float r = mRadiusInner + random.NextFloat() * std::fabs(mRadiusOuter - mRadiusInner);
    const VisVector_cl& centre = GetPosition();
    // The height is the centre's, not the ground's, and w is kept from the caller's point, which
    // must therefore be initialised.
    point = VisVector_cl(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), centre.z, point.w);
    return true;
}

VisVector_cl cCircleRingArea::GetDirectionTo(const VisVector_cl& point) const
{
    return ScaledNormal(point - GetPosition(), mRadiusInner);
}

VisVector_cl cCircleRingArea::GetDirectionFrom(const VisVector_cl& point) const
{
    return ScaledNormal(GetPosition() - point, mRadiusInner);
}

// Only the direction of start matters, since it is normalised again for each point. The angle is
// expected within one full turn, because it is folded just once: 270 becomes -90, the short way
// round.
bool cCircleRingArea::PlanArcRoute(const VisVector_cl& start, float angleDegrees, cRoutePointList& list) const
{
    list.Clear();
    float x = std::isfinite(angleDegrees) ? angleDegrees : 0.0f;
    if (x > 180.0f)
        x -= 360.0f;
    cMersenneTwister& random = cMersenneTwister::Global();
    const float band = std::fabs(mRadiusOuter - mRadiusInner);
    const float g = random.NextFloat() * band;
    const float h = random.NextFloat() * band;
    // A zero turn would make n zero and step 0/0. One degree gives n of about 0.083, so the loop
    // runs once and the route is a single point.
    if (x == 0.0f)
        x = 1.0f;
    const float n = std::fabs(x) * ONE_TWELFTH;
    // The step comes out as 12 degrees with the sign of x. For -90, n is 7.5 and i runs 0 to 7:
    // eight points, the last at -84.
    const float step = x / n;
    const VisVector_cl& centre = GetPosition();
    for (int i = 0; static_cast<float>(i) <= n; ++i)
    {
        const float turn = static_cast<float>(i) * step * DEG_TO_RAD;
        const VisVector_cl turned(start.x * std::cos(turn) - start.y * std::sin(turn),
                                  start.x * std::sin(turn) + start.y * std::cos(turn), start.z, 0.0f);
        const VisVector_cl direction = ScaledNormal(turned, 1.0f);
        const float share = n > 0.0f ? static_cast<float>(i) / n : 0.0f;
        // Slides from the random offset g at the start to h at the full turn, so the route drifts
        // across the band instead of keeping one radius.
        const float r = (1.0f - share) * g + share * h + mRadiusInner;
        VisVector_cl point(centre.x + r * direction.x, centre.y + r * direction.y, centre.z, 1.0f);
        if (mFollowTerrain)
            MyGameManager::GlobalManager().SnapToGround(point);
        cRoutePoint routePoint;
        routePoint.mPosition = point;
        // A full list ends the arc early; the shorter route still counts as a success.
        if (!list.AddPoint(routePoint))
            break;
    }
    return true;
}

bool cCircleRingArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& unitPosition, cRoutePointList& list)
{
    const uint32_t s = cMersenneTwister::Global().NextUInt32();
    return PlanArcRoute(GetDirectionTo(unitPosition), static_cast<float>(s % 360u), list);
}

namespace
{
// Counter-clockwise degrees from a to b in [0, 360).
float TurnBetween(const VisVector_cl& a, const VisVector_cl& b)
{
    float angle = VisMath_cl::AngleBetweenVectors(a, b);
    // The angle between two vectors has no side; a negative cross product means b lies clockwise
    // of a, so the turn is taken from 360.
    if (a.x * b.y - b.x * a.y < 0.0f)
        angle = 360.0f - angle;
    return angle;
}
}

bool cCircleRingArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                              const VisVector_cl& threatPosition, cRoutePointList& list)
{
    if (!Area_IsFinite3(unitPosition) || !Area_IsFinite3(threatPosition))
        return false;
    const VisVector_cl a = GetDirectionTo(unitPosition);
    // Heads for the side opposite the threat. Unit east and threat north: the target direction is
    // south, TurnBetween gives 270, and the arc runs 90 degrees clockwise.
    return PlanArcRoute(a, TurnBetween(a, GetDirectionFrom(threatPosition)), list);
}

bool cCircleRingArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal,
                                      cRoutePointList& list, float)
{
    // Refusing here, before PlanArcRoute clears the list, leaves the caller's route as it was.
    if (!Area_IsFinite3(from) || !Area_IsFinite3(goal))
        return false;
    const VisVector_cl a = GetDirectionTo(from);
    return PlanArcRoute(a, TurnBetween(a, GetDirectionTo(goal)), list);
}
