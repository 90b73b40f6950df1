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
    for (int i = 1; i <= segments; ++i)
    {
        const VisVector_cl next = pointAt(i);
        DebugDrawLine(lines, previous, next, color, DEFAULT_WIDTH);
        previous = next;
    }
}

void MyGameManager::DrawWireSphere(const VisVector_cl& centre, float radius, VColorRef color) const
{
    if (!Vision::IsInEditor() || !Drawable(centre) || !std::isfinite(radius) || radius <= 0.0f)
        return;
    const int segments = CircleSegments(radius);
    VisDrawList_cl& lines = GetDebugRenderInterface();
    for (int plane = 0; plane < 3; ++plane)
    {
        auto pointAt = [&](int i)
        {
            const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(segments);
            const float a = radius * std::cos(angle);
            const float b = radius * std::sin(angle);
            if (plane == 0)
                return VisVector_cl(centre.x + a, centre.y + b, centre.z);
            if (plane == 1)
                return VisVector_cl(centre.x + a, centre.y, centre.z + b);
            return VisVector_cl(centre.x, centre.y + a, centre.z + b);
        };
        VisVector_cl previous = pointAt(0);
        for (int i = 1; i <= segments; ++i)
        {
            const VisVector_cl next = pointAt(i);
            DebugDrawLine(lines, previous, next, color, DEFAULT_WIDTH);
            previous = next;
        }
    }
}

namespace
{
// The points of a segmented line, lifted onto the ground when it follows it.
template <typename Visit>
void WalkGroundLine(const MyGameManager& manager, const VisVector_cl& from, const VisVector_cl& to, int segments,
                    bool followGround, float heightOffset, Visit visit)
{
    const int count = std::clamp(segments, 1, MAX_LINE_SEGMENTS);
    VisVector_cl previous;
    for (int i = 0; i <= count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        VisVector_cl point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
        if (followGround)
            point.z = manager.GetGroundHeight(point) + GROUND_LINE_LIFT + heightOffset;
        if (i > 0)
            visit(previous, point);
        previous = point;
    }
}
}  // namespace

void MyGameManager::DrawGroundLine(const VisVector_cl& from, const VisVector_cl& to, int segments, bool followGround,
                                   VColorRef color, float heightOffset) const
{
    if (!Vision::IsInEditor() || !Drawable(from) || !Drawable(to))
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    WalkGroundLine(*this, from, to, segments, followGround, heightOffset,
                   [&](const VisVector_cl& a, const VisVector_cl& b)
                   { DebugDrawLine(lines, a, b, color, GROUND_LINE_WIDTH); });
}

void MyGameManager::DrawGroundBand(const VisVector_cl& from, const VisVector_cl& to, int segments, bool followGround,
                                   VColorRef color, float heightOffset, float width) const
{
    if (!Vision::IsInEditor() || !Drawable(from) || !Drawable(to) || !std::isfinite(width))
        return;
    // The band's two edges lie half its width to either side, across the line's direction.
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float half = 0.5f * width;
    const float sideX = length > 0.0f ? -dy / length * half : 0.0f;
    const float sideY = length > 0.0f ? dx / length * half : half;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    WalkGroundLine(*this, from, to, segments, followGround, heightOffset,
                   [&](const VisVector_cl& a, const VisVector_cl& b)
                   {
                       const VisVector_cl leftA(a.x + sideX, a.y + sideY, a.z);
                       const VisVector_cl rightA(a.x - sideX, a.y - sideY, a.z);
                       const VisVector_cl leftB(b.x + sideX, b.y + sideY, b.z);
                       const VisVector_cl rightB(b.x - sideX, b.y - sideY, b.z);
                       DebugDrawLine(lines, leftA, leftB, color, DEFAULT_WIDTH);
                       DebugDrawLine(lines, rightA, rightB, color, DEFAULT_WIDTH);
                       DebugDrawLine(lines, leftA, rightA, color, DEFAULT_WIDTH);
                       DebugDrawLine(lines, leftB, rightB, color, DEFAULT_WIDTH);
                   });
}
