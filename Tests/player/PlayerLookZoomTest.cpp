#include "player/PlayerHeliFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "core/cProfile.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VInputDeviceManagerPC.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A chase view that zooms from 90 to 30 degrees in quarters, a gun view that cannot look
// around but limits the turn toward the aim's edge, and a view without a zoom range.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.mWeaponNamePrimary = Gun
Gun.WeaponCategory = Ballistic
Heli.Camera_1_Translation = -900/0/300
Heli.Camera_1_ZoomOutFOV = 90
Heli.Camera_1_ZoomInFOV = 30
Heli.Camera_1_ZoomSpeed = 0.25
Heli.Camera_1_ZoomPower = 1
Heli.Camera_2_Translation = -300/0/50
Heli.Camera_2_LookEnabled = 0
Heli.Camera_2_CameraTurnLimit = 1
Heli.Camera_2_ManualAimMin = 0/-0.5/-0.6
Heli.Camera_2_ManualAimMax = 0/0.5/0.3
Heli.Camera_2_ManualAimControlRatio = 0.5
Heli.Camera_3_Translation = -500/0/100
Heli.Camera_3_ZoomOutFOV = 60
Heli.Camera_3_ZoomInFOV = 60
Player.Control.Sensitivity = 100
Player.Control.Win32.Config0.LookAround = CT_PAD_RIGHT_THUMB
)";

constexpr int GUN_VIEW = 1;
constexpr int FIXED_VIEW = 2;

// Player 0 flies and guns a helicopter through its own chase camera, keyboard and pad 0 bound.
class PlayerLookZoom : public PlayerHeliFixture
{
protected:
    PlayerLookZoom() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The level start gives the player its own chase camera on the helicopter.
        Player().Init();
        mCamera = Player().GetTPSCamera();
        ASSERT_NE(mCamera, nullptr);
        ASSERT_EQ(mCamera->GetSettingCount(), 3);
        Player().InitInputMap(cPlayer::DEVICE_KEYBOARD | cPlayer::DEVICE_PAD, 0, 0);
        Player().SetInputBlocked(false);
        MyGameManager::GlobalManager().mStepInputX = 0.0f;
        MyGameManager::GlobalManager().mStepInputY = 0.0f;
    }

    static VInputDeviceManagerPC& Devices() { return VInputDeviceManagerPC::Get(); }
    static VPadPC& Pad() { return *Devices().GetPad(0); }
    static void Key(int key, bool down) { ASSERT_TRUE(Devices().GetKeyboard().SetKeyDown(key, down)); }
    static void LookAround(bool down) { ASSERT_TRUE(Pad().SetButtonDown(CT_PAD_RIGHT_THUMB, down)); }
    static void Zoom(bool down) { ASSERT_TRUE(Pad().SetTrigger(VPadPC::STICK_LEFT, down ? 1.0f : 0.0f)); }

    cPlayerTPSGameCamera* mCamera = nullptr;   // the player's
};

TEST_F(PlayerLookZoom, LookingAroundTurnsTheViewInsteadOfTheHelicopter)
{
    Key(CT_KB_LEFT, true);
    Player().StepInput();
    EXPECT_FLOAT_EQ(Player().GetSteering(3), 1.0f) << "without the look key the stick turns the helicopter";
    EXPECT_FLOAT_EQ(mCamera->GetLookYaw(), 0.0f);

    LookAround(true);
    for (int step = 1; step <= 3; ++step)
    {
        Player().StepInput();
        EXPECT_FLOAT_EQ(Player().GetSteering(3), 0.0f) << step;
        EXPECT_FLOAT_EQ(Player().GetMouseTurnV(), 0.0f) << step;
        EXPECT_NEAR(mCamera->GetLookYaw(), static_cast<float>(step), 1e-4f) << step;
    }

    // A view that may not look around keeps the key from taking the stick.
    mCamera->SelectCameraSetting(GUN_VIEW, true);
    Player().StepInput();
    EXPECT_FLOAT_EQ(Player().GetSteering(3), 1.0f);
    LookAround(false);
    Key(CT_KB_LEFT, false);
}

TEST_F(PlayerLookZoom, HoldingZoomNarrowsTheViewStepByStepAndLettingGoWidensIt)
{
    struct cCase
    {
        bool held;
        float zoom;
        int zoomState;
    };
    // Quarters up to the full zoom, which stays; then back a quarter a step.
    const cCase cases[] = {{true, 0.25f, 2},  {true, 0.5f, 2},  {true, 0.75f, 2}, {true, 1.0f, 2},
                           {true, 1.0f, 2},   {false, 0.75f, 0}, {false, 0.5f, 0}, {false, 0.25f, 0},
                           {false, 0.0f, 0}, {false, 0.0f, 0}};
    int step = 0;
    for (const cCase& c : cases)
    {
        Zoom(c.held);
        Player().StepInput();
        EXPECT_NEAR(mCamera->GetZoom(), c.zoom, 1e-5f) << "step " << step;
        EXPECT_EQ(Player().GetZoomState(), c.zoomState) << "step " << step;
        ++step;
    }

    // Fully zoomed the view is 30 degrees wide of the 90 zoomed out.
    mCamera->SetZoom(1.0f);
    const float expected = std::tan(15.0f * 3.14159265f / 180.0f) / std::tan(45.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(mCamera->GetZoomFovRatio(), expected, 1e-4f);
    mCamera->SetZoom(0.0f);

    // A view without a zoom range does not zoom, nor arm the zoom lock.
    mCamera->SelectCameraSetting(FIXED_VIEW, true);
    ASSERT_FALSE(mCamera->HasZoomRange());
    Zoom(true);
    Player().StepInput();
    EXPECT_FLOAT_EQ(mCamera->GetZoom(), 0.0f);
    EXPECT_EQ(Player().GetZoomState(), 0);
    Zoom(false);
}

TEST(PlayerAimLimit, TheGradeRisesFromTheEdgeFactorBetweenTheThresholdAndNineTenths)
{
    struct cCase
    {
        float ratio;
        float threshold;
        float grade;
    };
    const cCase cases[] = {
        {0.3f, 0.5f, 0.15f},  {0.5f, 0.5f, 0.15f}, {0.7f, 0.5f, 0.575f}, {0.9f, 0.5f, 1.0f},
        {1.4f, 0.5f, 1.0f},   {0.3f, 0.9f, 0.3f},  {1.4f, 0.9f, 1.4f},   {-0.2f, 0.9f, -0.2f},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(cPlayer::GradeAimLimit(c.ratio, c.threshold), c.grade, 1e-5f)
            << "ratio " << c.ratio << " threshold " << c.threshold;
}

TEST_F(PlayerLookZoom, AnAimAtItsEdgeSlowsTheTurnTowardTheOtherSideAndDriftsTheView)
{
    mCamera->SelectCameraSetting(GUN_VIEW, true);
    ASSERT_FALSE(mCamera->IsLookEnabled());
    struct cCase
    {
        int aimKey;      // held this many steps first, moving the gunner's aim 0.05 a step
        int aimSteps;
        float aimYaw;
        int key;
        float steer;
        float lookYawPerStep;
    };
    // Ratio 0.7 of the left limit grades 0.575 on that side, 0.15 on the other; 0.9 of the right
    // one grades in full; at rest the view drifts half the normalised offset a step toward the aim.
    const cCase cases[] = {
        {CT_KB_LEFT, 0, 0.0f, CT_KB_LEFT, 1.0f, 0.0f},
        {CT_KB_LEFT, 7, -0.35f, CT_KB_LEFT, 0.575f, 0.35f},
        {CT_KB_LEFT, 0, -0.35f, CT_KB_RIGHT, -0.15f, 0.35f},
        {CT_KB_RIGHT, 16, 0.45f, CT_KB_RIGHT, -1.0f, -0.45f},
        {CT_KB_RIGHT, 0, 0.45f, CT_KB_LEFT, 0.15f, -0.45f},
    };
    for (const cCase& c : cases)
    {
        Key(c.aimKey, true);
        for (int step = 0; step < c.aimSteps; ++step)
        {
            Player().StepInput();
            Player().UpdateGunnerAimOffsets(*Player().GetPrimaryWeaponAim());
        }
        Key(c.aimKey, false);
        ASSERT_NEAR(Player().GetGunnerAimYaw(), c.aimYaw, 1e-4f);
        Key(c.key, true);
        const float before = mCamera->GetLookYaw();
        Player().StepInput();
        EXPECT_NEAR(Player().GetSteering(3), c.steer, 1e-4f) << "aim " << c.aimYaw << " key " << c.key;
        EXPECT_NEAR(mCamera->GetLookYaw() - before, c.lookYawPerStep, 1e-4f) << "aim " << c.aimYaw;
        Key(c.key, false);
    }
}
TEST_F(PlayerLookZoom, TheViewTurnsByTheHelicoptersTurnFactor)
{
    cHeliDriver* driver = mHeli->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    Key(CT_KB_LEFT, true);
    struct cCase
    {
        float factor;
        float turn;
    };
    const cCase cases[] = {{1.0f, 1.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}};
    for (const cCase& c : cases)
    {
        driver->mTurnFactor = c.factor;
        Player().StepInput();
        EXPECT_FLOAT_EQ(Player().GetSteering(3), 1.0f) << "the helicopter's own steering is untouched";
        EXPECT_FLOAT_EQ(Player().GetMouseTurnV(), c.turn) << "factor " << c.factor;
    }
    driver->mTurnFactor = 1.0f;
    Key(CT_KB_LEFT, false);
}
} // namespace
