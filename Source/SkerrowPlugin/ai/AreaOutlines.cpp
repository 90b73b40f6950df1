#include "ai/cAiCircleArea.h"
#include "ai/cAiCrossArea.h"
#include "ai/cAiRectArea.h"
#include "ai/cCircleRingArea.h"
#include "ai/cStandingArea.h"

#include "MyGameManager.h"
#include "entities/cBaseEntity.h"

#include <cmath>

namespace
{
constexpr int DEBUG_AREA_OUTLINES = 2;
constexpr float STANDING_RADIUS = 10.0f;

bool OutlinesOn() { return (cBaseEntity::GetDebugFlags() & DEBUG_AREA_OUTLINES) != 0; }

// One part per 100 units of a side, and one more.
int SideSegments(float length)
{
    const float parts = std::fabs(length) / 100.0f;
    return std::isfinite(parts) && parts < 1000.0f ? static_cast<int>(parts) + 1 : 1000;
}

// The rectangle of half-sizes l and w: corners (l, w), (-l, w), (-l, -w), (l, -w), closed.
template <typename ToWorld>
void DrawRectangle(const cAiArea& area, float l, float w, ToWorld toWorld)
{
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
    DrawRectangle(*this, mLength, mWidth, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
    DrawRectangle(*this, mLength2, mWidth2, [this](float x, float y) { return ToWorld(x, y, 0.0f); });
}
