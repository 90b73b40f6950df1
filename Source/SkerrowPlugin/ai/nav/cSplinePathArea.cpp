/*
 * Turns a Vision path into a corridor that units can walk along. ResolvePath finds the path and
 * RebuildSamples cuts it into samples, each a point in the area's own frame with a width factor.
 * The queries and planners work on those samples through GetAreaTransform, so the corridor moves
 * with its carrier. A place along it is a float, a sample's index plus the share of the segment
 * after it, so 2.5 lies halfway between samples 2 and 3. FindNearestPathPosition yields such
 * numbers and PlanRouteBetween turns a pair of them into route points.
 */
#include "ai/nav/cSplinePathArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/PathWalk.h"
#include "ai/units/cAiUnit.h"
#include "ai/nav/cRoutePointList.h"
#include "core/DebugLog.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

V_IMPLEMENT_SERIAL(cSplinePathArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cSplinePathArea, cAiArea, "cSplinePathArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_VSTRING(cSplinePathArea, mPathKey, "A path-nak az object key-je", "", 0, nullptr)
    V_DEFINE_VAR_BOOL(cSplinePathArea, mLoop, "Loop", "FALSE", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cSplinePathArea, mWidth, "A path szelessege", "10.0", 0, nullptr)
V_END_VAR_TABLE

namespace
{
constexpr float MIN_SEGMENT_LIMIT = 100.0f;
constexpr float SEGMENT_LIMIT_SHARE = 0.01f;
constexpr float MIN_GROUND_LENGTH = 0.1f;
constexpr float INSIDE_TOLERANCE = 0.001f;
constexpr int SPLINE_LINE_SEGMENTS = 10;

float GroundDistanceSq(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

cSplineSample MakeSample(const VisMatrix4x4_cl& inverse, const VisVector_cl& world, float factor)
{
    const VisVector_cl local = inverse.TransformPoint(world);
    cSplineSample sample;
    sample.x = local.x;
    sample.y = local.y;
    sample.z = local.z;
    sample.w = 1.0f;
    sample.mWidthFactor = factor;
    return sample;
}
}

// The key is tried as a whole number first: "3" gives 3 and "2.9" gives 2. "0.5" reads as 0 there,
// so the second attempt takes it as 0.5. An empty key, plain text, zero or a negative number gives
// 1.
float SplinePath_WidthFactorFromKey(const char* key)
{
    if (!key || !*key)
        return 1.0f;
    // Designers write whole numbers; a fraction counts only below 1.
    char* end = nullptr;
    errno = 0;
    const long whole = std::strtol(key, &end, 10);
    if (end != key && errno == 0 && whole > 0)
        return static_cast<float>(whole);
    end = nullptr;
    const float value = std::strtof(key, &end);
    if (end != key && std::isfinite(value) && value > 0.0f)
        return value;
    return 1.0f;
}

void cSplinePathArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    if (archive.IsSaving())
    {
        archive << mPathKey << static_cast<int32_t>(mLoop) << mWidth;
        return;
    }
    if (archive.HasError())
        return;
    // Read into locals, so a short or rejected record leaves the area's own key, loop and width as
    // they were.
    VString pathKey;
    int32_t loop = 0;
    float width = 0.0f;
    archive >> pathKey >> loop >> width;
    if (archive.HasError())
        return;
    if (!Area_CheckReadNumber(archive, width, "Spline path", GetObjectKey(), "width"))
        return;
    mPathKey = pathKey;
    mLoop = loop;
    mWidth = width;
    mLocalTransform = VisMatrix4x4_cl(GetLocalRotationMatrix(), GetLocalPosition());
}

void cSplinePathArea::OnDeserializationCallback()
{
    cAiArea::OnDeserializationCallback();
    if (!MyGameManager::GlobalManager().IsAppQuitting())
        ResolvePath();
}

void cSplinePathArea::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    cAiArea::MessageFunction(id, paramA, paramB);
    if (id == VIS_MSG_EDITOR_PROPERTY_CHANGED && paramA != 0 &&
        strcasecmp(reinterpret_cast<const char*>(paramA), "mPathKey") == 0)
        ResolvePath();
}

void cSplinePathArea::EditorThinkFunction()
{
    cAiArea::EditorThinkFunction();
    // Sampling again on each editor think lets moved nodes and edited node keys show at once.
    if (Vision::IsInEditor())
        ResolvePath();
}

VisMatrix4x4_cl cSplinePathArea::GetAreaTransform() const
{
    // The attach parent comes first; a plain parent counts only when it is an entity. With
    // neither, the local placement is already the world one.
    const VisBaseEntity_cl* carrier = GetAttachParent();
    if (!carrier)
    {
        VisObject3D_cl* parent = GetParent();
        if (parent && parent->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
            carrier = static_cast<const VisBaseEntity_cl*>(parent);
    }
    return carrier ? carrier->GetWorldMatrix() * mLocalTransform : mLocalTransform;
}

void cSplinePathArea::ResolvePath()
{
    for (int i = 0; i < GetChildCount(); ++i)
    {
        VisObject3D_cl* child = GetChild(i);
        if (child && child->IsOfType(VisPath_cl::GetClassTypeId()))
        {
            mPath = static_cast<VisPath_cl*>(child);
            break;
        }
    }
    if (!mPath && !mPathKey.IsEmpty())
        mPath = VisScene_cl::Get().SearchPath(mPathKey.AsChar());
    RebuildSamples();
}

void cSplinePathArea::RebuildSamples()
{
    // Emptied before anything can fail: without a path, nodes or an invertible placement the area
    // has no samples, and the queries fall back to their empty answers.
    mSamples.clear();
    VisPath_cl* path = mPath.GetPtr();
    if (!path || path->GetPathNodeCount() <= 0)
        return;
    float length = path->GetLen();
    if (length < 0.0f)
        length = path->CalcLen();
    // A path 30000 long allows segments of 300; below 10000 the floor of 100 decides.
    const float segmentLimit = std::max(length * SEGMENT_LIMIT_SHARE, MIN_SEGMENT_LIMIT);
    const VisMatrix4x4_cl transform = GetAreaTransform();
    VisMatrix4x4_cl inverse;
    if (!transform.GetInverse(inverse))
    {
        DebugLog("Spline path %s: its placement has no inverse, no samples", GetObjectKey());
        return;
    }

    // Each node's curve parameter is where the smooth curve passes it: its share of the
    // length along the nodes, so the midpoints inserted below lie between the right nodes.
    const int nodes = path->GetPathNodeCount();
    // A closed path also counts the leg from the last node to the first, so its last node stays
    // below 1: four nodes on a square of side 100 get 0, 0.25, 0.5 and 0.75. An open path with
    // nodes at 0, 100 and 400 gets 0, 0.25 and 1.
    const int segments = path->IsClosed() ? nodes : nodes - 1;
    double total = 0.0;
    for (int k = 0; k < segments; ++k)
        total += path->GetNodeWorldPosition(k).GetDistanceTo(path->GetNodeWorldPosition((k + 1) % nodes));
    std::vector<float> parameters;
    parameters.reserve(static_cast<size_t>(nodes));
    mSamples.reserve(static_cast<size_t>(nodes));
    double covered = 0.0;
    for (int k = 0; k < nodes; ++k)
    {
        float t = 0.0f;
        if (total > 0.0)
            t = static_cast<float>(covered / total);
        else if (nodes > 1)
            t = static_cast<float>(k) / static_cast<float>(nodes - 1);
        if (k + 1 < nodes)
            covered += path->GetNodeWorldPosition(k).GetDistanceTo(path->GetNodeWorldPosition(k + 1));
        parameters.push_back(t);
        mSamples.push_back(
            MakeSample(inverse, path->GetNodeWorldPosition(k), SplinePath_WidthFactorFromKey(path->GetNodeKey(k))));
    }
    if (nodes < 2)
        return;

    const float tolerance = segmentLimit / 3.0f;
    // i does not advance after an insertion, so the first half of a split segment is tested again
    // until it is short, straight enough or the sample cap is reached. The cap stops only the
    // splitting; the nodes themselves are all kept.
    for (size_t i = 0; i + 1 < mSamples.size();)
    {
        const VisVector_cl a = SampleWorld(transform, static_cast<int>(i));
        const VisVector_cl b = SampleWorld(transform, static_cast<int>(i + 1));
        const float chord = std::sqrt(GroundDistanceSq(a, b));
        if (!(chord > segmentLimit) || mSamples.size() >= static_cast<size_t>(MAX_SAMPLES))
        {
            ++i;
            continue;
        }
        const float ux = (b.x - a.x) / chord;
        const float uy = (b.y - a.y) / chord;
        const float t0 = parameters[i];
        const float t1 = parameters[i + 1];
        const float step = (t1 - t0) / 6.0f;
        bool split = false;
        // Five points at sixths of the segment are compared with the straight chord. The midpoint
        // alone would miss an S-shaped bend, which can cross the chord there.
        for (int j = 1; j <= 5 && !split; ++j)
        {
            VisVector_cl e;
            if (!path->EvalPointSmooth(t0 + static_cast<float>(j) * step, e))
                break;
            // The cross product with the chord's unit direction is the sideways distance from it;
            // with a limit of 300 a bend of more than 100 splits the segment.
            const float deviation = (e.x - a.x) * uy - (e.y - a.y) * ux;
            split = std::fabs(deviation) > tolerance;
        }
        if (!split)
        {
            ++i;
            continue;
        }
        const float tm = (t0 + t1) * 0.5f;
        VisVector_cl middle;
        if (!path->EvalPointSmooth(tm, middle))
        {
            ++i;
            continue;
        }
        const float factor = (mSamples[i].mWidthFactor + mSamples[i + 1].mWidthFactor) * 0.5f;
        mSamples.insert(mSamples.begin() + static_cast<std::ptrdiff_t>(i + 1), MakeSample(inverse, middle, factor));
        // Both vectors must grow at the same index, or later segments would be evaluated with the
        // wrong parameters.
        parameters.insert(parameters.begin() + static_cast<std::ptrdiff_t>(i + 1), tm);
    }
}

const cSplineSample* cSplinePathArea::GetSample(int index) const
{
    return index >= 0 && index < GetSampleCount() ? &mSamples[static_cast<size_t>(index)] : nullptr;
}

// No range check here: the index must lie in 0 to GetSampleCount() - 1. GetSample is the checked
// way in.
VisVector_cl cSplinePathArea::SampleWorld(const VisMatrix4x4_cl& transform, int index) const
{
    const cSplineSample& sample = mSamples[static_cast<size_t>(index)];
    VisVector_cl world = transform * VisVector_cl(sample.x, sample.y, sample.z, sample.w);
    world.w = 1.0f;
    return world;
}

float cSplinePathArea::SampleRadius(int index) const { return mWidth * mSamples[static_cast<size_t>(index)].mWidthFactor; }

float cSplinePathArea::FindNearestPathPosition(const VisVector_cl& point, VisVector_cl& nearest) const
{
    const int count = GetSampleCount();
    // Without samples the caller's nearest is left as it was, so callers test the count or give it
    // a value first.
    if (count == 0)
        return 0.0f;
    const VisMatrix4x4_cl transform = GetAreaTransform();
    if (count == 1)
    {
        nearest = SampleWorld(transform, 0);
        nearest.z = point.z;
        return 0.0f;
    }
    float bestDistanceSq = 0.0f;
    float bestPosition = 0.0f;
    VisVector_cl a = SampleWorld(transform, 0);
    for (int i = 0; i + 1 < count; ++i)
    {
        const VisVector_cl b = SampleWorld(transform, i + 1);
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        // The floor keeps two samples on one spot from dividing by zero; f is then 0 and the first
        // of them is the candidate.
        const float length = std::max(std::sqrt(dx * dx + dy * dy), MIN_GROUND_LENGTH);
        // f is where the point falls along the segment on the ground: from (0, 0) to (100, 0), the
        // point (25, 40) gives 2500 / 10000 = 0.25.
        float f = ((point.x - a.x) * dx + (point.y - a.y) * dy) / (length * length);
        VisVector_cl candidate;
        if (!(f > 0.0f))
        {
            candidate = a;
            f = 0.0f;
        }
        else if (f >= 1.0f)
        {
            candidate = b;
            f = 1.0f;
        }
        else
            candidate = VisVector_cl(a.x + f * dx, a.y + f * dy, a.z + f * (b.z - a.z), 1.0f);
        const float distanceSq = GroundDistanceSq(candidate, point);
        if (i == 0 || distanceSq < bestDistanceSq)
        {
            bestDistanceSq = distanceSq;
            bestPosition = static_cast<float>(i) + f;
            nearest = candidate;
        }
        a = b;
    }
    return bestPosition;
}

void cSplinePathArea::ClampToCorridor(const VisVector_cl& point, VisVector_cl& result, float margin) const
{
    const int count = GetSampleCount();
    if (count == 0)
    {
        result = point;
        return;
    }
    VisVector_cl nearest;
    float radius = 0.0f;
    if (count == 1)
    {
        nearest = SampleWorld(GetAreaTransform(), 0);
        radius = SampleRadius(0);
    }
    else
    {
        const float position = FindNearestPathPosition(point, nearest);
        // At the very end the whole part would name a segment that does not exist: with four
        // samples, position 3.0 becomes i = 2 and f = 1, which still gives the radius of sample 3.
        const int i = std::clamp(static_cast<int>(position), 0, count - 2);
        const float f = std::clamp(position - static_cast<float>(i), 0.0f, 1.0f);
        radius = SampleRadius(i) * (1.0f - f) + SampleRadius(i + 1) * f;
    }
    // The floor of 1 keeps a negative margin from closing the corridor, and it means the distance
    // divided by below is above 1.
    radius = std::max(radius + margin, 1.0f);
    const float distance = std::sqrt(GroundDistanceSq(nearest, point));
    if (radius >= distance)
    {
        result = point;
        return;
    }
    // The point is pulled back along the line to the path: 40 away with a radius of 10, it keeps a
    // quarter of its offset. It also takes the path's height there, while a point already inside
    // keeps its own.
    const float share = radius / distance;
    result = VisVector_cl(nearest.x + (point.x - nearest.x) * share, nearest.y + (point.y - nearest.y) * share,
                          nearest.z, 1.0f);
}

// Measured in space, height included, unlike the ground distances of the nearest search. Equal
// distances keep the lower index, and the result is already a path position.
float cSplinePathArea::FindFarthestSample(const VisVector_cl& point) const
{
    const VisMatrix4x4_cl transform = GetAreaTransform();
    int farthest = 0;
    float farthestDistance = -1.0f;
    for (int i = 0; i < GetSampleCount(); ++i)
    {
        const float distance = SampleWorld(transform, i).GetDistanceTo(point);
        if (distance > farthestDistance)
        {
            farthestDistance = distance;
            farthest = i;
        }
    }
    return static_cast<float>(farthest);
}

bool cSplinePathArea::IsNearPathEnd(const VisVector_cl& point, float margin) const
{
    const int count = GetSampleCount();
    if (count == 0)
        return false;
    if (count == 1)
        return true;
    VisVector_cl nearest;
    // margin is a share of the last segment, not a length: with five samples and a margin of 0.25
    // the point has to be at 3.75 or beyond. Only the end with the last sample counts.
    return FindNearestPathPosition(point, nearest) >= static_cast<float>(count - 2) + (1.0f - margin);
}

bool cSplinePathArea::PlanRouteBetween(float from, float to, cRoutePointList& route, int direction) const
{
    route.Clear();
    const int n = GetSampleCount();
    if (n == 0)
        return false;
    // Positions come from the queries above; anything else is held to the path.
    direction = PathWalk_Direction(n, mLoop == 1, from, to, direction);

    const VisMatrix4x4_cl transform = GetAreaTransform();
    auto append = [&](VisVector_cl point, float radius)
    {
        // The ground is looked up after the jitter, since the shift to the side changes the height
        // below the point. point is a copy, so the sample stays where it is.
        JitterPoint(radius, point);
        if (mFollowTerrain)
            MyGameManager::GlobalManager().SnapToGround(point);
        cRoutePoint routePoint;
        routePoint.mPosition = VisVector_cl(point.x, point.y, point.z, 1.0f);
        (void)route.AddPoint(routePoint);
    };

    // The walk stops short of the route's size so the exact end always fits.
    const int lastUsed = PathWalk_Nodes(
        n, from, to, direction, [&] { return route.GetCount() < MAX_WALK_POINTS; },
        [&](int c) { append(SampleWorld(transform, c), SampleRadius(c)); });
    cPathWalkEnd walkEnd;
    if (!PathWalk_End(n, to, lastUsed, walkEnd))
        return true;
    const float f = walkEnd.mFraction;
    const cSplineSample& s0 = mSamples[static_cast<size_t>(walkEnd.mFrom)];
    const cSplineSample& s1 = mSamples[static_cast<size_t>(walkEnd.mTo)];
    VisVector_cl local(s0.x + (s1.x - s0.x) * f, s0.y + (s1.y - s0.y) * f, s0.z + (s1.z - s0.z) * f, 1.0f);
    VisVector_cl end = transform * local;
    end.w = 1.0f;
    float factor = s0.mWidthFactor + (s1.mWidthFactor - s0.mWidthFactor) * f;
    // Outside 0 to 1 the width stays that of the nearer sample, so a fraction beyond the segment
    // cannot stretch the radius or turn it negative.
    if (f <= 0.0f)
        factor = s0.mWidthFactor;
    else if (f >= 1.0f)
        factor = s1.mWidthFactor;
    append(end, mWidth * factor);
    return true;
}

bool cSplinePathArea::PlanRouteFollowPath(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd)
{
    const int n = GetSampleCount();
    if (n == 0)
    {
        list.Clear();
        return false;
    }
    VisVector_cl nearest;
    const float position = FindNearestPathPosition(unit.GetPosition(), nearest);
    float from = 0.0f;
    float to = 0.0f;
    PathWalk_RouteEnds(n, mLoop == 1, forward, fromPathEnd, position, from, to);
    // The direction is fixed at 1 or -1 here; the other planners pass 0 and leave it to
    // PathWalk_Direction.
    return PlanRouteBetween(from, to, list, forward ? 1 : -1);
}

float cSplinePathArea::GetHeightAt(const VisVector_cl& point) const
{
    if (GetSampleCount() == 0)
        return point.z;
    VisVector_cl nearest = point;
    (void)FindNearestPathPosition(point, nearest);
    return nearest.z;
}

bool cSplinePathArea::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    ClampToCorridor(point, nearest, 0.0f);
    return true;
}

bool cSplinePathArea::IsInside(const VisVector_cl& point) const
{
    VisVector_cl inside;
    (void)GetNearestPointInside(point, inside);
    // A point within the radius comes back unchanged at distance 0. An outside point was also
    // moved to the path's height, so the difference in height counts in this distance. Without
    // samples the point comes back as well, so any finite point is inside.
    return inside.GetDistanceTo(point) < INSIDE_TOLERANCE;
}

bool cSplinePathArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    VisVector_cl inside;
    (void)GetNearestPointInside(point, inside);
    return margin >= inside.GetDistanceTo(point);
}

void cSplinePathArea::DebugRender()
{
    const int count = GetSampleCount();
    if (count == 0)
        return;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const bool follow = mFollowTerrain != 0;
    const VisMatrix4x4_cl transform = GetAreaTransform();
    for (int i = 0; i < count; ++i)
        manager.DrawGroundCircle(SampleWorld(transform, i), mWidth * mSamples[static_cast<size_t>(i)].mWidthFactor,
                                 follow, mDebugDisplayColor, mHeightTreshold);
    for (int i = 0; i + 1 < count; ++i)
    {
        const VisVector_cl a = SampleWorld(transform, i);
        const VisVector_cl b = SampleWorld(transform, i + 1);
        const float ra = mWidth * mSamples[static_cast<size_t>(i)].mWidthFactor;
        const float rb = mWidth * mSamples[static_cast<size_t>(i) + 1].mWidthFactor;
        // Sideways: the segment's direction crossed with up, in the ground plane.
        const VisVector_cl d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        // The first length includes the slope, so sideways comes out too short and is scaled
        // again: a segment of (3, 0, 4) gives -0.6 for sy, then -1. A vertical segment has no
        // sideways direction, and both edge lines fall on the middle one.
        float sx = d.y / length;
        float sy = -d.x / length;
        const float side = std::sqrt(sx * sx + sy * sy);
        if (side > 0.0f)
        {
            sx /= side;
            sy /= side;
        }
        for (const float sign : {1.0f, -1.0f})
            manager.DrawGroundLine(VisVector_cl(a.x + sign * sx * ra, a.y + sign * sy * ra, a.z),
                                   VisVector_cl(b.x + sign * sx * rb, b.y + sign * sy * rb, b.z), SPLINE_LINE_SEGMENTS,
                                   follow, mDebugDisplayColor, mHeightTreshold);
        manager.DrawGroundLine(a, b, SPLINE_LINE_SEGMENTS, follow, mDebugDisplayColor, mHeightTreshold);
    }
}

VisVector_cl cSplinePathArea::GetStartPoint() const
{
    VisVector_cl point = GetSampleCount() > 0 ? SampleWorld(GetAreaTransform(), 0) : GetPosition();
    point.w = 1.0f;
    return point;
}

bool cSplinePathArea::GetEndPoint(VisVector_cl& point) const
{
    if (GetSampleCount() == 0)
        return false;
    point = SampleWorld(GetAreaTransform(), 0);
    return true;
}

bool cSplinePathArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& unitPosition, cRoutePointList& list)
{
    // Drawn before the checks, so a refused call uses up a random number as well.
    const float r = cMersenneTwister::Global().NextFloat();
    // A refusal here leaves the list as it was; once PlanRouteBetween runs, the old points are
    // gone.
    if (GetSampleCount() == 0 || !Area_IsFinite3(unitPosition))
        return false;
    VisVector_cl nearest;
    const float from = FindNearestPathPosition(unitPosition, nearest);
    // With five samples an r of 0.5 gives position 2.0.
    const float to = std::max(r * static_cast<float>(GetSampleCount() - 1), 0.0f);
    return PlanRouteBetween(from, to, list, 0);
}

bool cSplinePathArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                              const VisVector_cl& threatPosition, cRoutePointList& list)
{
    if (GetSampleCount() == 0 || !Area_IsFinite3(unitPosition) || !Area_IsFinite3(threatPosition))
        return false;
    VisVector_cl nearest;
    const float from = FindNearestPathPosition(unitPosition, nearest);
    return PlanRouteBetween(from, FindFarthestSample(threatPosition), list, 0);
}

bool cSplinePathArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal,
                                      cRoutePointList& list, float)
{
    if (GetSampleCount() == 0 || !Area_IsFinite3(from) || !Area_IsFinite3(goal))
        return false;
    VisVector_cl nearest;
    const float start = FindNearestPathPosition(from, nearest);
    // The goal is projected onto the path as well, so the route leads to the path's nearest place
    // and not to the goal itself.
    const float target = FindNearestPathPosition(goal, nearest);
    return PlanRouteBetween(start, target, list, 0);
}

bool cSplinePathArea::PlanRouteAlongPath(cAiUnit& unit, cRoutePointList& list, uint8_t* direction)
{
    const int n = GetSampleCount();
    if (n == 0)
        return false;
    const VisVector_cl position = unit.GetPosition();
    VisVector_cl nearest;
    const float from = FindNearestPathPosition(position, nearest);
    const float to = static_cast<float>(GetFarPathEnd(position));
    // Written before the planning, so the caller gets it whatever PlanRouteBetween returns.
    if (direction)
        *direction = PathWalk_HeadsForward(n, to) ? 1 : 0;
    return PlanRouteBetween(from, to, list, 0);
}

int cSplinePathArea::GetFarPathEnd(const VisVector_cl& position) const
{
    const int count = GetSampleCount();
    if (count < 2)
        return 0;
    const VisMatrix4x4_cl transform = GetAreaTransform();
    const float first = GroundDistanceSq(SampleWorld(transform, 0), position);
    const float last = GroundDistanceSq(SampleWorld(transform, count - 1), position);
    // A unit equally far from both ends is sent to the last sample.
    return first > last ? 0 : count - 1;
}

bool cSplinePathArea::IsUnitAtPathEnd(const cAiUnit& unit, bool forward) const
{
    const int count = GetSampleCount();
    // Without samples there is nothing left to walk, so the unit counts as arrived.
    if (count == 0)
        return true;
    const int end = forward ? count - 1 : 0;
    return PathArea_UnitReachesEnd(unit, SampleRadius(end), SampleWorld(GetAreaTransform(), end));
}
