#include "Render/cWaterPlane.h"

#include "render/cRenderFixture.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Ground 4000 cm a side falling from 200 in the west to -200 in the east, 100 every 1000 cm,
// level north to south; the camera high in the south looks north and 45 degrees down at the
// middle, where the ground passes height 0.
class cWaterScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        std::vector<float> heights;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                heights.push_back(200.0f - 100.0f * static_cast<float>(x));
        auto terrain = std::make_unique<VTerrainSectorManager>();
        ASSERT_TRUE(terrain->SetGrid(-2000.0f, -2000.0f, 4000.0f, 1, 1, 4, heights));
        VisScene_cl::Get().SetTerrain(std::move(terrain));

        const float down = 45.0f * 3.14159265f / 180.0f;
        const VisVector_cl forward(0.0f, std::cos(down), -std::sin(down));
        const VisVector_cl left(-1.0f, 0.0f, 0.0f);
        const VisVector_cl up(0.0f, std::sin(down), std::cos(down));
        VisMatrix3x3_cl rotation(forward.x, left.x, up.x, forward.y, left.y, up.y, forward.z, left.z, up.z);
        VisRenderContext_cl* camera = VisRenderContext_cl::GetMainRenderContext();
        camera->SetCamera(VisVector_cl(0.0f, -3000.0f, 3000.0f), rotation);
        camera->SetFieldOfView(90.0f, 0.0f);
        camera->SetClipPlanes(10.0f, 20000.0f);
    }

    void TearDown() override
    {
        VisScene_cl::Get().Clear();
        cRenderFixture::TearDown();
    }

    // The pixel where the point at height 0 on the middle line (y 0) shows.
    cRgb AtEast(float x) const
    {
        float px = 0.0f;
        float py = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(x, 0.0f, 0.0f), px, py));
        return PixelAt(px, py);
    }
};

// How much bluer than green a colour is: water is; the terrain's grass, dust and rock are not.
int Blueness(cRgb c) { return c.b - c.g; }
bool IsWater(cRgb c) { return c.b > c.g + 15 && c.g > c.r && c.r + c.g + c.b < 400; }
bool IsGround(cRgb c) { return c.b <= c.g && c.r + c.g + c.b > 60; }
const cRgb SKY{140, 173, 217};
}

// Where the water stands over the ground it is drawn, and only there: the dry slope keeps its
// ground colour, the flooded slope shows water, and without water or with it below every ground the
// picture is the bare terrain's.
TEST_F(cWaterScene, WaterIsDrawnWhereItStandsAboveTheGroundAndNowhereElse)
{
    struct cCase
    {
        const char* mName;
        bool mWater;
        float mHeight;
        bool mFloodedEast;   // the east slope (ground -150 at x 1500) under water
    };
    const cCase cases[] = {{"no water", false, 0.0f, false},
                           {"water at 0", true, 0.0f, true},
                           {"water below every ground", true, -250.0f, false}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (c.mWater)
            VisScene_cl::Get().SetWater(c.mHeight);
        else
            VisScene_cl::Get().ClearWater();
        Draw();
        const cRgb west = AtEast(-1500.0f);
        const cRgb east = AtEast(1500.0f);
        EXPECT_TRUE(IsGround(west)) << west;
        if (c.mFloodedEast)
            EXPECT_TRUE(IsWater(east)) << east;
        else
            EXPECT_TRUE(IsGround(east)) << east;
    }
}

// From the shore out, the ground fades under the water: no hard edge where the surface meets
// the slope, the colour turning step by step from the ground's to open water.
TEST_F(cWaterScene, TheSurfaceBlendsWithTheGroundAtTheShore)
{
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    const cRgb dry = AtEast(-100.0f);
    const cRgb shore = AtEast(120.0f);
    const cRgb open = AtEast(1500.0f);
    EXPECT_TRUE(IsGround(dry)) << dry;
    EXPECT_TRUE(IsWater(open)) << open;
    EXPECT_GT(Blueness(shore), Blueness(dry) + 10) << "at the shore " << shore << ", on the dry slope " << dry;
    EXPECT_LT(Blueness(shore), Blueness(open) - 10) << "at the shore " << shore << ", on open water " << open;
    // Out from the shore the water only deepens.
    int last = Blueness(AtEast(0.0f));
    for (float x = 40.0f; x <= 600.0f; x += 40.0f)
    {
        const int now = Blueness(AtEast(x));
        EXPECT_GE(now, last - 2) << "at x " << x;
        last = now;
    }
}

// Past the terrain's edge the ground reads as the edge's: where the edge lies under water, the
// water runs on over what would be sky; where it lies above, nothing is drawn there.
TEST_F(cWaterScene, PastTheEdgeTheWaterRunsOnWhereTheEdgeLiesBelowIt)
{
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    const cRgb eastBeyond = AtEast(2600.0f);
    const cRgb westBeyond = AtEast(-2600.0f);
    EXPECT_TRUE(IsWater(eastBeyond)) << eastBeyond;
    EXPECT_TRUE(IsNear(westBeyond, SKY, 3)) << westBeyond;
    VisScene_cl::Get().ClearWater();
    Draw();
    EXPECT_TRUE(IsNear(AtEast(2600.0f), SKY, 3)) << AtEast(2600.0f);
}

// A cell whose corners do not lie in one plane folds along a diagonal, and the ground drawn folds
// along the one the physics' height field uses (from the cell's south-east corner to its
// north-west one), so that the water is drawn where a round fired at the cell meets the ground
// below the water. The outpost's pond is such a cell: 50, -200, 30 and 55 at its corners.
TEST_F(cWaterScene, AFoldedCellFloodsAlongTheDiagonalTheGroundFoldsBy)
{
    auto cell = std::make_unique<VTerrainSectorManager>();
    ASSERT_TRUE(cell->SetGrid(-2000.0f, -2000.0f, 4000.0f, 1, 1, 1, {50.0f, -200.0f, 30.0f, 55.0f}));
    VisScene_cl::Get().SetTerrain(std::move(cell));
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    float x = 0.0f;
    float y = 0.0f;
    // The middle, where the fold lies at (-200 + 30) / 2 = -85: under water (across the other
    // diagonal it would stand at 52.5, dry).
    ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(0.0f, 0.0f, 0.0f), x, y));
    EXPECT_TRUE(IsWater(PixelAt(x, y))) << PixelAt(x, y);
    // Near the south-west and north-east corners the ground stands some 25 above the water.
    for (const VisVector_cl& dry : {VisVector_cl(-1600.0f, -1600.0f, 23.0f), VisVector_cl(1600.0f, 1600.0f, 27.0f)})
    {
        ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(dry, x, y));
        EXPECT_TRUE(IsGround(PixelAt(x, y))) << "at " << dry.x << ", " << dry.y << ": " << PixelAt(x, y);
    }
}

// The scene forgets its water with everything else when the next scene loads.
TEST(VisSceneWater, ASceneKeepsItsWaterUntilClearedAndRefusesNoNumber)
{
    VisScene_cl scene;
    EXPECT_FALSE(scene.HasWater());
    scene.SetWater(12.5f);
    scene.SetWater(std::nanf(""));
    ASSERT_TRUE(scene.HasWater());
    EXPECT_EQ(scene.GetWaterHeight(), 12.5f);
    scene.Clear();
    EXPECT_FALSE(scene.HasWater());
}
