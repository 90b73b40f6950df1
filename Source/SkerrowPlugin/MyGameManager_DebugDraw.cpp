/*
 * Draws circles and straight lines in the editor as chains of short debug segments. Both methods
 * first turn away calls outside the editor and non-finite input, then walk from point to point,
 * joining each to the one before. When following the ground, a point's z comes from
 * GetGroundHeight, so the chain bends with terrain and water.
 */
#include "MyGameManager.h"

#include "core/DebugDrawLine.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float DEFAULT_WIDTH = 100.0f;
constexpr float GROUND_LINE_WIDTH = 255.0f;
constexpr float GROUND_LINE_LIFT = 1.0f;
// A segment count from an editor value is kept sane: a huge count would stall the frame.
constexpr int MAX_LINE_SEGMENTS = 1000;

// Aims at segments about 60 units long, within 12 to 60 of them: radius 200 gives 1256 / 60 =
// 20.9, cut to 20, while radius 100 gives 10.5 and is raised to 12.
int CircleSegments(float radius)
{
    return static_cast<int>(std::clamp(radius * 6.28f / 60.0f, 12.0f, 60.0f));
}

bool Drawable(const VisVector_cl& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
}  // namespace

void MyGameManager::DrawGroundCircle(const VisVector_cl& centre, float radius, bool followGround, VColorRef color,
                                     float heightOffset) const
{
    // The radius is tested before CircleSegments because converting a NaN to int is undefined.
    if (!Vision::IsInEditor() || !Drawable(centre) || !std::isfinite(radius) || radius <= 0.0f)
        return;
    const int segments = CircleSegments(radius);
    auto pointAt = [&](int i)
    {
        const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(segments);
        VisVector_cl point(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
        if (followGround)
            point.z = GetGroundHeight(point) + heightOffset;
        return point;
    };
    VisDrawList_cl& lines = GetDebugRenderInterface();
    VisVector_cl previous = pointAt(0);
    // Runs up to and including segments, where the angle is a full turn, so the last piece closes
    // the circle.
    for (int i = 1; i <= segments; ++i)
    {
        const VisVector_cl next = pointAt(i);
        DebugDrawLine(lines, previous, next, color, DEFAULT_WIDTH);
        previous = next;
    }
}

void MyGameManager::DrawGroundLine(const VisVector_cl& from, const VisVector_cl& to, int segments, bool followGround,
                                   VColorRef color, float heightOffset) const
{
    if (!Vision::IsInEditor() || !Drawable(from) || !Drawable(to))
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    // At least one segment, since count divides below.
    const int count = std::clamp(segments, 1, MAX_LINE_SEGMENTS);
    VisVector_cl previous;
    for (int i = 0; i <= count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        VisVector_cl point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
        if (followGround)
            point.z = GetGroundHeight(point) + GROUND_LINE_LIFT + heightOffset;
        // The first pass has no earlier point and only fills previous.
        if (i > 0)
            DebugDrawLine(lines, previous, point, color, GROUND_LINE_WIDTH);
        previous = point;
    }
}
