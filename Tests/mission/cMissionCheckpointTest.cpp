#include "mission/cMissionScriptFixture.h"

#include "player/cPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
// A checkpoint saved by the script and loaded as a level load ends.
class MissionCheckpoint : public MissionScript
{
protected:
    void SetUp() override
    {
        MissionScript::SetUp();
        ASSERT_TRUE(Load("function Init(m) end\n"
                         "function Event_LoadCheckpoint(m, n) log(n) end\n"));
    }
    void TearDown() override
    {
        Mission().mCheckpointIndex = -1;
        MissionScript::TearDown();
    }
    static cPlayer& Player(int index) { return *MyGameManager::GlobalManager().GetPlayer(index); }
    static void Give(cPlayer& player, int score, int machineGun, int rockets)
    {
        // The counter saturates: three steps reach any score from any other.
        for (int pass = 0; pass < 3; ++pass)
        {
            const int64_t delta = static_cast<int64_t>(score) - player.GetScoreCounter();
            player.AddScorePoints(static_cast<int>(std::clamp<int64_t>(delta, INT_MIN, INT_MAX)));
        }
        player.GetStatistics().mMachineGunBulletsShot = machineGun;
        player.GetStatistics().mRocketsShot = rockets;
    }
};
}

// What SetCheckpoint saved comes back on load: the mission time, the driving player's score
// for both players, and each player's own two shot counters; the script hears the number.
TEST_F(MissionCheckpoint, LoadingRestoresWhatTheCheckpointSaved)
{
    StepMission(40);   // two seconds in
    const float savedTime = Mission().GetMissionTime();
    ASSERT_GT(savedTime, 0.0f);
    Give(Player(0), 1500, 120, 7);
    Give(Player(1), 20, 30, 2);
    ASSERT_TRUE(Run("self:SetCheckpoint(2)")) << LastError();
    EXPECT_EQ(Mission().mCheckpointIndex, 2) << "the next load of the level starts there";

    // The run goes on, then the level is loaded again from the checkpoint.
    StepMission(20);
    Give(Player(0), 9000, 400, 50);
    Give(Player(1), 7, 90, 9);
    Mission().LoadCheckpoint(Mission().mCheckpointIndex);

    EXPECT_FLOAT_EQ(Mission().GetMissionTime(), savedTime);
    const struct
    {
        int player;
        int score, machineGun, rockets;
    } expected[] = {
        {0, 1500, 120, 7},
        {1, 1500, 30, 2},   // the score is the driving player's
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.player);
        EXPECT_EQ(Player(e.player).GetScoreCounter(), e.score);
        EXPECT_EQ(Player(e.player).GetStatistics().mMachineGunBulletsShot, e.machineGun);
        EXPECT_EQ(Player(e.player).GetStatistics().mRocketsShot, e.rockets);
    }
    EXPECT_EQ(Trace(), "2;");
    EXPECT_EQ(Mission().GetLoadedCheckpoint(), 2);
}

// Loading without a checkpoint starts from nothing, and the script still hears of it.
TEST_F(MissionCheckpoint, LoadingNoCheckpointZeroesTheSavedStateAndStillTellsTheScript)
{
    StepMission(10);
    Give(Player(0), 300, 5, 1);
    ASSERT_TRUE(Run("self:SetCheckpoint(1)")) << LastError();
    Mission().LoadCheckpoint(-1);
    EXPECT_FLOAT_EQ(Mission().GetMissionTime(), 0.0f);
    for (int index = 0; index < 2; ++index)
    {
        EXPECT_EQ(Player(index).GetScoreCounter(), 0);
        EXPECT_EQ(Player(index).GetStatistics().mMachineGunBulletsShot, 0);
        EXPECT_EQ(Player(index).GetStatistics().mRocketsShot, 0);
    }
    EXPECT_EQ(Trace(), "-1;");
    EXPECT_EQ(Mission().GetCheckpointCopy().mScore, 0) << "the copy is cleared too";

    // The extreme scores come back exactly.
    for (const int score : {INT_MAX, INT_MIN, 0})
    {
        Give(Player(0), score, 0, 0);
        ASSERT_TRUE(Run("self:SetCheckpoint(4)")) << LastError();
        Give(Player(0), score == INT_MAX ? INT_MIN : INT_MAX, 0, 0);
        Give(Player(1), score == INT_MAX ? INT_MIN : INT_MAX, 0, 0);
        Mission().LoadCheckpoint(4);
        EXPECT_EQ(Player(0).GetScoreCounter(), score);
        EXPECT_EQ(Player(1).GetScoreCounter(), score);
    }
}
