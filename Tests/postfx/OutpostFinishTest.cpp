// The outpost in play drawn off-screen: the program's frame draws the node's post-processing
// over the scene.
#include "render/cRenderedGameWalk.h"

#include "PostProcesses/cSSAOPostProcessor.h"

#include "Vision/VPostProcessFrame.h"
#include "Vision/VType.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
class OutpostFinish : public cRenderedGameWalk
{
protected:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;
    OutpostFinish() : cRenderedGameWalk(WIDTH, HEIGHT) {}

    void TearDown() override
    {
        VisRenderContext_cl::GetMainRenderContext()->ClearCamera();
        VisRendererNode_cl::GetRendererNode(0)->RemoveAllComponents();
        VisShaders_cl::UnloadAll();
        cRenderedGameWalk::TearDown();
    }

    static int Luma(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = (static_cast<size_t>(std::clamp(y, 0, HEIGHT - 1)) * WIDTH +
                           static_cast<size_t>(std::clamp(x, 0, WIDTH - 1))) * 4;
        return (pixels[at] * 299 + pixels[at + 1] * 587 + pixels[at + 2] * 114) / 1000;
    }
};

// FXAA, which play puts on the player's node, changes the drawn frame only where the plain
// frame has an edge; the frame without the post-processing is the plain one.
TEST_F(OutpostFinish, FxaaSmoothsOnlyTheEdgesOfTheDrawnFrame)
{
    // From high over the south-west corner towards the warehouse: buildings against the ground.
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    LookFrom({-3000.0f, -3000.0f, 2000.0f}, {500.0f, 500.0f, 0.0f});
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    ASSERT_NE(node->GetComponentOfType("cFXAAPostProcessor"), nullptr);

    // As the program's frame does after the scene: the nodes' contexts ask for their passes.
    VPostProcessFrame::Begin();
    node->RenderContexts();
    ASSERT_FALSE(VPostProcessFrame::GetCommands().empty());
    const std::vector<uint8_t> smoothed = Draw();
    VPostProcessFrame::Begin();
    const std::vector<uint8_t> plain = Draw();

    int changed = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            if (std::abs(Luma(smoothed, x, y) - Luma(plain, x, y)) <= 1)
                continue;
            ++changed;
            int contrast = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    contrast = std::max(contrast, std::abs(Luma(plain, x + dx, y + dy) - Luma(plain, x, y)));
            EXPECT_GE(contrast, 8) << "a flat pixel changed at " << x << ", " << y;
        }
    EXPECT_GE(changed, 100) << "the buildings' edges are smoothed";
}

// Ambient occlusion put on the node as a scene puts it: the program's frame hands it the
// scene's depth, so the frame darkens where surfaces meet and nowhere brightens.
TEST_F(OutpostFinish, AmbientOcclusionDarkensWhereSurfacesMeet)
{
    ASSERT_NO_FATAL_FAILURE(PlayOutpost());
    LookFrom({100.0f, -300.0f, 400.0f}, {800.0f, 600.0f, 40.0f});
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    node->RemoveAllComponents();
    VPostProcessFrame::Begin();
    const std::vector<uint8_t> plain = Draw();
    auto* ssao = static_cast<cSSAOPostProcessor*>(VType::CreateObject("cSSAOPostProcessor"));
    ssao->SetOwner(node);
    ssao->Initialize();
    ASSERT_TRUE(ssao->IsInitialized());
    VPostProcessFrame::Begin();
    node->RenderContexts();
    const std::vector<uint8_t> occluded = Draw();

    // Occlusion only multiplies; it darkens a rim along the warehouse's and the yard's creases.
    int darker = 0;
    int lit = 0;
    int nearEdges = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            const int before = Luma(plain, x, y);
            const int after = Luma(occluded, x, y);
            ASSERT_LE(after, before + 1) << x << ", " << y;
            if (after >= before - 4)
                continue;
            ++darker;
            int contrast = 0;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx)
                    contrast = std::max(contrast, std::abs(Luma(plain, x + dx, y + dy) - before));
            // A solid wall in shade (luma about 30) shows its creases by less than 8: only what
            // is lit enough to show a crease tells an open surface from one.
            if (before < 32)
                continue;
            ++lit;
            nearEdges += contrast >= 8;
        }
    EXPECT_GE(darker, 100) << "the creases darken";
    EXPECT_GE(lit, 100) << "lit creases darken";
    EXPECT_GE(nearEdges * 100, lit * 95) << "open surfaces stay lit";
}
}  // namespace
