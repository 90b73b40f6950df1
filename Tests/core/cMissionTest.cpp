#include "mission/cMission.h"

#include <gtest/gtest.h>

TEST(cMission, MusicManagerIsMadeOnceOnFirstUse)
{
    cMission first;
    cMission second;
    EXPECT_EQ(first.GetMusicManager(), second.GetMusicManager()) << "one music manager for the game";
    EXPECT_EQ(first.GetWaterHeight(), -20000.0f);
    for (float multiplier : first.mBalanceMultipliers)
        EXPECT_EQ(multiplier, 1.0f);
}
