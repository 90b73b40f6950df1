/*
 * Draws a height map as debug lines and lets the editor regenerate it on request. DebugDraw turns
 * the stored samples into a wire grid, then marks the obstacles of the clusters with stars laid on
 * a ground map found through the registry. It is reached from two think functions, one for the
 * running game and one for the editor. MessageFunction treats mGenerateNow as a push button that
 * springs back once Generate has run.
 */
#include "render/cHeightMap.h"

#include "core/DebugDrawLine.h"
#include "entities/cVornHelper.h"
#include "render/cHeightMapRegistry.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/Vision.h"

#include <strings.h>

#include <cmath>

namespace
{
// Radians between two lines of a star. The angles 0, 0.4 and so on up to 6.0 stay below TWO_PI,
// which gives 16 lines.
constexpr float STAR_STEP = 0.4f;
constexpr float TWO_PI = 6.2831853f;
constexpr VColorRef GRID_COLOR(255, 255, 255, 255);
constexpr VColorRef ODD_CLUSTER_COLOR(128, 64, 255, 255);
constexpr VColorRef EVEN_CLUSTER_COLOR(128, 255, 64, 255);
}

// force overrides the display switch but not the test for samples, because the point lambda
// indexes them without a check.
void cHeightMap::DebugDraw(bool force) const
{
    if ((!force && !mDisplayHeightmap) || mSamples.empty())
        return;
    VisDrawList_cl& lines = GetDebugRenderInterface();
    // Samples lie column by column, with one more sample than cells along an axis: with mHeight 4,
    // sample (2, 3) is at 2 * 5 + 3 = 13.
    const size_t rows = static_cast<size_t>(mHeight) + 1;
    auto point = [&](int ix, int iy) {
        return VisVector_cl(static_cast<float>(ix) * mCellSizeX + mOriginX, static_cast<float>(iy) * mCellSizeY + mOriginY,
                            static_cast<float>(mSamples[static_cast<size_t>(ix) * rows + static_cast<size_t>(iy)]) *
                                    SAMPLE_STEP +
                                mBaseHeight);
    };
    for (int ix = 0; ix < mWidth; ++ix)
        for (int iy = 0; iy < mHeight; ++iy)
        {
            DebugDrawLine(lines, point(ix, iy), point(ix + 1, iy), GRID_COLOR, 1.0f);
            DebugDrawLine(lines, point(ix, iy), point(ix, iy + 1), GRID_COLOR, 1.0f);
        }
    cHeightMapRegistry* list = cHeightMapRegistry::Instance();
    // The second type is a fallback for when the first has no map; with neither, the stars are
    // drawn at NO_HEIGHT.
    const cHeightMap* ground = HeightMapList_Find(list, TYPE_TREES_AND_SMALL_BUILDINGS, 0);
    if (!ground)
        ground = HeightMapList_Find(list, TYPE_LANDSCAPE, 0);
    for (const cObstacleCluster& sector : mSectors)
    {
        const VColorRef color = sector.mObjects.size() % 2 == 1 ? ODD_CLUSTER_COLOR : EVEN_CLUSTER_COLOR;
        for (const cObstacleCluster::cObstacle& object : sector.mObjects)
        {
            const cRefTargetEntity* entity = object.mEntity.Get();
            if (!entity)
                continue;
            const VisVector_cl& p = entity->GetPosition();
            const float z = ground ? ground->GetHeight(p.x, p.y, NO_HEIGHT, true) : NO_HEIGHT;
            for (float a = 0.0f; a < TWO_PI; a += STAR_STEP)
            {
                // The offset is added at one end and subtracted at the other, so a line spans the
                // full diameter through the obstacle's position.
                const float dx = object.mRadius * std::sin(a);
                const float dy = object.mRadius * std::cos(a);
                DebugDrawLine(lines, VisVector_cl(p.x + dx, p.y + dy, z), VisVector_cl(p.x - dx, p.y - dy, z), color,
                              1.0f);
            }
        }
    }
}

void cHeightMap::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    // Only the editor changes properties; in the game a map is only loaded.
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0 || !Vision::IsInEditor())
        return;
    if (strcasecmp(reinterpret_cast<const char*>(paramA), "mGenerateNow") != 0)
        return;
    // The value comes with the message; without one the variable already holds it.
    const bool pressed = paramB != 0 ? strcasecmp(reinterpret_cast<const char*>(paramB), "True") == 0 : mGenerateNow;
    if (!pressed)
        return;
    (void)Generate();
    // Both the member and the editor's variable go back to false, so the next press is again a
    // change to True.
    mGenerateNow = false;
    (void)VisEditorManager_cl::SetVariableInEditor(this, "mGenerateNow", "False");
}

void cHeightMap::ThinkFunction()
{
    VisBaseEntity_cl::ThinkFunction();
    if (!Vision::IsInEditor() && mDisplayHeightmap && cVornHelper::GetCurrent() && cVornHelper::AllowsDebugDraw())
        DebugDraw(false);
}

void cHeightMap::EditorThinkFunction()
{
    VisBaseEntity_cl::EditorThinkFunction();
    if (mDisplayHeightmap)
        DebugDraw(false);
}
