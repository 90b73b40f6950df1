/*
 * Checks that a mission update empties the shared entity request queue and that separate missions
 * answer with one music manager and start from fixed defaults.
 */
#include "mission/cMission.h"

#include "entities/cEntityNotifyQueue.h"

#include <gtest/gtest.h>

TEST(cMission, StepUpdateCarriesOutTheQueuedEntityRequests)
{
    cMission mission;
    cEntityNotifyQueue& queue = EntityNotifyQueue_Get();
    // The queue outlives a mission, so leftovers would upset the count.
    queue.Clear();
    ASSERT_TRUE(EntityNotifyQueue_Push(nullptr, 0, "test"));
    ASSERT_EQ(queue.GetCount(), 1);
    mission.Update();
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(cMission, MusicManagerIsMadeOnceOnFirstUse)
{
    cMission first;
    cMission second;
    EXPECT_EQ(first.GetMusicManager(), second.GetMusicManager()) << "one music manager for the game";
    EXPECT_EQ(first.GetWaterHeight(), -20000.0f);
    for (float multiplier : first.mBalanceMultipliers)
        EXPECT_EQ(multiplier, 1.0f);
}
