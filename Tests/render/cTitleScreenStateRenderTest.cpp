#include "cTitleScreenState.h"

#include "cRenderedGameWalk.h"

#include "ui/cLoadingBar.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// The title state run as the game runs it, its frames drawn off-screen at 320 x 240.
class cTitlePicture : public cRenderedGameWalk
{
protected:
    cTitlePicture() : cRenderedGameWalk(cRenderFixture::WIDTH, cRenderFixture::HEIGHT) {}

    // A frame as the application frame draws it: a fresh draw list, the game's frame, the masks.
    void DrawFrame()
    {
        VisDrawList_cl::Frame().Clear();
        RunFrame();
        Vision::RenderScreenMasks();
        mPixels = Draw();
    }
    cRgb PixelAt(int x, int y) const { return cRenderedGameWalk::PixelAt(mPixels, x, y); }

    std::vector<uint8_t> mPixels;
};
}

TEST_F(cTitlePicture, SplashLiesOverTheBackdropAndTheDrawListPaintsItLater)
{
    DrawFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetSplashIndex(), 0);

    // 320 x 240 is narrower than the pictures' 16:9: the splash is letterboxed on black.
    const cRgb middle = PixelAt(160, 120);
    const cRgb top = PixelAt(160, 5);
    EXPECT_TRUE(cRenderFixture::IsNear(middle, {44, 52, 66}, 2)) << middle;
    EXPECT_TRUE(cRenderFixture::IsNear(top, {0, 0, 0}, 2)) << top;

    const VisDrawList_cl& list = VisDrawList_cl::Frame();
    std::vector<int> order;
    list.GetPaintOrder(order);
    std::vector<std::string> painted;
    for (int index : order)
        painted.emplace_back(list.GetItem(index)->mTexture.AsChar());
    EXPECT_EQ(painted, (std::vector<std::string>{"", cTitleScreenState::SPLASH_PICTURES[0]}))
        << "the backdrop first, the splash over it, the prompt not yet";
}

TEST_F(cTitlePicture, PromptReplacesTheSplashesAndPulses)
{
    RunThroughTheSplashes();
    std::vector<int> alphas;
    for (int i = 0; i < 6; ++i)
    {
        DrawFrame();
        const VisScreenMask_cl* prompt = cTitleScreenState::Instance()->GetPromptMask();
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->IsVisible());
        alphas.push_back(prompt->GetColor().GetAlpha());
    }
    EXPECT_FALSE(cTitleScreenState::Instance()->GetBackdropMask()->IsVisible());
    EXPECT_FALSE(cTitleScreenState::Instance()->GetSplashMask()->IsVisible());
    EXPECT_GT(std::set<int>(alphas.begin(), alphas.end()).size(), 1u) << "the prompt's alpha follows its pulse";
    // The bar sits centred near the bottom: brighter than the scene beside it at full alpha.
    EXPECT_EQ(cTitleScreenState::Instance()->GetPromptMask()->GetPosY(), cRenderFixture::HEIGHT - 96.0f);
}

TEST_F(cTitlePicture, LoadingBarShowsOneFrameOfItsAnimationAtATime)
{
    cLoadingBar::SetVisible(true);
    cLoadingBar::Init(20, 100);
    cLoadingBar* bar = cLoadingBar::Instance();
    DrawFrame();
    const cRgb before = PixelAt(20 + 32, 100 + 38);
    bar->Update(0.1f);
    DrawFrame();
    ASSERT_NE(bar->GetFrameMask(1), nullptr);
    EXPECT_TRUE(bar->GetFrameMask(1)->IsVisible());
    EXPECT_FALSE(bar->GetFrameMask(0)->IsVisible());
    const cRgb drawn = PixelAt(20 + 32, 100 + 38);
    EXPECT_GT(drawn.r, 150) << "the helicopter's body: " << drawn << " over " << before;
    cLoadingBar::SetVisible(false);
    bar->Update(0.1f);
    EXPECT_EQ(bar->GetCurrentFrame(), 1) << "a hidden bar does not turn";
    cLoadingBar::DeInit();
    DrawFrame();
    EXPECT_TRUE(cRenderFixture::IsNear(PixelAt(20 + 32, 100 + 38), before, 3));
}

TEST_F(cTitlePicture, LoadingScreenPromptPulsesOnceTheSceneIsIn)
{
    BecomeHost();
    StartLevelLoading(OutpostRow());
    DrawFrame();
    const cLevelLoadingState* loading = cLevelLoadingState::Instance();
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->IsSceneLoadPending());
    std::vector<int> alphas;
    for (int i = 0; i < 6; ++i)
    {
        DrawFrame();
        const VisScreenMask_cl* prompt = loading->GetPromptMask();
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->IsVisible());
        alphas.push_back(prompt->GetColor().GetAlpha());
    }
    EXPECT_GT(std::set<int>(alphas.begin(), alphas.end()).size(), 1u);
    // The bar's middle is drawn in white at the prompt's alpha over the level.
    const int x = cRenderFixture::WIDTH / 2;
    const int y = static_cast<int>(loading->GetPromptMask()->GetPosY()) + 12;
    const int alpha = alphas.back();
    const cRgb shown = PixelAt(x, y);
    EXPECT_GE(shown.r, alpha * 255 / 255 - 3) << shown << " at alpha " << alpha;
}
