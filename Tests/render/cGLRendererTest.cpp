#include "Render/cGLRenderer.h"

#include "render/cRenderFixture.h"
#include "Render/cPngWriter.h"
#include "platform/cTempFolder.h"

#include "Vision/VCompiledShaderPass.h"
#include "Vision/VModelTable.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisShaderSet_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// A flat square of terrain 4000 cm a side at height 0, centred on the origin; a red and a
// blue box 200 cm wide and high on it, 1200 cm apart; a third red box hidden between them
// further back. The camera looks at the origin from the south, high up.
class cFixtureScene : public cRenderFixture
{
protected:
    void SetUp() override
    {
        cRenderFixture::SetUp();
        if (!mHost)
            return;
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        mFolder.WriteFile("data/models.json", R"({"models":[
            {"path":"data\\red.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[220,20,20]},
            {"path":"data\\blue.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[20,20,220]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));

        auto terrain = std::make_unique<VTerrainSectorManager>();
        ASSERT_TRUE(terrain->SetGrid(-2000.0f, -2000.0f, 4000.0f, 1, 1, 2, std::vector<float>(9, 0.0f)));
        VisScene_cl::Get().SetTerrain(std::move(terrain));

        mRed = Place("data\\red.Model", {-600.0f, 0.0f, 0.0f});
        mBlue = Place("data\\blue.Model", {600.0f, 0.0f, 0.0f});
        mHidden = Place("data\\red.Model", {0.0f, 800.0f, 0.0f});
        mHidden->SetVisibleBitmask(0);

        // Looking north (+y) and 30 degrees down: forward, left, up as the rotation's columns.
        const float down = 30.0f * 3.14159265f / 180.0f;
        const VisVector_cl forward(0.0f, std::cos(down), -std::sin(down));
        const VisVector_cl left(-1.0f, 0.0f, 0.0f);
        const VisVector_cl up(0.0f, std::sin(down), std::cos(down));
        VisMatrix3x3_cl rotation(forward.x, left.x, up.x, forward.y, left.y, up.y, forward.z, left.z, up.z);
        VisRenderContext_cl* camera = VisRenderContext_cl::GetMainRenderContext();
        camera->SetCamera(VisVector_cl(0.0f, -2600.0f, 1500.0f), rotation);
        camera->SetFieldOfView(90.0f, 0.0f);
        camera->SetClipPlanes(10.0f, 20000.0f);
    }

    void TearDown() override
    {
        for (VisBaseEntity_cl* entity : {mRed, mBlue, mHidden})
            if (entity)
                entity->Free();
        Vision::Game().FreeRemovedEntities();
        VisScene_cl::Get().Clear();
        VModelTable::Global().Clear();
        VisFile_cl::Get().RemoveAllDataDirectories();
        cRenderFixture::TearDown();
    }

    static VisBaseEntity_cl* Place(const char* model, const VisVector_cl& position)
    {
        auto* entity = new VisBaseEntity_cl();
        entity->SetPosition(position);
        entity->SetModelFileName(model);
        return entity;
    }

    // The pixel where the middle of a box standing at the position shows.
    cRgb BoxCentre(const VisVector_cl& foot) const
    {
        float x = 0.0f;
        float y = 0.0f;
        const bool onScreen = VisRenderContext_cl::GetMainRenderContext()->Project2D(
            VisVector_cl(foot.x, foot.y, foot.z + 100.0f), x, y);
        EXPECT_TRUE(onScreen);
        return PixelAt(x, y);
    }

    cTempFolder mFolder;
    VisBaseEntity_cl* mRed = nullptr;
    VisBaseEntity_cl* mBlue = nullptr;
    VisBaseEntity_cl* mHidden = nullptr;
};

// Light and shade change how bright a face is, not its hue.
bool IsReddish(cRgb c) { return c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool IsBluish(cRgb c) { return c.b > 40 && c.b > 2 * c.r && c.b > 2 * c.g; }
// The default terrain's grass: green over red and blue.
bool IsGrass(cRgb c) { return c.g > c.r && c.g > c.b; }
}

TEST_F(cFixtureScene, BoxesShowInTheirModelColoursWhereTheCameraProjectsThem)
{
    Draw();
    const cRgb red = BoxCentre(mRed->GetPosition());
    const cRgb blue = BoxCentre(mBlue->GetPosition());
    EXPECT_TRUE(IsReddish(red)) << red;
    EXPECT_TRUE(IsBluish(blue)) << blue;
    // Above the horizon there is only sky; below the boxes, the grass.
    EXPECT_TRUE(IsNear(PixelAt(2, 2), {140, 173, 217}, 3)) << PixelAt(2, 2);
    EXPECT_TRUE(IsGrass(PixelAt(WIDTH / 2.0f, HEIGHT - 3.0f))) << PixelAt(WIDTH / 2.0f, HEIGHT - 3.0f);
}

TEST_F(cFixtureScene, HiddenAndRemovedEntitiesAreNotDrawn)
{
    Draw();
    EXPECT_TRUE(IsGrass(BoxCentre(mHidden->GetPosition()))) << BoxCentre(mHidden->GetPosition());

    mHidden->SetVisibleBitmask(0xFFFFFFFFu);
    Draw();
    EXPECT_TRUE(IsReddish(BoxCentre(mHidden->GetPosition()))) << "shown again once visible";

    // Freed but not yet destroyed: already gone from the picture.
    mHidden->Free();
    Draw();
    EXPECT_TRUE(IsGrass(BoxCentre(mHidden->GetPosition())));
    Vision::Game().FreeRemovedEntities();
    mHidden = nullptr;
}

// A building that holds another entity (a warehouse and the crate in it) is drawn solid, as
// every box is: its walls hide what stands inside, and nothing behind it shows through.
TEST_F(cFixtureScene, ABuildingThatHoldsAnotherIsDrawnSolid)
{
    VisBaseEntity_cl* hall = Place("data\\blue.Model", mRed->GetPosition());
    hall->SetScaling(VisVector_cl(4.0f, 4.0f, 3.0f));
    Draw();
    const cRgb inside = BoxCentre(mRed->GetPosition());
    EXPECT_TRUE(IsBluish(inside)) << "the red box inside shows through the hall's wall: " << inside;
    hall->Free();
    Vision::Game().FreeRemovedEntities();
    Draw();
    EXPECT_TRUE(IsReddish(BoxCentre(mRed->GetPosition()))) << "the box itself shows once the hall is gone";
}

TEST_F(cFixtureScene, WrecksAreDarkAndPartsLieScattered)
{
    mFolder.WriteFile("data/models.json", R"({"models":[
        {"path":"data\\red.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[220,20,20],
         "sideFiles":["parts"]},
        {"path":"data\\red_fix.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[220,20,20]},
        {"path":"data\\blue.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[20,20,220]}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    mRed->SetModelFileName("data\\red_fix.Model");
    mBlue->SetModelFileName("data\\red_parts.Model");
    Draw();
    // The wreck keeps its place but burns dark; the parts leave the box's middle empty.
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(-600.0f, 0.0f, 40.0f), x, y));
    const cRgb wreck = PixelAt(x, y);
    EXPECT_LT(wreck.r + wreck.g + wreck.b, 150) << wreck;
    EXPECT_TRUE(IsGrass(BoxCentre(mBlue->GetPosition()))) << BoxCentre(mBlue->GetPosition());
}

// The shader's added colour glows: a full white glow turns the red box white, none leaves it red.
TEST_F(cFixtureScene, AnEntitysShaderColourGlowsOverItsOwnColour)
{
    mRed->SetShaderColor(VisVector_cl(2.0f, 2.0f, 2.0f, 1.0f));
    Draw();
    const cRgb glowing = BoxCentre(mRed->GetPosition());
    EXPECT_GT(glowing.g, 150) << glowing;
    EXPECT_GT(glowing.b, 150) << glowing;
    EXPECT_TRUE(IsBluish(BoxCentre(mBlue->GetPosition()))) << "only its own entity glows";
    mRed->ClearShaderColor();
    Draw();
    EXPECT_TRUE(IsReddish(BoxCentre(mRed->GetPosition()))) << BoxCentre(mRed->GetPosition());
}

TEST_F(cRenderFixture, EmptyClearFillsThePictureWithSky)
{
    cGLRenderer renderer;
    const char* reason = "";
    ASSERT_TRUE(renderer.Init(reason)) << reason;
    renderer.DrawClear(WIDTH, HEIGHT);
    renderer.ReadPixels(WIDTH, HEIGHT, mPixels);
    renderer.Shutdown();
    EXPECT_TRUE(IsNear(PixelAt(0, 0), {140, 173, 217}, 3)) << PixelAt(0, 0);
    EXPECT_TRUE(IsNear(PixelAt(WIDTH - 1, HEIGHT - 1), {140, 173, 217}, 3));
}

TEST_F(cFixtureScene, DebugLinesAndPathsShowAsLinesWhenAskedFor)
{
    // A line along the ground across the picture, in front of the boxes.
    const VColorRef yellow(250, 240, 0);
    ASSERT_TRUE(VisDrawList_cl::Frame().AddLine(VisVector_cl(-1500, -600, 1), VisVector_cl(1500, -600, 1), yellow));
    VSmartPtr<VisPath_cl> path = new VisPath_cl();
    ASSERT_TRUE(path->SetNodes({VisVector_cl(-1500, -1000, 1), VisVector_cl(1500, -1000, 1)}, false));
    VisScene_cl::Get().AddPath(path.GetPtr());
    auto lineShowsAt = [this](float worldY) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(0, worldY, 1), x, y));
        for (int dy = -2; dy <= 2; ++dy)
        {
            const cRgb c = PixelAt(x, y + static_cast<float>(dy));
            if (c.r > 200 && c.g > 180 && c.b < 80)
                return true;
        }
        return false;
    };
    Draw();
    EXPECT_TRUE(lineShowsAt(-600.0f));
    EXPECT_FALSE(lineShowsAt(-1000.0f)) << "paths are not shown in the game by default";
    mHost->SetShowPaths(true);
    Draw();
    EXPECT_TRUE(lineShowsAt(-1000.0f));
    VisDrawList_cl::Frame().Clear();
    Draw();
    EXPECT_FALSE(lineShowsAt(-600.0f)) << "a debug line lasts one frame";
}

TEST_F(cFixtureScene, ATerrainPastTheMeshBudgetIsDrawnFromFewerSamples)
{
    // Four million samples, flat: drawn from every fourth sample each way, and still ground.
    const int cells = 1023;
    const size_t side = size_t(2 * cells + 1);
    auto terrain = std::make_unique<VTerrainSectorManager>();
    ASSERT_TRUE(terrain->SetGrid(-2000.0f, -2000.0f, 2000.0f, 2, 2, cells, std::vector<float>(side * side, 0.0f)));
    VisScene_cl::Get().SetTerrain(std::move(terrain));
    Draw();
    EXPECT_TRUE(IsGrass(PixelAt(WIDTH / 2.0f, HEIGHT - 3.0f))) << PixelAt(WIDTH / 2.0f, HEIGHT - 3.0f);
    EXPECT_TRUE(IsReddish(BoxCentre(mRed->GetPosition())));
}

TEST_F(cFixtureScene, AProjectedLightPaintsAPoolOfItsColourWhereItsConeMeetsTheGround)
{
    const VisVector_cl spot(0.0f, -600.0f, 0.0f);
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(spot, x, y));
    Draw();
    const cRgb unlit = PixelAt(x, y);

    struct Case
    {
        const char* name;
        float pitchDeg;     // 90 points straight down
        float radius;
        bool paints;
    } cases[] = {
        {"down, in reach", 90.0f, 1000.0f, true},
        {"up", -90.0f, 1000.0f, false},
        {"down, the ground beyond its radius", 90.0f, 300.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSmartPtr<VisLightSource_cl> light =
            Vision::Game().CreateLight(VisVector_cl(spot.x, spot.y, 500.0f), 5, c.radius);
        VisMatrix3x3_cl rotation;
        rotation.SetEuler(0.0f, c.pitchDeg, 0.0f);
        light->SetRotationMatrix(rotation);
        light->SetColor(VColorRef(255, 0, 0, 255));
        light->SetProjectionAngle(40.0f);
        Draw();
        const cRgb lit = PixelAt(x, y);
        if (c.paints)
            EXPECT_GT(lit.r, unlit.r + 40) << lit << " over " << unlit;
        else
            EXPECT_TRUE(IsNear(lit, unlit, 3)) << lit << " over " << unlit;
    }
}

// The main view's depth fog: nothing nearer than its start, its far colour by its far alpha
// beyond its end, and a fog that is off or has no depth range draws nothing.
TEST_F(cFixtureScene, TheDepthFogFadesWhatLiesBeyondItsStartTowardItsColour)
{
    VDeferredShadingDepthFog& fog = *VisRendererNode_cl::GetRendererNode(0)->GetDepthFog();
    const VDeferredShadingDepthFog::cPoint white{0.0f, 1.0f};
    const VDeferredShadingDepthFog::cPoint half{0.0f, 0.5f};
    for (int channel = 0; channel < 3; ++channel)
        fog.SetColorCurve(channel, &white, 1);
    fog.SetColorCurve(3, &half, 1);
    // The red box stands about 3000 from the camera.
    const struct
    {
        const char* what;
        bool enabled;
        float start, end;
        bool fogged;
    } cases[] = {
        {"beyond the end: half white", true, 100.0f, 1000.0f, true},
        {"before the start: untouched", true, 10000.0f, 20000.0f, false},
        {"switched off", false, 100.0f, 1000.0f, false},
        {"no depth range", true, 1000.0f, 1000.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        fog.SetEnabled(c.enabled);
        fog.SetDistances(c.start, c.end);
        Draw();
        const cRgb red = BoxCentre(mRed->GetPosition());
        if (c.fogged)
            EXPECT_TRUE(red.g > 100 && red.b > 100 && red.r > red.g) << red;
        else
            EXPECT_TRUE(IsReddish(red)) << red;
        EXPECT_TRUE(IsNear(PixelAt(2, 2), {140, 173, 217}, 3)) << "the sky is not fogged";
    }
    fog.ResetSettings();
}

// However the level's fog stands, a camera's ground fades into the sky's colour before the far
// clip cuts it off: seen from high over wide flat ground, it reaches the sky's colour at the
// far clip and runs into it row by row, with no hard line under the horizon, while the ground
// near the camera keeps its colour.
TEST_F(cFixtureScene, TheGroundFadesIntoTheSkyBeforeTheFarClipWhateverTheFog)
{
    auto wide = std::make_unique<VTerrainSectorManager>();
    ASSERT_TRUE(wide->SetGrid(-20000.0f, -20000.0f, 20000.0f, 2, 2, 1, std::vector<float>(9, 0.0f)));
    VisScene_cl::Get().SetTerrain(std::move(wide));
    constexpr float FAR = 7500.0f;
    LookNorth(VisVector_cl(0.0f, 0.0f, 1500.0f), 90.0f, 10.0f, FAR);
    // The row where the ground at that view depth shows in the middle column.
    const auto rowAt = [](float depth) {
        float x = 0.0f;
        float y = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(VisVector_cl(0.0f, depth, 0.0f), x, y));
        return y;
    };
    const cRgb sky{140, 173, 217};
    VDeferredShadingDepthFog& fog = *VisRendererNode_cl::GetRendererNode(0)->GetDepthFog();
    const struct
    {
        const char* what;
        bool enabled;
        float start, end;
        float rgba[4];
    } cases[] = {
        {"no fog", false, 2500.0f, 9000.0f, {0.59f, 0.73f, 0.88f, 0.6f}},
        {"a fog that takes 0.6 of the sky's hue at 9000", true, 2500.0f, 9000.0f, {0.59f, 0.73f, 0.88f, 0.6f}},
        {"a grey fog whole at 3000", true, 1000.0f, 3000.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int channel = 0; channel < 4; ++channel)
        {
            const VDeferredShadingDepthFog::cPoint point{0.0f, c.rgba[channel]};
            fog.SetColorCurve(channel, &point, 1);
        }
        fog.SetEnabled(c.enabled);
        fog.SetDistances(c.start, c.end);
        Draw();
        const float x = WIDTH / 2.0f;
        const cRgb last = PixelAt(x, rowAt(FAR) + 0.5f);
        EXPECT_TRUE(IsNear(last, sky, 12)) << "the ground at the far clip: " << last;
        int steepest = 0;
        for (int y = HEIGHT / 2; y < static_cast<int>(rowAt(0.3f * FAR)); ++y)
        {
            const cRgb a = PixelAt(x, static_cast<float>(y));
            const cRgb b = PixelAt(x, static_cast<float>(y + 1));
            steepest = std::max({steepest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
        EXPECT_LE(steepest, 12) << "a hard line between the ground and the sky";
        if (!c.enabled)
        {
            const cRgb near = PixelAt(x, rowAt(0.45f * FAR));
            EXPECT_TRUE(IsGrass(near)) << near;
        }
    }
    fog.ResetSettings();
}

namespace
{
// A picture's quarters: red and blue over green and white.
char QuarterColour(cRgb c)
{
    if (c.r > 100 && c.g > 100 && c.b > 100)
        return 'w';
    if (IsReddish(c))
        return 'r';
    if (IsBluish(c))
        return 'b';
    return c.g > 40 && c.g > 2 * c.r && c.g > 2 * c.b ? 'g' : '?';
}
}  // namespace

// A surface's picture is spread over its box, and the texture offset its entity's pass holds
// shifts it (wrapping around); a glow in the pass lightens it. Another entity of the model
// draws with the model's pass and stays as it was.
TEST_F(cFixtureScene, ASurfacesPictureShiftsByItsEntitysTextureOffset)
{
    const std::vector<uint8_t> quarters = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    const char* reason = "";
    ASSERT_TRUE(cPngWriter::WriteRgba((mFolder / "data/quarters.png").c_str(), 2, 2, quarters, reason)) << reason;
    mFolder.WriteFile("data/models.json", R"({"models":[
        {"path":"data\\red.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[220,20,20]},
        {"path":"data\\blue.Model","boundingBox":{"min":[-100,-100,0],"max":[100,100,200]},"color":[20,20,220]},
        {"path":"data\\band.Model","boundingBox":{"min":[-300,-50,0],"max":[300,50,300]},
         "surfaces":[{"name":"band","parameters":["UVOffset","MaterialAmbient"],"texture":"data\\quarters.png",
                      "box":{"min":[-300,-50,0],"max":[300,50,300]}}]}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    VisBaseEntity_cl* band = Place("data\\band.Model", {0.0f, -800.0f, 0.0f});
    VisBaseEntity_cl* still = Place("data\\band.Model", {0.0f, 800.0f, 0.0f});
    VSmartPtr<VisShaderSet_cl> own = VisShaderSet_cl::GetModelShaderSet("data\\band.Model")->Clone();
    VSmartPtr<VCompiledShaderPass> pass = own->GetPass(0)->Clone();
    own->SetPass(0, pass.GetPtr());
    band->SetCustomShaderSet(own.GetPtr());
    const int offset = pass->FindRegister("UVOffset");
    const int ambient = pass->FindRegister("MaterialAmbient");

    // Upper left and lower right quarter of the face toward the camera, of each entity.
    auto quarter = [this](const VisBaseEntity_cl* entity, float x, float z) {
        const VisVector_cl& at = entity->GetPosition();
        float px = 0.0f;
        float py = 0.0f;
        EXPECT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(
            VisVector_cl(at.x + x, at.y - 50.0f, at.z + z), px, py));
        return QuarterColour(PixelAt(px, py));
    };
    const struct
    {
        float mU, mV, mGlow;
        char mUpperLeft, mLowerRight;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 'r', 'w'},
        {0.5f, 0.0f, 0.0f, 'b', 'g'},
        {0.0f, 0.5f, 0.0f, 'g', 'b'},
        {-0.5f, 0.5f, 0.0f, 'w', 'r'},
        {1.0f, -1.0f, 0.0f, 'r', 'w'},
        {0.5f, 0.0f, 1.0f, 'w', 'w'},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.mU << ", " << c.mV << " glow " << c.mGlow);
        ASSERT_TRUE(pass->SetRegister(offset, c.mU, c.mV, 0.0f, 0.0f));
        ASSERT_TRUE(pass->SetRegister(ambient, c.mGlow, c.mGlow, c.mGlow, 1.0f));
        Draw();
        EXPECT_EQ(quarter(band, -150.0f, 225.0f), c.mUpperLeft);
        EXPECT_EQ(quarter(band, 150.0f, 75.0f), c.mLowerRight);
        EXPECT_EQ(quarter(still, -150.0f, 225.0f), 'r');
        EXPECT_EQ(quarter(still, 150.0f, 75.0f), 'w');
    }
    for (VisBaseEntity_cl* entity : {band, still})
        entity->Free();
    Vision::Game().FreeRemovedEntities();
}

// The renderer leaves out an entity that stands beyond its own far clip from the camera,
// measured to the entity's nearest part: the red box's nearest corner is 2862 cm from the
// camera, its middle 3013 cm.
TEST_F(cFixtureScene, AnEntityBeyondItsFarClipIsLeftOutMeasuredToItsNearestPart)
{
    struct cCase
    {
        float mFarClip;
        bool mDrawn;
    };
    const cCase cases[] = {
        {0.0f, true},      // none: as far as the view
        {2900.0f, true},   // the middle is beyond, the near corner within
        {2800.0f, false},
        {500.0f, false},
        {std::numeric_limits<float>::quiet_NaN(), true},
    };
    for (const cCase& c : cases)
    {
        mRed->SetFarClipDistance(c.mFarClip);
        Draw();
        const cRgb middle = BoxCentre(mRed->GetPosition());
        EXPECT_EQ(IsReddish(middle), c.mDrawn) << c.mFarClip << ": " << middle;
    }
}

// The frame's sprite batches (fake muzzle flashes, tracer trails) are drawn where each
// instance's matrix places the batch's quad: an additive batch brightens what lies behind it
// toward warm light, and a frame that begins anew has none left.
TEST_F(cFixtureScene, SpriteBatchesAreDrawnAtEveryInstanceInTheirPasssBlending)
{
    // A 300 cm square standing upright, facing the camera: position and texture coordinate.
    const float quad[] = {-150.0f, 0.0f, -150.0f, 0.0f, 0.0f, 150.0f, 0.0f, -150.0f, 1.0f, 0.0f,
                          150.0f,  0.0f, 150.0f,  1.0f, 1.0f, -150.0f, 0.0f, 150.0f, 0.0f, 1.0f};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    VSmartPtr<VisMeshBuffer_cl> buffer = new VisMeshBuffer_cl();
    ASSERT_TRUE(buffer->AllocateVertices(4, 5 * static_cast<int>(sizeof(float)), quad));
    ASSERT_TRUE(buffer->AllocateIndices(6, indices));
    VCompiledShaderPass additive("Shaders\\Sprites.ShaderLib", "Additive");
    additive.mTransparency = VCompiledShaderPass::TRANSPARENCY_ADDITIVE;
    VCompiledShaderPass blended("Shaders\\Sprites.ShaderLib", "Blended");

    // Two instances of the additive pass over the grass left and right of the middle, one of the
    // other pass in the middle; rows of a 4x4 matrix, translation last in each row.
    const VisVector_cl places[] = {{-1200.0f, 0.0f, 300.0f}, {1200.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 300.0f}};
    auto matrix = [](const VisVector_cl& at, float* out)
    {
        const float m[16] = {1, 0, 0, at.x, 0, 1, 0, at.y, 0, 0, 1, at.z, 0, 0, 0, 1};
        std::copy(m, m + 16, out);
    };
    float pair[32];
    matrix(places[0], pair);
    matrix(places[1], pair + 16);
    float single[16];
    matrix(places[2], single);

    Draw();
    cRgb before[3];
    float x[3];
    float y[3];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(VisRenderContext_cl::GetMainRenderContext()->Project2D(places[i], x[i], y[i]));
        before[i] = PixelAt(x[i], y[i]);
    }

    VisRenderLoopHelper_cl::ClearFrameDraws();
    VisRenderLoopHelper_cl::BeginMeshRendering();
    VisRenderLoopHelper_cl::AddMeshStreams(buffer.GetPtr(), 0x11u);
    ASSERT_TRUE(VisRenderLoopHelper_cl::RenderMeshes(&additive, 2, pair, 64, VisRenderLoopHelper_cl::PRIMITIVE_INDEXED_TRIANGLES, 2, 4));
    ASSERT_TRUE(VisRenderLoopHelper_cl::RenderMeshes(&blended, 1, single, 64, VisRenderLoopHelper_cl::PRIMITIVE_INDEXED_TRIANGLES, 2, 4));
    VisRenderLoopHelper_cl::EndMeshRendering();
    ASSERT_EQ(VisRenderLoopHelper_cl::GetFrameDraws().size(), 2u);
    EXPECT_EQ(VisRenderLoopHelper_cl::GetFrameDraws()[0].mCorners.size(), 2u * 6u * 5u);

    const uint64_t rendered = cGLRenderer::GetMeshDrawsRendered();
    Draw();
    EXPECT_GE(cGLRenderer::GetMeshDrawsRendered() - rendered, 2u);
    // Reference colours with a tolerance: grass brightened by a warm flash, grass under grey.
    for (int i = 0; i < 2; ++i)
    {
        const cRgb lit = PixelAt(x[i], y[i]);
        EXPECT_GT(lit.r, before[i].r + 120) << lit << " over " << before[i];
        EXPECT_GE(lit.r, lit.b) << lit;
        EXPECT_TRUE(IsNear(lit, {255, std::min(255, before[i].g + 184), std::min(255, before[i].b + 120)}, 12)) << lit;
    }
    const cRgb grey = PixelAt(x[2], y[2]);
    const cRgb expected{(before[2].r * 95 + 200 * 160) / 255, (before[2].g * 95 + 200 * 160) / 255,
                        (before[2].b * 95 + 200 * 160) / 255};
    EXPECT_TRUE(IsNear(grey, expected, 12)) << grey << " expected " << expected;
    // Beside the quads the grass is untouched.
    const cRgb beside = PixelAt(x[0], y[0] + 40.0f);
    EXPECT_TRUE(IsGrass(beside)) << beside;

    VisRenderLoopHelper_cl::ClearFrameDraws();
    Draw();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsNear(PixelAt(x[i], y[i]), before[i], 3)) << i;
}
