#pragma once
#include <cstdint>
#include <string>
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

    // ---- Vegetation: the decoration models the terrain paints (model file names, "" for an
    // entry without a model) and, per sector, layers of density bytes, each naming one of them.
    static constexpr int MAX_DECORATION_MODELS = 256;
    static constexpr int MAX_LAYERS_PER_SECTOR = 32;
    static constexpr int MAX_LAYER_SIDE = 4096;
    struct cVegetationLayer
    {
        int mModel = -1;                  // decoration model index; -1: no model
        int mWidth = 0;
        int mHeight = 0;
        std::vector<uint8_t> mDensity;    // row by row (y), each row along x
    };
    // False (nothing changes) past the limit.
    [[nodiscard]] bool SetDecorationModels(std::vector<std::string> models);
    int GetDecorationModelCount() const { return static_cast<int>(mDecorationModels.size()); }
    const char* GetDecorationModel(int index) const;   // null outside
    // False, with a reason, for a sector outside the grid, a full sector, a model neither -1 nor
    // a decoration model, a side outside 1..MAX_LAYER_SIDE or a density list of another size.
    // The grid must be set first; setting it again drops every layer.
    [[nodiscard]] bool AddVegetationLayer(int sectorX, int sectorY, cVegetationLayer layer,
                                          const char** reason = nullptr);
    int GetVegetationLayerCount(int sectorX, int sectorY) const;
    const cVegetationLayer* GetVegetationLayer(int sectorX, int sectorY, int index) const;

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
    std::vector<std::string> mDecorationModels;
    std::vector<std::vector<cVegetationLayer>> mLayers;   // per sector, row by row
};
