#include "ai/units/OutpostAiFixture.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

namespace
{
class OutpostHeliUnit : public OutpostAiFixture
{
};
}

// The outpost's patrol helicopter is placed in the air with its own class: its rotor runs,
// its engine sounds, and it stays healthy and smokeless while nothing hits it.
TEST_F(OutpostHeliUnit, ThePatrolHelicopterStartsAirborneWithItsEngineRunning)
{
    auto* patrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(patrol, nullptr);
    const cHeliClass* heliClass = patrol->GetHeliClass();
    ASSERT_NE(heliClass, nullptr);
    EXPECT_STREQ(heliClass->GetSettingsKey(), "OutpostPatrolHeli");
    EXPECT_FLOAT_EQ(heliClass->mLinearVelocityMax.x, 250.0f);
    EXPECT_FLOAT_EQ(heliClass->mSpeedMax, 250.0f);
    EXPECT_EQ(patrol->GetTeam(), cAiUnit::TEAM_ENEMY);

    EnterPlay();
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    EXPECT_EQ(patrol->GetLandedState(), 1);
    EXPECT_EQ(patrol->GetFlyState(), cHeliAI::FLY_STEADY);
    EXPECT_FLOAT_EQ(patrol->GetRotorSpeed(), 1.0f);
    EXPECT_NE(patrol->GetCollisionGroup(), cHeliAI::ROTOR_COLLISION_GROUP);
    EXPECT_TRUE(patrol->GetEngineSound().IsStarted());
    EXPECT_STREQ(patrol->GetEngineSound().GetEventName(), "Heli/Engine3P");
    EXPECT_NEAR(patrol->GetEngineStartup().GetValue(), 1.0f, 1e-6f);
    EXPECT_GE(patrol->GetEngineRpm().GetValue(), 6000.0f);
    EXPECT_EQ(patrol->GetDamageSmokeAlpha(), 0);
    EXPECT_TRUE(patrol->IsAlive());

    // The player's gunship is a helicopter of its own class too.
    auto* player = dynamic_cast<cHeliAI*>(Unit("player_heli"));
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetHeliClass(), nullptr);
    EXPECT_STREQ(player->GetHeliClass()->GetSettingsKey(), "PlayerGunship");
}

// The outpost's patrol helicopter flies some 2600 from the pilot, inside the detection range:
// with the ground units out of play (their silent reports share the interval) the pilot hears
// of it once, and the next report waits its interval.
TEST_F(OutpostHeliUnit, AnEnemyHelicopterInRangeIsAnnouncedToThePilotOnce)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    EnterPlay();
    if (!player->GetControlledUnit())
        player->SetControlledUnit(Unit("player_heli"));
    ASSERT_NE(player->GetControlledUnit(), nullptr);
    auto* patrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
    ASSERT_NE(patrol, nullptr);
    for (const cEntityHandle& handle : mRegistry->GetUnits())
        if (auto* unit = dynamic_cast<cAiUnit*>(handle.Get()); unit && unit != patrol)
            if (unit != player->GetControlledUnit())
                unit->SetActive(false);
    patrol->SetActive(false);
    ASSERT_TRUE(RunFramesUntil([&] { return player->GetDetectionCooldown() <= 0.0f; }, 1200));
    const int before = player->GetCue(cPlayer::CUE_FLYING_ENEMY).GetStartCount();

    patrol->SetActive(true);
    for (int frame = 0; frame < 30; ++frame)
        RunFrame();
    EXPECT_EQ(player->GetCue(cPlayer::CUE_FLYING_ENEMY).GetStartCount(), before + 1);
    EXPECT_GT(player->GetDetectionCooldown(), 0.0f) << "the next report waits";
}
