/*
 * Checks terrain queries against surfaces whose answers are known in advance. SetGrid takes
 * origin, sector size, sector counts, cells per sector and the height samples; height, normal and
 * sector are then read by world position. The first test uses a sloped plane, the second a flat
 * grid that must survive each refused SetGrid call.
 */
#include "Vision/VTerrainSectorManager.h"

#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Heights of the plane h = 2x + 3y + 5 at the samples of a grid from (0, 0) with 10-unit
// cells: bilinear reading must give the plane back exactly, and its normal.
std::vector<float> PlaneSamples(int samplesX, int samplesY)
{
    // Samples go row by row with x running fastest, the order SetGrid expects.
    std::vector<float> heights;
    for (int y = 0; y < samplesY; ++y)
        for (int x = 0; x < samplesX; ++x)
            heights.push_back(2.0f * 10.0f * x + 3.0f * 10.0f * y + 5.0f);
    return heights;
}
}

TEST(VTerrainSectorManager, ReadsHeightsNormalsAndSectorsOfThePlane)
{
    // Two by one sectors of 40 units, four cells each: 9 x 5 samples.
    VTerrainSectorManager terrain;
    // Neighbouring sectors share their edge samples, so the counts are 2 * 4 + 1 = 9 and 1 * 4 + 1
    // = 5.
    ASSERT_TRUE(terrain.SetGrid(0.0f, 0.0f, 40.0f, 2, 1, 4, PlaneSamples(9, 5)));
    EXPECT_EQ(terrain.GetSampleCountX(), 9);
    EXPECT_EQ(terrain.GetSampleCountY(), 5);

    float height = 0.0f;
    // The z of 999 must play no part. The point lies a quarter of the way into cell 1 in x and
    // three quarters into cell 0 in y, giving 25 + 22.5 + 5 = 52.5.
    ASSERT_TRUE(terrain.GetHeightAtWorldPos(VisVector_cl(12.5f, 7.5f, 999.0f), height));
    EXPECT_NEAR(height, 2.0f * 12.5f + 3.0f * 7.5f + 5.0f, 1e-4f);
    ASSERT_TRUE(terrain.GetHeightAtWorldPos(VisVector_cl(80.0f, 40.0f, 0.0f), height)) << "the far corner is inside";
    EXPECT_NEAR(height, 285.0f, 1e-4f);

    VisVector_cl normal;
    ASSERT_TRUE(terrain.GetNormalAtWorldPos(VisVector_cl(33.0f, 21.0f, 0.0f), normal));
    // The plane's upward normal is (-2, -3, 1) before scaling to unit length.
    const float length = std::sqrt(4.0f + 9.0f + 1.0f);
    EXPECT_NEAR(normal.x, -2.0f / length, 1e-5f);
    EXPECT_NEAR(normal.y, -3.0f / length, 1e-5f);
    EXPECT_NEAR(normal.z, 1.0f / length, 1e-5f);

    int sectorX = -1;
    int sectorY = -1;
    ASSERT_TRUE(terrain.GetSectorAtWorldPos(VisVector_cl(41.0f, 39.0f, 0.0f), sectorX, sectorY));
    EXPECT_EQ(sectorX, 1);
    EXPECT_EQ(sectorY, 0);

    // NaN fails every ordered comparison, so a test for "below the minimum or above the maximum"
    // would let it through. 3e38 is finite but too large to turn into an int cell index.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const VisVector_cl& outside : {VisVector_cl(-0.1f, 5.0f, 0.0f), VisVector_cl(80.1f, 5.0f, 0.0f),
                                        VisVector_cl(5.0f, 40.1f, 0.0f), VisVector_cl(nan, 5.0f, 0.0f),
                                        VisVector_cl(3e38f, 5.0f, 0.0f)})
    {
        EXPECT_FALSE(terrain.GetHeightAtWorldPos(outside, height));
        EXPECT_FALSE(terrain.GetNormalAtWorldPos(outside, normal));
        EXPECT_FALSE(terrain.GetSectorAtWorldPos(outside, sectorX, sectorY));
    }
}

TEST(VTerrainSectorManager, RefusesGridsItCannotHoldAndKeepsTheOldOne)
{
    VTerrainSectorManager terrain;
    float height = 0.0f;
    EXPECT_FALSE(terrain.GetHeightAtWorldPos(VisVector_cl(0.0f, 0.0f, 0.0f), height)) << "no grid yet";
    ASSERT_TRUE(terrain.SetGrid(0.0f, 0.0f, 10.0f, 1, 1, 1, {1.0f, 1.0f, 1.0f, 1.0f}));

    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float origin;
        float sectorSize;
        int sectors;
        int cells;
        std::vector<float> heights;
    } cases[] = {
        {"no sectors", 0.0f, 10.0f, 0, 1, {}},
        {"too many sectors", 0.0f, 10.0f, 1025, 1, std::vector<float>(1026 * 1026, 0.0f)},
        {"too many cells", 0.0f, 10.0f, 1, 1025, {}},
        {"too many samples", 0.0f, 10.0f, 1024, 1024, {}},
        {"zero size", 0.0f, 0.0f, 1, 1, {0, 0, 0, 0}},
        {"infinite size", 0.0f, inf, 1, 1, {0, 0, 0, 0}},
        {"cells too small", 0.0f, 1e-45f, 1, 1000, std::vector<float>(1001 * 1001, 0.0f)},
        {"edge past float range", 3e38f, 3e38f, 2, 1, std::vector<float>(9, 0.0f)},
        {"heights short", 0.0f, 10.0f, 1, 1, {0, 0, 0}},
        {"height infinite", 0.0f, 10.0f, 1, 1, {0, 0, inf, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const char* reason = nullptr;
        EXPECT_FALSE(terrain.SetGrid(c.origin, c.origin, c.sectorSize, c.sectors, c.sectors, c.cells, c.heights, &reason));
        EXPECT_NE(reason, nullptr);
        // The first grid must still answer, with its flat height of 1, after each refusal.
        ASSERT_TRUE(terrain.GetHeightAtWorldPos(VisVector_cl(5.0f, 5.0f, 0.0f), height));
        EXPECT_FLOAT_EQ(height, 1.0f);
    }
}
