// How the outpost's play ends for the pilot: a dead gunship brings the lose menu once the dead
// timer has run, a won mission keeps the gunship alive whatever follows.
#include "core/cOutpostHostFixture.h"

#include "MyGameManager.h"
#include "ai/units/AiUnitsRegistration.h"
#include "ai/units/cAiUnit.h"
#include "entities/cBaseEntity.h"
#include "entities/cComponentManagerBase2.h"
#include "mission/cMission.h"
#include "msggen/msGenDamageOverTime.h"
#include "msggen/msGenKill.h"
#include "msggen/msGenRespawnUnit.h"
#include "msggen/msGenSetHP.h"
#include "net/cNetworkManager.h"
#include "net/cNetworkPlayerManager.h"
#include "player/cPlayer.h"
#include "ui/cMenuSystem.h"

#include <gtest/gtest.h>

namespace
{
class OutpostMissionEnd : public OutpostHostFixture
{
protected:
    OutpostMissionEnd() : OutpostHostFixture(eStart::AFTER_CUTSCENE, true) {}

    void SetUp() override
    {
        OutpostHostFixture::SetUp();
        if (HasFatalFailure())
            return;
        mGunship = dynamic_cast<cAiUnit*>(Player().GetControlledUnit());
        ASSERT_NE(mGunship, nullptr);
    }

    static int LoseMenus()
    {
        const cMenuSystem* menus = cMenuSystem::MainMenu();
        return menus ? menus->GetLoseMenuCount() : -1;
    }

    // The gunship's death; then the game time the pilot is dead until the lose menu starts
    // (its start leaves the level, so the wreck is not looked at again); -1 when it never starts.
    float DeadSecondsUntilTheLoseMenu()
    {
        const int before = LoseMenus();
        Mission().SetHealth("player_heli", 0, true);
        // The command reaches every peer, this one too, a few steps later.
        for (int step = 0; step < 40 && mGunship->IsAlive(); ++step)
            RunOneStep();
        if (mGunship->IsAlive())
            return -1.0f;
        float dead = 0.0f;
        for (int step = 0; step < 4000 && LoseMenus() == before; ++step)
        {
            RunOneStep();
            dead += STEP_SECONDS;
        }
        return LoseMenus() == before ? -1.0f : dead;
    }

    // Frames of one fixed step each: the dead timer is read step by step.
    void RunOneStep()
    {
        mClock.SetNextFrameTime(STEP_SECONDS);
        RunFrame();
        mClock.SetNextFrameTime(FRAME_SECONDS);
    }

    cAiUnit* mGunship = nullptr;
};
}

TEST_F(OutpostMissionEnd, TheDeadPilotsLevelEndsInTheLoseMenuFiveSecondsLater)
{
    ASSERT_GE(LoseMenus(), 0) << "the menus run the level";
    EXPECT_FLOAT_EQ(Player().GetDeadReturnTime(), 5.0f);
    const float dead = DeadSecondsUntilTheLoseMenu();
    ASSERT_GT(dead, 0.0f) << "the lose menu never started";
    // Fixed steps are game time: a bullet-time slow-down stretches them on screen only.
    EXPECT_NEAR(dead, 5.0f, 0.2f);
    // The script's lose screen holds the paused level until the pilot leaves it.
    cMenuSystem* menus = cMenuSystem::MainMenu();
    ASSERT_NE(menus, nullptr);
    EXPECT_TRUE(menus->IsPauseMenuOpen());
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::PLAY);
    menus->PauseQuit();
    for (int frame = 0; frame < 10 && cGameState::GetCurrentGameState() != cGameState::MENU_MAIN; ++frame)
        RunFrame();
    EXPECT_EQ(cGameState::GetCurrentGameState(), cGameState::MENU_MAIN);
    EXPECT_STREQ(Mission().GetResultName(), "lost") << "a level left while running is lost";
}

TEST_F(OutpostMissionEnd, TwoNetworkPlayersPlayOnPastTheDeadTimer)
{
    cNetworkPlayerManager* players = cNetworkManager::Instance()->GetPlayerManager();
    ASSERT_NE(players->AddPlayer(1), nullptr);
    ASSERT_GE(cNetworkManager::Instance()->GetPlayerCount(), 2u);
    const int before = LoseMenus();
    Mission().SetHealth("player_heli", 0, true);
    for (int step = 0; step < 400; ++step)
        RunOneStep();
    EXPECT_FALSE(mGunship->IsAlive());
    EXPECT_EQ(LoseMenus(), before);
    EXPECT_LE(Player().GetDeadTime(), Player().GetDeadReturnTime() + STEP_SECONDS) << "the timer stops at its limit";
}

TEST_F(OutpostMissionEnd, AWonMissionKeepsTheGunshipAliveThroughALaterLoss)
{
    ASSERT_FALSE(mGunship->IsInvulnerable());
    Mission().SetMissionSuccessful(2.0f, true);
    ASSERT_TRUE(RunFramesUntil([] { return Mission().GetEndState() == cMission::END_WON; }, 20));
    EXPECT_TRUE(mGunship->IsInvulnerable());
    Mission().SetMissionFailed(2.0f, true);
    EXPECT_TRUE(RunFramesUntil([] { return Mission().GetEndState() == cMission::END_LOST; }, 20));
    EXPECT_TRUE(mGunship->IsInvulnerable()) << "a later result does not take it back";
    EXPECT_FLOAT_EQ(Mission().GetEndDelay() > 0.0f ? 1.0f : 0.0f, 1.0f) << "the first result fixed the delay";
}
