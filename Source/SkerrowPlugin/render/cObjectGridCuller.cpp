/*
 * Hides small static entities in distant grid cells from the engine's visibility zones and
 * restores them when the camera comes back. Build fills a fresh grid from two entity lists, and
 * Update then walks it a slice at a time, or whole after a camera jump. UpdateCell compares a
 * cell's distance with its mNear flag and touches the entities only when the two disagree. The
 * free functions at the end forward to the single instance.
 */
#include "render/cObjectGridCuller.h"

#include "MyGameManager.h"
#include "core/DebugLog.h"
#include "entities/BaseEntityLists.h"
#include "entities/cIndestructibleStatic.h"
#include "entities/cStaticBaseEntity.h"
#include "mission/cMission.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>

namespace
{
// Static entities with a model, or one still on its way, that move with no parent.
bool IsPlaceable(const cPhysXEntity& entity)
{
    return (entity.GetMesh() || entity.GetMeshLoader()) && !entity.GetAttachParent();
}

// A model still loading counts as NO_MODEL_SIZE, 200, which is below LARGE_MODEL_SIZE, so its
// entity can be hidden.
float ModelSize(const cRefTargetEntity& entity)
{
    const auto* physical = dynamic_cast<const cPhysXEntity*>(&entity);
    const VDynamicMesh* mesh = physical ? physical->GetMesh() : nullptr;
    return mesh ? mesh->GetSizeValue() : cObjectGridCuller::NO_MODEL_SIZE;
}

float Distance(const VisVector_cl& a, const VisVector_cl& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

cObjectGridCuller& cObjectGridCuller::Instance()
{
    static cObjectGridCuller culler;
    return culler;
}

void cObjectGridCuller::Build(const VisVector_cl& minCorner, const VisVector_cl& maxCorner)
{
    // The old grid goes first, so failed bounds leave no grid at all and Update and Remove do
    // nothing.
    Destroy();
    mGrid = cObjectGrid::Create(minCorner, maxCorner);
    mNextCell = 0;
    if (!mGrid)
    {
        DebugLog("Level bounds (%g, %g) - (%g, %g) give no object grid", minCorner.x, minCorner.y, maxCorner.x,
                 maxCorner.y);
        return;
    }
    for (int row = 0; row < BaseEntityList_GetCount(); ++row)
    {
        auto* entity = dynamic_cast<cStaticBaseEntity*>(BaseEntityList_Get(row));
        if (entity && IsPlaceable(*entity))
            (void)mGrid->Add(*entity);
    }
    for (int index = 0; index < cIndestructibleStatic::GetTableCount(); ++index)
    {
        cIndestructibleStatic* entity = cIndestructibleStatic::GetTableEntry(index);
        if (entity && IsPlaceable(*entity))
            (void)mGrid->Add(*entity);
    }
}

void cObjectGridCuller::Update(bool allCells)
{
    const uint32_t count = mGrid ? mGrid->GetCellCount() : 0;
    if (count == 0)
        return;
    const cGuiOverlay* overlay = cGuiOverlay::Instance();
    const uint32_t slice = overlay && overlay->IsHidden() ? SLICE_CELLS_OVERLAY_HIDDEN : SLICE_CELLS;

    const VisVector_cl& camera = Vision::GetMainCameraPosition();
    const float dx = camera.x - mCameraPosition.x;
    const float dy = camera.y - mCameraPosition.y;
    const float dz = camera.z - mCameraPosition.z;
    const float movedSq = dx * dx + dy * dy + dz * dz;
    // Stored before the mission test, so the next movement is measured from this call even when no
    // cell is updated.
    mCameraPosition = camera;
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    if (!mission)
        return;   // no far clip to measure against: everything stays as it is
    const float farLimit = mission->mFarClipDistance;

    uint32_t begin = 0;
    uint32_t end = count;
    // The jump is measured since the last call: a move of (200, 250, 0) gives 102500, above 90000,
    // and all cells are visited at once.
    if (!allCells && !(movedSq > CAMERA_JUMP_SQ))
    {
        // With 500 cells and a slice of 192 the steps cover 0-191, 192-383 and 384-499; then 500 %
        // 500 starts again at 0. The last slice is cut short instead of wrapping.
        begin = mNextCell % count;
        end = std::min(begin + slice, count);
    }
    for (uint32_t index = begin; index < end; ++index)
        UpdateCell(mGrid->GetCell(index), camera, farLimit);
    mNextCell = end;
}

void cObjectGridCuller::UpdateCell(cObjectGridCell& cell, const VisVector_cl& camera, float farLimit)
{
    if (cell.mEntities.empty())
        return;
    const VisVector_cl centre((cell.mBoxMin.x + cell.mBoxMax.x) * 0.5f, (cell.mBoxMin.y + cell.mBoxMax.y) * 0.5f,
                              (cell.mBoxMin.z + cell.mBoxMax.z) * 0.5f);
    const float extent = std::max({cell.mBoxMax.x - cell.mBoxMin.x, cell.mBoxMax.y - cell.mBoxMin.y,
                                   cell.mBoxMax.z - cell.mBoxMin.z});
    // Half the longest side stands in for the box's radius. With a far clip of 1000 and an extent
    // of 200, the cell turns far once its centre is 1350 away, as 1350 - 100 reaches 1250.
    const bool isNear = !(Distance(camera, centre) - extent * 0.5f >= FAR_FACTOR * farLimit);
    if (isNear == cell.mNear)
        return;
    for (const cEntityHandle& handle : cell.mEntities)
    {
        cRefTargetEntity* entity = handle.Get();
        if (!entity)
            continue;
        // Restoring has no size test, so an entity hidden while its model was loading comes back
        // even if the model turned out large.
        if (isNear)
            entity->RestoreVisibilityZones();
        else if (ModelSize(*entity) < LARGE_MODEL_SIZE)
            entity->HideFromVisibilityZones();
    }
    cell.mNear = isNear;
}

void cObjectGridCuller::Remove(const cRefTargetEntity& entity)
{
    const cEntityHandle handle = entity.GetHandle();
    if (!mGrid || handle.IsEmpty())
        return;
    // The cell is found from the current position, so the entity must still be in the square it
    // was added to. The cell's box is not shrunk.
    const VisVector_cl& position = entity.GetPosition();
    if (cObjectGridCell* cell = mGrid->CellAt(position.x, position.y))
    {
        const auto found = std::find(cell->mEntities.begin(), cell->mEntities.end(), handle);
        if (found != cell->mEntities.end())
            cell->mEntities.erase(found);
    }
}

void cObjectGridCuller::Destroy() { mGrid.reset(); }

void ObjectGrid_Build(const VisVector_cl& minCorner, const VisVector_cl& maxCorner)
{
    cObjectGridCuller::Instance().Build(minCorner, maxCorner);
}

void ObjectGrid_Update(bool allCells) { cObjectGridCuller::Instance().Update(allCells); }

void ObjectGrid_Remove(const cRefTargetEntity* entity)
{
    if (entity)
        cObjectGridCuller::Instance().Remove(*entity);
}

void ObjectGrid_Destroy() { cObjectGridCuller::Instance().Destroy(); }
