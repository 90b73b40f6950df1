#pragma once

#include "Vision/VTerrainSectorManager.h"

#include <memory>

// One sector of 400 x 400 from the origin, four cells a side, flat at 10; with grass, one
// decoration model painted over all of it at full density. Null when the terrain refuses it.
std::unique_ptr<VTerrainSectorManager> MakeFlatTestSector(bool grass);
