/*
 * Drives the screen fades by calling their update by hand, one 0.05 s step a call, and compares
 * the alpha, the mask and the shown colour with worked-out values. Some tests queue fades through
 * cCutsceneCamera and look at the shared list and mask; others step a single cScreenFade that
 * never enters the list. The list, the mask, the mission and the application pointer are global,
 * so the fixture clears the fades before and after each test. The application has to be set before
 * the plug-in starts and stay alive until it has been shut down.
 */
#include "MyGameManager.h"
#include "SkerrowPlugin_cl.h"
#include "core/iGameAppFrame.h"
#include "mission/cMission.h"
#include "msggen/msGenSetMissionSuccessful.h"
#include "player/cCutsceneCamera.h"
#include "player/cGameCamera.h"
#include "player/cScreenFade.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VisScreenMask_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Hands out references to its own flags, so a test can pause the game by writing mPaused and the
// fade code sees it through the interface.
class cPausableApp : public VisionApp_cl, public iGameAppFrame
{
public:
    bool& GamePaused() override { return mPaused; }
    uint32_t& PlayStepCount() override { return mSteps; }
    bool& QuitRequested() override { return mQuit; }
    bool& ClampFrameTime() override { return mClamp; }
    bool mPaused = false;
    uint32_t mSteps = 0;
    bool mQuit = false;
    bool mClamp = true;
};

// Answers true to IsScripted, which is what makes the fade update empty the list; the fixed
// position and direction only satisfy the interface.
class cScriptedCamera : public cGameCamera
{
public:
    cScriptedCamera() : cGameCamera("cCutsceneCamera", nullptr) {}
    bool IsScripted() const override { return true; }
    VisVector_cl GetPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisVector_cl GetRenderPosition() const override { return VisVector_cl(0.0f, 0.0f, 0.0f); }
    VisMatrix3x3_cl GetRotationMatrix() const override { return VisMatrix3x3_cl(); }
    VisVector_cl GetDirection() const override { return VisVector_cl(1.0f, 0.0f, 0.0f); }
};

// The plug-in loaded with its mission and an overlay on screen, no level.
class ScreenFades : public ::testing::Test
{
protected:
    // The overlay is built last, once the plug-in is up. The fade shutdown after InitPlugin makes
    // each test begin with an empty list and no mask.
    void SetUp() override
    {
        Vision::SetApplication(&mApp);
        GetEnginePlugin_SkerrowPlugin()->InitPlugin();
        ScreenFade_Shutdown();
        mOverlay.emplace();
    }

    // Undoes SetUp from the top: the overlay goes while the plug-in still runs, and the
    // application pointer is cleared before mApp dies with the fixture. The last shutdown drops
    // fades a failed test left behind.
    void TearDown() override
    {
        mOverlay.reset();
        MyGameManager::GlobalManager().OnQuit();
        GetEnginePlugin_SkerrowPlugin()->DeInitPlugin();
        Vision::SetApplication(nullptr);
        ScreenFade_Shutdown();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    // The clamp keeps the factor within 0..1, so the expected colour is a blend between two steps
    // and not a value beyond them.
    static float Factor() { return std::clamp(MyGameManager::GlobalManager().GetInterpolationFactor(), 0.0f, 1.0f); }
    // The alpha the screen shows now, 0..1, or -1 without a mask.
    static float ScreenAlpha() { return ScreenFadeMask() ? GetScreenFadeColor().GetAlpha() / 255.0f : -1.0f; }
    // Needs a list that is not empty, so a test checks the size or adds a fade before calling it.
    static const cScreenFade& Front() { return ScreenFadeList().front(); }

    cPausableApp mApp;
    // Optional because the overlay must be created after the plug-in starts and destroyed before
    // it stops, which a plain member could not do.
    std::optional<cGuiOverlay> mOverlay;
};

float Smooth(float u) { return 3.0f * u * u - 2.0f * u * u * u; }

TEST_F(ScreenFades, AFadeOutRisesSmoothlyHoldsAndIsRemovedWithTheMaskAfterItsTime)
{
    cCutsceneCamera::AddFade(FadeOut, 1.0f, 2.0f, VColorRef(0, 0, 0), false);
    struct cRow
    {
        int steps;
        float alpha;
    };
    // Steps of 0.05 s, counted from the start.
    const cRow rows[] = {{1, Smooth(0.05f)}, {5, Smooth(0.25f)}, {10, 0.5f}, {15, Smooth(0.75f)},
                         {20, 1.0f},         {40, 1.0f},         {59, 1.0f}};
    // Carries on from row to row, so the step counts are totals: the second row adds four steps to
    // the first, not five. The last row stands at 2.95 s, just short of the one second of fade
    // plus two of hold.
    int done = 0;
    for (const cRow& row : rows)
    {
        for (; done < row.steps; ++done)
            cCutsceneCamera::UpdateFadeList();
        // Has to stop the test on failure, because Front() below reads the first entry.
        ASSERT_EQ(ScreenFadeList().size(), 1u) << row.steps;
        EXPECT_NEAR(Front().mAlpha, row.alpha, 1e-4f) << row.steps;
        // The shown alpha is a whole number of 255ths, rounded down: a blended alpha of 0.5 gives
        // 127.5 and shows as 127. The blend uses the factor between two steps, so it can differ
        // from mAlpha.
        EXPECT_NEAR(ScreenAlpha(), std::floor(255.0f * Front().GetBlendedAlpha(Factor())) / 255.0f, 1e-6f);
    }
    ASSERT_NE(ScreenFadeMask(), nullptr);
    EXPECT_EQ(ScreenFadeMask()->GetOrder(), -500);
    EXPECT_TRUE(ScreenFadeMask()->IsVisible());
    // Three seconds in (a step or two more for the rounding of the summed steps) it is gone.
    for (int i = 0; i < 3 && !ScreenFadeList().empty(); ++i)
        cCutsceneCamera::UpdateFadeList();
    EXPECT_TRUE(ScreenFadeList().empty());
    EXPECT_EQ(ScreenFadeMask(), nullptr) << "the screen clears at once";
    EXPECT_EQ(GetScreenFadeColor().GetARGB(), VColorRef(0, 0, 0, 0).GetARGB());
}

TEST_F(ScreenFades, EachKindStartsAndEndsWhereItShould)
{
    // One record driven alone; `covered` puts the screen behind black first.
    struct cCase
    {
        const char* name;
        eFade type;
        float fadeTime;
        float holdTime;
        bool covered;
        bool delayed;
        float first;     // alpha after the first step
        int steps;       // ...and after this many
        float later;
    };
    // Step counts are multiples of 0.05 s: 30 steps are 1.5 s, the half second of hold plus one
    // second of fade, and 19 steps are 0.95 s, just inside a one-second hold. The 400 steps of the
    // waiting case are 20 s, far beyond its fade time.
    const cCase cases[] = {
        {"fade-in from black", FadeIn, 1.0f, 0.0f, true, false, 1.0f - Smooth(0.05f), 20, 0.0f},
        {"fade-in holds first", FadeIn, 1.0f, 1.0f, true, false, 1.0f, 20, 1.0f},
        {"fade-in of a clear screen stays clear", FadeIn, 1.0f, 2.0f, false, false, 0.0f, 60, 0.0f},
        {"fade-in start covers then clears", FadeInStart, 1.0f, 0.5f, false, false, 1.0f, 30, 0.0f},
        {"script's fade-in start waits for its camera", FadeInStart, 1.0f, 0.0f, false, true, 1.0f, 400, 1.0f},
        {"zero fade time: out at once, hold kept", FadeOut, 0.0f, 1.0f, false, false, 1.0f, 19, 1.0f},
        {"zero fade time: in after the hold", FadeIn, 0.0f, 1.0f, true, false, 1.0f, 20, 0.0f},
        {"zero fade and hold: done at once", FadeOut, 0.0f, 0.0f, false, false, 1.0f, 1, 1.0f},
        {"negative times count as zero", FadeOut, -3.0f, NAN, false, false, 1.0f, 1, 1.0f},
        {"fade-out end of the list has no wait", FadeOutEnd, 1.0f, 0.0f, false, false, Smooth(0.05f), 20, 1.0f},
    };
    for (const cCase& c : cases)
    {
        cScreenFade fade;
        // Both alphas are set, so the record starts from a screen that is black and was black in
        // the step before. A fade-in without this starts from a clear screen and has nothing to
        // fade.
        if (c.covered)
            fade.mPrevAlpha = fade.mAlpha = 1.0f;
        fade.Start(c.type, c.fadeTime, c.holdTime, 1.0f, c.delayed);
        (void)fade.Step();
        EXPECT_NEAR(fade.mAlpha, c.first, 1e-4f) << c.name;
        // Counts from 1 because the first step was already taken above; a case with one step skips
        // the loop and checks the same state twice.
        for (int i = 1; i < c.steps; ++i)
            (void)fade.Step();
        EXPECT_NEAR(fade.mAlpha, c.later, 1e-4f) << c.name;
        // Catches a NaN from the case whose hold time is NAN.
        EXPECT_TRUE(std::isfinite(fade.mAlpha)) << c.name;
    }
}

TEST_F(ScreenFades, AFadeOutThatEndsWithAPathWaitsForItsEnd)
{
    // A path of 10 s (speed 0.1): a one-second fade-out waits 9 s and is black at the end.
    cScreenFade fade;
    // The path lasts 1 / 0.1 = 10 s, and taking off the fade of 1 s leaves the wait of 9 s.
    fade.Start(FadeOutEnd, 1.0f, 0.0f, 0.1f, true);
    EXPECT_NEAR(fade.mDelay, 9.0f, 1e-5f);
    // 180 steps of 0.05 s are exactly the wait, so the fade is about to begin and the alpha is
    // still zero.
    for (int i = 0; i < 180; ++i)
        (void)fade.Step();
    EXPECT_NEAR(fade.mAlpha, 0.0f, 1e-6f) << "still waiting after 9 s";
    // Ten steps are half the fade, where the curve is steepest; the tolerance is wider here
    // because a small rounding error in the summed time shows most.
    for (int i = 0; i < 10; ++i)
        (void)fade.Step();
    EXPECT_NEAR(fade.mAlpha, 0.5f, 1e-3f);
    // Ten steps would complete the fade; the other two absorb the rounding of the summed time.
    for (int i = 0; i < 12; ++i)
        (void)fade.Step();
    EXPECT_NEAR(fade.mAlpha, 1.0f, 1e-6f);

    // A path that does not move gives no wait, never a division by zero.
    for (const float speed : {0.0f, -1.0f, NAN})
    {
        cScreenFade still;
        still.Start(FadeOutEnd, 1.0f, 0.0f, speed, true);
        EXPECT_EQ(still.mDelay, 0.0f) << speed;
    }
}

TEST_F(ScreenFades, OnlyTheFrontFadeShowsAndTheNextStartsWhenItIsGone)
{
    // The colour comes with an alpha of 7 to show that the caller's alpha is replaced by 255; how
    // much is covered depends on the fade's own alpha.
    cCutsceneCamera::AddFade(FadeOut, 0.5f, 0.0f, VColorRef(255, 0, 0, 7), false);
    cCutsceneCamera::AddFade(FadeOut, 0.5f, 0.0f, VColorRef(0, 0, 255), false);
    // Ten steps fill the 0.5 s, so the first fade is fully opaque yet still in the list, and the
    // second has not counted any time.
    for (int i = 0; i < 10; ++i)
        cCutsceneCamera::UpdateFadeList();
    ASSERT_EQ(ScreenFadeList().size(), 2u);
    EXPECT_NEAR(Front().mAlpha, 1.0f, 1e-5f);
    EXPECT_EQ(ScreenFadeList().back().mElapsed, 0.0f) << "the second waits";
    const VColorRef shown = GetScreenFadeColor();
    EXPECT_EQ(shown.GetRed(), 255);
    EXPECT_EQ(shown.GetBlue(), 0);
    EXPECT_EQ(Front().mColor.GetAlpha(), 255) << "the mask colour is opaque";

    // Steps until the first is finished, then one removes it and advances the second.
    while (!Front().IsFinished())
        cCutsceneCamera::UpdateFadeList();
    cCutsceneCamera::UpdateFadeList();
    ASSERT_EQ(ScreenFadeList().size(), 1u);
    // Exactly one step has been counted, so the update that removes the finished fade also
    // advances the next one and no step is lost between them.
    EXPECT_NEAR(Front().mElapsed, 0.05f, 1e-6f);
    EXPECT_EQ(GetScreenFadeColor().GetBlue(), 255);
}

TEST_F(ScreenFades, ThePlainMaskCoversTheScreenUntilPausedAndAWonMissionKeepsIt)
{
    EXPECT_EQ(GetScreenFadeColor().GetARGB(), 0u) << "no mask, nothing covered";
    AcquireScreenFadeMask();
    VisScreenMask_cl* mask = ScreenFadeMask();
    ASSERT_NE(mask, nullptr);
    AcquireScreenFadeMask();
    EXPECT_EQ(ScreenFadeMask(), mask) << "one mask";
    // With a mask but no fade in the list, the colour falls back to opaque black.
    EXPECT_EQ(GetScreenFadeColor().GetARGB(), VColorRef(0, 0, 0, 255).GetARGB());
    mApp.mPaused = true;
    EXPECT_EQ(GetScreenFadeColor().GetARGB(), VColorRef(0, 0, 0, 0).GetARGB());
    mApp.mPaused = false;

    // The colour reaches the mask once a rendered frame.
    cCutsceneCamera::AddFade(FadeOut, 1.0f, 0.0f, VColorRef(10, 20, 30), false);
    // Twenty steps complete the one-second fade, so the colour compared below is the opaque one.
    for (int i = 0; i < 20; ++i)
        cCutsceneCamera::UpdateFadeList();
    // The fade updates alone do not touch the mask; this call copies the current colour into it.
    Mission().FrameUpdateCameras();
    EXPECT_EQ(mask->GetColor().GetARGB(), GetScreenFadeColor().GetARGB());
    EXPECT_EQ(mask->GetColor().GetGreen(), 20);

    // Won, the last fade stays on screen; a forced release takes it.
    cMsgSetMissionSuccessful won;
    Mission().OnMsgSetMissionSuccessful(won);
    ASSERT_EQ(Mission().GetEndState(), cMission::END_WON);
    // An unforced release is refused once the mission is won, so the same mask must still be
    // there.
    ReleaseScreenFadeMask(false);
    EXPECT_EQ(ScreenFadeMask(), mask);
    ReleaseScreenFadeMask(true);
    EXPECT_EQ(ScreenFadeMask(), nullptr);
}

TEST_F(ScreenFades, AHiddenOverlayKeepsTheMaskAndAScriptedCameraEmptiesTheList)
{
    mOverlay->SetHidden(true);
    // With neither fade nor hold time the fade is gone after a single update, which leaves only
    // the question of whether its mask stays.
    cCutsceneCamera::AddFade(FadeOut, 0.0f, 0.0f, VColorRef(0, 0, 0), false);
    cCutsceneCamera::UpdateFadeList();
    EXPECT_TRUE(ScreenFadeList().empty());
    EXPECT_NE(ScreenFadeMask(), nullptr) << "a cutscene hides the overlay and keeps the mask";

    cCutsceneCamera::AddFade(FadeInStart, 1.0f, 0.0f, VColorRef(0, 0, 0), true);
    cCutsceneCamera::AddFade(FadeOut, 1.0f, 0.0f, VColorRef(0, 0, 0), true);
    {
        // The inner block ends the camera's life before the last check, which relies on the
        // destructor clearing the mission's pointer.
        cScriptedCamera camera;
        Mission().mActiveCamera = &camera;
        // One update removes both fades, though neither has had its second of fading.
        cCutsceneCamera::UpdateFadeList();
        EXPECT_TRUE(ScreenFadeList().empty());
    }
    EXPECT_EQ(Mission().mActiveCamera, nullptr) << "a destroyed camera is no longer the mission's";
}
}
