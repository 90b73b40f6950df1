#pragma once
#include <cstdint>

// Where the square cells of a level grid lie: an integer origin, power-of-two cells and
// their counts along x and y. Shared by the entity spatial grids and the static object grid.
class cGridLayout
{
public:
    // Corners beyond this are refused: level units this far out are not whole numbers anyway.
    static constexpr float MAX_COORDINATE = 1.0e9f;
    static constexpr int32_t MAX_CELL_SIZE = 1 << 30;

    // Cells of the smallest power of two not below the request (1 at least). The counts
    // round up so the level's maximum corner, and every position up to it, has a cell.
    // False for corners that are not finite, lie beyond MAX_COORDINATE or ask for more
    // than maxCells cells; the layout is then empty.
    [[nodiscard]] bool Init(float minX, float minY, float maxX, float maxY, int32_t requestedCellSize,
                            uint64_t maxCells);

    // The cell of a position (x and y cut to whole units); false when it lies outside.
    [[nodiscard]] bool CellOf(float x, float y, int32_t& cx, int32_t& cy) const;
    bool Contains(int32_t cx, int32_t cy) const
    {
        return static_cast<uint32_t>(cx) < mWidth && static_cast<uint32_t>(cy) < mHeight;
    }
    uint32_t IndexOf(int32_t cx, int32_t cy) const
    {
        return static_cast<uint32_t>(cx) + static_cast<uint32_t>(cy) * mWidth;
    }

    int32_t GetOriginX() const { return mOriginX; }
    int32_t GetOriginY() const { return mOriginY; }
    int32_t GetFarX() const { return mFarX; }
    int32_t GetFarY() const { return mFarY; }
    int32_t GetCellSize() const { return mCellSize; }
    int32_t GetShift() const { return mShift; }
    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    uint32_t GetCellCount() const { return mWidth * mHeight; }

private:
    int32_t mOriginX = 0;
    int32_t mOriginY = 0;
    int32_t mFarX = 0;
    int32_t mFarY = 0;
    int32_t mCellSize = 1;
    int32_t mShift = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};
