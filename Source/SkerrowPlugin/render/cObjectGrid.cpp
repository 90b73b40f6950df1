/*
 * Sorts entities into the cells of a 2D grid by their x and y position. Create sets up the layout
 * and one cell per layout square; Add then files an entity's handle and grows its cell's box to
 * cover the position.
 */
#include "render/cObjectGrid.h"

#include "entities/cPhysXEntity.h"
#include "mission/MissionUtilities.h"

#include <algorithm>
#include <new>

std::unique_ptr<cObjectGrid> cObjectGrid::Create(const VisVector_cl& minCorner, const VisVector_cl& maxCorner,
                                                 int32_t requestedCellSize)
{
    // The constructor is private, which rules out make_unique; a failed allocation ends in the
    // same null as unusable corners.
    std::unique_ptr<cObjectGrid> grid(new (std::nothrow) cObjectGrid());
    if (!grid || !grid->mLayout.Init(minCorner.x, minCorner.y, maxCorner.x, maxCorner.y, requestedCellSize, MAX_CELLS))
        return nullptr;
    grid->mCells.resize(grid->mLayout.GetCellCount());
    return grid;
}

cObjectGridCell* cObjectGrid::CellAt(float x, float y)
{
    int32_t cx = -1;
    int32_t cy = -1;
    return mLayout.CellOf(x, y, cx, cy) ? &mCells[mLayout.IndexOf(cx, cy)] : nullptr;
}

bool cObjectGrid::Add(cPhysXEntity& entity)
{
    const VisVector_cl& position = entity.GetPosition();
    cObjectGridCell* cell = CellAt(position.x, position.y);
    if (!cell)
        return false;
    // The first entity collapses the box to its own position, replacing the inverted FLT_MAX
    // limits of an empty cell.
    if (cell->mEntities.empty())
    {
        cell->mBoxMin.Set(position.x, position.y, position.z);
        cell->mBoxMax.Set(position.x, position.y, position.z);
    }
    cAlignedBBox box{cell->mBoxMin, cell->mBoxMax};
    AlignedBBoxExpand(box, cAlignedBBox{position, position});
    cell->mBoxMin = box.mMin;
    cell->mBoxMax = box.mMax;
    cell->mEntities.push_back(entity.GetHandle());
    return true;
}
