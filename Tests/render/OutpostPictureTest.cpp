#include "Render/cGLRenderer.h"
#include "Render/cPngReader.h"
#include "Render/cPngWriter.h"
#include "Render/cWallmarkQuads.h"

#include "render/cRenderedGameWalk.h"

#include "Vision/VModelTable.h"
#include "Vision/VWallmarkManager.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The outpost level in play, drawn off-screen from the default camera.
class cOutpostPicture : public cRenderedGameWalk
{
protected:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 360;
    cOutpostPicture() : cRenderedGameWalk(WIDTH, HEIGHT) {}
};

int Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y, int width)
{
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return std::abs(a[at] - b[at]) + std::abs(a[at + 1] - b[at + 1]) + std::abs(a[at + 2] - b[at + 2]);
}

// The committed pictures the renderer drew of the outpost. With VALDRAKE_WRITE_REFERENCE_PICTURES
// set the test writes them anew instead, for a change of looks that is meant.
std::string ReferencePath(const char* name) { return std::string(VALDRAKE_SOURCE_DIR "/Tests/render/reference/") + name; }

// A channel may move this much, as the same scene drawn another way rounds differently; a
// pixel beyond it is counted, and only edges (a triangle's border moving by a fraction of a
// pixel) may be so.
constexpr int CHANNEL_TOLERANCE = 6;
constexpr double MAX_SHARE_OF_EDGE_PIXELS = 0.002;

void ExpectLikeReference(const std::vector<uint8_t>& pixels, int width, int height, const char* name)
{
    const std::string path = ReferencePath(name);
    if (std::getenv("VALDRAKE_WRITE_REFERENCE_PICTURES"))
    {
        const char* reason = "";
        ASSERT_TRUE(cPngWriter::WriteRgba(path.c_str(), width, height, pixels, reason)) << reason;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> reference;
    int referenceWidth = 0;
    int referenceHeight = 0;
    const char* reason = "";
    ASSERT_TRUE(cPngReader::ReadRgba(bytes.data(), bytes.size(), reference, referenceWidth, referenceHeight, reason))
        << reason;
    ASSERT_EQ(referenceWidth, width);
    ASSERT_EQ(referenceHeight, height);
    int beyond = 0;
    int worst = 0;
    for (size_t at = 0; at < pixels.size(); at += 4)
    {
        int largest = 0;
        for (size_t channel = 0; channel < 3; ++channel)
            largest = std::max(largest, std::abs(pixels[at + channel] - reference[at + channel]));
        worst = std::max(worst, largest);
        if (largest > CHANNEL_TOLERANCE)
            ++beyond;
    }
    const int pixelCount = width * height;
    EXPECT_LE(beyond, static_cast<int>(std::floor(MAX_SHARE_OF_EDGE_PIXELS * pixelCount)))
        << name << ": " << beyond << " pixels differ by more than " << CHANNEL_TOLERANCE << " (worst " << worst << ")";
}
}

TEST_F(cOutpostPicture, TerrainAndEveryEntityOfTheLevelShowFromTheDefaultCamera)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    const VisGame_cl& game = Vision::Game();
    ASSERT_GE(game.GetEntityCount(), 5);
    ASSERT_FALSE(VisRenderContext_cl::GetMainRenderContext()->HasCamera()) << "the level places no camera";

    const std::vector<uint8_t> withEntities = Draw();
    std::vector<uint32_t> masks;
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        masks.push_back(game.GetEntity(i)->GetVisibleBitmask());
        game.GetEntity(i)->SetVisibleBitmask(0);
    }
    const std::vector<uint8_t> terrainOnly = Draw();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        game.GetEntity(i)->SetVisibleBitmask(masks[static_cast<size_t>(i)]);

    // Each model's middle, where the camera sees it, changes when the entity is hidden.
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        const VisBaseEntity_cl* entity = game.GetEntity(i);
        SCOPED_TRACE(entity->GetEntityKey());
        const VModelInfo* model = VModelTable::Global().FindModel(entity->GetModelFileName());
        if (model == nullptr)
            continue;  // areas and other shapes without a model draw nothing
        if (masks[static_cast<size_t>(i)] == 0)
            continue;  // hidden until the level wakes it
        VisVector_cl middle = entity->GetPosition();
        middle.z += 0.5f * (model->mBoxMin.z + model->mBoxMax.z);
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(cGLRenderer::Project(*VisRenderContext_cl::GetMainRenderContext(), middle, x, y));
        ASSERT_TRUE(x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) << x << ", " << y;
        EXPECT_GT(Difference(withEntities, terrainOnly, static_cast<int>(x), static_cast<int>(y), WIDTH), 30)
            << x << ", " << y;
    }
    // The terrain fills the middle of the picture; the sky past its far clip the top corners.
    const size_t middle = (static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
    EXPECT_GT(terrainOnly[middle + 1], terrainOnly[middle + 2]) << "grass is greener than it is blue";
    EXPECT_NEAR(terrainOnly[0], 140, 3) << "sky in the top left corner";
}

// The outpost's first frame in play, from the overview with the game's 2D layer and from a
// camera looking over the level into its fog, drawn as the committed pictures show it.
TEST_F(cOutpostPicture, OutpostFramesLookAsTheReferencePictures)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
    ASSERT_FALSE(main->HasCamera());
    ExpectLikeReference(Draw(), WIDTH, HEIGHT, "outpost_overview_640x360.png");

    // From the south-west corner, high up, towards the warehouse past the middle.
    LookFrom({-3000.0f, -3000.0f, 2000.0f}, {500.0f, 500.0f, 0.0f});
    ExpectLikeReference(Draw(), WIDTH, HEIGHT, "outpost_camera_640x360.png");
    main->ClearCamera();
}

// The power line the level places between its two poles hangs as two cables, each drawn from
// the game's cable picture: its lowest point, seen from the default camera, shows where the
// same frame without the marks does not.
TEST_F(cOutpostPicture, ThePowerLinesCablesShowBetweenItsPoles)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    std::vector<cWallmarkQuad> quads;
    WallmarkQuads_Collect(quads);
    std::vector<VisVector_cl> lowest;
    for (const cWallmarkQuad& quad : quads)
    {
        if (std::string(quad.mTexture) != "data\\level\\asset\\objects\\Textures\\electric_cable.dds")
            continue;
        // The picture's curve bottoms out 1.5 rows of 64 above the quad's bottom edge.
        const VisVector_cl& top = quad.mCorners[0];
        const VisVector_cl& topRight = quad.mCorners[1];
        const VisVector_cl& bottom = quad.mCorners[3];
        const float v = 61.5f / 64.0f;
        lowest.emplace_back(0.5f * (top.x + topRight.x) + v * (bottom.x - top.x),
                            0.5f * (top.y + topRight.y) + v * (bottom.y - top.y),
                            0.5f * (top.z + topRight.z) + v * (bottom.z - top.z));
    }
    ASSERT_EQ(lowest.size(), 2u);
    const std::vector<uint8_t> withCables = Draw();
    VWallmarkManager::GlobalManager().RemoveAll();
    const std::vector<uint8_t> without = Draw();
    for (const VisVector_cl& point : lowest)
    {
        float x = 0.0f;
        float y = 0.0f;
        ASSERT_TRUE(cGLRenderer::Project(*VisRenderContext_cl::GetMainRenderContext(), point, x, y));
        ASSERT_TRUE(x >= 1 && y >= 1 && x < WIDTH - 1 && y < HEIGHT - 1) << x << ", " << y;
        // The line is about a pixel wide there: the most changed pixel next to the point.
        int most = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                most = std::max(most, Difference(withCables, without, static_cast<int>(x) + dx,
                                                 static_cast<int>(y) + dy, WIDTH));
        EXPECT_GT(most, 60) << x << ", " << y;
    }
}
