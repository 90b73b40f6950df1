#include "ai/OutpostAiFixture.h"

#include "ai/cHeliAI.h"
#include "ai/cHeliClass.h"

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
