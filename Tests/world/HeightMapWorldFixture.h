#pragma once

#include "entities/StaticEntityTestSupport.h"
#include "world/FlatTestSector.h"

#include "render/cHeightMapRegistry.h"

#include "Vision/VModelTable.h"
#include "Vision/VisScene_cl.h"

#include <memory>

// Static entities over the flat test sector with an empty height-map list, as the height-map
// tests start; the sector, the list and the model table go after each test.
class cHeightMapWorldFixture : public StaticEntityFixture
{
protected:
    cHeightMapWorldFixture() : StaticEntityFixture("") {}

    // Once the test's models are in the table.
    void PlaceFlatSector(bool grass)
    {
        std::unique_ptr<VTerrainSectorManager> terrain = MakeFlatTestSector(grass);
        ASSERT_NE(terrain, nullptr);
        VisScene_cl::Get().SetTerrain(std::move(terrain));
        ASSERT_NE(cHeightMapRegistry::Instance(), nullptr);
        cHeightMapRegistry::Instance()->Clear();
    }

    void TearDown() override
    {
        VisScene_cl::Get().SetTerrain(nullptr);
        if (cHeightMapRegistry::Instance())
            cHeightMapRegistry::Instance()->Clear();
        VModelTable::Global().Clear();
        StaticEntityFixture::TearDown();
    }
};
