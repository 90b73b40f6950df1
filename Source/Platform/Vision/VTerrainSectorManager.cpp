/*
 * Holds a terrain's height samples as one grid split into square sectors, and answers height,
 * normal and sector queries by world position. Those queries share FindCell, which turns a
 * position into a cell, the place inside it and its four corner heights. Each sector also has a
 * last-use time and a list of vegetation layers. SetGrid comes first, as it sizes and clears this
 * per-sector state; decoration models must be set before layers that refer to them by index.
 */
#include "Vision/VTerrainSectorManager.h"

#include <atomic>

#include "Vision/VisVector_cl.h"

#include <algorithm>
#include <cmath>

// Checks everything before changing anything, so a refused call leaves the former grid in use. On
// success it also forgets sector use and vegetation layers, but keeps the decoration models.
// reason may be null and is written only on refusal.
bool VTerrainSectorManager::SetGrid(float originX, float originY, float sectorSize, int sectorsX, int sectorsY,
                                    int cellsPerSector, std::vector<float> heights, const char** reason)
{
    auto refuse = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (sectorsX < 1 || sectorsX > MAX_SECTORS_PER_AXIS || sectorsY < 1 || sectorsY > MAX_SECTORS_PER_AXIS)
        return refuse("sector count outside 1..1024");
    if (cellsPerSector < 1 || cellsPerSector > MAX_CELLS_PER_SECTOR)
        return refuse("cells per sector outside 1..1024");
    // Neighbouring sectors share their border samples, so one sample is added per axis, not per
    // sector: 2 sectors of 4 cells need 9. In 64 bits because two axes of 1024 * 1024 + 1 samples
    // multiply far past int.
    const int64_t samplesX = int64_t(sectorsX) * cellsPerSector + 1;
    const int64_t samplesY = int64_t(sectorsY) * cellsPerSector + 1;
    if (samplesX * samplesY > MAX_SAMPLES)
        return refuse("more than 16777216 height samples");
    if (!std::isfinite(originX) || !std::isfinite(originY))
        return refuse("origin not finite");
    if (!std::isfinite(sectorSize) || sectorSize <= 0.0f)
        return refuse("sector size not positive and finite");
    // A tiny sector size can round to zero when divided, and FindCell and the normal divide by the
    // cell size.
    if (!(sectorSize / static_cast<float>(cellsPerSector) > 0.0f))
        return refuse("cells too small to measure");
    // Finite inputs can still overflow together: four sectors of 1e38 reach 4e38, beyond the range
    // of float.
    if (!std::isfinite(originX + sectorSize * static_cast<float>(sectorsX)) ||
        !std::isfinite(originY + sectorSize * static_cast<float>(sectorsY)))
        return refuse("far edge of the grid not finite");
    if (static_cast<int64_t>(heights.size()) != samplesX * samplesY)
        return refuse("number of heights does not match the grid");
    for (float height : heights)
        if (!std::isfinite(height))
            return refuse("height not finite");

    mOriginX = originX;
    mOriginY = originY;
    mSectorSize = sectorSize;
    mCellSize = sectorSize / static_cast<float>(cellsPerSector);
    mSectorsX = sectorsX;
    mSectorsY = sectorsY;
    mCellsPerSector = cellsPerSector;
    mHeights = std::move(heights);
    // One entry per sector, row by row along x; 0 marks a sector that is not loaded.
    mSectorLastUse.assign(static_cast<size_t>(sectorsX) * static_cast<size_t>(sectorsY), 0u);
    mLoadedSectors = 0;
    mLayers.assign(mSectorLastUse.size(), {});
    // The counter is shared by every manager in the process, so no two successful calls get the
    // same revision, even on different objects.
    static std::atomic<uint64_t> gridsSet{0};
    mRevision = ++gridsSet;
    return true;
}

// Samples lie row by row with x running fastest: with 9 samples per row, (2, 1) is entry 11.
// Outside the grid the result is 0, which a real sample can also be.
float VTerrainSectorManager::GetSample(int x, int y) const
{
    if (!HasGrid() || x < 0 || y < 0 || x >= GetSampleCountX() || y >= GetSampleCountY())
        return 0.0f;
    return mHeights[static_cast<size_t>(y) * static_cast<size_t>(GetSampleCountX()) + static_cast<size_t>(x)];
}

// Corner heights h<x><y>: 00 at the cell's origin corner, 10 one cell along x.
struct VTerrainSectorManager::cCell
{
    // Cell index counted across the whole grid, not within a sector.
    int mX = 0;
    int mY = 0;
    float mU = 0.0f;            // 0..1 across the cell along x
    float mV = 0.0f;
    float mH00 = 0.0f;
    float mH10 = 0.0f;
    float mH01 = 0.0f;
    float mH11 = 0.0f;
};

// Reads x and y but not z. Returns false without touching cell when there is no grid or the
// position lies outside; the far edges count as inside.
bool VTerrainSectorManager::FindCell(const VisVector_cl& position, cCell& cell) const
{
    // NaN needs this test, since it would pass the range comparisons below.
    if (!HasGrid() || !std::isfinite(position.x) || !std::isfinite(position.y))
        return false;
    const int cellsX = mSectorsX * mCellsPerSector;
    const int cellsY = mSectorsY * mCellsPerSector;
    // Measured in cells in double, so a far-away position never overflows the conversion.
    const double gridX = (static_cast<double>(position.x) - mOriginX) / mCellSize;
    const double gridY = (static_cast<double>(position.y) - mOriginY) / mCellSize;
    // Negative values must be refused before the conversion to int, which would turn -0.5 into
    // cell 0.
    if (gridX < 0.0 || gridY < 0.0 || gridX > cellsX || gridY > cellsY)
        return false;
    // A position exactly on the far edge belongs to the last cell: with 8 cells, gridX 8.0 gives
    // cell 7 and mU 1. That keeps the corner at mX + 1 within the samples.
    cell.mX = std::min(static_cast<int>(gridX), cellsX - 1);
    cell.mY = std::min(static_cast<int>(gridY), cellsY - 1);
    cell.mU = static_cast<float>(gridX - cell.mX);
    cell.mV = static_cast<float>(gridY - cell.mY);
    cell.mH00 = GetSample(cell.mX, cell.mY);
    cell.mH10 = GetSample(cell.mX + 1, cell.mY);
    cell.mH01 = GetSample(cell.mX, cell.mY + 1);
    cell.mH11 = GetSample(cell.mX + 1, cell.mY + 1);
    return true;
}

bool VTerrainSectorManager::GetHeightAtWorldPos(const VisVector_cl& position, float& height) const
{
    cCell c;
    if (!FindCell(position, c))
        return false;
    // Bilinear blend, in which the four weights add up to 1. With corners 00, 10, 01 and 11 at 0,
    // 10, 20 and 30, mU 0.5 and mV 0.25 give 0 + 3.75 + 2.5 + 3.75 = 10.
    height = c.mH00 * (1.0f - c.mU) * (1.0f - c.mV) + c.mH10 * c.mU * (1.0f - c.mV) + c.mH01 * (1.0f - c.mU) * c.mV +
             c.mH11 * c.mU * c.mV;
    return true;
}

bool VTerrainSectorManager::GetNormalAtWorldPos(const VisVector_cl& position, VisVector_cl& normal) const
{
    cCell c;
    if (!FindCell(position, c))
        return false;
    // Slope of the same blended surface that GetHeightAtWorldPos uses: the rise along both x
    // edges, mixed by mV, then divided by the cell size to get height per world unit. A rise of 4
    // over a cell of 2 is a slope of 2.
    const float slopeX = ((c.mH10 - c.mH00) * (1.0f - c.mV) + (c.mH11 - c.mH01) * c.mV) / mCellSize;
    const float slopeY = ((c.mH01 - c.mH00) * (1.0f - c.mU) + (c.mH11 - c.mH10) * c.mU) / mCellSize;
    // Perpendicular to the surface and pointing up: a slope of 2 along x gives (-2, 0, 1) before
    // normalizing.
    normal = VisVector_cl(-slopeX, -slopeY, 1.0f);
    if (normal.Normalize() == 0.0f)
        normal = VisVector_cl(0.0f, 0.0f, 1.0f);   // slopes too steep for a float
    return true;
}

bool VTerrainSectorManager::GetSectorAtWorldPos(const VisVector_cl& position, int& sectorX, int& sectorY) const
{
    cCell c;
    if (!FindCell(position, c))
        return false;
    // Whole division drops the cell's place within its sector: with 4 cells per sector, cell 9 is
    // in sector 2. A point on an inner border belongs to the higher sector, one on the far edge to
    // the last.
    sectorX = c.mX / mCellsPerSector;
    sectorY = c.mY / mCellsPerSector;
    return true;
}

// Records a use and thereby marks the sector as loaded. Indices outside the grid are ignored.
void VTerrainSectorManager::MarkSectorUsed(int sectorX, int sectorY, uint32_t now)
{
    if (sectorX < 0 || sectorY < 0 || sectorX >= mSectorsX || sectorY >= mSectorsY)
        return;
    uint32_t& lastUse = mSectorLastUse[static_cast<size_t>(sectorY) * static_cast<size_t>(mSectorsX) + sectorX];
    // Counted on the first use alone, so repeated marks do not inflate mLoadedSectors.
    if (lastUse == 0)
        ++mLoadedSectors;
    // 0 stands for "not loaded": a use at time 0 still loads the sector.
    lastUse = now == 0 ? 1u : now;
}

bool VTerrainSectorManager::IsSectorLoaded(int sectorX, int sectorY) const
{
    return GetSectorLastUse(sectorX, sectorY) != 0;
}

// Returns 0 for a sector that is not loaded or not in the grid. A use at time 0 reads back as 1.
uint32_t VTerrainSectorManager::GetSectorLastUse(int sectorX, int sectorY) const
{
    if (sectorX < 0 || sectorY < 0 || sectorX >= mSectorsX || sectorY >= mSectorsY)
        return 0;
    return mSectorLastUse[static_cast<size_t>(sectorY) * static_cast<size_t>(mSectorsX) + sectorX];
}

// Replaces the whole list, or leaves it as it was when there are too many. Pointers obtained from
// GetDecorationModel do not outlive the replacement.
bool VTerrainSectorManager::SetDecorationModels(std::vector<std::string> models)
{
    if (models.size() > static_cast<size_t>(MAX_DECORATION_MODELS))
        return false;
    mDecorationModels = std::move(models);
    return true;
}

const char* VTerrainSectorManager::GetDecorationModel(int index) const
{
    if (index < 0 || index >= GetDecorationModelCount())
        return nullptr;
    return mDecorationModels[static_cast<size_t>(index)].c_str();
}

// Stores the layer only after every check has passed; a refusal leaves the sector's list as it
// was. Layers keep the order in which they were added, which is the index GetVegetationLayer
// takes.
bool VTerrainSectorManager::AddVegetationLayer(int sectorX, int sectorY, cVegetationLayer layer, const char** reason)
{
    auto refuse = [reason](const char* why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Must come before the lookup, since mLayers has entries only for sectors of the current grid.
    if (!HasGrid() || sectorX < 0 || sectorY < 0 || sectorX >= mSectorsX || sectorY >= mSectorsY)
        return refuse("sector outside the grid");
    std::vector<cVegetationLayer>& layers =
        mLayers[static_cast<size_t>(sectorY) * static_cast<size_t>(mSectorsX) + static_cast<size_t>(sectorX)];
    if (layers.size() >= static_cast<size_t>(MAX_LAYERS_PER_SECTOR))
        return refuse("more than 32 layers in the sector");
    // -1 is accepted as well as a valid index; the index is checked against the model list as it
    // stands at this moment.
    if (layer.mModel < -1 || layer.mModel >= GetDecorationModelCount())
        return refuse("model is not a decoration model of the terrain");
    if (layer.mWidth < 1 || layer.mHeight < 1 || layer.mWidth > MAX_LAYER_SIDE || layer.mHeight > MAX_LAYER_SIDE)
        return refuse("layer size outside 1..4096");
    // One density byte per layer cell, so 64 by 32 needs 2048. The side limits checked above keep
    // this product small.
    if (layer.mDensity.size() != static_cast<size_t>(layer.mWidth) * static_cast<size_t>(layer.mHeight))
        return refuse("number of density bytes does not match the layer size");
    layers.push_back(std::move(layer));
    return true;
}

int VTerrainSectorManager::GetVegetationLayerCount(int sectorX, int sectorY) const
{
    if (!HasGrid() || sectorX < 0 || sectorY < 0 || sectorX >= mSectorsX || sectorY >= mSectorsY)
        return 0;
    return static_cast<int>(
        mLayers[static_cast<size_t>(sectorY) * static_cast<size_t>(mSectorsX) + static_cast<size_t>(sectorX)].size());
}

const VTerrainSectorManager::cVegetationLayer* VTerrainSectorManager::GetVegetationLayer(int sectorX, int sectorY,
                                                                                        int index) const
{
    // The count is 0 for a sector outside the grid, so this one test covers the sector indices
    // too.
    if (index < 0 || index >= GetVegetationLayerCount(sectorX, sectorY))
        return nullptr;
    // Points into the sector's vector: adding another layer to that sector or setting a new grid
    // can invalidate it, so it should not be kept.
    return &mLayers[static_cast<size_t>(sectorY) * static_cast<size_t>(mSectorsX) + static_cast<size_t>(sectorX)]
                   [static_cast<size_t>(index)];
}
