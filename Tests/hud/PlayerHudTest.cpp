/*
 * Runs local player 0's HUD through scripted frames and checks what its displays show. A test sets
 * state on the player, the mission or the HUD, calls Draw directly or through Frames, and reads
 * the result from masks, popups, markers and counters. The player, mission and HUD come from the
 * global game manager, while the menus, fonts and overlay are built anew for each test. Frame time
 * is fixed at 0.05 s, so a number of frames stands for an exact time: 20 frames are one second.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisScreenMask_cl.h"
#include "core/cMersenneTwister.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/TextBlock.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The trace hook is given a plain function, so the step names collect in a global. A test must
// clear it before each Draw whose steps it compares.
std::vector<std::string> gSteps;
void RecordStep(const char* step) { gSteps.push_back(step); }

// Local player 0 flies a unit at the origin; the main view looks along +x from 1000 units
// back on a 1280 x 720 screen; an overlay and a menu system that shows no menu; the HUD on a
// scripted frame time.
class PlayerHud : public AiUnitFixture
{
protected:
    PlayerHud() : AiUnitFixture("") {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on with a half-built world.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        // Has to agree with the viewport set below, since the expected pixel positions in the
        // tests are worked out for 1280 x 720.
        SetTextScreenFallbackSize(1280, 720);
        mMenus = std::make_unique<cMenuSystem>();
        mFonts = std::make_unique<cFontCache>();
        mOverlay = std::make_unique<cGuiOverlay>();
        mOverlay->SetFrameTimeOverride(FRAME);
        VisRenderContext_cl* view = VisRenderContext_cl::GetMainRenderContext();
        view->SetViewport(1280, 720);
        view->SetCamera(VisVector_cl(-1000.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
        mUnit = MakeUnit("Player", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mUnit, nullptr);
        // Role 3 runs the longest list of displays, so a plain Draw reaches all those the tests
        // look at.
        Player().SetRole(3);
        Player().SetControlledUnit(mUnit);
        Hud().SetPlayer(&Player());
        Hud().SetFrameTimeOverride(FRAME);
        // The same seed before each test makes the draws from the global generator repeat from run
        // to run.
        cMersenneTwister::Global().Seed(7);
    }
    void TearDown() override
    {
        // The trace is static and would go on recording into later tests.
        cPlayerHud::SetStepTrace(nullptr);
        Player().SetControlledUnit(nullptr);
        // Zero is a usable frame time, a paused frame, so the value put back is negative.
        Hud().SetFrameTimeOverride(-1.0f);
        // Released in the reverse of the order in which SetUp made them, and before the base
        // fixture takes down the world.
        mOverlay.reset();
        mFonts.reset();
        mMenus.reset();
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        AiUnitFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }
    static cPlayerHud& Hud() { return *Player().GetHud(); }
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Hud().Draw();
    }

    static constexpr float FRAME = 0.05f;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cGuiOverlay> mOverlay;
    cAiUnit* mUnit = nullptr;
};
}

TEST_F(PlayerHud, TheControlModeChoosesTheDisplaysAndTheirOrder)
{
    // The vectors are compared whole, so a display that is added, dropped or moved within Draw
    // fails the test until this list follows.
    const std::vector<std::string> full = {
        "UpdateScore",         "DrawFuryMeter",      "UpdateRadar",          "UpdateUnitMarkers",
        "UpdateMissileWarnings", "DrawScorePopups",  "UpdateWeaponPanel",    "DrawTurboMeter",
        "UpdateCrosshairs",    "UpdateGuidedRocketView", "UpdateRefuelGauges", "DrawVisionNoise",
        "UpdateTimedImages",   "UpdateDamageEffects", "UpdateReturnWarning", "DrawMarkers"};
    std::vector<std::string> withCamera = {"UpdateCameraView"};
    withCamera.insert(withCamera.end(), full.begin(), full.end());
    const struct
    {
        // Role 1 has everything but the camera view, role 2 just four displays, and role 3 the
        // camera view ahead of the full list.
        int role;
        std::vector<std::string> steps;
    } cases[] = {
        {1, full},
        {2, {"UpdateCameraView", "UpdateWeaponPanel", "UpdateCrosshairs", "UpdateGuidedRocketView"}},
        {3, withCamera},
    };
    cPlayerHud::SetStepTrace(&RecordStep);
    for (const auto& c : cases)
    {
        gSteps.clear();
        Player().SetRole(c.role);
        Hud().Draw();
        EXPECT_EQ(Hud().GetControlMode(), c.role);
        EXPECT_EQ(gSteps, c.steps) << "role " << c.role;
    }
    gSteps.clear();
    // With no controlled unit Draw must leave before its first step and before the blink moves on;
    // the phase is read first so that the two values can be compared exactly.
    Player().SetControlledUnit(nullptr);
    const float phase = Hud().GetBlinkPhase();
    Hud().Draw();
    EXPECT_TRUE(gSteps.empty()) << "without a unit nothing runs";
    EXPECT_EQ(Hud().GetBlinkPhase(), phase) << "and the blink does not advance";
}

TEST_F(PlayerHud, TheBlinkIsATriangleWaveThatAPauseHolds)
{
    // The phase runs from 0 to 2 and the level climbs to 1 and falls again: at phase 1.5 the level
    // is 2 - 1.5 = 0.5.
    Hud().SetBlinkPhase(1.25f);
    Hud().Draw();   // + 5 x 0.05
    EXPECT_FLOAT_EQ(Hud().GetBlinkPhase(), 1.5f);
    EXPECT_FLOAT_EQ(Hud().GetBlinkLevel(), 0.5f);
    Hud().SetBlinkPhase(1.75f);
    Hud().Draw();
    EXPECT_NEAR(Hud().GetBlinkPhase(), 0.0f, 1e-6f) << "2.0 wraps to 0";
    Hud().SetFrameTimeOverride(0.0f);
    Hud().SetBlinkPhase(0.3f);
    Hud().Draw();
    EXPECT_FLOAT_EQ(Hud().GetBlinkLevel(), 0.3f) << "a paused frame keeps the blink";
}

TEST_F(PlayerHud, VisionModesShowTheirNoiseWithFreshRangesAndAPauseHoldsTheScroll)
{
    // DrawVisionNoise is called here without a Draw before it, so Init is called by hand to have
    // the masks ready.
    Hud().Init();
    const struct
    {
        // Modes 2 and 10 show the first three masks, mode 1 shows the fourth, and modes 0 and 5
        // show none.
        int mode;
        bool night;
        bool flir;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, false}, {5, false, false}, {10, true, false}};
    for (const auto& c : cases)
    {
        Player().ApplyVisionMode(c.mode);
        Hud().DrawVisionNoise();
        const int top = Player().GetTopVisionMode();
        EXPECT_EQ(top, c.mode) << "the mode itself is the one drawn";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Hud().GetNoiseMask(i)->IsVisible(), c.night) << "mode " << c.mode << " top " << top;
        EXPECT_EQ(Hud().GetNoiseMask(3)->IsVisible(), c.flir) << "mode " << c.mode;
        // Removed before the next case, so that the top mode read there is the one just applied
        // and not one left over.
        Player().ClearVisionMode(c.mode);
    }
    Player().ApplyVisionMode(2);
    float first[4], second[4];
    Hud().DrawVisionNoise();
    Hud().GetNoiseMask(0)->GetTextureRange(first[0], first[1], first[2], first[3]);
    // From here on the frame time is 0: the scroll must stand still while the noise range still
    // changes with each call.
    Hud().SetFrameTimeOverride(0.0f);
    const float scroll = Hud().GetNoiseScroll();
    Hud().DrawVisionNoise();
    Hud().GetNoiseMask(0)->GetTextureRange(second[0], second[1], second[2], second[3]);
    EXPECT_EQ(Hud().GetNoiseScroll(), scroll) << "paused, the bars stand";
    EXPECT_NE(first[2], second[2]) << "the noise moves every frame";
    // 1280 x 720: a = 0.5625, b = 1; the range spans two thirds of each way, mirrored.
    EXPECT_NEAR(second[0] - second[2], 2.0f / 3.0f, 1e-5f);
    // The array holds u0, v0, u1, v1. The start lies above the end, which mirrors the picture, and
    // the height spans 0.5625 x 2/3 = 0.375.
    EXPECT_NEAR(second[1] - second[3], 0.5625f * 2.0f / 3.0f, 1e-5f);
    // With u1 between 0 and 1/3, u0 = u1 + 2/3 is at most 1, so the range stays within the
    // picture.
    EXPECT_GE(second[2], 0.0f);
    EXPECT_LE(second[2], 1.0f / 3.0f);
    Player().ClearVisionMode(2);
}

TEST_F(PlayerHud, AMarkerDrawsAtOnceWarningsTakeOverAndTheSlotIsTheLowByte)
{
    // The arguments are the place, the type, the slot and who sees it, where -1 is everyone. The
    // slot keeps its low byte: 300 - 256 = 44.
    Hud().SetMarker(0.0f, 0.0f, 0.0f, 1, 300, -1);
    EXPECT_EQ(Hud().GetMarker(44).mType, 1) << "slot 300 is 44";
    Hud().ClearMarker(44);
    Hud().SetMarker(5000.0f, -5000.0f, 0.0f, 2, 7, -1);   // an old place, then the slot is emptied
    Hud().ClearMarker(7);
    Hud().SetMarker(0.0f, 0.0f, 0.0f, 1, 7, -1);
    Hud().SetMarker(0.0f, 100.0f, 0.0f, 3, 8, -1);
    Frames(1);
    VisScreenMask_cl* rectangle = Hud().GetMarkerRectangle(7);
    ASSERT_TRUE(rectangle->IsVisible());
    EXPECT_NEAR(rectangle->GetPosX() + rectangle->GetTargetWidth() * 0.5f, 640.0f, 0.5f)
        << "a new marker draws where it is set, not from the emptied slot's place";
    EXPECT_NE(std::string(rectangle->GetTextureFileName()).find("rectangle_red"), std::string::npos);
    EXPECT_FALSE(Hud().GetMarkerArrow(7)->IsVisible());
    // Type 4 is a warning. While one is set, the ordinary markers in slots 7 and 8 are hidden but
    // not cleared, so they return without being set again.
    Hud().SetMarker(0.0f, 0.0f, 50.0f, 4, 200, -1);
    Frames(1);
    EXPECT_FALSE(Hud().GetMarkerRectangle(7)->IsVisible()) << "a warning hides the others";
    EXPECT_FALSE(Hud().GetMarkerRectangle(8)->IsVisible());
    EXPECT_TRUE(Hud().GetMarkerRectangle(200)->IsVisible());
    EXPECT_NE(std::string(Hud().GetMarkerRectangle(200)->GetTextureFileName()).find("rectangle_white"),
              std::string::npos);
    Hud().ClearMarker(200);
    Frames(1);
    EXPECT_TRUE(Hud().GetMarkerRectangle(7)->IsVisible()) << "and they come back with it gone";
    // The last argument is a player index plus one, so 2 leaves player 0 without this marker.
    Hud().SetMarker(0.0f, 0.0f, 0.0f, 1, 9, 2);   // only for player index 1
    Frames(1);
    EXPECT_FALSE(Hud().GetMarkerRectangle(9)->IsVisible());
    mOverlay->SetObjectivesShown(false);
    Frames(1);
    EXPECT_FALSE(Hud().GetMarkerRectangle(7)->IsVisible());
}

TEST_F(PlayerHud, AMarkerLeavesByItsCentreAndComesBackWhollyInside)
{
    // At 1000 units ahead with a 90-degree view, 1 unit is 0.64 pixels sideways; the 32-pixel
    // box is 16 each side of its centre. Screen x = 640 - 0.64 y. Across the edge the box shows
    // cut there: what lies inside the view, with that share of its picture.
    const struct
    {
        // At y = -990 the centre is at 640 + 633.6 = 1273.6 and the box starts at 1257.6, which
        // leaves 22.4 of its 32 pixels inside. At -1010 it starts at 1270.4 and 9.6 remain.
        float y;
        bool offScreen;
        float boxWidth;
    } steps[] = {
        {-990.0f, false, 22.4f},   // centre at 1273.6, box straddles the edge: still on
        {-1010.0f, true, 9.6f},    // centre past the edge: the arrow, and what is left of the box
        {-990.0f, true, 22.4f},    // back in by its centre only
        {-970.0f, false, 32.0f},   // box wholly inside (1260.8 + 16 <= 1280)
    };
    // The order of the steps matters, because slot 3 carries its off-screen state from one to the
    // next. The same y = -990 is on screen in the first step and off in the third: leaving takes
    // the centre past the edge, coming back takes the whole box inside.
    for (const auto& step : steps)
    {
        Hud().SetMarker(0.0f, step.y, 0.0f, 1, 3, -1);
        Hud().SetMarker(0.0f, step.y, 0.0f, 1, 3, -1);   // no blend from the last place
        Frames(1);
        EXPECT_EQ(Hud().GetMarker(3).mOffScreen, step.offScreen) << step.y;
        const VisScreenMask_cl& box = *Hud().GetMarkerRectangle(3);
        ASSERT_TRUE(box.IsVisible()) << step.y;
        EXPECT_NEAR(box.GetTargetWidth(), step.boxWidth, 0.05f) << step.y;
        EXPECT_NEAR(box.GetPosX() + box.GetTargetWidth(), std::min(1280.0f, 640.0f - 0.64f * step.y + 16.0f), 0.05f)
            << step.y;
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        // The cut is on the right alone, so u0 stays 0 and u1 shrinks with the width: 22.4 / 32 =
        // 0.7. The picture is cropped, not squeezed.
        box.GetTextureRange(u0, v0, u1, v1);
        EXPECT_NEAR(u1 - u0, step.boxWidth / 32.0f, 0.01f) << step.y;
        EXPECT_FLOAT_EQ(u0, 0.0f) << step.y;
    }
}

TEST_F(PlayerHud, TheBorderArrowFollowsTheRayToTheFirstEdge)
{
    // A = 1064, B = 592 on 1280 x 720; the reference point in the middle.
    const struct
    {
        float markerX, markerY;
        // The arrow stays on a rectangle of A x B around the middle: x from 108 to 1172, y from 64
        // to 656. The angle is 0 to the left, 90 up and 180 to the right. In the last case the ray
        // goes 1300 right and 650 down; it reaches the right side after 532, when it is 266 down,
        // at y = 626 and still short of 656.
        float x, y, angle;
    } cases[] = {
        {640.0f, 360.0f, 640.0f, 360.0f, 0.0f},          // on the reference point: the middle, upright
        {-500.0f, 360.0f, 108.0f, 360.0f, 0.0f},         // left: the left edge
        {2000.0f, 360.0f, 1172.0f, 360.0f, 180.0f},      // right
        {640.0f, -300.0f, 640.0f, 64.0f, 90.0f},         // above: the top edge
        {1940.0f, 1010.0f, 1172.0f, 626.0f, -153.43495f},  // down-right, 2:1, meets the right edge at 266 below
    };
    for (const auto& c : cases)
    {
        const cPlayerHud::cBorderArrow arrow = cPlayerHud::PlaceBorderArrow(1280.0f, 720.0f, 640.0f, 360.0f,
                                                                           c.markerX, c.markerY);
        EXPECT_NEAR(arrow.mX, c.x, 0.01f) << c.markerX << "," << c.markerY;
        EXPECT_NEAR(arrow.mY, c.y, 0.01f) << c.markerX << "," << c.markerY;
        EXPECT_NEAR(arrow.mAngle, c.angle, 0.01f) << c.markerX << "," << c.markerY;
    }
}

TEST_F(PlayerHud, FuryDoublesKillsOnTheHardestDifficultyAndIsCappedAfterTheTest)
{
    // At this difficulty 10 points count as 40, and the high fury doubles them to 80. The popup
    // text keeps the factor apart, as 2x40.
    Mission().mDifficulty = 3;
    Hud().SetFury(1500.0f);
    const int before = Player().GetScoreCounter();
    Hud().AddScore(mUnit, 10, true);
    ASSERT_EQ(Hud().GetPopupCount(), 1);
    EXPECT_STREQ(Hud().GetPopup(0)->mText, "2x40");
    EXPECT_EQ(Hud().GetPraisePoints(), 80);
    // Twenty frames are a full second, twice the transfer time, so the whole 80 has reached the
    // counter.
    Frames(20);   // the transfer takes 0.5 s at one popup
    EXPECT_EQ(Player().GetScoreCounter(), before + 80);

    // One below the cap, so any gain shows: the calls without an entity or without points must
    // leave 1999 as it is, and the last one must stop at 2000.
    Hud().SetFury(1999.0f);
    Hud().AddScore(nullptr, 10, true);
    EXPECT_FLOAT_EQ(Hud().GetFury(), 1999.0f) << "no entity, no fury";
    Hud().AddScore(mUnit, 0, true);
    EXPECT_FLOAT_EQ(Hud().GetFury(), 1999.0f) << "0 points change nothing";
    Hud().AddScore(mUnit, 10, true);
    EXPECT_FLOAT_EQ(Hud().GetFury(), 2000.0f);
    bool doubled = false;
    for (int i = 0; i < Hud().GetPopupCount(); ++i)
        doubled = doubled || std::string(Hud().GetPopup(i)->mText) == "2x40";
    EXPECT_TRUE(doubled);
}

TEST_F(PlayerHud, ScoresAreClampedAndASecondPopupOfAnEntityWaits)
{
    Mission().mDifficulty = 3;
    // Far beyond what a 32-bit integer holds, so the clamp has to come before the value becomes
    // one.
    Hud().AddScore(1e10f);
    EXPECT_STREQ(Hud().GetPopup(0)->mText, "999999999");
    Hud().AddScore(-2147483648.0f);
    Hud().AddScore(std::nanf(""));
    // The text must stay short for the large negative score too, not only for the clamped positive
    // one.
    for (int i = 0; i < Hud().GetPopupCount(); ++i)
        EXPECT_LE(std::string(Hud().GetPopup(i)->mText).size(), 12u);
    EXPECT_EQ(Hud().GetPopupCount(), 2) << "NaN adds nothing";

    cPlayerHud& hud = Hud();
    const int first = hud.GetPopupCount();
    hud.AddScore(mUnit, 5, false);
    // The first popup of mUnit is still up, so this one is queued behind it instead of being shown
    // beside it.
    hud.AddScore(mUnit, 5, false);
    ASSERT_EQ(hud.GetPopupCount(), first + 2);
    const cPlayerHud::cScorePopup* waiting = hud.GetPopup(first + 1);
    EXPECT_TRUE(waiting->mWaiting);
    hud.AddScore(mUnit, 5, false);
    // Two calls of 5 points at four times their worth: 20 + 20 = 40. The first popup's 20 are not
    // part of it.
    EXPECT_EQ(waiting->mPoints, 40) << "points while it waits add to it";
    // FadeTime 0.5 + 0.5 s of waiting: 20 frames of 0.05.
    Frames(19);
    EXPECT_TRUE(waiting->mWaiting);
    Frames(1);
    EXPECT_FALSE(waiting->mWaiting);
    EXPECT_STREQ(waiting->mText, "40");
}

TEST_F(PlayerHud, MorePopupsDrainFasterAndFullFuryShakesOrangeDigits)
{
    Mission().mDifficulty = 0;
    Hud().AddScore(nullptr, 1, false);
    Frames(1);
    // With one popup the transfer clock moves by the frame time, 0.05. With three it moves three
    // times as fast, 0.15 a frame.
    const float single = Hud().GetPopup(0)->mTransfer;
    EXPECT_NEAR(single, FRAME, 1e-6f);
    // One second lets the first popup finish its transfer, so that it no longer counts when the
    // next three are added.
    Frames(20);
    for (int i = 0; i < 3; ++i)
        Hud().AddScore(nullptr, 1, false);
    Frames(1);
    float fastest = 0.0f;
    // Popups with no points left are passed over, since an older one's larger transfer time would
    // otherwise win the maximum.
    for (int i = 0; i < Hud().GetPopupCount(); ++i)
        if (Hud().GetPopup(i)->mPoints != 0)
            fastest = std::max(fastest, Hud().GetPopup(i)->mTransfer);
    EXPECT_NEAR(fastest, 3.0f * FRAME, 1e-6f);

    Hud().SetFury(5000.0f);   // beyond the first limit: t = 1
    for (int i = 0; i < 30; ++i)
    {
        // Fury drains with time, so it is set again before each update to hold the shake at full
        // strength. Thirty rounds try the limit of 5 on many shakes.
        Hud().SetFury(5000.0f);
        Hud().UpdateScore();
        EXPECT_EQ(Hud().GetDigitColour(), 0xFFFF8720u);
        EXPECT_LE(std::fabs(Hud().GetShakeX()), 5.0f);
        EXPECT_LE(std::fabs(Hud().GetShakeY()), 5.0f);
    }
    Hud().SetFury(0.0f);
    Hud().UpdateScore();
    EXPECT_EQ(Hud().GetDigitColour(), 0xFFFFDD00u);
    EXPECT_EQ(Hud().GetShakeX(), 0.0f);
    EXPECT_EQ(std::string(Hud().GetShownDigits()).size(), 9u) << "nine digits with leading zeros";
}

TEST_F(PlayerHud, FuryAboveItsLimitSaysSoOnceAndTheFlameFollowsIt)
{
    // Requests are counted from here, so the checks look at the increase and not at an absolute
    // number.
    const int fury = mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_FURY);
    Hud().SetFury(0.0f);
    Frames(1);
    ASSERT_NE(Hud().GetFlameMask(), nullptr);
    EXPECT_EQ(Hud().GetFlameMask()->GetColor().GetAlpha(), 0) << "no flame at fury 0";
    Hud().SetFury(1200.0f);
    Frames(1);
    EXPECT_EQ(Hud().GetFlameMask()->GetColor().GetAlpha(), 255);
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_FURY), fury + 1);
    EXPECT_EQ(mOverlay->GetAwardCount(), 1);
    // The drain takes 5 a frame, so fury is still well above 1000 here: no new crossing, and no
    // second request.
    Frames(1);
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_FURY), fury + 1) << "once while above";
    // This comes to 1000 + 10 - 1 = 1009. Two frames take 5 each and leave 999, just under the
    // limit.
    Hud().SetFury(1000.0f + 100.0f * FRAME * 2.0f - 1.0f);   // drains below the limit
    Frames(2);
    EXPECT_LE(Hud().GetFury(), 1000.0f);
}

TEST_F(PlayerHud, TheVoiceRemindersComeOnTheirTimers)
{
    const int bored = mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_BORED);
    const int nearDeath = mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_NEAR_DEATH);
    // The cast cuts off any fraction, so one more frame makes sure that the 15 seconds are really
    // over. The unit is whole all this time, which also shows that the near-death reminder depends
    // on health and not on time alone.
    Frames(static_cast<int>(15.0f / FRAME) + 1);
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_BORED), bored + 1);
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_NEAR_DEATH), nearDeath) << "whole unit";
    mUnit->SetOriginalHP(1000.0f);
    mUnit->SetHPPercent(20);
    Frames(1);
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_NEAR_DEATH), nearDeath + 1);
    // 4 / 0.05 is about 80 frames, which stays inside the five-second gap between two near-death
    // reminders.
    Frames(static_cast<int>(4.0f / FRAME));
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_NEAR_DEATH), nearDeath + 1)
        << "again only after five seconds";
}

TEST_F(PlayerHud, TheOverlayAsksTheHudsAndHidingClearsTheirWarnings)
{
    Frames(1);
    EXPECT_TRUE(mOverlay->IsHudVisible());
    EXPECT_TRUE(Hud().IsShown());
    // The overlay answers for both local players: IsHudVisible needs each HUD on, IsAnyHudActive
    // is content with one.
    cPlayerHud& second = *MyGameManager::GlobalManager().GetPlayer(1)->GetHud();
    Hud().SetShown(false);
    EXPECT_FALSE(mOverlay->IsHudVisible()) << "each HUD must be switched on";
    EXPECT_TRUE(mOverlay->IsAnyHudActive()) << "the second player's still is";
    EXPECT_FALSE(Hud().IsShown());
    second.SetShown(false);
    EXPECT_FALSE(mOverlay->IsAnyHudActive());
    // Both switches go back on, so that the changes checked below come from SetHidden alone.
    second.SetShown(true);
    Hud().SetShown(true);
    Hud().SetLowHealthEffect(true);
    Hud().SetMissionAreaWarning(true);
    // No frame is drawn between this call and the checks: hiding the overlay reaches the HUD at
    // once and drops both warnings.
    mOverlay->SetHidden(true);
    EXPECT_FALSE(Hud().IsLowHealthEffectOn());
    EXPECT_FALSE(Hud().IsMissionAreaWarningOn());
    EXPECT_FALSE(Hud().IsShown());
    Hud().SetAlwaysShow(true);
    EXPECT_TRUE(Hud().IsCombatDisplayVisible()) << "always-show beats the hidden overlay";
    mOverlay->SetHidden(false);

    // Queueing makes the mask straight away, placed and hidden; it takes a Draw to show it.
    Hud().QueueAchievementImage("data\\gui\\Time.dds", 3.0f);
    ASSERT_EQ(Hud().GetAchievementImageCount(), 1);
    const VisScreenMask_cl* mask = Hud().GetAchievementImage(0)->mMask;
    EXPECT_EQ(mask->GetOrder(), 800);
    EXPECT_FALSE(mask->IsVisible());
    EXPECT_NEAR(mask->GetPosX() + mask->GetTargetWidth() * 0.5f, 640.0f, 1.0f) << "centred";
    EXPECT_FLOAT_EQ(Hud().GetAchievementImage(0)->mValue, 3.0f);
}

TEST_F(PlayerHud, AchievementPicturesShowOneAtATimeFadingInAndOut)
{
    Hud().QueueAchievementImage("data\\gui\\Time.dds", 3.0f);
    Hud().QueueAchievementImage("data\\gui\\Time.dds", 2.0f);
    // The masks are held by pointer because the indices move: once the first picture is gone, the
    // second becomes entry 0.
    const VisScreenMask_cl* first = Hud().GetAchievementImage(0)->mMask;
    const VisScreenMask_cl* second = Hud().GetAchievementImage(1)->mMask;
    // A picture of 3 seconds fades in over the first second and out over the last, so 0.5 s and
    // 2.5 s both give half of 255.
    Frames(10);   // 0.5 s: halfway in
    EXPECT_TRUE(first->IsVisible());
    EXPECT_FALSE(second->IsVisible()) << "one picture at a time";
    EXPECT_NEAR(first->GetColor().GetAlpha(), 128, 1);
    Frames(20);   // 1.5 s: full
    EXPECT_EQ(first->GetColor().GetAlpha(), 255);
    Frames(20);   // 2.5 s: halfway out
    EXPECT_NEAR(first->GetColor().GetAlpha(), 128, 1);
    // 61 frames in all. The clock starts again for the second picture, whose own first frame puts
    // it at 0.05.
    Frames(11);   // 3.05 s: the first has gone, the second is 0.05 s in
    ASSERT_EQ(Hud().GetAchievementImageCount(), 1);
    EXPECT_EQ(Hud().GetAchievementImage(0)->mMask, second);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_NEAR(Hud().GetTimedImageTime(), 0.05f, 1e-3f);
    // Forty more frames bring the second picture to 2.05 s, past its 2 seconds, and the queue is
    // empty.
    Frames(40);
    EXPECT_EQ(Hud().GetAchievementImageCount(), 0);
}
