#pragma once
#include "entities/cEntityHandle.h"
#include "entities/cGridLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

class cRefTargetEntity;
class VisVector_cl;

// A horizontal grid over the level whose square cells list the entities inside them, so
// area searches test only the cells they reach. Members keep their own cell pair, (-1, -1)
// while they are in no cell; their grid components move them as they move. Cells are made
// on first use. The unit registry owns the level's grids.
class cSpatialGrid
{
public:
    using cCellList = std::vector<cEntityHandle>;
    static constexpr uint64_t MAX_CELLS = uint64_t{1} << 22;

    // Null when the corners are not usable (see cGridLayout::Init).
    [[nodiscard]] static std::unique_ptr<cSpatialGrid> Create(const VisVector_cl& minCorner,
                                                              const VisVector_cl& maxCorner, int32_t requestedCellSize);
    ~cSpatialGrid();
    cSpatialGrid(const cSpatialGrid&) = delete;
    cSpatialGrid& operator=(const cSpatialGrid&) = delete;

    // The cell's list, made empty on first use; null outside the grid or when it cannot be made.
    cCellList* GetOrCreateCell(int32_t cx, int32_t cy);
    // The cell's list; null outside the grid or while the cell was never used.
    const cCellList* GetCell(int32_t cx, int32_t cy) const;
    // The list of the cell holding the position; null as GetCell.
    const cCellList* GetCellAt(float x, float y) const;

    // Files the member in the cell of its position (x, y) and keeps `stored` (its cell
    // pair) in step: it leaves its old cell when it crosses a border or leaves the grid.
    void UpdateCell(const cRefTargetEntity* member, const VisVector_cl& position, int32_t stored[2]);
    // Takes the member out of its stored cell, which becomes (-1, -1); nothing when outside.
    void LeaveCell(const cRefTargetEntity* member, int32_t stored[2]);
    // Before the grid goes: every live member's cell pair (found by cellOf; null for none)
    // becomes (-1, -1), so no pair names a cell of a grid that no longer exists.
    void ForgetMembers(int32_t* (*cellOf)(cRefTargetEntity& member)) const;

    const cGridLayout& GetLayout() const { return mLayout; }

    // Handles gathered by an area search; searches append to it.
    struct cQueryResult
    {
        static constexpr int CAPACITY = 128;
        cEntityHandle mHandles[CAPACITY];
        int mCount = 0;
    };
    // The smaller list the unit searches fill (panic and its spreading).
    struct cUnitQueryResult
    {
        static constexpr int CAPACITY = 64;
        cEntityHandle mHandles[CAPACITY];
        int mCount = 0;
    };
    static constexpr int MAX_QUERY_CELLS = 256;

    // Appends the live entities whose position (x and y only) lies within the square of the
    // half size around the point, walking cells nearest ring first, at most MAX_QUERY_CELLS of
    // them; stops once `maximum` were appended or `capacity` handles are held. Returns the
    // number appended. A point or size that is not finite finds nothing.
    int QuerySquare(const VisVector_cl& point, float halfSize, cEntityHandle* handles, int& count, int capacity,
                    int maximum);
    // QuerySquare over radius + margin, keeping those whose horizontal distance is at most the
    // radius plus their own; the number kept is returned.
    int QueryCircleWithSize(const VisVector_cl& point, float radius, float margin, cEntityHandle* handles,
                            int& count, int capacity, int maximum);
    // QuerySquare over the radius, keeping those whose horizontal distance is at most the
    // radius; the number kept is returned.
    int CollectInRadius(const VisVector_cl& point, float radius, cEntityHandle* handles, int& count, int capacity,
                          int maximum);
    int QuerySquare(const VisVector_cl& point, float halfSize, cUnitQueryResult& result, int maximum)
    {
        return QuerySquare(point, halfSize, result.mHandles, result.mCount, cUnitQueryResult::CAPACITY, maximum);
    }
    int QueryCircle(const VisVector_cl& point, float radius, cUnitQueryResult& result, int maximum)
    {
        return CollectInRadius(point, radius, result.mHandles, result.mCount, cUnitQueryResult::CAPACITY, maximum);
    }
    int QueryCircleWithSize(const VisVector_cl& point, float radius, float margin, cUnitQueryResult& result,
                            int maximum)
    {
        return QueryCircleWithSize(point, radius, margin, result.mHandles, result.mCount, cUnitQueryResult::CAPACITY,
                                   maximum);
    }
    int QueryBox(const VisVector_cl& point, float halfSize, cQueryResult& result, int maximum)
    {
        return QuerySquare(point, halfSize, result.mHandles, result.mCount, cQueryResult::CAPACITY, maximum);
    }
    int QueryCircle(const VisVector_cl& point, float radius, float margin, cQueryResult& result, int maximum)
    {
        return QueryCircleWithSize(point, radius, margin, result.mHandles, result.mCount, cQueryResult::CAPACITY,
                                   maximum);
    }
    // The cells the last search listed, in order (for tests and the debug view).
    static int GetLastQueryCellCount();

    // A grid component's step. A record that holds no grid, or one the registry has since
    // replaced, takes the current grid and files its member from the next step on.
    // Otherwise UpdateCell.
    static void StepMember(cSpatialGrid*& recordGrid, cSpatialGrid* current, const cRefTargetEntity* member,
                           const VisVector_cl& position, int32_t stored[2]);

private:
    cSpatialGrid() = default;

    cGridLayout mLayout;
    std::vector<std::unique_ptr<cCellList>> mCells;   // width x height, row by row
};
