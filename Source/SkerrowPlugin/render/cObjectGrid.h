#pragma once
#include "entities/cEntityHandle.h"
#include "entities/cGridLayout.h"

#include "Vision/VisVector_cl.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class cPhysXEntity;

// One square of the static object grid: the entities placed in it and the box their
// positions span. `mNear` is true while the entities are in their visibility zones.
struct cObjectGridCell
{
    VisVector_cl mBoxMin{FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
    VisVector_cl mBoxMax{-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
    std::vector<cEntityHandle> mEntities;
    bool mNear = true;
};

// The level's static entities sorted once into square cells, so far ones can be taken out
// of the engine's visibility zones a cell at a time.
class cObjectGrid
{
public:
    static constexpr int32_t REQUESTED_CELL_SIZE = 2048;
    static constexpr uint64_t MAX_CELLS = uint64_t{1} << 20;

    // Null when the corners are not usable (see cGridLayout::Init).
    [[nodiscard]] static std::unique_ptr<cObjectGrid> Create(const VisVector_cl& minCorner,
                                                             const VisVector_cl& maxCorner,
                                                             int32_t requestedCellSize = REQUESTED_CELL_SIZE);

    // The cell of the position (x, y); null outside the grid.
    cObjectGridCell* CellAt(float x, float y);
    // Places the entity in the cell of its position; false when it lies outside the grid.
    bool Add(cPhysXEntity& entity);

    const cGridLayout& GetLayout() const { return mLayout; }
    uint32_t GetCellCount() const { return static_cast<uint32_t>(mCells.size()); }
    cObjectGridCell& GetCell(uint32_t index) { return mCells[index]; }

private:
    cObjectGrid() = default;

    cGridLayout mLayout;
    std::vector<cObjectGridCell> mCells;   // width x height, row by row
};
