/*
 * Drives the HUD of the game's first player through whole frames and reads back the masks it
 * leaves behind: visibility, picture, colour, order and position. A test prepares the state the
 * HUD reads, such as aims, packs, markers, health or missiles, then calls Draw() and looks at the
 * player's cPlayerHudDisplays. Time moves only by the frame time override, so a number of draws
 * stands for an exact span, and with the override at 0 the timers stand still. The player comes
 * from the global game manager and outlives a test, so SetUp and TearDown must attach and detach
 * the unit in pairs.
 */
#include "hud/HudFixture.h"

#include "MyGameManager.h"
#include "entities/cSpatialGrid.h"
#include "player/cPlayer.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cWeaponPanelEntry.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisRenderContext_cl.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The game's first player flies the fixture's unit as pilot and gunner, with the menus and
// the overlay up: the HUD is shown as in play.
class HudDisplays : public HudFixture
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails in the base SetUp returns from that function alone, so the failure
        // has to be asked for here before mUnit is used.
        HudFixture::SetUp();
        if (HasFatalFailure())
            return;
        mPlayer = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        mPlayer->SetRole(3);
        mPlayer->SetControlledUnit(mUnit);
        // This is the player's own HUD, not the mHud that the base fixture makes; the tests below
        // draw this one.
        mGameHud = mPlayer->GetHud();
        ASSERT_NE(mGameHud, nullptr);
        mGameHud->SetPlayer(mPlayer);
        mGameHud->SetFrameTimeOverride(0.0f);
        // The unit grid that the radar test updates by hand needs these tables.
        ASSERT_TRUE(Registry()->CreateLookupTables(VisVector_cl(-16384, -16384, 0), VisVector_cl(16384, 16384, 0), 1024));
        mMenus = std::make_unique<cMenuSystem>();
        mOverlay = std::make_unique<cGuiOverlay>();
    }

    void TearDown() override
    {
        // gtest runs TearDown even after SetUp has failed, so the player may still be null here.
        if (mPlayer)
        {
            // The global player must let go of the unit before the base fixture takes the unit's
            // world down, or it would carry a stale pointer into the next test.
            mPlayer->SetControlledUnit(nullptr);
            mPlayer->SetRole(0);
        }
        mOverlay.reset();
        mMenus.reset();
        HudFixture::TearDown();
    }

    // A selected weapon of the unit's set, aimed at a screen point.
    cHudTestWeapon* AddAimed(bool primary, int group, float x, float y)
    {
        // The weapon is handed to the unit's set and is not deleted here; the returned pointer is
        // for changing its packs or lock later in the test.
        auto* weapon = new cHudTestWeapon(mUnit);
        // Starts loaded, 4 of 4, so a test that wants an empty pod has to say so with SetPacks(0,
        // 4).
        weapon->SetPacks(4, 4);
        mUnit->GetWeapons().AddWeapon(primary, weapon, group);
        mUnit->GetWeapons().SelectGroup(primary, 0, group);
        cWeaponAim& aim = weapon->GetAim();
        aim.mWeapon = weapon;
        // Both screen points get the same value, so the crosshair's place doesn't depend on which
        // of the two is read.
        aim.mScreenPoints[0] = aim.mScreenPoints[1] = VisVector_cl(x, y, 0.5f, 1.0f);
        return weapon;
    }

    // A mask's position is its top left corner. Comparing centres keeps the expected values equal
    // to the aim point whatever the size of the picture: a mask 64 wide at x 268 has its centre at
    // 300.
    static float CentreX(const VisScreenMask_cl& mask) { return mask.GetPosX() + mask.GetTargetWidth() * 0.5f; }
    static float CentreY(const VisScreenMask_cl& mask) { return mask.GetPosY() + mask.GetTargetHeight() * 0.5f; }

    cPlayer* mPlayer = nullptr;
    cPlayerHud* mGameHud = nullptr;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cGuiOverlay> mOverlay;
};
}

TEST_F(HudDisplays, TheCrosshairsFollowTheAimsAndTheRocketCrosshairShowsAnEmptyPod)
{
    AddAimed(true, 0, 300.0f, 200.0f);
    cHudTestWeapon* rockets = AddAimed(false, 0, 700.0f, 400.0f);
    rockets->SetPacks(0, 4);
    // The displays are fetched after the first Draw(), here and in most tests, because
    // GetDisplays() may return null until the HUD has made them.
    mGameHud->Draw();
    EXPECT_TRUE(mGameHud->IsShown());
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    EXPECT_TRUE(d.mCrosshair->IsVisible());
    EXPECT_FLOAT_EQ(CentreX(*d.mCrosshair), 300.0f);
    EXPECT_FLOAT_EQ(CentreY(*d.mCrosshair), 200.0f);
    EXPECT_FLOAT_EQ(d.mAimPoint[0], 300.0f) << "the primary aim is the HUD's";
    ASSERT_TRUE(d.mRocketCrosshair->IsVisible());
    EXPECT_STREQ(d.mRocketCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRocketNo.dds");
    EXPECT_FLOAT_EQ(CentreX(*d.mRocketCrosshair), 700.0f);

    // Fire on the empty pod: in the second half of the next second the normal texture shows.
    mGameHud->SetFrameTimeOverride(0.15f);
    mGameHud->SetSecondaryEmpty(true);
    mGameHud->Draw();
    EXPECT_STREQ(d.mRocketCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRocketNo.dds");
    for (int frame = 0; frame < 2; ++frame)
        mGameHud->Draw();
    EXPECT_STREQ(d.mRocketCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRocket.dds");
    // Each draw advances 0.15 s. This makes seven draws since the shot, 1.05 s in all, so the
    // flashing second is over and the empty pod's picture is back.
    for (int frame = 0; frame < 4; ++frame)
        mGameHud->Draw();
    EXPECT_STREQ(d.mRocketCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRocketNo.dds");

    // The gunner alone takes the gunner's pictures.
    mPlayer->SetRole(2);
    // A change of role shows at the next Draw(), with no new HUD needed. The bomb aim changes its
    // picture too, although no airstrike is selected.
    mGameHud->Draw();
    EXPECT_STREQ(d.mCrosshair->GetTextureFileName(), "data\\gui\\aim\\Crosshair_02.dds");
    EXPECT_STREQ(d.mBombAim->GetTextureFileName(), "data\\gui\\weapon\\bomb_aim_02.dds");
}

TEST_F(HudDisplays, AnAirstrikeHalfWayToItsLockShowsThreeTicksAndTheTracing)
{
    cHudTestWeapon* strike = AddAimed(false, 0, 640.0f, 360.0f);
    // A lock timer of 0.5 against a lock time of 1 is half way, which fills three of the ticks.
    strike->SetAirstrike(0.5f, 1.0f);
    mGameHud->Draw();
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    EXPECT_FALSE(d.mRocketCrosshair->IsVisible());
    EXPECT_TRUE(d.mBombAim->IsVisible());
    EXPECT_TRUE(d.mTracing->IsVisible()) << "n = 6 is even";
    int full = 0;
    for (const auto& tick : d.mTicks)
    {
        EXPECT_TRUE(tick->IsVisible());
        // The ticks are all visible during the lock; the picture tells a filled one from the rest,
        // so the pictures are counted and not the visible masks.
        full += std::strcmp(tick->GetTextureFileName(), "data\\gui\\weapon\\tr1.dds") == 0 ? 1 : 0;
    }
    EXPECT_EQ(full, 3);
    // The corners close in while the ticks show; the pod is loaded: white.
    EXPECT_FLOAT_EQ(CentreX(*d.mLockCorners[1]) - CentreX(*d.mLockCorners[0]), 44.0f);
    EXPECT_EQ(d.mBombAim->GetColor().GetGreen(), 255);
    strike->SetPacks(0, 4);
    mGameHud->Draw();
    EXPECT_EQ(d.mBombAim->GetColor().GetRed(), 211) << "an empty pod tints it red";
}

TEST_F(HudDisplays, TheRadarShowsMarkersOnItsRimOrAnimatedWithinRange)
{
    // The radar draws 0.025 pixels per unit of distance and its rim lies 67 pixels out. 2000 away
    // gives 50 pixels, inside the rim; 3000 would give 75, so that marker is held on the rim as an
    // arrow.
    mGameHud->SetMarker(2000.0f, 0.0f, 0.0f, 1, 0, -1);
    mGameHud->SetMarker(3000.0f, 0.0f, 0.0f, 2, 1, -1);
    mGameHud->Draw();
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    EXPECT_TRUE(d.mRadarBase->IsVisible());
    EXPECT_EQ(d.mRadarBase->GetOrder(), 800);
    EXPECT_EQ(d.mRadarCompass->GetOrder(), 780);
    ASSERT_GE(d.mRadarContactsUsed, 2);
    const VisScreenMask_cl* near = nullptr;
    const VisScreenMask_cl* far = nullptr;
    for (int i = 0; i < d.mRadarContactsUsed; ++i)
    {
        const VisScreenMask_cl* contact = d.mRadarContacts[static_cast<size_t>(i)].GetPtr();
        // Contacts are told apart by their picture, so the test doesn't rely on the order in which
        // the radar fills its slots.
        if (std::strstr(contact->GetTextureFileName(), "radar_objmarker"))
            near = contact;
        if (std::strstr(contact->GetTextureFileName(), "radar_direction"))
            far = contact;
    }
    ASSERT_NE(near, nullptr) << "2000 away: the objective picture";
    ASSERT_NE(far, nullptr) << "3000 away: the direction arrow";
    EXPECT_EQ(near->GetColor(), VColorRef(226, 50, 8));
    EXPECT_EQ(far->GetColor(), VColorRef(170, 222, 90));
    // The unit looks along its heading: a point ahead stands above the radar's centre.
    const float heading = mGameHud->GetDisplays()->mRadarCompass->GetRotation();
    // Rebuilds the expected place from the compass rotation around the radar's centre at (178,
    // 128). With a heading of 0, rx is 50 and ry is 0, so the marker stands at (178, 78), straight
    // above the centre.
    const float radians = heading * 3.14159265f / 180.0f;
    const float rx = 2000.0f * std::cos(radians) * 0.025f;
    const float ry = 2000.0f * std::sin(radians) * 0.025f;
    EXPECT_NEAR(CentreX(*near), 178.0f - ry, 1e-2f);
    EXPECT_NEAR(CentreY(*near), 128.0f - rx, 1e-2f);
    const float rimX = CentreX(*far) - 178.0f, rimY = CentreY(*far) - 128.0f;
    EXPECT_NEAR(std::sqrt(rimX * rimX + rimY * rimY), 67.0f, 1e-2f) << "on the rim";
}

TEST_F(HudDisplays, AnEnemyEnteringTheRadarCallsOutOnceAndAFriendlyMarkedAsEnemyIsRed)
{
    ASSERT_TRUE(TeamRelation_SetAttack(6, 1));
    ASSERT_TRUE(TeamRelation_SetAttack(1, 6));
    // The requests are compared with a count taken beforehand, and the first draw, with no other
    // unit made yet, must not add to it.
    const int before = mOverlay->GetVoiceEventRequests(3);
    mGameHud->Draw();
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(3), before);
    cAiUnit* enemy = MakeUnit("Enemy", VisVector_cl(1000.0f, 0.0f, 0.0f));
    cAiUnit* friendly = MakeUnit("Friendly", VisVector_cl(0.0f, 1000.0f, 0.0f));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(friendly, nullptr);
    friendly->mMarkerKind = 1;
    // The radar finds units through the grid, so units made by the test are entered in their cells
    // by hand before the next draw.
    for (cAiUnit* unit : {enemy, friendly})
        Registry()->GetUnitGrid()->UpdateCell(unit, unit->GetPosition(), unit->GetUnitGridCell());
    for (int frame = 0; frame < 3; ++frame)
        mGameHud->Draw();
    EXPECT_EQ(mOverlay->GetVoiceEventRequests(3), before + 1) << "once, not while it stays";
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    int red = 0;
    for (int i = 0; i < d.mRadarContactsUsed; ++i)
        red += d.mRadarContacts[static_cast<size_t>(i)]->GetColor() == VColorRef(226, 50, 8) ? 1 : 0;
    EXPECT_EQ(red, 2) << "the enemy and the friendly marked as a primary enemy";
}

TEST_F(HudDisplays, BlackoutAndCracksFollowTheCurvesAndACrackFadesOverASecond)
{
    // Displays() is used here because the curves have to be set before anything is drawn. Marking
    // them as read keeps the test's values in place.
    cPlayerHudDisplays& d = mGameHud->Displays();
    d.mCurvesRead = true;
    // Blackout from 50 % health down, to full at 0; cracks at 40 % and below.
    for (int i = 0; i < 11; ++i)
    {
        // The index is health lost in tenths. At a fifth of full health, 80 % is lost: index 8
        // gives (8 - 5) * 20 = 60, so the blackout's alpha is 0.6 * 255 = 153.
        d.mBlackoutCurve[i] = i <= 5 ? 0.0f : static_cast<float>(i - 5) * 20.0f;
        d.mBrokenGlassCurve[i] = 40.0f;
    }
    mGameHud->Draw();
    EXPECT_FALSE(d.mBlackout->IsVisible()) << "full health";
    EXPECT_EQ(d.mCracksStarted, 0);

    // A fifth of its (raised) maximum left.
    mUnit->SetBaseHP(100.0f);
    // A bonus of 400 % raises the maximum to 500 while the health stays at 100, which is the fifth
    // asserted below.
    mUnit->SetHPBonusPercent(400.0f);
    ASSERT_NEAR(mUnit->GetHP() / mUnit->GetMaxHP(), 0.2f, 1e-5f);
    mGameHud->SetFrameTimeOverride(0.25f);
    mGameHud->Draw();
    EXPECT_TRUE(d.mBlackout->IsVisible());
    EXPECT_NEAR(d.mBlackout->GetColor().GetAlpha(), 0.6f * 255.0f, 1.0f);
    EXPECT_EQ(d.mCracksStarted, 1) << "one crack a frame";
    // Seven draws with low health start only three cracks: the number of places limits them, not
    // the number of frames.
    for (int frame = 0; frame < 6; ++frame)
        mGameHud->Draw();
    EXPECT_EQ(d.mCracksStarted, 3) << "level 5 has three places";

    // Without the bonus the maximum is back at 100 and the unit is at full health, so cracks stop
    // being due and begin to fade. One draw of 0.25 s leaves them partly faded; three more
    // complete the second.
    mUnit->SetHPBonusPercent(0.0f);
    mGameHud->Draw();
    int live = 0;
    for (const auto& crack : d.mCracks)
        live += crack.mAlpha > 0.0f ? 1 : 0;
    EXPECT_EQ(live, 3) << "fading, not gone";
    for (int frame = 0; frame < 3; ++frame)
        mGameHud->Draw();
    live = 0;
    for (const auto& crack : d.mCracks)
        live += crack.mAlpha > 0.0f || crack.mMask->IsVisible() ? 1 : 0;
    EXPECT_EQ(live, 0) << "a second later";
    EXPECT_FALSE(d.mBlackout->IsVisible());
}

TEST_F(HudDisplays, TheReturnWarningFinishesItsPulse)
{
    mGameHud->SetMissionAreaWarning(true);
    mGameHud->SetFrameTimeOverride(0.1f);
    mGameHud->Draw();
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    EXPECT_TRUE(d.mReturnWarning->IsVisible());
    mGameHud->SetMissionAreaWarning(false);
    int frames = 0;
    // The limit of 20 frames ends the loop if the warning should never go out. The timer gains 0.2
    // a draw, twice the frame time: 0.2 after the first draw, then nine more to reach 2, where it
    // returns to 0.
    while (d.mReturnWarning->IsVisible() && frames < 20)
    {
        mGameHud->Draw();
        ++frames;
    }
    EXPECT_EQ(frames, 9) << "the timer runs on from 0.2 to 2";
    EXPECT_FLOAT_EQ(d.mReturnTimer, 0.0f);
}

TEST_F(HudDisplays, ACurveIsReadInPercentWithTheArgumentsSign)
{
    // The curve maps a percentage to itself, so results show the lookup alone. 0.25 falls half way
    // between entries 2 and 3 (20 and 30) and gives 25 %; 3 is held at the last entry; a value
    // that is no number gives 0.
    float curve[11];
    for (int i = 0; i < 11; ++i)
        curve[i] = static_cast<float>(i) * 10.0f;
    EXPECT_FLOAT_EQ(EvaluateHudCurve(curve, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(EvaluateHudCurve(curve, -0.5f), -0.5f);
    EXPECT_FLOAT_EQ(EvaluateHudCurve(curve, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ(EvaluateHudCurve(curve, std::nanf("")), 0.0f);
}

TEST_F(HudDisplays, OffScreenMissilesShowAtMostFourIndicatorsOnTheInsetBorder)
{
    VisRenderContext_cl* context = mGameHud->GetRenderContext();
    ASSERT_NE(context, nullptr);
    context->SetViewport(1280, 720);
    context->SetFieldOfView(90.0f, 0.0f);
    context->SetClipPlanes(1.0f, 10000.0f);
    // The camera at the origin looks along +x, so a positive x is ahead of it and a negative x
    // behind.
    context->SetCamera(VisVector_cl(0.0f, 0.0f, 0.0f), VisMatrix3x3_cl());
    // One ahead in view; five behind the camera.
    mGameHud->AddIncomingMissile(VisVector_cl(500.0f, 0.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        mGameHud->AddIncomingMissile(VisVector_cl(-500.0f, static_cast<float>(i) * 10.0f, 0.0f));
    mGameHud->Draw();
    cPlayerHudDisplays& d = *mGameHud->GetDisplays();
    int shown = 0;
    // A slot may hold no mask, since indicators are made when first needed, so the pointer is
    // tested before its visibility.
    for (const auto& indicator : d.mMissileIndicators)
        if (indicator && indicator->IsVisible())
        {
            ++shown;
            EXPECT_FLOAT_EQ(CentreY(*indicator), 720.0f - 64.0f) << "behind: on the bottom edge of the inset";
            EXPECT_EQ(indicator->GetOrder(), 1010);
        }
    EXPECT_EQ(shown, 4);
    // The missile in view was added first and leaves the first slot unshown, so the four
    // indicators belong to missiles behind the camera.
    EXPECT_FALSE(d.mMissileIndicators[0] && d.mMissileIndicators[0]->IsVisible()) << "the one in view";
    context->ClearCamera();
}
