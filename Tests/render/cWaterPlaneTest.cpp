#include "Render/cWaterPlane.h"

#include "render/cRenderFixture.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScene_cl.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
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
const cRgb SKY{140, 173, 217};
}

// Where the water stands over the ground it is drawn, and only there: the dry slope shows as it
// does with no water, the flooded one shows water; water below every ground leaves the terrain
// as it was.
TEST_F(cWaterScene, WaterIsDrawnWhereItStandsAboveTheGroundAndNowhereElse)
{
    const float across[] = {-1500.0f, -600.0f, -100.0f, 600.0f, 1500.0f};
    VisScene_cl::Get().ClearWater();
    Draw();
    std::vector<cRgb> bare;
    for (const float x : across)
        bare.push_back(AtEast(x));
    EXPECT_FALSE(IsWater(bare.back())) << bare.back();

    struct cCase
    {
        float mHeight;
        float mShore;   // east of this the slope is under water
    };
    for (const cCase c : {cCase{0.0f, 0.0f}, cCase{-250.0f, 2000.0f}})
    {
        SCOPED_TRACE(c.mHeight);
        VisScene_cl::Get().SetWater(c.mHeight);
        Draw();
        for (size_t i = 0; i < std::size(across); ++i)
        {
            const cRgb seen = AtEast(across[i]);
            if (across[i] > c.mShore + 1000.0f)
            {
                EXPECT_TRUE(IsWater(seen)) << "at x " << across[i] << ": " << seen;
            }
            else if (across[i] < c.mShore)
            {
                EXPECT_TRUE(IsNear(seen, bare[i], 2)) << "at x " << across[i] << ": " << seen << ", bare " << bare[i];
            }
        }
    }
}

// From the shore out, the ground fades under the water: no hard edge where the surface meets
// the slope, the colour turning step by step from the ground's to open water.
TEST_F(cWaterScene, TheSurfaceBlendsWithTheGroundAtTheShore)
{
    VisScene_cl::Get().ClearWater();
    Draw();
    const cRgb bareShore = AtEast(120.0f);
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    const cRgb dry = AtEast(-100.0f);
    const cRgb shore = AtEast(120.0f);
    const cRgb open = AtEast(1500.0f);
    EXPECT_TRUE(IsWater(open)) << open;
    EXPECT_GT(Blueness(shore), Blueness(bareShore) + 10) << "at the shore " << shore << ", bare " << bareShore;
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

// Past the terrain's edges lies open sea: there a shot meets no ground and falls to the water,
// so the water runs on over what would be sky, whatever the edge's height.
TEST_F(cWaterScene, PastTheEdgesLiesOpenWater)
{
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    for (const float x : {2600.0f, -2600.0f})
        EXPECT_TRUE(IsWater(AtEast(x))) << "at x " << x << ": " << AtEast(x);
    VisScene_cl::Get().ClearWater();
    Draw();
    for (const float x : {2600.0f, -2600.0f})
        EXPECT_TRUE(IsNear(AtEast(x), SKY, 3)) << "at x " << x << ": " << AtEast(x);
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
    // The middle, where the fold lies at (-200 + 30) / 2 = -85: under water (across the other
    // diagonal it would stand at 52.5, dry). Near the south-west and north-east corners the
    // ground stands some 25 above the water.
    const VisVector_cl middle(0.0f, 0.0f, 0.0f);
    const VisVector_cl dry[] = {VisVector_cl(-1600.0f, -1600.0f, 23.0f), VisVector_cl(1600.0f, 1600.0f, 27.0f)};
    auto at = [this](const VisVector_cl& point) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(point, x, y));
        return PixelAt(x, y);
    };
    VisScene_cl::Get().ClearWater();
    Draw();
    const cRgb bareDry[] = {at(dry[0]), at(dry[1])};
    VisScene_cl::Get().SetWater(0.0f);
    Draw();
    EXPECT_TRUE(IsWater(at(middle))) << at(middle);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(IsNear(at(dry[i]), bareDry[i], 2))
            << "at " << dry[i].x << ", " << dry[i].y << ": " << at(dry[i]) << ", bare " << bareDry[i];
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
