/*
 * Handles an area made of two crossing rectangles, with its tests done in local coordinates and
 * its results turned back by ToWorld. The planners clear the list, pick a target (a random point
 * or one of the arm ends) and leave the rest to PlanTo. That compares the bar masks of start and
 * target and puts a point of the central square between them when they share no bar. Random
 * choices come from the global generator, so each query that draws advances it for all its users.
 */
#include "ai/nav/cAiCrossArea.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "ai/nav/AreaGeometry.h"
#include "ai/nav/cRoutePointList.h"
#include "core/cMersenneTwister.h"

#include "Vision/VArchive.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisEditorManager_cl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

V_IMPLEMENT_SERIAL(cAiCrossArea, cAiArea, 0, &gSkerrowModule)
V_START_VAR_TABLE(cAiCrossArea, cAiArea, "cAiCrossArea", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mLength, "mLength", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mWidth, "mWidth", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mLength2, "mLength2", "1.0f", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cAiCrossArea, mWidth2, "mWidth2", "1.0f", 0, nullptr)
V_END_VAR_TABLE

void cAiCrossArea::Serialize(VArchive& archive)
{
    cAiArea::Serialize(archive);
    (void)SerializeShapeSizes(archive, {&mLength, &mWidth, &mLength2, &mWidth2});
}

namespace
{
constexpr float ONE_THIRD = 0.33333334f;

// The product stays below 1 as a double, but the cast to float can round the highest draws up to
// exactly 1.
float Unit32(cMersenneTwister& random) { return static_cast<float>(random.NextUInt32() * (1.0 / 4294967296.0)); }

// Moves the value toward 0 by the margin without crossing it (a negative margin moves it away).
float Shrink(float value, float margin)
{
    // With margin 2, a value of 5 becomes 3, 1 becomes 0 and -5 becomes -3.
    if (value > 0.0f)
        return std::max(0.0f, value - margin);
    if (value < 0.0f)
        return std::min(0.0f, value + margin);
    return value;
}

void AddPoint(cRoutePointList& list, const VisVector_cl& position)
{
    cRoutePoint point;
    point.mPosition = VisVector_cl(position.x, position.y, position.z, 1.0f);
    (void)list.AddPoint(point);
}

float Squared(const VisVector_cl& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
}

int cAiCrossArea::GetBarMask(const VisVector_cl& point) const
{
    // With bars of 9 x 3 and 3 x 9, local (5, 1) gives 1, (1, 5) gives 2 and (1, 1) gives 3. The
    // borders are excluded and local height plays no part.
    const VisVector_cl local = ToLocal(point);
    int mask = 0;
    if (std::fabs(local.x) < mLength && std::fabs(local.y) < mWidth)
        mask |= 1;
    if (std::fabs(local.x) < mLength2 && std::fabs(local.y) < mWidth2)
        mask |= 2;
    return mask;
}

bool cAiCrossArea::IsInside(const VisVector_cl& point) const { return GetBarMask(point) != 0; }

bool cAiCrossArea::IsInsideWithMargin(const VisVector_cl& point, float margin) const
{
    // Instead of widening the bars, the point is moved toward the axes. In a 9 x 3 bar with margin
    // 2, local (10.5, 4.5) becomes (8.5, 2.5) and passes; since the axes are treated separately,
    // the widened corners stay square.
    const VisVector_cl local = ToLocal(point);
    const float x = std::fabs(Shrink(local.x, margin));
    const float y = std::fabs(Shrink(local.y, margin));
    return (x < mLength && y < mWidth) || (x < mLength2 && y < mWidth2);
}

bool cAiCrossArea::GetRandomPoint(VisVector_cl& point) const
{
    cMersenneTwister& random = cMersenneTwister::Global();
    // Both bars are equally likely whatever their sizes, and the central square can be hit through
    // either.
    const bool second = (random.NextUInt32() & 1u) != 0;
    const float u = random.NextFloat();
    const float v = random.NextFloat();
    const float length = second ? mLength2 : mLength;
    const float width = second ? mWidth2 : mWidth;
    point = ToWorld(length * (2.0f * u - 1.0f), width * (2.0f * v - 1.0f), 0.0f);
    return true;
}

bool cAiCrossArea::GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const
{
    if (IsInside(point))
    {
        nearest = point;
        return true;
    }
    const VisVector_cl local = ToLocal(point);
    // std::clamp needs its lower bound to be no greater than the upper one, so the sizes must not
    // be negative.
    const VisVector_cl first(std::clamp(local.x, -mLength, mLength), std::clamp(local.y, -mWidth, mWidth), local.z);
    const VisVector_cl second(std::clamp(local.x, -mLength2, mLength2), std::clamp(local.y, -mWidth2, mWidth2), local.z);
    // For local (10, 5) and bars of 9 x 3 and 3 x 9, the squared distances are 5 and 49, so bar 1
    // is taken. A tie goes to bar 2.
    const bool takeFirst = Squared(first - local) < Squared(second - local);
    const VisVector_cl& chosen = takeFirst ? first : second;
    nearest = ToWorld(chosen.x, chosen.y, chosen.z);
    return true;
}

VisVector_cl cAiCrossArea::GetCrossingPoint(const VisVector_cl& a, const VisVector_cl& b) const
{
    // A quarter's centre lies half way from the middle to the square's edge. The quarters fit the
    // square when mWidth equals mLength2, as ApplyEditorScale leaves them.
    const float hx = mWidth * 0.5f;
    const float hy = mLength2 * 0.5f;
    const VisVector_cl quarters[4] = {ToWorld(hx, hy, 0.0f), ToWorld(hx, -hy, 0.0f), ToWorld(-hx, -hy, 0.0f),
                                      ToWorld(-hx, hy, 0.0f)};
    int best = 0;
    float bestSquared = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        // This is twice the vector from the midpoint of a and b to the quarter's centre; the
        // factor is the same for all four, so the ranking holds.
        const VisVector_cl d = quarters[i] * 2.0f - a - b;
        const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
        if (i == 0 || squared < bestSquared)
        {
            best = i;
            bestSquared = squared;
        }
    }
    cMersenneTwister& random = cMersenneTwister::Global();
    const float ra = Unit32(random);
    const float rb = Unit32(random);
    // The offset reaches hx and hy to either side and so covers the chosen quarter. It is only
    // rotated, since the quarter's centre already contains the area's position.
    VisVector_cl point =
        quarters[best] + GetRotationMatrix() * VisVector_cl(hx * (2.0f * ra - 1.0f), hy * (2.0f * rb - 1.0f), 0.0f, 0.0f);
    point.w = 1.0f;
    return point;
}

void cAiCrossArea::ApplyEditorScale(const VisVector_cl& scale)
{
    // mWidth holds a third of the y scale, hence the factor 3. A scale that already matches the
    // sizes writes nothing to the editor.
    if (std::fabs(scale.x - mLength) < 0.001f && std::fabs(scale.y - 3.0f * mWidth) < 0.001f)
        return;
    if (scale.x != 1.0f)
        mLength = scale.x;
    if (scale.y != 1.0f)
        mWidth = scale.y;
    // A scale of (9, 9) gives bar 1 as 9 x 3 and bar 2 as 3 x 9. mLength2 has to be copied after
    // the division, or it would get the full 9.
    mWidth2 = mLength;
    mWidth = mWidth * ONE_THIRD;
    mLength2 = mWidth;
    const std::pair<const char*, float> sizes[] = {
        {"mWidth", mWidth}, {"mLength", mLength}, {"mWidth2", mWidth2}, {"mLength2", mLength2}};
    for (const auto& [name, value] : sizes)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%f", value);
        (void)VisEditorManager_cl::SetVariableInEditor(this, name, text);
    }
}

void cAiCrossArea::GetArmEnds(VisVector_cl (&ends)[4]) const
{
    // One draw shifts all four ends sideways by the same share of their arm's half-width; a draw
    // of 0.75 gives c 0.5.
    const float c = 2.0f * cMersenneTwister::Global().NextFloat() - 1.0f;
    ends[0] = ToWorld(mWidth * c, mLength, 0.0f);
    ends[1] = ToWorld(mWidth * c, -mLength, 0.0f);
    ends[2] = ToWorld(mWidth2, mLength2 * c, 0.0f);
    ends[3] = ToWorld(-mWidth2, mLength2 * c, 0.0f);
}

// Points are only appended here, so the caller must have cleared the list.
void cAiCrossArea::PlanTo(const VisVector_cl& from, VisVector_cl target, cRoutePointList& list) const
{
    const int fromMask = GetBarMask(from);
    const int targetMask = GetBarMask(target);
    // Within one bar the straight way stays inside, and the central square, mask 3, belongs to
    // both bars. Masks 1 and 2 need the detour, as does a start outside the cross when the target
    // lies in a single arm.
    if (fromMask != targetMask && fromMask != 3 && targetMask != 3)
    {
        VisVector_cl via = GetCrossingPoint(from, target);
        Snap(via);
        AddPoint(list, via);
    }
    Snap(target);
    AddPoint(list, target);
}

bool cAiCrossArea::PlanRouteToRandomPoint(cAiUnit&, const VisVector_cl& unitPosition, cRoutePointList& list)
{
    list.Clear();
    VisVector_cl target;
    (void)GetRandomPoint(target);
    PlanTo(unitPosition, target, list);
    return true;
}

bool cAiCrossArea::PlanRouteAwayFrom(cAiUnit&, const VisVector_cl& unitPosition,
                                           const VisVector_cl& threatPosition, cRoutePointList& list)
{
    list.Clear();
    VisVector_cl ends[4];
    GetArmEnds(ends);
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (Squared(ends[i] - threatPosition) > Squared(ends[best] - threatPosition))
            best = i;
    VisVector_cl target = ends[best];
    // The target takes the height of the area's position in place of the one ToWorld gave the end.
    target.z = GetPosition().z;
    PlanTo(unitPosition, target, list);
    return true;
}

bool cAiCrossArea::PlanRouteToPoint(cAiUnit&, const VisVector_cl& from, const VisVector_cl& goal,
                                   cRoutePointList& list, float)
{
    list.Clear();
    VisVector_cl ends[4];
    GetArmEnds(ends);
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (Squared(ends[i] - goal) < Squared(ends[best] - goal))
            best = i;
    // The route leads to the arm end even when the goal itself lies inside the cross.
    PlanTo(from, ends[best], list);
    return true;
}
