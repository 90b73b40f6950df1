/*
 * Builds the terrain in stages, the grid first and the grass on request, and drops the unfinished
 * terrain when a stage is refused.
 */
#include "world/FlatTestSector.h"

#include <vector>

std::unique_ptr<VTerrainSectorManager> MakeFlatTestSector(bool grass)
{
    auto terrain = std::make_unique<VTerrainSectorManager>();
    // Four cells a side have five corners a side, hence 5 x 5 = 25 heights.
    if (!terrain->SetGrid(0.0f, 0.0f, 400.0f, 1, 1, 4, std::vector<float>(25, 10.0f)))
        return nullptr;
    if (!grass)
        return terrain;
    if (!terrain->SetDecorationModels({"\\data\\level\\tileset\\grass.Model"}))
        return nullptr;
    VTerrainSectorManager::cVegetationLayer layer;
    // An index into the model list set above.
    layer.mModel = 0;
    layer.mWidth = 1;
    layer.mHeight = 1;
    layer.mDensity = {255};
    if (!terrain->AddVegetationLayer(0, 0, layer))
        return nullptr;
    return terrain;
}
