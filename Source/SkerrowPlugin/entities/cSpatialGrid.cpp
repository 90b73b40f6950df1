/*
 * Files entities into square cells by their horizontal position and answers area searches from
 * those cells. StepMember leads to UpdateCell, which moves a member between cell lists and keeps
 * the member's own cell pair in agreement with them. A search first lists cells in a shared array,
 * ring by ring from the centre, then tests the entities in them against the square. The circle
 * searches run the square search and then drop what lies too far away. ForgetMembers must run
 * before a grid is destroyed.
 */
#include "entities/cSpatialGrid.h"

#include "entities/cPhysXEntity.h"
#include "entities/cRefTargetEntity.h"

#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>
#include <new>

std::unique_ptr<cSpatialGrid> cSpatialGrid::Create(const VisVector_cl& minCorner, const VisVector_cl& maxCorner,
                                                   int32_t requestedCellSize)
{
    std::unique_ptr<cSpatialGrid> grid(new (std::nothrow) cSpatialGrid());
    if (!grid || !grid->mLayout.Init(minCorner.x, minCorner.y, maxCorner.x, maxCorner.y, requestedCellSize, MAX_CELLS))
        return nullptr;
    // Every cell starts as a null pointer, so an unused cell costs only that pointer.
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
    // The usual case: the member is still in the same cell, or still outside the grid, and no list
    // is touched.
    if (cx == stored[0] && cy == stored[1])
        return;
    // Leaving comes before entering, so a member is never listed in two cells.
    LeaveCell(member, stored);
    // LeaveCell returns without touching a pair that lies outside the layout, so the reset is
    // repeated here for that case.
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
    // The pair is cleared below even when the cell has no list.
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
            // Handles of entities that are gone give null and are skipped. The cell lists
            // themselves stay as they are.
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
    // Only the pointer is swapped. The old grid may no longer exist, so it is compared but never
    // called, and the member's pair is left for UpdateCell on the next step.
    if (recordGrid != current || !current)
    {
        recordGrid = current;
        return;
    }
    current->UpdateCell(member, position, stored);
}

namespace
{
struct cCell
{
    int32_t x;
    int32_t y;
};
// Shared by every search and rebuilt by each; searches run on the main thread only.
cCell gQueryCells[cSpatialGrid::MAX_QUERY_CELLS];
int gQueryCellCount = 0;

void ListCell(const cGridLayout& layout, int64_t x, int64_t y)
{
    // Cells outside the grid are dropped without notice. The test is done in 64 bits, before the
    // values are narrowed, so a far-off cell cannot wrap round into a valid one.
    if (gQueryCellCount < cSpatialGrid::MAX_QUERY_CELLS && x >= 0 && y >= 0 && x < int64_t(layout.GetWidth()) &&
        y < int64_t(layout.GetHeight()))
        gQueryCells[gQueryCellCount++] = cCell{int32_t(x), int32_t(y)};
}

bool RowInside(const cGridLayout& layout, int64_t y) { return y >= 0 && y < int64_t(layout.GetHeight()); }
bool ColumnInside(const cGridLayout& layout, int64_t x) { return x >= 0 && x < int64_t(layout.GetWidth()); }

// One ring at distance r around (cx, cy): top edge in +x, right edge in +y, bottom edge in -x,
// left edge in -y; an edge outside the grid is skipped whole. False when every edge is outside:
// for a ring that reaches the grid's span this means it surrounds the grid, and so do all later.
bool ListRing(const cGridLayout& layout, int64_t cx, int64_t cy, int64_t r)
{
    const bool top = RowInside(layout, cy - r);
    const bool right = ColumnInside(layout, cx + r);
    const bool bottom = RowInside(layout, cy + r);
    const bool left = ColumnInside(layout, cx - r);
    if (!top && !right && !bottom && !left)
        return false;
    // Each edge starts one cell past the corner where the edge before it ended, so no cell is
    // listed twice. With r = 1 the order is (cx, cy-1), (cx+1, cy-1), (cx+1, cy), (cx+1, cy+1),
    // (cx, cy+1), (cx-1, cy+1), (cx-1, cy), (cx-1, cy-1): eight cells.
    if (top)
        for (int64_t x = cx - r + 1; x <= cx + r && gQueryCellCount < cSpatialGrid::MAX_QUERY_CELLS; ++x)
            ListCell(layout, x, cy - r);
    if (right)
        for (int64_t y = cy - r + 1; y <= cy + r && gQueryCellCount < cSpatialGrid::MAX_QUERY_CELLS; ++y)
            ListCell(layout, cx + r, y);
    if (bottom)
        for (int64_t x = cx + r - 1; x >= cx - r && gQueryCellCount < cSpatialGrid::MAX_QUERY_CELLS; --x)
            ListCell(layout, x, cy + r);
    if (left)
        for (int64_t y = cy + r - 1; y >= cy - r && gQueryCellCount < cSpatialGrid::MAX_QUERY_CELLS; --y)
            ListCell(layout, cx - r, y);
    return true;
}
}

int cSpatialGrid::GetLastQueryCellCount() { return gQueryCellCount; }

int cSpatialGrid::QuerySquare(const VisVector_cl& point, float halfSize, cEntityHandle* handles, int& count,
                              int capacity, int maximum)
{
    // Reset before the arguments are checked, so a rejected search reports no cells and not those
    // of the search before it.
    gQueryCellCount = 0;
    // The range check also protects the conversions to integers below, which are undefined for
    // values that do not fit. Requiring count below capacity guarantees room for at least one
    // handle.
    if (!handles || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(halfSize) || halfSize < 0.0f ||
        std::fabs(point.x) > cGridLayout::MAX_COORDINATE || std::fabs(point.y) > cGridLayout::MAX_COORDINATE ||
        count < 0 || count >= capacity || maximum <= 0)
        return 0;
    // The shift rounds down, so a point before the origin gets a negative cell and not cell 0:
    // with a shift of 6, a distance of 130 gives 2 and -1 gives -1.
    const int64_t cx = (int64_t(point.x) - mLayout.GetOriginX()) >> mLayout.GetShift();
    const int64_t cy = (int64_t(point.y) - mLayout.GetOriginY()) >> mLayout.GetShift();
    ListCell(mLayout, cx, cy);
    // Rounded up so that a partly covered ring is walked too: half size 100 with cells of 64 gives
    // 1.56, hence 2 rings. The cap on the next line keeps the conversion to an integer in range.
    const double ringsWanted = std::ceil(double(halfSize) / double(mLayout.GetCellSize()));
    const int64_t rings = int64_t(std::min(ringsWanted, double(1 << 24)));
    // Rings nearer than the grid's edge list nothing; the walk starts at the first that can.
    const int64_t width = mLayout.GetWidth();
    const int64_t height = mLayout.GetHeight();
    // Distance in cells from the centre to the nearest column of the grid, 0 when inside. With
    // width 10, cx = 12 gives 3, since ring 3 is the first to touch column 9; cx = -2 gives 2,
    // which touches column 0.
    const int64_t outX = cx < 0 ? -cx : (cx >= width ? cx - width + 1 : 0);
    const int64_t outY = cy < 0 ? -cy : (cy >= height ? cy - height + 1 : 0);
    for (int64_t r = std::max<int64_t>(1, std::max(outX, outY)); r <= rings && gQueryCellCount < MAX_QUERY_CELLS; ++r)
        if (!ListRing(mLayout, cx, cy, r))
            break;

    int appended = 0;
    for (int i = 0; i < gQueryCellCount; ++i)
    {
        // A listed cell that was never used gets its empty list here, so a search can allocate.
        cCellList* cell = GetOrCreateCell(gQueryCells[i].x, gQueryCells[i].y);
        if (!cell)
            continue;
        for (const cEntityHandle& handle : *cell)
        {
            const cRefTargetEntity* entity = handle.Get();
            if (!entity)
                continue;
            const VisVector_cl& position = entity->GetPosition();
            // Tests where the entity is now, not the cell it was filed in, so one that has moved
            // since its last step is still judged correctly. The border counts as inside.
            if (std::fabs(position.x - point.x) > halfSize || std::fabs(position.y - point.y) > halfSize)
                continue;
            handles[count++] = handle;
            // Checked after the write, which is sound because there was room for one more on entry
            // and after each earlier append.
            if (++appended >= maximum || count >= capacity)
                return appended;
        }
    }
    return appended;
}

namespace
{
// Drops, from the entries appended since `start`, those out of reach: the last entry moves
// into the hole and is tested in turn; the freed last slot refers to nothing.
template <class tReach>
int DropOutOfReach(const VisVector_cl& point, cEntityHandle* handles, int& count, int start, int kept, tReach reachOf)
{
    // Entries before start belong to earlier searches and are not touched. With start 2 and count
    // 5, dropping entry 2 moves entry 4 into it, lowers count to 4 and tests index 2 again.
    for (int i = start; i < count;)
    {
        const cRefTargetEntity* entity = handles[i].Get();
        bool keep = entity != nullptr;
        if (keep)
        {
            const float reach = reachOf(*entity);
            const float dx = entity->GetPosition().x - point.x;
            const float dy = entity->GetPosition().y - point.y;
            keep = dx * dx + dy * dy <= reach * reach;
        }
        if (keep)
        {
            ++i;
            continue;
        }
        handles[i] = handles[count - 1];
        handles[count - 1].Clear();
        --count;
        --kept;
    }
    return kept;
}
}

int cSpatialGrid::CollectInRadius(const VisVector_cl& point, float radius, cEntityHandle* handles, int& count,
                                    int capacity, int maximum)
{
    // Taken before the search moves count, so it marks the first entry this call adds.
    const int start = count;
    // The maximum limits what the square search appends. Entries from the corners are dropped
    // afterwards, so the number returned can be lower.
    const int kept = QuerySquare(point, radius, handles, count, capacity, maximum);
    return DropOutOfReach(point, handles, count, start, kept, [radius](const cRefTargetEntity&) { return radius; });
}

int cSpatialGrid::QueryCircleWithSize(const VisVector_cl& point, float radius, float margin, cEntityHandle* handles,
                                      int& count, int capacity, int maximum)
{
    const int start = count;
    // The margin must cover the largest radius an entity may add, since one outside the square is
    // never tested. With radius 10 and margin 3 the square reaches 13, and an entity of radius 2
    // is kept up to a distance of 12.
    const int kept = QuerySquare(point, radius + margin, handles, count, capacity, maximum);
    return DropOutOfReach(point, handles, count, start, kept, [radius](const cRefTargetEntity& entity) {
        // Entities without a physics radius are treated as points and must lie within the plain
        // radius.
        const auto* physics = dynamic_cast<const cPhysXEntity*>(&entity);
        return physics ? radius + physics->GetRadius() : radius;
    });
}
