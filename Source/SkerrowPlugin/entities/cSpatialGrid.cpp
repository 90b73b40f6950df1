#include "entities/cSpatialGrid.h"

#include "entities/cRefTargetEntity.h"

#include "Vision/VisVector_cl.h"

#include <new>

std::unique_ptr<cSpatialGrid> cSpatialGrid::Create(const VisVector_cl& minCorner, const VisVector_cl& maxCorner,
                                                   int32_t requestedCellSize)
{
    std::unique_ptr<cSpatialGrid> grid(new (std::nothrow) cSpatialGrid());
    if (!grid || !grid->mLayout.Init(minCorner.x, minCorner.y, maxCorner.x, maxCorner.y, requestedCellSize, MAX_CELLS))
        return nullptr;
    grid->mCells.resize(grid->mLayout.GetCellCount());
    return grid;
}

cSpatialGrid::~cSpatialGrid() = default;

cSpatialGrid::cCellList* cSpatialGrid::GetOrCreateCell(int32_t cx, int32_t cy)
{
    if (!mLayout.Contains(cx, cy))
        return nullptr;
    std::unique_ptr<cCellList>& cell = mCells[mLayout.IndexOf(cx, cy)];
    if (!cell)
        cell.reset(new (std::nothrow) cCellList());
    return cell.get();
}

const cSpatialGrid::cCellList* cSpatialGrid::GetCell(int32_t cx, int32_t cy) const
{
    return mLayout.Contains(cx, cy) ? mCells[mLayout.IndexOf(cx, cy)].get() : nullptr;
}

const cSpatialGrid::cCellList* cSpatialGrid::GetCellAt(float x, float y) const
{
    int32_t cx = -1;
    int32_t cy = -1;
    return mLayout.CellOf(x, y, cx, cy) ? GetCell(cx, cy) : nullptr;
}

void cSpatialGrid::UpdateCell(const cRefTargetEntity* member, const VisVector_cl& position, int32_t stored[2])
{
    int32_t cx = -1;
    int32_t cy = -1;
    (void)mLayout.CellOf(position.x, position.y, cx, cy);
    if (cx == stored[0] && cy == stored[1])
        return;
    LeaveCell(member, stored);
    stored[0] = -1;
    stored[1] = -1;
    if (!mLayout.Contains(cx, cy))
        return;
    cCellList* cell = GetOrCreateCell(cx, cy);
    if (!cell)
        return;   // no memory for the cell: the member stays in none and tries again next time
    stored[0] = cx;
    stored[1] = cy;
    cell->push_back(cEntityHandle(member));
}

void cSpatialGrid::LeaveCell(const cRefTargetEntity* member, int32_t stored[2])
{
    if (!mLayout.Contains(stored[0], stored[1]))
        return;
    if (cCellList* cell = mCells[mLayout.IndexOf(stored[0], stored[1])].get())
        EntityHandleVector_Remove(*cell, member);
    stored[0] = -1;
    stored[1] = -1;
}

void cSpatialGrid::ForgetMembers(int32_t* (*cellOf)(cRefTargetEntity& member)) const
{
    for (const std::unique_ptr<cCellList>& cell : mCells)
    {
        if (!cell)
            continue;
        for (const cEntityHandle& handle : *cell)
        {
            cRefTargetEntity* member = handle.Get();
            if (int32_t* stored = member ? cellOf(*member) : nullptr)
            {
                stored[0] = -1;
                stored[1] = -1;
            }
        }
    }
}

void cSpatialGrid::StepMember(cSpatialGrid*& recordGrid, cSpatialGrid* current, const cRefTargetEntity* member,
                              const VisVector_cl& position, int32_t stored[2])
{
    if (recordGrid != current || !current)
    {
        recordGrid = current;
        return;
    }
    current->UpdateCell(member, position, stored);
}
