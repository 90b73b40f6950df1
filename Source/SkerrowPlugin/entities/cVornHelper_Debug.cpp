// The editor helper's drawing and its path camera.
#include "entities/cVornHelper.h"

#include "MyGameManager.h"
#include "core/DebugDrawLine.h"
#include "mission/cMission.h"
#include "player/cGameCamera.h"
#include "player/cPathWalkerCamera.h"
#include "render/cHeightMap.h"
#include "render/cHeightMapRegistry.h"

#include "Vision/IVTimer.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// The water grid spans 10000 units a side. Offsets run from -5000 to 4900 in steps of 100, which
// gives 100 lines in each direction and none at +5000.
constexpr float WATER_GRID_HALF = 5000.0f;
constexpr float WATER_GRID_STEP = 100.0f;
constexpr int GROUND_LINE_SEGMENTS = 256;
constexpr float GROUND_LINE_OFFSET = 10.0f;
// Keeps the far line ends just inside the terrain edge: 4 sectors of 100 units from origin 0 end
// at 399.6 instead of 400.
constexpr float TERRAIN_SPAN = 0.999f;
constexpr int MAX_LISTED_HEIGHT_MAPS = 10;

void GroundLine(float x0, float y0, float x1, float y1, VColorRef color)
{
    MyGameManager::GlobalManager().DrawGroundLine(VisVector_cl(x0, y0, 0.0f), VisVector_cl(x1, y1, 0.0f),
                                                  GROUND_LINE_SEGMENTS, true, color, GROUND_LINE_OFFSET);
}
}

void cVornHelper::DrawDebug()
{
    VisDrawList_cl& lines = GetDebugRenderInterface();
    // mEnableDebugDraw gates only the water grid; the terrain lines and height maps below depend
    // on their own settings.
    if (mEnableDebugDraw && mDrawWaterLevel)
    {
        const VisVector_cl& camera = Vision::GetMainCameraPosition();
        const VColorRef color(255, 192, 0, 255);
        // Offsets are taken from the camera position, so the grid travels with the view while its
        // height stays at mWaterLevel.
        for (float d = -WATER_GRID_HALF; d < WATER_GRID_HALF; d += WATER_GRID_STEP)
        {
            DebugDrawLine(lines, VisVector_cl(camera.x + d, camera.y - WATER_GRID_HALF, mWaterLevel),
                          VisVector_cl(camera.x + d, camera.y + WATER_GRID_HALF, mWaterLevel), color, 100.0f);
            DebugDrawLine(lines, VisVector_cl(camera.x - WATER_GRID_HALF, camera.y + d, mWaterLevel),
                          VisVector_cl(camera.x + WATER_GRID_HALF, camera.y + d, mWaterLevel), color, 100.0f);
        }
    }

    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    if ((mDrawTerrainSectors || mDrawTerrainGrid) && terrain && terrain->HasGrid())
    {
        const int sx = terrain->GetSectorCountX();
        const int sy = terrain->GetSectorCountY();
        const float w = terrain->GetSectorSize();
        const float ox = terrain->GetOriginX();
        const float oy = terrain->GetOriginY();
        const float farX = ox + sx * w * TERRAIN_SPAN;
        const float farY = oy + sy * w * TERRAIN_SPAN;
        if (mDrawTerrainSectors)
        {
            const VColorRef color(64, 255, 32, 255);
            // Starting at 1 and stopping before sx draws only the borders between sectors: 4
            // sectors give 3 lines, and the outer edge gets none.
            for (int i = 1; i < sx; ++i)
                GroundLine(ox + i * w, oy, ox + i * w, farY, color);
            for (int j = 1; j < sy; ++j)
                GroundLine(ox, oy + j * w, farX, oy + j * w, color);
        }
        if (mDrawTerrainGrid)
        {
            // The limit is written back to the member and to the editor, so the property shown
            // agrees with what is drawn. The editor takes text, so the literal has to be changed
            // together with MAX_TERRAIN_GRID_LINES.
            if (mTerrainGridX > MAX_TERRAIN_GRID_LINES)
            {
                mTerrainGridX = MAX_TERRAIN_GRID_LINES;
                (void)VisEditorManager_cl::SetVariableInEditor(this, "mTerrainGridX", "256");
            }
            if (mTerrainGridY > MAX_TERRAIN_GRID_LINES)
            {
                mTerrainGridY = MAX_TERRAIN_GRID_LINES;
                (void)VisEditorManager_cl::SetVariableInEditor(this, "mTerrainGridY", "256");
            }
            const VColorRef color(64, 192, 255, 255);
            const int perX = static_cast<int>(mTerrainGridX);
            const int perY = static_cast<int>(mTerrainGridY);
            // Testing perX first keeps the modulo and the division below from running with zero.
            // With perX = 4 and sx = 3, i runs from 1 to 11; 4 and 8 are skipped while sector
            // lines are on, because those borders are already drawn.
            for (int i = 1; perX > 0 && i < perX * sx; ++i)
                if (!(mDrawTerrainSectors && i % perX == 0))
                    GroundLine(ox + i * (w / perX), oy, ox + i * (w / perX), farY, color);
            for (int j = 1; perY > 0 && j < perY * sy; ++j)
                if (!(mDrawTerrainSectors && j % perY == 0))
                    GroundLine(ox, oy + j * (w / perY), farX, oy + j * (w / perY), color);
        }
    }

    // This return ends the whole function, so drawing that does not depend on height maps has to
    // come before it.
    if (mHeightMapType < 0 || !mHeightMapsLinked)
        return;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const cGameCamera* camera = mission ? mission->mActiveCamera : nullptr;
    // Maps of the chosen type are looked up by ordinal until the first null, so at most ordinals 0
    // to 9 are drawn.
    for (int n = 0; n < MAX_LISTED_HEIGHT_MAPS; ++n)
    {
        const cHeightMap* map = HeightMapList_Find(cHeightMapRegistry::Instance(), mHeightMapType, n);
        if (!map)
            break;
        // Without a camera of the mission the whole map is drawn around its own middle.
        VisVector_cl around(map->GetOriginX() + 0.5f * map->GetWidth() * map->GetCellSizeX(),
                            map->GetOriginY() + 0.5f * map->GetHeight() * map->GetCellSizeY(), 0.0f);
        if (camera)
            around = camera->GetPosition();
        DrawHeightMapGrid(*map, around);
    }
}

void cVornHelper::DrawHeightMapGrid(const cHeightMap& map, const VisVector_cl& around)
{
    const int nx = map.GetWidth();
    const int ny = map.GetHeight();
    const std::vector<uint16_t>& samples = map.GetSamples();
    // Samples sit on cell corners, one more than the cells in each direction: 4 by 3 cells need 5
    // * 4 = 20 samples.
    const size_t rows = static_cast<size_t>(ny) + 1;
    if (nx < 1 || ny < 1 || samples.size() < (static_cast<size_t>(nx) + 1) * rows)
        return;
    const float cw = map.GetCellSizeX();
    const float ch = map.GetCellSizeY();
    const float ci = (around.x - map.GetOriginX()) * map.GetInvCellSizeX();
    const float cj = (around.y - map.GetOriginY()) * map.GetInvCellSizeY();
    // A NaN would pass through the clamp unchanged, and casting it to int is undefined.
    if (!std::isfinite(ci) || !std::isfinite(cj))
        return;
    // Far points clamp before the cast so the cell numbers stay in range.
    const int i0 = static_cast<int>(std::clamp(ci, -1.0e6f, 1.0e6f));
    const int j0 = static_cast<int>(std::clamp(cj, -1.0e6f, 1.0e6f));
    const int r = GRID_RADIUS;
    // Samples are stored column by column along y: with 4 rows, corner (2, 1) is sample 2 * 4 + 1
    // = 9.
    auto corner = [&](int i, int j) {
        const float h = samples[static_cast<size_t>(i) * rows + static_cast<size_t>(j)] * cHeightMap::SAMPLE_STEP +
                        map.GetBaseHeight();
        return VisVector_cl(map.GetOriginX() + i * cw, map.GetOriginY() + j * ch, h);
    };
    VisDrawList_cl& lines = GetDebugRenderInterface();
    const VColorRef white(255, 255, 255, 255);
    // Limits the window around the centre cell to the map. With r = 8 and nx = 100, i0 = 50 gives
    // i from 42 to 57, and i0 = 95 gives 87 to 98. Corner i + 1 therefore never passes nx - 1,
    // which the size check above covers.
    for (int i = std::max(0, std::min(i0 - r, nx - 2)); i < std::min(i0 + r, nx - 1); ++i)
        for (int j = std::max(0, std::min(j0 - r, ny - 2)); j < std::min(j0 + r, ny - 1); ++j)
        {
            const VisVector_cl at = corner(i, j);
            DebugDrawLine(lines, at, corner(i + 1, j), white, 1.0f);
            DebugDrawLine(lines, at, corner(i, j + 1), white, 1.0f);
        }
}

void cVornHelper::StartPathCamera()
{
    if (mCameraPathPos.IsEmpty() || mCameraPathTarget.IsEmpty())
        return;
    VisPath_cl* path = VisScene_cl::Get().SearchPath(mCameraPathPos.AsChar());
    VisPath_cl* target = VisScene_cl::Get().SearchPath(mCameraPathTarget.AsChar());
    // A refused start also clears the switch in the editor, so it does not stay on without a
    // running path.
    if (mCameraOverridden || !path || !target)
    {
        mStartPathCamera = 0;
        SetEditorVariable("mStartPathCamera", "False");
        return;
    }
    mPreviousCamera = ReadMainCamera();
    mCurrentCamera = mPreviousCamera;
    // StepPathCamera compares the live camera with this text, so it must be taken before the first
    // step.
    mCurrentCameraText = CameraText(mCurrentCamera);
    mStartPathCamera = 1;
    // The walker is created on the first start and reused by later ones.
    if (!mPathCamera)
        mPathCamera = std::make_unique<cPathWalkerCamera>();
    mPathCamera->Start(path, target, mPathCameraSpeed, true);
}

void cVornHelper::StepPathCamera()
{
    if (!mStartPathCamera)
        return;
    // A camera that differs from the one recorded after the last step was moved by something else,
    // so the path ends rather than fighting over the view.
    if (!(CameraText(ReadMainCamera()) == mCurrentCameraText))
    {
        RestoreCamera();
        return;
    }
    if (mPathCamera)
        mPathCamera->FrameUpdate();
    // Recorded after the walker has moved the camera; otherwise the next call would take the
    // walker's own movement for an outside change.
    mCurrentCamera = ReadMainCamera();
    mCurrentCameraText = CameraText(mCurrentCamera);
    if (!mPathCamera || mPathCamera->IsFinished())
        RestoreCamera();
}
