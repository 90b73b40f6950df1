/*
 * Draws the debug outlines of the area shapes and takes their sizes from the editor's scale. The
 * DebugRender methods draw only while the outline bit is set in the entities' debug flags. The
 * ApplyEditorScale methods read the scale as the size itself, not as a factor, and do nothing if
 * it already matches. Otherwise they store the new size and write it back to the editor's
 * properties, so that both sides hold the same value.
 */
#include "ai/cAiCircleArea.h"
#include "ai/cAiCrossArea.h"
#include "ai/cAiRectArea.h"
#include "ai/cCircleRingArea.h"
#include "ai/cQuadRingArea.h"
#include "ai/cStandingArea.h"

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
    std::snprintf(text, sizeof(text), "%f", value);
    (void)VisEditorManager_cl::SetVariableInEditor(&area, name, text);
}

bool Near(float a, float b) { return std::fabs(a - b) < SCALE_TOLERANCE; }

bool OutlinesOn() { return (cBaseEntity::GetDebugFlags() & DEBUG_AREA_OUTLINES) != 0; }

// One part per 100 units of a side, and one more.
int SideSegments(float length)
{
    const float parts = std::fabs(length) / 100.0f;
    // A length of 250 gives 2.5, cut to 2, plus one: 3 parts. NaN, infinity and huge lengths get
    // 1000 before the cast, which is undefined for values an int cannot hold.
    return std::isfinite(parts) && parts < 1000.0f ? static_cast<int>(parts) + 1 : 1000;
}

// The rectangle of half-sizes l and w: corners (l, w), (-l, w), (-l, -w), (l, -w), closed.
template <typename ToWorld>
void DrawRectangle(const cAiArea& area, float l, float w, ToWorld toWorld)
{
    const VisVector_cl corners[4] = {toWorld(l, w), toWorld(-l, w), toWorld(-l, -w), toWorld(l, -w)};
    const MyGameManager& manager = MyGameManager::GlobalManager();
    // Even sides run along l and odd ones along w, which picks the half-size the parts are counted
    // from. The modulo joins the last corner to the first.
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
    // The cross is two rectangles about the same centre, each drawn whole, so their lines also
    // show where they overlap.
    DrawRectangle(*this, mLength, mWidth, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
    DrawRectangle(*this, mLength2, mWidth2, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
}

void cQuadRingArea::DebugRender()
{
    if (!OutlinesOn())
        return;
    // Comes before the GetWaypoint calls at the end, which draw the small circles.
    BuildWaypoints();
    const MyGameManager& manager = MyGameManager::GlobalManager();
    const bool follow = mFollowTerrain != 0;
    // mRingWidth is a divisor, not a distance: with mLength 400 and mRingWidth 2 the second
    // rectangle has a half-length of 200. A value below 1 puts it outside the first.
    for (const float shrink : {1.0f, mRingWidth})
    {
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
    // The radius is the length of the whole scale vector: a scale of (3, 4, 0) gives 5. Values
    // that are not finite are dropped before they reach the property.
    const float length = std::sqrt(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z);
    if (!std::isfinite(length) || Near(length, mRadius))
        return;
    mRadius = length;
    WriteEditorSize(*this, "mRadius", mRadius);
}

void cAiRectArea::ApplyEditorScale(const VisVector_cl& scale)
{
    if (Near(scale.x, mLength) && Near(scale.y, mWidth))
        return;
    // A scale of exactly 1 counts as an axis left alone: (200, 1, 1) sets the length to 200 and
    // keeps the width. Hence a size of exactly 1 cannot be set this way. Both properties are
    // written even if just one changed.
    if (scale.x != 1.0f)
        mLength = scale.x;
    if (scale.y != 1.0f)
        mWidth = scale.y;
    WriteEditorSize(*this, "mWidth", mWidth);
    WriteEditorSize(*this, "mLength", mLength);
}

void cCircleRingArea::ApplyEditorScale(const VisVector_cl& scale)
{
    // x carries the outer radius and y the inner one; z is ignored.
    if (Near(scale.x, mRadiusOuter) && Near(scale.y, mRadiusInner))
        return;
    if (scale.x != 1.0f)
        mRadiusOuter = scale.x;
    if (scale.y != 1.0f)
        mRadiusInner = scale.y;
    WriteEditorSize(*this, "mRadiusInner", mRadiusInner);
    WriteEditorSize(*this, "mRadiusOuter", mRadiusOuter);
}

void cQuadRingArea::ApplyEditorScale(const VisVector_cl& scale)
{
    // Here z counts too: it carries mRingWidth, the divisor DebugRender uses for the inner
    // rectangle. All three must match for the call to do nothing.
    if (Near(scale.x, mLength) && Near(scale.y, mWidth) && Near(scale.z, mRingWidth))
        return;
    if (scale.x != 1.0f)
        mLength = scale.x;
    if (scale.y != 1.0f)
        mWidth = scale.y;
    if (scale.z != 1.0f)
        mRingWidth = scale.z;
    WriteEditorSize(*this, "mWidth", mWidth);
    WriteEditorSize(*this, "mLength", mLength);
    WriteEditorSize(*this, "mRingWidth", mRingWidth);
}
