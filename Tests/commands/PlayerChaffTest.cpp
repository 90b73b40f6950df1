// The mission's chaff permission on a player's helicopter.
#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliClass.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"

#include <gtest/gtest.h>

namespace
{
using PlayerChaff = HeliDriverFixture;
}

// A player whom the mission forbids chaff throws none and waits as after a failed roll;
// allowed again, the same request throws.
TEST_F(PlayerChaff, AForbiddenPlayerThrowsNoChaff)
{
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    heliClass->mChaffChance = 0;   // a player's launch does not roll
    cPlayer player;
    mHeli->SetControllingPlayer1(&player);
    player.SetChaffEnabled(false);
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), 0);
    EXPECT_FLOAT_EQ(mHeli->GetChaffCooldown(), heliClass->mChaffRandomFailDelay);
    for (int i = 0; i < 1000 && mHeli->GetChaffCooldown() > 0.0f; ++i)
        mHeli->CoolChaff(DT);
    player.SetChaffEnabled(true);
    mHeli->LaunchChaff();
    EXPECT_EQ(mHeli->GetChaffLaunchCount(), 1);
    mHeli->DetachPlayer(&player);
}
