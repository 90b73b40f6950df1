/*
 * Draws a HUD of the fixture's own under different units, roles, camera views, levels and weapon
 * heats, and reads back which masks are visible, where they stand and which picture they carry.
 * The HudViews tests share one path: change the player, camera, level or weapon, call Draw, then
 * look at the displays. The camera view comes from the player's chase camera, which LookThrough
 * makes on first use and keeps, and the aims come from weapons that ArmAimed puts on the
 * helicopter. The players, the current level and the text screen size live outside the fixture, so
 * TearDown clears or restores them.
 */
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankDriver.h"
#include "states/cGameState.h"
#include "mission/cLevelTable.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"
#include "ui/TextBlock.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "ui/cPlayerHudDisplays.h"
#include "weapons/WeaponTestSupport.h"
#include "weapons/cWeaponAim.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VisScreenMask_cl.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// A helicopter class with a view of each style and one whose turbo never runs.
constexpr const char* VIEW_SETTINGS = R"(
HudHeli.mHeliID = 1
HudHeli.Camera_1_Translation = -900/0/300
HudHeli.Camera_2_Translation = -300/0/50
HudHeli.Camera_2_CameraGUI = Gunner
HudHeli.Camera_3_Translation = -300/0/50
HudHeli.Camera_3_CameraGUI = Sniper
HudHeli.Camera_4_Translation = -300/0/50
HudHeli.Camera_4_CameraGUI = Satellite
HudSlowHeli.mHeliID = 2
HudSlowHeli.mTurboUseTime = 0
)";

// A weapon whose heat the test sets.
class cViewTestWeapon : public cTestWeapon
{
public:
    explicit cViewTestWeapon(cAiUnit* owner) : cTestWeapon(owner, "Ballistic") {}
    void SetHeat(float heat) { mHeat = heat; }
};

// The game's first player flies a helicopter of the views' class, both roles, with the menus
// and the overlay up; a HUD of the test's own on a 1280 x 720 screen.
class HudViews : public AiUnitFixture
{
protected:
    HudViews() : AiUnitFixture(VIEW_SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        SetTextScreenFallbackSize(1280, 720);
        // Kept because the vignette test moves the current level through the whole campaign;
        // TearDown puts this one back.
        mLevelBefore = cGameState::GetCurrentLevel();
        mMenus = std::make_unique<cMenuSystem>();
        mOverlay = std::make_unique<cGuiOverlay>();
        mHeli = MakeHeli("HudHeli");
        ASSERT_NE(mHeli, nullptr);
        // Role 3 both flies and guns, so the pilot's and the gunner's displays can be tested
        // without changing it.
        Player().SetRole(3);
        Player().SetControlledUnit(mHeli);
        mHud = std::make_unique<cPlayerHud>();
        mHud->SetPlayer(&Player());
        // Each draw counts as 0.05 seconds, which the satellite view's blinking sign relies on for
        // its frame count.
        mHud->SetFrameTimeOverride(0.05f);
    }

    void TearDown() override
    {
        MyGameManager::GlobalManager().ClearPlayers();
        // Taken down in the reverse of the order in which SetUp made them: the HUD before the
        // overlay and the menus.
        mHud.reset();
        mOverlay.reset();
        mMenus.reset();
        cGameState::SetCurrentLevel(mLevelBefore);
        SetTextScreenFallbackSize(0, 0);
        VisFile_cl::Get().RemoveAllDataDirectories();
        AiUnitFixture::TearDown();
    }

    static cPlayer& Player() { return *MyGameManager::GlobalManager().GetPlayer(0); }

    cHeliAI* MakeHeli(const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.team = "Player";
        desc.position = VisVector_cl(0.0f, 0.0f, 1000.0f);
        desc.settingsKey = settingsKey;
        auto* heli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        // The turbo test writes the charge straight into the driver, so a helicopter made without
        // one gets it here. Null is returned when the unit could not be made as a helicopter.
        if (heli && !heli->GetHeliDriver())
            heli->SetDriver(std::make_unique<cHeliDriver>(*heli));
        return heli;
    }

    // The player's chase camera on the helicopter, in its view of that index (0 normal,
    // 1 gunner, 2 sniper, 3 satellite); the first look starts the level, which makes it.
    void LookThrough(int view)
    {
        // The camera is kept between calls. A test that resets the player must also clear this
        // pointer, or the next call would use a camera that is gone.
        if (!mCamera)
        {
            Player().Init();
            mCamera = Player().GetTPSCamera();
            ASSERT_NE(mCamera, nullptr);
            // One setting for each Camera_N block in VIEW_SETTINGS. Views count from 0 and the
            // blocks from 1, so view 1 is Camera_2, the gunner's.
            ASSERT_EQ(mCamera->GetSettingCount(), 4);
        }
        mCamera->SelectCameraSetting(view, true);
    }

    // Selected weapons aimed at screen points: a gun and a rocket pod with packs; the gun.
    cViewTestWeapon* ArmAimed()
    {
        // Puts a new weapon into slot 0 of the primary or secondary weapons, selects it, and gives
        // it a fixed aim in place of one worked out from the world.
        auto aimed = [&](bool primary, float x, float y) {
            auto* weapon = new cViewTestWeapon(mHeli);
            // The pointer is handed over to the unit's weapons, and nothing here deletes it.
            mHeli->GetWeapons().AddWeapon(primary, weapon, 0);
            mHeli->GetWeapons().SelectGroup(primary, 0, 0);
            cWeaponAim& aim = weapon->GetAim();
            aim.mWeapon = weapon;
            // Both points get the same value, so the aim has one definite place on the screen
            // whichever of them is used.
            aim.mScreenPoints[0] = aim.mScreenPoints[1] = VisVector_cl(x, y, 0.5f, 1.0f);
            return weapon;
        };
        cViewTestWeapon* gun = aimed(true, 300.0f, 200.0f);
        aimed(false, 700.0f, 400.0f);
        // Only the gun is returned, since its heat is what the sniper view's reload gauge shows.
        return gun;
    }

    const cLevelInfo* mLevelBefore = nullptr;
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cGuiOverlay> mOverlay;
    cPlayerTPSGameCamera* mCamera = nullptr;   // the player's
    std::unique_ptr<cPlayerHud> mHud;
    cHeliAI* mHeli = nullptr;
};

// Returns the visible turbo picture's level, or -1 when none is shown. A second visible picture is
// reported as a failure, but the search goes on and returns the highest.
int ShownTurboLevel(const cPlayerHud& hud)
{
    int shown = -1;
    for (int level = 0; level < cPlayerHud::TURBO_LEVELS; ++level)
        if (hud.GetTurboMask(level)->IsVisible())
        {
            EXPECT_EQ(shown, -1) << "one picture at a time";
            shown = level;
        }
    return shown;
}
}

TEST(HudTurboLevel, WholeFifthsOfTheChargeClamped)
{
    // The charge times five, rounded down and held within 0 to 5: 0.39 gives 1.95, so 1, while 1.7
    // gives 8.5 and stops at 5. The value 1.0e30 needs the limit before the change to int, which
    // could not hold it. NaN and infinity both count as empty, so infinity gives 0 and not 5.
    const struct
    {
        float charge;
        int level;
    } cases[] = {
        {0.0f, 0},   {0.19f, 0}, {0.2f, 1},  {0.39f, 1}, {0.4f, 2},  {0.6f, 3},
        {0.8f, 4},   {0.99f, 4}, {1.0f, 5},  {1.7f, 5},  {-0.3f, 0}, {1.0e30f, 5},
        {std::numeric_limits<float>::quiet_NaN(), 0},    {std::numeric_limits<float>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cPlayerHud::TurboLevel(c.charge), c.level) << c.charge;
}

TEST_F(HudViews, TheTurboMeterShowsThePilotsChargeInFifths)
{
    cHeliAI* slow = MakeHeli("HudSlowHeli");
    ASSERT_NE(slow, nullptr);
    cAiUnit* soldier = MakeUnit("Player", VisVector_cl(0.0f, 500.0f, 0.0f));
    ASSERT_NE(soldier, nullptr);
    // Roles 1 and 3 fly and see the meter, role 2 does not. A charge of 0.5 is 2.5 fifths and
    // shows picture 2. The soldier has a flying role but no turbo, so no picture is expected.
    const struct
    {
        cAiUnit* unit;
        int role;
        float charge;
        int shown;   // -1: none
    } cases[] = {
        {mHeli, 3, 1.0f, 5},  {mHeli, 1, 0.2f, 1}, {mHeli, 1, 0.19f, 0}, {mHeli, 1, 0.5f, 2},
        {slow, 1, 1.0f, 0},   // a class whose turbo never runs: always the empty picture
        {mHeli, 2, 1.0f, -1}, // the gunner does not fly
        {soldier, 3, 1.0f, -1},
    };
    for (const auto& c : cases)
    {
        // Skipped for the soldier, who has no helicopter driver to hold a charge.
        if (auto* heli = dynamic_cast<cHeliAI*>(c.unit))
            heli->GetHeliDriver()->mTurboCharge = c.charge;
        Player().SetRole(c.role);
        Player().SetControlledUnit(c.unit);
        mHud->Draw();
        ASSERT_TRUE(mHud->IsShown());
        // Calling the meter directly makes it decide for itself whether to show, so the -1 cases
        // do not pass merely because Draw never reached it.
        mHud->DrawTurboMeter();   // the gunner's frame leaves it out
        EXPECT_EQ(ShownTurboLevel(*mHud), c.shown) << "role " << c.role << " charge " << c.charge;
    }
    // A hidden HUD hides the meter.
    Player().SetRole(1);
    Player().SetControlledUnit(mHeli);
    mHud->SetShown(false);
    mHud->Draw();
    EXPECT_EQ(ShownTurboLevel(*mHud), -1);
}

TEST_F(HudViews, AScriptedPathOrAStandingTankPutsTheAimsOnRails)
{
    EXPECT_FALSE(cPlayerHud::IsLocalPlayerOnScriptedPath()) << "a helicopter flying free";
    // The aims need selected weapons with screen points, or there would be no crosshair whose
    // picture could change.
    ArmAimed();
    mHud->Draw();
    cPlayerHudDisplays& d = *mHud->GetDisplays();
    EXPECT_STREQ(d.mCrosshair->GetTextureFileName(), "data\\gui\\aim\\Crosshair.dds");

    // Marking the current path move as active stands for a script flying the helicopter, without
    // building a path.
    mHeli->GetPathMove().Current().mActive = 1;
    EXPECT_TRUE(cPlayerHud::IsLocalPlayerOnScriptedPath());
    mHud->Draw();
    EXPECT_STREQ(d.mCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRailmode.dds");
    EXPECT_STREQ(d.mRocketCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRocketRailmode.dds");
    Player().SetRole(2);
    mHud->Draw();
    EXPECT_STREQ(d.mCrosshair->GetTextureFileName(), "data\\gui\\aim\\CrosshairRailmode_02.dds")
        << "the co-op gunner's rail picture";
    // Switched off again so that the later cases rest on the unit now controlled and not on this
    // path.
    mHeli->GetPathMove().Current().mActive = 0;

    cUnitDesc desc;
    desc.className = "cTankAI";
    desc.team = "Player";
    auto* tank = dynamic_cast<cTankAI*>(MakeUnit(desc));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->GetTankDriver(), nullptr);
    Player().SetControlledUnit(tank);
    EXPECT_TRUE(cPlayerHud::IsLocalPlayerOnScriptedPath()) << "a tank without a route stands held";
    cRoutePoint point;
    // One default point is enough: it is having a route at all that frees the tank, not where the
    // route leads.
    ASSERT_TRUE(tank->GetTankDriver()->GetRoute().AddPoint(point));
    EXPECT_FALSE(cPlayerHud::IsLocalPlayerOnScriptedPath()) << "a tank on its route";

    Player().SetControlledUnit(MakeUnit("Player", VisVector_cl(0.0f, 500.0f, 0.0f)));
    EXPECT_FALSE(cPlayerHud::IsLocalPlayerOnScriptedPath()) << "a soldier";
    Player().SetControlledUnit(nullptr);
    EXPECT_FALSE(cPlayerHud::IsLocalPlayerOnScriptedPath()) << "no unit";
}

TEST_F(HudViews, TheCameraViewsStyleChoosesTheAims)
{
    // Both weapons stay armed through all the views, so an aim that is missing below was hidden by
    // the view's style and not for want of a weapon.
    ArmAimed();
    const struct
    {
        int view;
        bool crosshair;
        bool gunnerAim1;
        bool rocket;
        bool gunnerAim2;
    } cases[] = {
        {cPlayerHud::VIEW_NORMAL, true, false, true, false},
        {cPlayerHud::VIEW_GUNNER, false, true, false, true},
        {cPlayerHud::VIEW_SNIPER, false, false, false, false},
        {cPlayerHud::VIEW_SATELLITE, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        LookThrough(c.view);
        // Confirms that the settings really gave this view its style; otherwise the visibility
        // checks would be testing the wrong row.
        ASSERT_EQ(mHud->GetViewStyle(), c.view);
        mHud->Draw();
        const cPlayerHudDisplays& d = *mHud->GetDisplays();
        EXPECT_EQ(d.mCrosshair->IsVisible(), c.crosshair) << "view " << c.view;
        EXPECT_EQ(d.mGunnerAim[0]->IsVisible(), c.gunnerAim1) << "view " << c.view;
        EXPECT_EQ(d.mRocketCrosshair->IsVisible(), c.rocket) << "view " << c.view;
        EXPECT_EQ(d.mGunnerAim[1]->IsVisible(), c.gunnerAim2) << "view " << c.view;
        if (c.gunnerAim1)
        {
            const VisScreenMask_cl& aim = *d.mGunnerAim[0];
            // A mask's position is its top left corner, so half its size is added to get the
            // centre, which must lie on the point ArmAimed set.
            EXPECT_FLOAT_EQ(aim.GetPosX() + aim.GetTargetWidth() * 0.5f, 300.0f) << "on the primary aim";
            EXPECT_FLOAT_EQ(aim.GetPosY() + aim.GetTargetHeight() * 0.5f, 200.0f);
        }
    }
    // The level over, the player has no camera left to look through.
    Player().SetControlledUnit(nullptr);
    Player().Reset();
    // Reset takes the player's camera away, so the kept pointer must not be used after it.
    mCamera = nullptr;
    EXPECT_EQ(mHud->GetViewStyle(), cPlayerHud::VIEW_NORMAL) << "without a camera";
}

TEST_F(HudViews, TheVignetteCoversTheViewExceptOnCampaignLevelsThreeFiveAndNine)
{
    // The campaign rows are read from this table, so it has to be filled before the loop.
    ASSERT_TRUE(cLevelTable::SetGameLevels());
    const cPlayerHudDisplays* d = nullptr;
    int without = 0;
    for (int row = cLevelTable::CAMPAIGN_FIRST_ROW; row <= cLevelTable::CAMPAIGN_LAST_ROW; ++row)
    {
        cGameState::SetCurrentLevel(GetLevelInfo(row));
        // The row is not passed on; with null the number has to come from the level that was just
        // made current.
        const int campaign = GetLevelCampaignNumber(nullptr);
        const bool allowed = campaign != 3 && campaign != 5 && campaign != 9;
        EXPECT_EQ(cPlayerHud::IsVignetteAllowed(), allowed) << campaign;
        mHud->Draw();
        d = mHud->GetDisplays();
        EXPECT_EQ(d->mVignette->IsVisible(), allowed) << "campaign level " << campaign;
        without += d->mVignette->IsVisible() ? 0 : 1;
    }
    // Makes sure the loop really met levels 3, 5 and 9. If the numbers never took those values,
    // each check inside it would still pass.
    EXPECT_EQ(without, 3);
    cGameState::SetCurrentLevel(nullptr);
    EXPECT_TRUE(cPlayerHud::IsVignetteAllowed()) << "a level outside the campaign";
    mHud->Draw();
    // The displays pointer from the loop's last draw is still in use here and in the checks below.
    EXPECT_FLOAT_EQ(d->mVignette->GetTargetWidth(), 1280.0f) << "the whole view";
    EXPECT_FLOAT_EQ(d->mVignette->GetTargetHeight(), 720.0f);

    // The normal view keeps it while the player hides the HUD; a gunner view only with its
    // displays.
    mHud->SetShown(false);
    mHud->Draw();
    EXPECT_TRUE(d->mVignette->IsVisible()) << "normal view, HUD hidden by the player";
    LookThrough(cPlayerHud::VIEW_GUNNER);
    mHud->Draw();
    EXPECT_FALSE(d->mVignette->IsVisible()) << "gunner view, HUD hidden";
    mHud->SetShown(true);
    mHud->Draw();
    EXPECT_TRUE(d->mVignette->IsVisible()) << "gunner view, HUD shown";
}

TEST_F(HudViews, EachViewStyleShowsItsOwnFrame)
{
    // The gun is kept because its heat drives the reload gauge further down.
    cViewTestWeapon* gun = ArmAimed();
    const struct
    {
        int view;
        bool gunner, sniper, satellite;
    } cases[] = {
        {cPlayerHud::VIEW_NORMAL, false, false, false},
        {cPlayerHud::VIEW_GUNNER, true, false, false},
        {cPlayerHud::VIEW_SNIPER, false, true, false},
        {cPlayerHud::VIEW_SATELLITE, false, false, true},
    };
    for (const auto& c : cases)
    {
        LookThrough(c.view);
        mHud->Draw();
        const cPlayerHudDisplays& d = *mHud->GetDisplays();
        EXPECT_EQ(d.mGunnerBackground->IsVisible(), c.gunner) << "view " << c.view;
        // Gadgets 3 and 4, at indices 2 and 3, are not checked view by view; the end of the test
        // only checks that they hide with the HUD.
        for (int i : {0, 1, 4})
            EXPECT_EQ(d.mGunnerGadgets[i]->IsVisible(), c.gunner) << "view " << c.view << " gadget " << i + 1;
        EXPECT_EQ(d.mSniperForeground->IsVisible(), c.sniper) << "view " << c.view;
        EXPECT_EQ(d.mSniperReload->IsVisible(), c.sniper) << "view " << c.view;
        EXPECT_EQ(d.mSatelliteBackground->IsVisible(), c.satellite) << "view " << c.view;
        EXPECT_EQ(d.mSatelliteText->IsVisible(), c.satellite) << "view " << c.view;
        EXPECT_EQ(d.mSatelliteGadgets[1]->IsVisible(), c.satellite) << "view " << c.view;
    }
    const cPlayerHudDisplays& d = *mHud->GetDisplays();

    // Sniper: the reload gauge's picture by the gun's heat, seventeenths rounded down.
    LookThrough(cPlayerHud::VIEW_SNIPER);
    // Taken as seventeenths of the cooling that is left, heat 0.5 gives 17 x 0.5 = 8.5, so picture
    // 8, and 0.95 gives 0.85, so picture 0. Heat 0 would give 17 and stops at 16, the last
    // picture, and so does a heat below zero.
    const struct
    {
        float heat;
        const char* picture;
    } reloads[] = {{0.0f, "16"}, {0.5f, "8"}, {0.95f, "0"}, {1.0f, "0"}, {-1.0f, "16"}};
    for (const auto& r : reloads)
    {
        gun->SetHeat(r.heat);
        mHud->Draw();
        EXPECT_EQ(std::string(d.mSniperReload->GetTextureFileName()),
                  std::string("data\\gui\\camera\\sniper_reload\\sniper_reload_") + r.picture + ".dds")
            << "heat " << r.heat;
    }

    // Satellite: the live sign shows in the odd seconds of its doubled clock (0.1 a frame);
    // the gadgets stand 250 either side and follow the camera's look.
    LookThrough(cPlayerHud::VIEW_SATELLITE);
    // Twenty frames of 0.1 make two seconds of that clock, one lit and one dark, so about ten
    // frames show the sign. One frame either way is allowed for where the count begins.
    int liveFrames = 0;
    for (int frame = 0; frame < 20; ++frame)
    {
        mHud->Draw();
        liveFrames += d.mSatelliteLive->IsVisible() ? 1 : 0;
    }
    EXPECT_NEAR(liveFrames, 10, 1);
    // The look is 30 / 150 = 0.2 of its range, which moves the left gadget by -320 x 0.2 / 2 = -32
    // pixels once the HUD draws again.
    mCamera->AddLookOffset(30.0f, 0.0f);   // a fifth of the 150-degree range
    mHud->Draw();
    const VisScreenMask_cl& left = *d.mSatelliteGadgets[0];
    const VisScreenMask_cl& right = *d.mSatelliteGadgets[1];
    EXPECT_NEAR(left.GetPosX() + left.GetTargetWidth() * 0.5f, 640.0f - 250.0f, 0.01f);
    EXPECT_NEAR(right.GetPosX() + right.GetTargetWidth() * 0.5f, 640.0f + 250.0f, 0.01f);
    EXPECT_NEAR(left.GetPosY() + left.GetTargetHeight() * 0.5f, 360.0f - 32.0f, 0.01f) << "-320 x 0.2, halved";
    // Only the first look angle was changed. It moves the left gadget, while the right one stays
    // at the middle height of 360.
    EXPECT_NEAR(right.GetPosY() + right.GetTargetHeight() * 0.5f, 360.0f, 0.01f);

    // Gunner: the compass strip is five texture widths from the heading.
    LookThrough(cPlayerHud::VIEW_GUNNER);
    mHud->Draw();
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    d.mGunnerGadgets[4]->GetTextureRange(u0, v0, u1, v1);
    // Only the width of the range is checked, because where it starts depends on the heading.
    EXPECT_FLOAT_EQ(u1 - u0, 5.0f);
    d.mGunnerGadgets[0]->GetTextureRange(u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(v1 - v0, 0.5f) << "half the gadget's picture";

    // Hidden HUD: no frame.
    mHud->SetShown(false);
    mHud->Draw();
    EXPECT_FALSE(d.mGunnerBackground->IsVisible());
    // These two are not covered by the loop above, so this is where their hiding is checked.
    EXPECT_FALSE(d.mGunnerGadgets[2]->IsVisible());
    EXPECT_FALSE(d.mGunnerGadgets[3]->IsVisible());
}
