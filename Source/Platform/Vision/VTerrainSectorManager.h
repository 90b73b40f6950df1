#pragma once
#include <cstdint>
#include <vector>

class VisVector_cl;

// The scene's terrain as a height grid: square sectors laid out from an origin along +x
// and +y, each cut into square cells, with a height sample at every cell corner. The
// samples are stored row by row (y), each row along x. Owned by the loaded scene.
class VTerrainSectorManager
{
public:
    static constexpr int MAX_SECTORS_PER_AXIS = 1024;
    static constexpr int MAX_CELLS_PER_SECTOR = 1024;
    static constexpr int64_t MAX_SAMPLES = int64_t(1) << 24;

    // The samples must number (sectorsX * cells + 1) * (sectorsY * cells + 1). False (with a
    // reason, nothing changes) for a count outside its limit, a sector size that is not
    // positive and finite, a grid whose far edge is not finite, the wrong number of samples
    // or a sample that is not finite.
    [[nodiscard]] bool SetGrid(float originX, float originY, float sectorSize, int sectorsX, int sectorsY,
                               int cellsPerSector, std::vector<float> heights, const char** reason = nullptr);
    bool HasGrid() const { return !mHeights.empty(); }
    // Changes with every grid set, on any terrain of the process: a renderer's cue to rebuild.
    uint64_t GetRevision() const { return mRevision; }

    float GetOriginX() const { return mOriginX; }
    float GetOriginY() const { return mOriginY; }
    float GetSectorSize() const { return mSectorSize; }
    int GetSectorCountX() const { return mSectorsX; }
    int GetSectorCountY() const { return mSectorsY; }
    int GetCellsPerSector() const { return mCellsPerSector; }
    int GetSampleCountX() const { return mSectorsX * mCellsPerSector + 1; }
    int GetSampleCountY() const { return mSectorsY * mCellsPerSector + 1; }
    float GetSample(int x, int y) const;            // 0 outside the grid

    // Heights between samples are bilinear within their cell; the far edges belong to the
    // grid. False outside the grid (x and y only count) or without one.
    [[nodiscard]] bool GetHeightAtWorldPos(const VisVector_cl& position, float& height) const;
    [[nodiscard]] bool GetNormalAtWorldPos(const VisVector_cl& position, VisVector_cl& normal) const;
    [[nodiscard]] bool GetSectorAtWorldPos(const VisVector_cl& position, int& sectorX, int& sectorY) const;

    // Sector residency: a sector is loaded on first use and remembers when it was last used
    // (the caller's clock). Sectors outside the grid are ignored; a new grid starts unloaded.
    void MarkSectorUsed(int sectorX, int sectorY, uint32_t now);
    bool IsSectorLoaded(int sectorX, int sectorY) const;
    uint32_t GetSectorLastUse(int sectorX, int sectorY) const;   // 0 outside or never used
    int GetLoadedSectorCount() const { return mLoadedSectors; }

private:
    struct cCell;
    // The cell holding the position, where in it, and its corner heights.
    bool FindCell(const VisVector_cl& position, cCell& cell) const;

    float mOriginX = 0.0f;
    float mOriginY = 0.0f;
    float mSectorSize = 0.0f;
    float mCellSize = 0.0f;
    int mSectorsX = 0;
    int mSectorsY = 0;
    int mCellsPerSector = 0;
    std::vector<float> mHeights;
    uint64_t mRevision = 0;
    std::vector<uint32_t> mSectorLastUse;   // per sector, row by row; 0: not loaded
    int mLoadedSectors = 0;
};
