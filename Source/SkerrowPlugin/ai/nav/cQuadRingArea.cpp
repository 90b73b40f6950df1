/*
 * Models a rectangular ring in local coordinates and plans routes along it. The ring's outer half
 * sizes are mLength and mWidth, and its hole has the same sizes divided by mRingWidth.
 * BuildWaypoints places corners and side midpoints in the middle of the band, and has to run again
 * after a size changes. The planners turn their positions into waypoint indices, and
 * PlanRouteAround walks the shorter way between the two, writing scattered points into the
 * caller's list.
 */
#include "ai/nav/cQuadRingArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"

#include <algorithm>
#include <cmath>
#include <limits>

V_IMPLEMENT_SERIAL(cQuadRingArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cQuadRingArea, cAiArea, "cQuadRingArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mRingWidth, "mRingWidth", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cQuadRingArea, mWidth, "mWidth", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cQuadRingArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    // The waypoints are derived from these three sizes and are not passed to the archive here, so
    // they are rebuilt from the sizes.
    if (SerializeShapeSizes(archive, {&mRingWidth, &mLength, &mWidth}))
        BuildWaypoints();
}

namespace
{
// Height is left out, so waypoints are compared by ground distance alone.
float GroundDistance(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// From 0 to 1, with 1 itself possible: the largest draws round up to 1 in the cast to float.
float Unit32(cMersenneTwister& random) { return static_cast<float>(random.NextUInt32() * (1.0 / 4294967296.0)); }
}

bool cQuadRingArea::IsInside(const VisVector_cl& point) const
{
    const VisVector_cl local = ToLocal(point);
    const float x = std::fabs(local.x);
    const float y = std::fabs(local.y);
    // With sizes 100 and 60 and a ring width of 2, the hole is 50 by 30: (40, 20) lies in it,
    // while (40, 35) is in the ring. The outer edge does not belong to the ring, the hole's edge
    // does.
    return x < mLength && y < mWidth && (x >= mLength / mRingWidth || y >= mWidth / mRingWidth);
}

bool cQuadRingArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    const VisVector_cl local = ToLocal(point);
    const float x = std::fabs(local.x);
    const float y = std::fabs(local.y);
    // The margin widens the band both ways: with 5, the same ring reaches out to 105 by 65 and its
    // hole shrinks to 45 by 25.
    return x < mLength + margin && y < mWidth + margin &&
           (x >= mLength / mRingWidth - margin || y >= mWidth / mRingWidth - margin);
}

bool cQuadRingArea::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    if (IsInside(point))
    {
        nearest = point;
        return true;
    }
    const VisVector_cl local = ToLocal(point);
    // A point outside is pulled onto the outer edge: (200, 10) becomes (100, 10).
    const float x = std::clamp(local.x, -mLength, mLength);
    float y = std::clamp(local.y, -mWidth, mWidth);
    const float innerX = mLength / mRingWidth;
    const float innerY = mWidth / mRingWidth;
    // A point in the hole leaves it along y only: (40, 5) becomes (40, 30), and y = 0 goes to the
    // positive side.
    if (std::fabs(x) < innerX && y >= 0.0f && y < innerY)
        y = innerY;
    else if (std::fabs(x) < innerX && y < 0.0f && y > -innerY)
        y = -innerY;
    nearest = ToWorld(x, y, local.z);
    return true;
}

bool cQuadRingArea::GetRandomPoint(VisVector_cl& point) const
{
    point = mWaypoints[0];
    return true;
}

void cQuadRingArea::BuildWaypoints()
{
    // Halfway between hole and outer edge: sizes 100 and 60 with ring width 2 give 75 and 45.
    const float c = (mLength + mLength / mRingWidth) * 0.5f;
    const float a = (mWidth + mWidth / mRingWidth) * 0.5f;
    mWaypoints[0] = ToWorld(c, a, 0.0f);
    mWaypoints[2] = ToWorld(-c, a, 0.0f);
    mWaypoints[4] = ToWorld(-c, -a, 0.0f);
    mWaypoints[6] = ToWorld(c, -a, 0.0f);
    for (int i = 1; i < WAYPOINT_COUNT; i += 2)
    {
        // Corners sit at even indices and have to be set first, as each odd one is the mean of its
        // two neighbours. The modulo joins the last one to corner 0.
        mWaypoints[i] = (mWaypoints[i - 1] + mWaypoints[(i + 1) % WAYPOINT_COUNT]) * 0.5f;
        mWaypoints[i].w = 1.0f;
    }
}

int cQuadRingArea::FindNearestWaypoint(const VisVector_cl& point) const
{
    // From infinity: however far the point, some waypoint is the nearest.
    int best = 0;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < WAYPOINT_COUNT; ++i)
    {
        const float distance = GroundDistance(mWaypoints[i], point);
        // On a tie the lower index stays. A distance that is not a number never compares as less,
        // so such a point would yield 0.
        if (distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int cQuadRingArea::FindFarthestWaypoint(const VisVector_cl& point) const
{
    int best = 0;
    float bestDistance = 0.0f;
    for (int i = 0; i < WAYPOINT_COUNT; ++i)
    {
        const float distance = GroundDistance(mWaypoints[i], point);
        if (distance > bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

bool cQuadRingArea::PlanRouteAround(int start, int end, cRoutePointList& list) const
{
    list.Clear();
    start &= 7;
    end &= 7;
    // From 1 to 6 it is 5 steps forward and 3 backward, so the walk goes 1, 0, 7, 6. Stepping by
    // WAYPOINT_COUNT - 1 under the modulo moves one back without a negative index. Equal ways go
    // backward.
    const int forward = (end - start + WAYPOINT_COUNT) % WAYPOINT_COUNT;
    const int backward = (start - end + WAYPOINT_COUNT) % WAYPOINT_COUNT;
    const int step = forward < backward ? 1 : WAYPOINT_COUNT - 1;
    const float innerX = mLength / mRingWidth;
    const float innerY = mWidth / mRingWidth;
    // Half the diagonal of the band's thickness: 50 and 30 give about 29.2.
    const float jitter = 0.5f * std::sqrt((mLength - innerX) * (mLength - innerX) + (mWidth - innerY) * (mWidth - innerY));
    auto snap = [this](VisVector_cl& point) {
        if (mFollowTerrain)
            MyGameManager::GlobalManager().SnapToGround(point);
    };
    VisVector_cl last = mWaypoints[start];
    int index = start;
    // With start equal to end nothing is added here, and last stays the plain start waypoint for
    // the blend below.
    while (index != end)
    {
        last = mWaypoints[index];
        JitterPoint(jitter, last);
        snap(last);
        cRoutePoint point;
        point.mPosition = last;
        (void)list.AddPoint(point);
        index = (index + step) % WAYPOINT_COUNT;
    }
    // The route ends short of the end waypoint: h is the share of the previous point, from 0.2 to
    // 1, so the ending varies between a fifth of the way back and that previous point itself.
    const float h = 0.2f + 0.8f * Unit32(cMersenneTwister::Global());
    VisVector_cl target = mWaypoints[end];
    JitterPoint(jitter, target);
    VisVector_cl ending = target * (1.0f - h) + last * h;
    ending.w = 1.0f;
    // Snapped after the blend, because a point between two ground points need not lie on the
    // ground.
    snap(ending);
    cRoutePoint point;
    point.mPosition = ending;
    (void)list.AddPoint(point);
    return true;
}

bool cQuadRingArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& unitPosition, cRoutePointList& list)
{
    // Drawn before the position is tested, so the shared generator advances even when the call
    // fails. The low three bits pick waypoint 0 to 7, which may be the start itself.
    const uint32_t s = cMersenneTwister::Global().NextUInt32();
    if (!Area_IsFinite3(unitPosition))
        return false;
    return PlanRouteAround(FindNearestWaypoint(unitPosition), static_cast<int>(s & 7u), list);
}

bool cQuadRingArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                            const VisVector_cl& threatPosition, cRoutePointList& list)
{
    // A failed test returns before PlanRouteAround clears the list, so the caller's old points
    // remain.
    if (!Area_IsFinite3(unitPosition) || !Area_IsFinite3(threatPosition))
        return false;
    return PlanRouteAround(FindNearestWaypoint(unitPosition), FindFarthestWaypoint(threatPosition), list);
}

bool cQuadRingArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal,
                                    cRoutePointList& list, float)
{
    if (!Area_IsFinite3(from) || !Area_IsFinite3(goal))
        return false;
    // The goal only selects a waypoint and is not added to the route, so the unit ends near that
    // waypoint rather than at the goal.
    return PlanRouteAround(FindNearestWaypoint(from), FindNearestWaypoint(goal), list);
}
