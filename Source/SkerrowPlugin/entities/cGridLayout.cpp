/*
 * Lays a grid of power-of-two cells over an area and finds the cell of a point. Init clears the
 * layout first, so a refused area leaves the default one. CellOf drops fractions and shifts just
 * as Init does, so the far corner falls in the last cell.
 */
#include "entities/cGridLayout.h"

#include <cmath>
#include <initializer_list>

namespace
{
// Cell coordinate along one axis; -1 (outside) for a value that is not a number or too far out.
int64_t AxisCell(float value, int32_t origin, int32_t shift)
{
    if (!(std::fabs(value) <= cGridLayout::MAX_COORDINATE))
        return -1;
    // With origin 2 and shift 6, the value 130.7 gives 128 >> 6, cell 2. Below the origin the
    // result is negative, which CellOf rejects.
    return (static_cast<int64_t>(value) - origin) >> shift;
}

// Whole cells needed for every whole unit from origin to far, both included.
uint64_t CellsAcross(int32_t origin, int32_t far, int32_t shift)
{
    if (far < origin)
        return 0;
    // From origin 0 with shift 6, far 63 needs one cell and far 64 needs two.
    return (static_cast<uint64_t>(static_cast<int64_t>(far) - origin) >> shift) + 1;
}
}  // namespace

bool cGridLayout::Init(float minX, float minY, float maxX, float maxY, int32_t requestedCellSize, uint64_t maxCells)
{
    *this = cGridLayout();
    for (float corner : {minX, minY, maxX, maxY})
        if (!(std::fabs(corner) <= MAX_COORDINATE))
            return false;
    int32_t shift = 0;
    // Rounds up to a power of two: 100 becomes 128, and zero or less becomes 1. The limit of 30
    // keeps the size within 32 signed bits.
    while (shift < 30 && (int32_t{1} << shift) < requestedCellSize)
        ++shift;
    const int32_t originX = static_cast<int32_t>(minX);
    const int32_t originY = static_cast<int32_t>(minY);
    const int32_t farX = static_cast<int32_t>(maxX);
    const int32_t farY = static_cast<int32_t>(maxY);
    const uint64_t width = CellsAcross(originX, farX, shift);
    const uint64_t height = CellsAcross(originY, farY, shift);
    // Checked in 64 bits before the sizes are narrowed. Swapped corners give zero cells and pass,
    // leaving a grid in which every point is outside.
    if (width * height > maxCells)
        return false;
    mOriginX = originX;
    mOriginY = originY;
    mFarX = farX;
    mFarY = farY;
    mShift = shift;
    mCellSize = int32_t{1} << shift;
    mWidth = static_cast<uint32_t>(width);
    mHeight = static_cast<uint32_t>(height);
    return true;
}

bool cGridLayout::CellOf(float x, float y, int32_t& cx, int32_t& cy) const
{
    const int64_t column = AxisCell(x, mOriginX, mShift);
    const int64_t row = AxisCell(y, mOriginY, mShift);
    if (column < 0 || row < 0 || column >= mWidth || row >= mHeight)
    {
        cx = cy = -1;
        return false;
    }
    cx = static_cast<int32_t>(column);
    cy = static_cast<int32_t>(row);
    return true;
}
