#include "Render/cGLRenderer.h"

#include "cRenderedGameWalk.h"

#include "Vision/VModelTable.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include <cstdlib>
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
}

TEST_F(cOutpostPicture, TerrainAndEveryEntityOfTheLevelShowFromTheDefaultCamera)
{
    MyGameManager::GlobalManager().SetCommandLine("outpost");
    RunThroughTheSplashes();
    TapKey(CT_KB_ENTER);
    RunFrame();
    ASSERT_TRUE(RunFramesUntil([] { return cGameState::GetCurrentGameState() == cGameState::PLAY; }, 10));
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
        EXPECT_GT(Difference(withEntities, terrainOnly, static_cast<int>(x), static_cast<int>(y), WIDTH), 30);
    }
    // The terrain fills the middle of the picture; the sky its top corners.
    const size_t middle = (static_cast<size_t>(HEIGHT / 2) * WIDTH + WIDTH / 2) * 4;
    EXPECT_GT(terrainOnly[middle + 1], terrainOnly[middle + 2]) << "grass is greener than it is blue";
    EXPECT_NEAR(terrainOnly[0], 140, 3) << "sky in the top left corner";
}
