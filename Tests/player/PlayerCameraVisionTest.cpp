// The vision modes a helicopter's camera settings offer and the view each one starts in, as
// the player's own camera applies them: at once, after a blended change, and back from the winch.
#include "player/PlayerHeliFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "core/cProfile.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include <gtest/gtest.h>


namespace
{
// The chase view offers normal and the first Flir view and starts normal; the nose view offers
// only the other one and starts in it; the winch view offers all three and starts in Flir.
constexpr const char* SETTINGS = R"(
Heli.EntityClass = Unit_Helicopter
Heli.Camera_1_Translation = -900/0/300
Heli.Camera_1_NormalView = 2
Heli.Camera_1_FlirView = 1
Heli.Camera_2_Translation = -300/0/50
Heli.Camera_2_NightvisionView = 2
Heli.Camera_3_Translation = -200/0/-100
Heli.Camera_3_ActionMode = 9
Heli.Camera_3_NormalView = 1
Heli.Camera_3_NightvisionView = 1
Heli.Camera_3_FlirView = 2
Player.Camera.ChangeSpeed = 0.1
)";

class PlayerCameraVision : public PlayerHeliFixture
{
protected:
    PlayerCameraVision() : PlayerHeliFixture(SETTINGS) {}

    void SetUp() override
    {
        PlayerHeliFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The level start: the player's own camera on its helicopter, as the main view.
        Player().Init();
        mCamera = Player().GetTPSCamera();
        ASSERT_NE(mCamera, nullptr);
        ASSERT_EQ(mCamera->GetSettingCount(), 3);
        ASSERT_EQ(Mission().mActiveCamera, mCamera);
    }

    void TearDown() override
    {
        Mission().mActiveCamera = nullptr;
        Player().ResetVision();
        PlayerHeliFixture::TearDown();
    }
    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }

    // The player's Flir control pressed once, and the mode it left on screen.
    static int CycleFlir()
    {
        Player().CycleFlirMode();
        return Player().GetVisionMode();
    }

    cPlayerTPSGameCamera* mCamera = nullptr;   // the player's
};
}

TEST_F(PlayerCameraVision, TheMainViewsSettingLimitsTheFlirControlAndSetsItsStartView)
{
    ASSERT_EQ(Player().GetVisionMode(), 0);
    EXPECT_EQ(CycleFlir(), 1) << "the chase view offers the first Flir view";
    EXPECT_EQ(CycleFlir(), 0) << "but not the second: the control skips it";

    mCamera->SelectCameraSetting(1, true);
    EXPECT_EQ(Player().GetVisionMode(), 2) << "the nose view starts in its own view";
    EXPECT_EQ(CycleFlir(), 2) << "and offers no other";

    // A blended change applies the next setting's start view when the blend is over.
    mCamera->SelectCameraSetting(0, false);
    for (int step = 0; step < 9; ++step)
        mCamera->StepUpdate();
    EXPECT_EQ(Player().GetVisionMode(), 2) << "still blending";
    mCamera->StepUpdate();
    ASSERT_EQ(mCamera->GetCurrentSetting(), 0);
    EXPECT_EQ(Player().GetVisionMode(), 0);

    // Out of the winch view the player's own choice stays, not the setting's start view.
    mCamera->SelectCameraSetting(2, true);
    EXPECT_EQ(Player().GetVisionMode(), 1);
    mCamera->SelectCameraSetting(0, true);
    EXPECT_EQ(Player().GetVisionMode(), 1);

    // A camera that is not the main view limits nothing.
    mCamera->SelectCameraSetting(1, true);
    Mission().mActiveCamera = nullptr;
    EXPECT_EQ(CycleFlir(), 0);
    EXPECT_EQ(CycleFlir(), 1);
    EXPECT_EQ(CycleFlir(), 2);
}
