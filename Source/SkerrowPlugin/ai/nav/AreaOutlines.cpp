/*
 * Draws the areas' outlines for debugging and turns the editor's scale into shape sizes. The
 * DebugRender methods draw only while the outline bit of the shared debug flags is set, and hand
 * world positions, colour, terrain choice and height threshold to the game manager's ground
 * drawing. The ApplyEditorScale methods change the size members first and then report the result
 * to the editor property of the same name.
 */
#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/nav/cCircleRingArea.h"
#include "ai/nav/cQuadRingArea.h"
#include "ai/nav/cStandingArea.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"

#include "Vision/VisEditorManager_cl.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr int DEBUG_AREA_OUTLINES = 2;
constexpr float STANDING_RADIUS = 10.0f;
constexpr float SCALE_TOLERANCE = 0.001f;
constexpr int QUAD_RING_SIDE_SEGMENTS = 5;
constexpr float WAYPOINT_RADIUS = 5.0f;

// The editor's property takes the new size as the shape holds it.
void WriteEditorSize(cAiArea& area, const char* name, float value)
{
    char text[32];
    // Six decimals, so 12.5 is sent as "12.500000"; snprintf cuts longer text to fit the buffer
    // and still ends it with a zero.
    std::snprintf(text, sizeof(text), "%f", value);
    (void)VisEditorManager_cl::SetVariableInEditor(&area, name, text);
}

bool Near(float a, float b) { return std::fabs(a - b) < SCALE_TOLERANCE; }

// A size of a shape that one axis of the editor's scale sets, and its property's name.
struct cScaledSize
{
    float* mSize = nullptr;
    const char* mName = nullptr;
};

// Unless every size is already near its axis, each axis other than exactly 1 becomes its
// size; the editor then hears y's size, x's, then z's (for shapes that have one).
void ApplyAxisSizes(cAiArea& area, const VisVector_cl& scale, cScaledSize x, cScaledSize y, cScaledSize z = {})
{
    // Sizes that already match end the call here, so applying the same scale again does not write
    // to the editor a second time.
    if (Near(scale.x, *x.mSize) && Near(scale.y, *y.mSize) && (!z.mSize || Near(scale.z, *z.mSize)))
        return;
    // A scale of exactly 1 counts as an axis left alone. With sizes 100 and 30, a scale of (1, 40,
    // 1) keeps the 100 and turns the 30 into 40, and both sizes are then reported.
    if (scale.x != 1.0f)
        *x.mSize = scale.x;
    if (scale.y != 1.0f)
        *y.mSize = scale.y;
    if (z.mSize && scale.z != 1.0f)
        *z.mSize = scale.z;
    WriteEditorSize(area, y.mName, *y.mSize);
    WriteEditorSize(area, x.mName, *x.mSize);
    if (z.mSize)
        WriteEditorSize(area, z.mName, *z.mSize);
}

bool OutlinesOn() { return (cBaseEntity::GetDebugFlags() & DEBUG_AREA_OUTLINES) != 0; }

// One part per 100 units of a side, and one more.
int SideSegments(float length)
{
    // A length of 250 gives 2.5, cut to 2, plus one: 3 parts. Converting a NaN or a huge float to
    // int is undefined, so the range test comes before the cast and such lengths get 1000 parts.
    const float parts = std::fabs(length) / 100.0f;
    return std::isfinite(parts) && parts < 1000.0f ? static_cast<int>(parts) + 1 : 1000;
}

// The rectangle of half-sizes l and w: corners (l, w), (-l, w), (-l, -w), (l, -w), closed.
template <typename ToWorld>
void DrawRectangle(const cAiArea& area, float l, float w, ToWorld toWorld)
{
    // The corners run round the rectangle, so the modulo in the loop joins the last one back to
    // the first, and even sides lie along l, odd ones along w. The callback applies the area's
    // place and turn.
    const VisVector_cl corners[4] = {toWorld(l, w), toWorld(-l, w), toWorld(-l, -w), toWorld(l, -w)};
    const MyGameManager& manager = MyGameManager::GlobalManager();
    for (int i = 0; i < 4; ++i)
        manager.DrawGroundLine(corners[i], corners[(i + 1) % 4], SideSegments(i % 2 == 0 ? l : w),
                               area.mFollowTerrain != 0, area.mDebugDisplayColor, area.mHeightTreshold);
}
}  // namespace

void cAiCircleArea::DebugRender()
{
    if (OutlinesOn())
        MyGameManager::GlobalManager().DrawGroundCircle(GetPosition(), mRadius, mFollowTerrain != 0,
                                                        mDebugDisplayColor, mHeightTreshold);
}

void cStandingArea::DebugRender()
{
    if (OutlinesOn())
        MyGameManager::GlobalManager().DrawGroundCircle(GetPosition(), STANDING_RADIUS, mFollowTerrain != 0,
                                                        mDebugDisplayColor, mHeightTreshold);
}

void cCircleRingArea::DebugRender()
{
    if (!OutlinesOn())
        return;
    const MyGameManager& manager = MyGameManager::GlobalManager();
    manager.DrawGroundCircle(GetPosition(), mRadiusOuter, mFollowTerrain != 0, mDebugDisplayColor, mHeightTreshold);
    manager.DrawGroundCircle(GetPosition(), mRadiusInner, mFollowTerrain != 0, mDebugDisplayColor, mHeightTreshold);
}

void cAiRectArea::DebugRender()
{
    if (OutlinesOn())
        DrawRectangle(*this, mLength, mWidth, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
}

void cAiCrossArea::DebugRender()
{
    if (!OutlinesOn())
        return;
    // Both bars share the area's centre and rotation. Each is drawn as a full rectangle, so their
    // lines cross in the middle instead of forming one joined outline.
    DrawRectangle(*this, mLength, mWidth, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
    DrawRectangle(*this, mLength2, mWidth2, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
}

void cQuadRingArea::DebugRender()
{
    if (!OutlinesOn())
        return;
    // Called before the loop at the end reads the waypoints, so the circles show the result for
    // the current sizes.
    BuildWaypoints();
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const bool follow = mFollowTerrain != 0;
    for (const float shrink : {1.0f, mRingWidth})
    {
        // The ring width is a divisor, not a distance: with mLength 100 and mRingWidth 2 the first
        // pass draws the outer edge at 100 and the second the inner edge at 50.
        const float l = mLength / shrink;
        const float w = mWidth / shrink;
        const VisVector_cl corners[4] = {ToWorld(l, w, 0.0f), ToWorld(-l, w, 0.0f), ToWorld(-l, -w, 0.0f),
                                         ToWorld(l, -w, 0.0f)};
        for (int i = 0; i < 4; ++i)
            manager.DrawGroundLine(corners[i], corners[(i + 1) % 4], QUAD_RING_SIDE_SEGMENTS, follow,
                                   mDebugDisplayColor, mHeightTreshold);
    }
    for (int i = 0; i < WAYPOINT_COUNT; ++i)
        manager.DrawGroundCircle(GetWaypoint(i), WAYPOINT_RADIUS, follow, mDebugDisplayColor, mHeightTreshold);
}

void cAiCircleArea::ApplyEditorScale(const VisVector_cl& scale)
{
    // The radius is the length of the whole scale vector, so all three axes count: (30, 40, 0)
    // gives 50. A result that is not finite leaves the old radius in place.
    const float length = std::sqrt(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z);
    if (!std::isfinite(length) || Near(length, mRadius))
        return;
    mRadius = length;
    WriteEditorSize(*this, "mRadius", mRadius);
}

void cAiRectArea::ApplyEditorScale(const VisVector_cl& scale)
{
    ApplyAxisSizes(*this, scale, {&mLength, "mLength"}, {&mWidth, "mWidth"});
}

void cCircleRingArea::ApplyEditorScale(const VisVector_cl& scale)
{
    // The x axis sets the outer radius and the y axis the inner one; z has no size here and is
    // ignored.
    ApplyAxisSizes(*this, scale, {&mRadiusOuter, "mRadiusOuter"}, {&mRadiusInner, "mRadiusInner"});
}

void cQuadRingArea::ApplyEditorScale(const VisVector_cl& scale)
{
    ApplyAxisSizes(*this, scale, {&mLength, "mLength"}, {&mWidth, "mWidth"}, {&mRingWidth, "mRingWidth"});
}
