// A player at the wheel of an outpost convoy tank: the sticks drive it, and outside the
// player's mission area the HUD warns and the view blurs until the tank is back.
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"
#include "ui/cPlayerHud.h"

#include "Support/PlayerPad.h"

#include "Vision/VPostProcessToneMapping.h"

#include <gtest/gtest.h>

namespace
{
class PlayerTank : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        mTank = dynamic_cast<cTankAI*>(Unit("convoy_tank_1"));
        ASSERT_NE(mTank, nullptr);
        mPlayer = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        // The player takes the tank with pad 0 in hand.
        VInputDeviceManagerPC::Get().Reset();
        PlayerPad::Bind(*mPlayer, 0);
        mPlayer->SetControlledUnit(mTank);
    }

    void TearDown() override
    {
        VInputDeviceManagerPC::Get().Reset();
        if (mPlayer)
        {
            if (mTank)
                mPlayer->SetControlledUnit(nullptr);
            mPlayer->ClearSteering();
            mPlayer->SetActionArea(nullptr);
            mPlayer->SetDepthOfField(nullptr, 0.0f, 0.0f);
        }
        mTank = nullptr;
        OutpostAiFixture::TearDown();
    }

    float ControlSpeed()
    {
        float v = -1.0f, h = 0.0f, distance = 0.0f;
        mTank->GetTankDriver()->Control(v, h, distance);
        return v;
    }

    cTankAI* mTank = nullptr;
    cPlayer* mPlayer = nullptr;
};
}  // namespace

// The player's forward stick is the throttle; a unit that takes no player input stands.
TEST_F(PlayerTank, ThePlayersSticksDriveTheTank)
{
    cTankDriver& driver = *mTank->GetTankDriver();
    driver.Stop(true);
    const float top = mTank->GetTankClass()->mSpeedMax;
    struct cCase
    {
        const char* what;
        float forward;
        bool inputEnabled;
        float speed;
    };
    const cCase cases[] = {
        {"full forward", 1.0f, true, top},
        {"half forward", 0.5f, true, 0.5f * top},
        {"no stick", 0.0f, true, 0.0f},
        {"input held back", 1.0f, false, 0.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PlayerPad::Push(0, c.forward, 0.0f, 0.0f, 0.0f);
        PlayerPad::Hold(*mPlayer);
        mTank->SetPlayerInputEnabled(c.inputEnabled);
        EXPECT_NEAR(ControlSpeed(), c.speed, 1e-3f);
        EXPECT_EQ(driver.GetSteeringState().mValues[0], c.inputEnabled ? c.forward : 0.0f);
    }
    mTank->SetPlayerInputEnabled(true);
}

// Outside the player's mission area the HUD warns (with the radio's line) and the blur grows
// by 0.5 a second; back inside the warning goes, the blur fades and the view clears.
TEST_F(PlayerTank, LeavingTheMissionAreaWarnsAndBlursUntilTheTankIsBack)
{
    cTankDriver& driver = *mTank->GetTankDriver();
    driver.Stop(true);
    const auto* soldier = Unit("soldier_1");
    ASSERT_NE(soldier, nullptr);
    const cAiArea* field = soldier->GetCurrentArea();
    ASSERT_NE(field, nullptr);
    mPlayer->SetActionArea(field);
    PlayerPad::Push(0, 1.0f, 0.0f, 0.0f, 0.0f);
    PlayerPad::Hold(*mPlayer);
    cPlayerHud& hud = *mPlayer->GetHud();
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    const int voiceBefore = overlay ? overlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_MISSION_AREA) : 0;

    VisVector_cl back;
    float away = 0.0f;
    EXPECT_EQ(driver.FindRoadDirection(back, away), 2);
    EXPECT_GT(away, 1000.0f) << "the field lies far north-west of the road";
    EXPECT_LT(back.x, 0.0f);
    EXPECT_GT(back.y, 0.0f);

    for (int step = 0; step < 10; ++step)
        (void)ControlSpeed();
    EXPECT_TRUE(hud.IsMissionAreaWarningOn());
    if (overlay && !overlay->IsHidden())
    {
        EXPECT_GT(overlay->GetVoiceEventRequests(cPlayerHud::VOICE_EVENT_MISSION_AREA), voiceBefore);
    }
    EXPECT_NEAR(driver.GetEdgeBlur(), 10 * 0.05f * 0.5f, 1e-4f);
    EXPECT_TRUE(driver.IsEdgeBlurShown());
    mPlayer->UpdateDepthOfField();
    VPostProcessDepthOfField* dof = VPostProcessDepthOfField::FindOnRendererNode();
    ASSERT_NE(dof, nullptr);
    EXPECT_TRUE(dof->IsActive());
    EXPECT_NEAR(dof->GetParam(1), (1.0f - 0.25f) * 30000.0f + 300.0f, 0.5f);
    EXPECT_EQ(dof->GetParam(2), 10.0f);

    mPlayer->SetActionArea(nullptr);
    EXPECT_EQ(driver.FindRoadDirection(back, away), 0);
    (void)ControlSpeed();
    EXPECT_FALSE(hud.IsMissionAreaWarningOn()) << "back: the warning goes at once";
    for (int step = 0; step < 20; ++step)
        (void)ControlSpeed();
    EXPECT_EQ(driver.GetEdgeBlur(), 0.0f);
    EXPECT_FALSE(driver.IsEdgeBlurShown());
    EXPECT_FALSE(dof->IsActive()) << "the view clears";
}
