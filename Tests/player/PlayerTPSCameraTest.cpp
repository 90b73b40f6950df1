#include "player/PlayerHeliFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "core/cMersenneTwister.h"
#include "core/cProfile.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <memory>

namespace
{
// A helicopter class with four camera settings: a chase view, a rail view that shakes the
// picture not the camera, a winch view, and a view the driver alone may not take.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.mTurnSpeedMax = 50
Heli.Camera_1_Translation = -900/0/300
Heli.Camera_1_Target = 0/0/100
Heli.Camera_1_TurnSpeedHorizontal = 100
Heli.Camera_2_Translation = -500/0/100
Heli.Camera_2_CameraShake = RailMode
Heli.Camera_3_Translation = -300/0/-200
Heli.Camera_3_ActionMode = 9
Heli.Camera_4_Translation = -100/0/0
Heli.Camera_4_PlayerRoleMask = 4
Player.Camera.ChangeSpeed = 0.1
Player.Camera.ChangeSpeedWinch = 0.25
PlayerHack.ZoomModeTurnMultiplier = 0.5
Player.Control.Sensitivity = 100
)";

class PlayerTPSCamera : public PlayerHeliFixture
{
protected:
    PlayerTPSCamera() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        if (HasFatalFailure())
            return;
        mCamera = std::make_unique<cPlayerTPSGameCamera>(&Player());
        mCamera->AttachUnit(mHeli);
        ASSERT_EQ(mCamera->GetSettingCount(), 4);
    }

    void TearDown() override
    {
        mCamera.reset();
        PlayerHeliFixture::TearDown();
    }

    // The turn stick held to the left until the player's turn input is full.
    static void HoldTurnLeft()
    {
        Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
        Player().SetInputBlocked(false);
        ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_LEFT, true));
        for (int i = 0; i < 20 && Player().GetMouseTurnV() < 1.0f; ++i)
            Player().StepInput();
        ASSERT_FLOAT_EQ(Player().GetMouseTurnV(), 1.0f);
    }

    // The first step after a long pause lines the look up with the unit again.
    void Settle() { mCamera->StepUpdate(); }

    static float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

    std::unique_ptr<cPlayerTPSGameCamera> mCamera;
};

TEST_F(PlayerTPSCamera, ASettingChangeBlendsOverTenStepsAlongTheCosineEase)
{
    EXPECT_EQ(mCamera->GetCurrentSetting(), 0);
    mCamera->SelectCameraSetting(1, false);
    EXPECT_EQ(mCamera->GetCurrentSetting(), 0) << "not applied: it blends";
    EXPECT_FLOAT_EQ(mCamera->GetModeChangeBlend(), 0.0f);
    for (int step = 1; step <= 9; ++step)
    {
        mCamera->StepUpdate();
        EXPECT_EQ(mCamera->GetCurrentSetting(), 0) << step;
        const float progress = mCamera->GetBlend();
        EXPECT_NEAR(mCamera->GetModeChangeBlend(), (1.0f - std::cos(3.14159265f * progress)) / 2.0f, 1e-5f) << step;
        if (step == 5)
        {
            EXPECT_NEAR(mCamera->GetModeChangeBlend(), 0.5f, 1e-5f);
        }
    }
    mCamera->StepUpdate();
    EXPECT_EQ(mCamera->GetCurrentSetting(), 1) << "ten additions of 0.1 pass 1";
    EXPECT_EQ(mCamera->GetNextSetting(), 1);
    EXPECT_FLOAT_EQ(mCamera->GetBlend(), 0.0f);

    // Into the winch view the winch speed runs: four quarters reach 1, the fifth passes it.
    mCamera->SelectCameraSetting(2, false);
    for (int step = 0; step < 4; ++step)
        mCamera->StepUpdate();
    EXPECT_EQ(mCamera->GetCurrentSetting(), 1);
    mCamera->StepUpdate();
    EXPECT_EQ(mCamera->GetCurrentSetting(), 2);

    // Out of range is ignored; -1 picks the next setting of the unit's mode the role may take.
    mCamera->SelectCameraSetting(4, true);
    EXPECT_EQ(mCamera->GetNextSetting(), 2);
    mCamera->SelectCameraSetting(-1, true);
    EXPECT_EQ(mCamera->GetCurrentSetting(), 0) << "setting 3 is the winch's, setting 4 a gunner's";
}

TEST_F(PlayerTPSCamera, TheLookTurnsNoFasterThanMostOfTheHelicoptersTurnAndSlowsWhenZoomed)
{
    HoldTurnLeft();
    Settle();
    struct cCase
    {
        float zoom;
        float degreesPerStep;
    };
    // 100 degrees a second asked, 95 % of the class's 50 allowed: 47.5; fully zoomed the
    // turn factor is the zoom multiplier 0.5.
    const cCase cases[] = {{0.0f, 0.05f * 47.5f}, {1.0f, 0.05f * 47.5f * 0.5f}, {0.75f, 0.05f * 47.5f * 0.5f}};
    for (const cCase& c : cases)
    {
        mCamera->SetZoom(c.zoom);
        const float before = mCamera->GetLookYaw();
        mCamera->StepUpdate();
        EXPECT_NEAR(Wrap(mCamera->GetLookYaw() - before), c.degreesPerStep, 1e-3f) << "zoom " << c.zoom;
    }
}

TEST_F(PlayerTPSCamera, TheFieldOfViewWidensOnScreensWiderThanSixteenByNine)
{
    struct cCase
    {
        int width;
        int height;
        bool split;
        float expected;
    };
    const cCase cases[] = {
        {2560, 1080, false, 75.2f}, {1280, 1024, false, 60.0f}, {1920, 1080, false, 60.0f},
        {1280, 720, true, 36.0f},   {0, 720, false, 60.0f},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(cPlayerTPSGameCamera::WidenFieldOfView(60.0f, c.width, c.height, c.split), c.expected, 0.05f)
            << c.width << " x " << c.height;
}

TEST_F(PlayerTPSCamera, GroundClearanceFollowsCloseSamplesHalfWayAndFarOnesMostOfTheWay)
{
    struct cCase
    {
        float previous;
        float sample;
        float expected;
    };
    const cCase cases[] = {{200.0f, 30.0f, 115.0f}, {200.0f, 100.0f, 112.5f}, {0.0f, 49.0f, 24.5f}, {0.0f, 50.0f, 43.75f}};
    for (const cCase& c : cases)
        EXPECT_FLOAT_EQ(cPlayerTPSGameCamera::SmoothGroundClearance(c.previous, c.sample), c.expected) << c.sample;
    EXPECT_FLOAT_EQ(mCamera->GetGroundClearance(), 200.0f) << "a reset starts high";
}

TEST_F(PlayerTPSCamera, AShakeFadesOverItsTwentyStepsAndTheRailViewLeavesTheCameraStill)
{
    for (const auto& bad : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{-1.0f, 1.0f}, std::pair{NAN, 1.0f}})
        mCamera->AddCameraShake(bad.first, bad.second, 0, 0);
    EXPECT_EQ(mCamera->GetShakeCount(), 0);

    mCamera->AddCameraShake(2.0f, 1.0f, 0, 0);
    float amplitude = 2.0f;
    float remaining = 1.0f;
    bool moved = false;
    for (int step = 1; step < 20; ++step)
    {
        mCamera->StepUpdate();
        ASSERT_EQ(mCamera->GetShakeCount(), 1) << step;
        const VisVector_cl& offset = mCamera->GetRawShakeOffset();
        for (const float axis : {offset.x, offset.y, offset.z})
            EXPECT_LE(std::fabs(axis), amplitude + 1e-4f) << step;
        moved = moved || offset.x != 0.0f;
        remaining -= 0.05f;
        amplitude -= amplitude * 0.05f / remaining;
    }
    EXPECT_TRUE(moved);
    EXPECT_LT(amplitude, 0.11f) << "down to a twentieth by the last step";
    mCamera->StepUpdate();
    EXPECT_EQ(mCamera->GetShakeCount(), 0) << "gone after 20 steps";
    EXPECT_FLOAT_EQ(mCamera->GetRawShakeOffset().x, 0.0f);

    // The normal view moves the camera by the whole shake; the rail view hands it all on.
    mCamera->AddCameraShake(2.0f, 1.0f, 0, 0);
    mCamera->StepUpdate();
    EXPECT_NE(mCamera->GetPosition().x, -900.0f);
    EXPECT_FLOAT_EQ(mCamera->GetShakeOffset().x, 0.0f) << "nothing left for others to apply";

    mCamera->SelectCameraSetting(1, true);
    mCamera->StepUpdate();
    mCamera->AddCameraShake(2.0f, 1.0f, 0, 0);
    mCamera->StepUpdate();
    EXPECT_FLOAT_EQ(mCamera->GetPosition().x, -500.0f);
    EXPECT_FLOAT_EQ(mCamera->GetPosition().z, 100.0f);
    EXPECT_FLOAT_EQ(mCamera->GetShakeOffset().x, mCamera->GetRawShakeOffset().x);
    EXPECT_NE(mCamera->GetRawShakeOffset().GetLength(), 0.0f);
}

// The shake is this peer's view only: the numbers the units draw after it are the ones they
// would have drawn without it.
TEST_F(PlayerTPSCamera, AShakeLeavesTheGamesSharedRandomNumbersAlone)
{
    mCamera->AddCameraShake(2.0f, 1.0f, 0, 0);
    cMersenneTwister untouched = cMersenneTwister::Global();
    for (int step = 0; step < 5; ++step)
        mCamera->StepUpdate();
    EXPECT_NE(mCamera->GetRawShakeOffset().GetLength(), 0.0f);
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(cMersenneTwister::Global().NextUInt32(), untouched.NextUInt32()) << draw;
}

TEST_F(PlayerTPSCamera, ShakePresetsComeFromTheCurrentViewsShakeKind)
{
    struct cCase
    {
        int setting;
        int preset;
        float first;
        float second;
    };
    const cCase cases[] = {{0, 0, 0.0f, 0.0f}, {0, 1, 1.5f, 0.6f}, {0, 6, 1.3f, 0.6f},
                           {1, 0, 0.1f, 0.05f}, {1, 5, 1.5f, 0.15f}};
    for (const cCase& c : cases)
    {
        mCamera->SelectCameraSetting(c.setting, true);
        float first = -1.0f;
        float second = -1.0f;
        cGameCamera& base = *mCamera;
        switch (c.preset)
        {
        case 0: base.GetShakePreset0(first, second); break;
        case 1: base.GetShakePreset1(first, second); break;
        case 5: base.GetShakePreset5(first, second); break;
        default: base.GetShakePreset6(first, second); break;
        }
        EXPECT_FLOAT_EQ(first, c.first) << c.setting << "/" << c.preset;
        EXPECT_FLOAT_EQ(second, c.second) << c.setting << "/" << c.preset;
    }
}

TEST_F(PlayerTPSCamera, AResultThatIsNoNumberKeepsTheLastStepsValue)
{
    mCamera->StepUpdate();
    const float fov = mCamera->GetViewFov();
    const float yaw = mCamera->GetLookYaw();
    mCamera->SetZoom(NAN);
    mCamera->AddLookOffset(NAN, INFINITY);
    mCamera->StepUpdate();
    EXPECT_FLOAT_EQ(mCamera->GetViewFov(), fov);
    EXPECT_TRUE(std::isfinite(mCamera->GetLookYaw()));
    EXPECT_TRUE(std::isfinite(mCamera->GetLookPitch()));
    EXPECT_NEAR(mCamera->GetLookYaw(), yaw, 1e-3f);
}

TEST_F(PlayerTPSCamera, AsTheMissionsActiveCameraItPlacesTheMainViewBehindTheHelicopter)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->mActiveCamera = mCamera.get();
    // What an earlier play frame of the process left stays: this frame is no play frame.
    const std::string lastPlayCamera = cMission::GetLastFrameCameraName();
    mCamera->StepUpdate();
    mCamera->StepUpdate();
    mission->FrameUpdateCameras();
    const VisVector_cl placed = Vision::GetMainCameraPosition();
    EXPECT_FLOAT_EQ(placed.x, mCamera->GetRenderPosition().x);
    EXPECT_FLOAT_EQ(placed.z, mCamera->GetRenderPosition().z);
    // 900 back and 300 up of a look-at point 100 above the helicopter.
    const VisVector_cl fromHeli = placed - mHeli->GetPosition();
    EXPECT_NEAR(fromHeli.GetLength(), std::sqrt(900.0f * 900.0f + 400.0f * 400.0f), 20.0f);
    EXPECT_NEAR(fromHeli.z, 400.0f, 20.0f);
    EXPECT_EQ(cMission::GetLastFrameCameraName(), lastPlayCamera) << "only play frames are remembered";
    mCamera.reset();
    EXPECT_EQ(mission->mActiveCamera, nullptr);
}
}

namespace
{
TEST_F(PlayerTPSCamera, TheCameraKeyAsksForTheNextSettingAndTheStepsBlendToIt)
{
    // The level start gives the flying player its own camera on the helicopter.
    Player().Init();
    cPlayerTPSGameCamera* camera = Player().GetTPSCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetUnit(), mHeli);
    Player().InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
    Player().SetInputBlocked(false);
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_C, true));
    Player().StepInput();
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_C, false));
    EXPECT_EQ(camera->GetNextSetting(), 1) << "the rail view is the next of the unit's mode";
    EXPECT_EQ(camera->GetCurrentSetting(), 0) << "asked, not applied";
    for (int step = 0; step < 10; ++step)
        camera->StepUpdate();
    EXPECT_EQ(camera->GetCurrentSetting(), 1);
}
}

// The n-th setting of the unit's action mode, counted in setting order whatever the role may
// take; a current setting stays, a missing one changes nothing.
TEST_F(PlayerTPSCamera, ActionModeSettingsAreCountedWithinTheUnitsMode)
{
    struct Case
    {
        int actionMode;
        int n;
        int setting;   // the current setting afterwards
    };
    const Case cases[] = {{0, 1, 1}, {0, 2, 3}, {0, 0, 0}, {0, 3, 0}, {0, -1, 0}, {9, 0, 2}, {9, 1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.actionMode << " n " << c.n);
        mCamera->SelectCameraSetting(0, true);
        ASSERT_TRUE(mHeli->SetActionMode(c.actionMode));
        mCamera->SelectActionModeSetting(c.n, true);
        EXPECT_EQ(mCamera->GetCurrentSetting(), c.setting);
        EXPECT_EQ(mCamera->GetNextSetting(), c.setting);
    }
    ASSERT_TRUE(mHeli->SetActionMode(0));
    mCamera->SelectCameraSetting(0, true);
    mCamera->SelectActionModeSetting(1, false);
    EXPECT_EQ(mCamera->GetCurrentSetting(), 0) << "not applied: it blends";
    EXPECT_EQ(mCamera->GetNextSetting(), 1);
}

namespace
{
// Three chase views alike but for their look-up pivot: at the camera's own place, none (the
// look-at point), and 300 below the camera.
constexpr const char* LOOK_UP_SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.Camera_1_Translation = -900/0/300
Heli.Camera_1_Target = 0/0/100
Heli.Camera_1_LookUpPivot = -900/0/300
Heli.Camera_2_Translation = -900/0/300
Heli.Camera_2_Target = 0/0/100
Heli.Camera_3_Translation = -900/0/300
Heli.Camera_3_Target = 0/0/100
Heli.Camera_3_LookUpPivot = -900/0/0
)";

class PlayerTPSCameraLookUp : public PlayerHeliFixture
{
protected:
    PlayerTPSCameraLookUp() : PlayerHeliFixture(LOOK_UP_SETTINGS) {}

    void TearDown() override
    {
        mCamera.reset();
        PlayerHeliFixture::TearDown();
    }

    std::unique_ptr<cPlayerTPSGameCamera> mCamera;
};

// Tilted up, a view turns about its look-up pivot: about its own place it stays where level puts it
// and only turns, about a point below it it sinks and backs off as far as that arm reaches, and
// without one it swings down about the look-at point under the unit. Tilted down every view swings
// up about the look-at point.
TEST_F(PlayerTPSCameraLookUp, TiltedUpTheViewTurnsAboutItsLookUpPivot)
{
    struct Case
    {
        int setting;
        float pitch;       // the look pitch, up below zero
        float across, up;  // where the camera stands from the helicopter
    };
    const Case cases[] = {
        {0, 0.0f, 900.0f, 400.0f},    {0, -40.0f, 900.0f, 400.0f},  {0, 30.0f, 629.4f, 809.8f},
        {1, -40.0f, 882.2f, -248.7f}, {1, 30.0f, 629.4f, 809.8f},   {2, -40.0f, 1092.8f, 329.8f},
        {2, -60.0f, 1159.8f, 250.0f}, {2, 30.0f, 629.4f, 809.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " pitch " << c.pitch);
        mCamera = std::make_unique<cPlayerTPSGameCamera>(&Player());
        mCamera->AttachUnit(mHeli);
        ASSERT_EQ(mCamera->GetSettingCount(), 3);
        mCamera->SelectCameraSetting(c.setting, true);
        mCamera->StepUpdate();
        mCamera->AddLookOffset(0.0f, c.pitch);
        for (int step = 0; step < 40; ++step)
            mCamera->StepUpdate();
        mCamera->FrameUpdate();
        ASSERT_NEAR(mCamera->GetLookPitch(), c.pitch, 1e-3f);
        const VisVector_cl from = mCamera->GetRenderPosition() - mHeli->GetPosition();
        EXPECT_NEAR(std::hypot(from.x, from.y), c.across, 5.0f);
        EXPECT_NEAR(from.z, c.up, 5.0f);
    }
}
}
