/*
 * Runs the title and level loading states through the game walk and checks what they show, both as
 * entries of the draw list and as pixels read back. DrawFrame runs and draws one frame, leaving
 * its list in VisDrawList_cl::Frame() and its picture in mPixels. FindPrompt and PixelAt read
 * those two, so they tell of the last drawn frame alone and need a DrawFrame before them.
 */
#include "states/cTitleScreenState.h"

#include "render/cRenderedGameWalk.h"

#include "states/cLevelLoadingState.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cLoadingBar.h"

#include "Vision/VImageReader.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"

#include <fstream>
#include <iterator>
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

    // A frame as the application frame draws it: a fresh draw list, the game's frame, its
    // texts and masks.
    void DrawFrame()
    {
        // The clearing comes first, or FindPrompt could find a prompt left over from the frame
        // before. Texts and masks are handed over after the game's frame and before Draw, which
        // paints the list as it stands.
        VisDrawList_cl::Frame().Clear();
        RunFrame();
        VisFont_cl::FlushAllTextEntries(VisDrawList_cl::Frame());
        Vision::RenderScreenMasks();
        mPixels = Draw();
    }
    // This overload hides the base's three-argument one, hence the qualified call. Nothing checks
    // the range: x must lie in 0 to 319 and y in 0 to 239.
    cRgb PixelAt(int x, int y) const { return cRenderedGameWalk::PixelAt(mPixels, x, y); }
    // The alpha and top of the prompt's text in the frame drawn last; -1 alpha without it.
    static void FindPrompt(int& alpha, float& top)
    {
        // Without a match top keeps the caller's value, so alpha has to be checked first. With
        // several matches the last in the list wins.
        alpha = -1;
        const VisDrawList_cl& list = VisDrawList_cl::Frame();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (const VisDrawItem2D* item = list.GetItem(i);
                item->mKind == VisDrawItem2D::KIND_TEXT && std::string(item->mText.AsChar()) == "START GAME" &&
                item->mFontSlot == cFontCache::BOLD36)
            {
                alpha = item->mColor.GetAlpha();
                top = item->mY;
            }
    }

    std::vector<uint8_t> mPixels;
};
}

TEST_F(cTitlePicture, SplashLiesOverTheBackdropAndTheDrawListPaintsItLater)
{
    DrawFrame();
    const cTitleScreenState* title = cTitleScreenState::Instance();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->GetSplashIndex(), 0);

    // 320 x 240 is narrower than the pictures' 16:9: the splash is letterboxed on black; its
    // left side is the first picture's night blue, beside its emblem and its name.
    const cRgb middle = PixelAt(40, 120);
    // A 16:9 picture 320 wide is 180 high, which leaves 30 black rows above and below: row 5 lies
    // in the upper bar, row 120 in the picture.
    const cRgb top = PixelAt(160, 5);
    EXPECT_TRUE(middle.b > middle.r && !cRenderFixture::IsNear(middle, {0, 0, 0}, 2)) << middle;
    EXPECT_TRUE(cRenderFixture::IsNear(top, {0, 0, 0}, 2)) << top;

    const VisDrawList_cl& list = VisDrawList_cl::Frame();
    std::vector<int> order;
    // The order holds indices into the list, so each is looked up to get the texture it paints.
    list.GetPaintOrder(order);
    std::vector<std::string> painted;
    for (int index : order)
        painted.emplace_back(list.GetItem(index)->mTexture.AsChar());
    // Comparing the whole sequence also fails on any extra item, not just on a wrong order.
    EXPECT_EQ(painted, (std::vector<std::string>{"", cTitleScreenState::SPLASH_PICTURES[0]}))
        << "the backdrop first, the splash over it, the prompt not yet";
}

TEST_F(cTitlePicture, PromptTextPulsesOverBlackOnceTheSplashesAreDone)
{
    RunThroughTheSplashes();
    std::set<int> alphas;
    float promptTop = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        DrawFrame();
        int alpha = -1;
        FindPrompt(alpha, promptTop);
        ASSERT_GE(alpha, 0) << "text 1431 in the bold font";
        // The set keeps distinct values: a prompt of constant alpha would leave one entry after
        // six frames.
        alphas.insert(alpha);
    }
    EXPECT_TRUE(cTitleScreenState::Instance()->GetBackdropMask()->IsVisible()) << "the prompt stands on black";
    EXPECT_FALSE(cTitleScreenState::Instance()->GetSplashMask()->IsVisible());
    EXPECT_GT(alphas.size(), 1u) << "the prompt's alpha follows its pulse";
    float width = 0.0f, height = 0.0f;
    GetVideoSize(width, height);
    // The bounds come from GetVideoSize, as promptTop is a draw list position and not a row of the
    // picture read back.
    EXPECT_GT(promptTop, height * 0.5f) << "below the middle of the screen";
    EXPECT_LT(promptTop, height);
    EXPECT_TRUE(cRenderFixture::IsNear(PixelAt(10, 10), {0, 0, 0}, 2));
}

TEST_F(cTitlePicture, LoadingBarShowsOneFrameOfItsAnimationAtATime)
{
    cLoadingBar::SetVisible(true);
    cLoadingBar::Init(20, 100);
    cLoadingBar* bar = cLoadingBar::Instance();
    DrawFrame();
    // The same pixel, 32 right of and 38 below the point given to Init, is read three times:
    // before the update, after it, and once the bar is gone, when it must match this first reading
    // within 3.
    const cRgb before = PixelAt(20 + 32, 100 + 38);
    bar->Update(0.1f);
    DrawFrame();
    ASSERT_NE(bar->GetFrameMask(1), nullptr);
    EXPECT_TRUE(bar->GetFrameMask(1)->IsVisible());
    EXPECT_FALSE(bar->GetFrameMask(0)->IsVisible());
    const cRgb drawn = PixelAt(20 + 32, 100 + 38);
    EXPECT_GT(drawn.r, 150) << "the helicopter's body: " << drawn << " over " << before;
    cLoadingBar::SetVisible(false);
    // Repeats the step that took the visible bar from frame 0 to frame 1, so a bar still turning
    // while hidden would be noticed.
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
    // The prompt is looked for only after the load is no longer pending, so each of the six frames
    // below must have it.
    ASSERT_FALSE(loading->IsSceneLoadPending());
    std::set<int> alphas;
    for (int i = 0; i < 6; ++i)
    {
        DrawFrame();
        int alpha = -1;
        float top = 0.0f;
        FindPrompt(alpha, top);
        ASSERT_GE(alpha, 0) << "text 1431 in the bold font";
        alphas.insert(alpha);
    }
    EXPECT_GT(alphas.size(), 1u);
    // The level's picture over the black screen, filling it: the corner shows the picture's own
    // top left, the outpost's ground far off, not black.
    ASSERT_NE(loading->GetBriefingMask(), nullptr);
    EXPECT_TRUE(loading->GetBriefingMask()->IsVisible());
    // The expected colour is worked out from the picture in the source tree, so it follows the art
    // when that changes.
    std::ifstream file(VALDRAKE_SOURCE_DIR "/Data/data/menu/asset/loading/outpost.dds", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> picture;
    int width = 0;
    int height = 0;
    const char* reason = "";
    ASSERT_TRUE(VImageReader::ReadDds(bytes.data(), bytes.size(), picture, width, height, reason)) << reason;
    // These two bounds keep the 256 x 32 block summed below inside the decoded picture.
    ASSERT_GE(width, 256);
    ASSERT_GE(height, 32);
    // The block has 8192 texels, so a channel's sum is at most 255 * 8192 = 2088960 and fits an
    // int. Alpha is left out.
    int sum[3] = {};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x)
            for (int channel = 0; channel < 3; ++channel)
                sum[channel] += picture[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                                        static_cast<size_t>(channel)];
    const cRgb expected{sum[0] / (32 * 256), sum[1] / (32 * 256), sum[2] / (32 * 256)};
    const cRgb corner = PixelAt(2, 2);
    // Needed beside the next check: if the picture's mean were within 12 of black, a black screen
    // would pass that one.
    EXPECT_FALSE(cRenderFixture::IsNear(corner, {0, 0, 0}, 2)) << corner;
    EXPECT_TRUE(cRenderFixture::IsNear(corner, expected, 12)) << corner << ", the picture's corner " << expected;
}
