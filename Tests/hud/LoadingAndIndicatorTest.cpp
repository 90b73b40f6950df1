/*
 * Tests three on-screen helpers: the turning loading bar, the projection that refuses boxes too
 * small on screen, and the length limit on the health indicator's names. The bar is one object for
 * the whole process, reached through Instance() and static calls, so its state outlives a test and
 * the fixture frees and hides it on both sides of each one. Init has to come before any frame mask
 * exists, and SetVisible before Update turns one. The other two tests need no fixture: one builds
 * its own render context, the other stops the shared indicator before and after use.
 */
#include "ui/ProjectBoxToScreen.h"
#include "ui/cHealthIndicator.h"
#include "ui/cLoadingBar.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class LoadingBar : public testing::Test
{
protected:
    void SetUp() override
    {
        // The directory list is shared by the process as well; clearing it first leaves this one
        // directory as the only source for the frame pictures.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        cLoadingBar::DeInit();
        // A level loaded earlier in the process may have left the bar shown.
        cLoadingBar::SetVisible(false);
    }
    void TearDown() override
    {
        cLoadingBar::DeInit();
        cLoadingBar::SetVisible(false);
        VisFile_cl::Get().RemoveAllDataDirectories();
    }
    // Returns the index of the one visible frame, -1 when none shows and -2 when several do. Once
    // at -2 it stays there, so a third visible frame cannot pass for a single one. Null masks are
    // skipped, which lets it run on a freed bar.
    static int ShownFrame()
    {
        int shown = -1;
        for (int i = 0; i < cLoadingBar::FRAME_COUNT; ++i)
            if (const VisScreenMask_cl* mask = cLoadingBar::Instance()->GetFrameMask(i); mask && mask->IsVisible())
                shown = shown == -1 ? i : -2;
        return shown;
    }
};
}

TEST_F(LoadingBar, FourFramesTurnOneAtATimeOnlyWhileTheBarIsVisible)
{
    cLoadingBar* bar = cLoadingBar::Instance();
    EXPECT_EQ(bar, cLoadingBar::Instance()) << "always the same object";
    bar->Update(0.1f);
    EXPECT_EQ(bar->GetCurrentFrame(), 0) << "nothing before Init";
    cLoadingBar::Init(1080.0f, 560.0f);
    ASSERT_TRUE(bar->IsInitialised());
    for (int i = 0; i < cLoadingBar::FRAME_COUNT; ++i)
    {
        const VisScreenMask_cl* frame = bar->GetFrameMask(i);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTextureFileName(), "data\\menu\\asset\\helianim_" + std::to_string(i + 1) + ".dds");
        EXPECT_EQ(frame->GetOrder(), cLoadingBar::ORDER);
        EXPECT_FLOAT_EQ(frame->GetPosX(), 1080.0f);
        EXPECT_FLOAT_EQ(frame->GetTargetWidth(), 64.0f) << "the picture's own size";
    }
    EXPECT_EQ(ShownFrame(), -1) << "frame 0 waits for the animation";
    bar->Update(0.1f);
    EXPECT_EQ(ShownFrame(), -1) << "not visible: nothing turns";
    cLoadingBar::SetVisible(true);
    // Frame 0 is current but still hidden, so the first turn shows frame 1. After frame 3 the
    // index wraps, and only then does frame 0 appear.
    for (int expected : {1, 2, 3, 0, 1})
    {
        bar->Update(0.1f);
        EXPECT_EQ(ShownFrame(), expected);
    }
}

TEST_F(LoadingBar, TheHackTurnsEverySecondCallAndReInitRebuildsAtTheLastPlace)
{
    cLoadingBar* bar = cLoadingBar::Instance();
    cLoadingBar::Init(20.0f, 30.0f);
    // The call count runs on from earlier calls: start on an even count.
    if (cLoadingBar::GetHackCount() % 2 != 0)
        bar->UpdateHack();
    // From an even count, four calls make two full pairs. A start at frame 3 gives (3 + 2) % 4 =
    // 1, so the check holds across the wrap.
    const int before = bar->GetCurrentFrame();
    for (int call = 0; call < 4; ++call)
        bar->UpdateHack();
    EXPECT_EQ(bar->GetCurrentFrame(), (before + 2) % cLoadingBar::FRAME_COUNT) << "four calls, two frames";

    cLoadingBar::DeInit();
    EXPECT_EQ(bar->GetFrameMask(0), nullptr);
    for (int call = 0; call < 4; ++call)
        bar->UpdateHack();
    EXPECT_TRUE(bar->IsDeInitialised()) << "a freed bar does not turn";
    // No position is passed here: the bar has to remember 20, 30 from the last Init even though
    // DeInit has freed its masks.
    bar->ReInitIfNeeded();
    ASSERT_TRUE(bar->IsInitialised());
    EXPECT_EQ(bar->GetCurrentFrame(), 0);
    EXPECT_FALSE(bar->GetFrameMask(0)->IsVisible());
    EXPECT_FLOAT_EQ(bar->GetFrameMask(0)->GetPosX(), 20.0f);
    EXPECT_FLOAT_EQ(bar->GetFrameMask(0)->GetPosY(), 30.0f);
    const VisScreenMask_cl* kept = bar->GetFrameMask(0);
    bar->ReInitIfNeeded();
    EXPECT_EQ(bar->GetFrameMask(0), kept) << "made once";
}

TEST(ProjectBoxToScreen, SmallBoxesAreRefusedAndOthersGetTheirMargin)
{
    // Looking along +x with 90 degrees each way over 200 x 200: a unit at 100 ahead is a pixel.
    VisRenderContext_cl context;
    context.SetViewport(200, 200);
    context.SetFieldOfView(90.0f, 90.0f);
    context.SetClipPlanes(1.0f, 10000.0f);
    context.SetCamera(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    float margin = -1.0f;
    // The measured box is twice the given one: 20 x 5 pixels.
    EXPECT_TRUE(ProjectBoxToScreen(VisVector_cl(100.0f, -5.0f, -1.25f), VisVector_cl(100.0f, 5.0f, 1.25f), &context,
                                   18.0f, 6.0f, margin));
    // True means refused: the box above was wide enough at 20 against 18 but failed on height, 5
    // against 6. This one measures 20 x 10 and passes both limits.
    EXPECT_FALSE(ProjectBoxToScreen(VisVector_cl(100.0f, -5.0f, -2.5f), VisVector_cl(100.0f, 5.0f, 2.5f), &context,
                                    18.0f, 6.0f, margin));
    // The tighter direction sets the margin: 20 / 18 is about 1.11 and 10 / 6 about 1.67, so the
    // result is 0.11.
    EXPECT_NEAR(margin, 20.0f / 18.0f - 1.0f, 1e-4f);
    // Behind the camera: as large as can be.
    EXPECT_FALSE(ProjectBoxToScreen(VisVector_cl(-100.0f, -5.0f, -2.5f), VisVector_cl(-100.0f, 5.0f, 2.5f), &context,
                                    18.0f, 6.0f, margin));
    EXPECT_FLOAT_EQ(margin, 1000000.0f);
}

TEST(HealthIndicatorNames, AListLongerThanAMessageCarriesIsRefused)
{
    cHealthIndicator& indicator = cHealthIndicator::Instance();
    indicator.Stop();
    // The limit lies between the two lengths: 256 characters leave the indicator inactive, 255
    // start it.
    const std::string names(256, 'a');
    indicator.Start(names.c_str(), 0, "", 1);
    EXPECT_FALSE(indicator.IsActive());
    indicator.Start(std::string(255, 'a').c_str(), 0, "", 1);
    EXPECT_TRUE(indicator.IsActive());
    indicator.Stop();
}
