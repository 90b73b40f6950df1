// What the mission does when the outpost has loaded and when it is left: the script's Init comes
// before the level box (its border is widened to the terrain) and before the areas set up (they
// see the units it removed), the speed and the balance factors start afresh, and the network
// session is wound down with its queues.
#include "core/GameWalkFixture.h"

#include "MyGameManager.h"
#include "states/cGameState.h"
#include "states/cSplitScreenState.h"
#include "core/cSettingsDatabase.h"
#include "entities/EntityClassRegistry.h"
#include "weapons/cBulletClass.h"
#include "ai/nav/cAiArea.h"
#include "ai/units/cUnitRegistry.h"
#include "mission/cLevelTable.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "ui/cGuiOverlay.h"

#include "Vision/VRecorder.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"

#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class LevelStartOrder : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMission::sLevelScriptsEnabled = true;
        cMission::RegisterMissionHandlers();
        // The script's own box is far smaller than the terrain's but for its ceiling; it also
        // takes the sandbags out of the yard's cover area.
        const std::string script = "function Init(mission)\n"
                                   "    mission:SetWorldBorder(Vision.VisVector_cl(-10, -10, -10),\n"
                                   "                           Vision.VisVector_cl(10, 10, 1000000))\n"
                                   "    mission:RemoveUnits('YardSandbag')\n"
                                   "end\n";
        mScratch.Write("data\\level\\outpost\\outpost_mission.lua", script);
        cMission& mission = Mission();
        mission.mEnemyWeaponDamageMul = 7.0f;
        mission.mEnemyHPBalanceMul = 7.0f;
        mission.mPlayerWeaponDamageMul = 7.0f;
        mission.mCampaignNumber = 9;
        MyGameManager::GlobalManager().SetGameSpeedMultiplier(0.25f);
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        EnterPlay();
    }

    static cMission& Mission() { return *MyGameManager::GlobalManager().GetMission(); }
};
}

TEST_F(LevelStartOrder, TheLevelBoxWidensTheScriptsBorderToTheTerrain)
{
    ASSERT_TRUE(Mission().HasScript());
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    ASSERT_NE(terrain, nullptr);
    float lowest = 0.0f;
    for (int y = 0; y < terrain->GetSampleCountY(); ++y)
        for (int x = 0; x < terrain->GetSampleCountX(); ++x)
            lowest = std::min(lowest, terrain->GetSample(x, y));
    const float minX = terrain->GetOriginX(), minY = terrain->GetOriginY();
    const float expected[6] = {minX,
                               minY,
                               std::min(-10.0f, lowest),
                               minX + terrain->GetSectorCountX() * terrain->GetSectorSize(),
                               minY + terrain->GetSectorCountY() * terrain->GetSectorSize(),
                               1000000.0f};
    ASSERT_LT(expected[0], -10.0f);
    ASSERT_GT(expected[3], 10.0f);
    const float* border = Mission().GetWorldBorder();
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(border[i], expected[i]) << i;
}

TEST_F(LevelStartOrder, TheAreasSetUpAfterTheScriptsInit)
{
    const cUnitRegistry* registry = cUnitRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    const cAiArea* yard = nullptr;
    for (int row = 0; row < registry->GetAreaCount(); ++row)
        if (const auto* area = dynamic_cast<const cAiArea*>(registry->GetArea(row));
            area && std::strcmp(area->GetObjectKey(), "CoverYard") == 0)
            yard = area;
    ASSERT_NE(yard, nullptr);
    for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        if (const VisBaseEntity_cl* entity = Vision::Game().GetEntity(i))
        {
            ASSERT_STRNE(entity->GetObjectKey(), "YardSandbag") << "the script's Init took the sandbags";
        }
    // Listed before the script ran, they would stand in the list as gone entries.
    EXPECT_TRUE(yard->GetCoverEntities().empty()) << "the sandbags the script removed are no cover";
}

TEST_F(LevelStartOrder, SpeedBalanceAndCampaignStartAfresh)
{
    EXPECT_FLOAT_EQ(MyGameManager::GlobalManager().GetGameSpeedMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(Mission().mEnemyWeaponDamageMul, 1.0f);
    EXPECT_FLOAT_EQ(Mission().mEnemyHPBalanceMul, 1.0f);
    EXPECT_FLOAT_EQ(Mission().mPlayerWeaponDamageMul, 1.0f);
    EXPECT_EQ(Mission().mCampaignNumber, 0) << "the outpost is no campaign mission";
    EXPECT_EQ(GetLevelCampaignNumber(GetLevelInfo(5)), 1) << "afg1 is the first";
}

TEST_F(LevelStartOrder, LeavingTheLevelWindsTheNetworkDownThroughLevelLoading)
{
    cNetworkManager* network = cNetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    ASSERT_EQ(network->GetState(), cNetworkManager::STATE_IN_GAME);
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    ASSERT_GT(network->GetFrameNumber(), 0u);
    MyGameManager::GlobalManager().SetGameSpeedMultiplier(0.5f);
    Mission().Reset();
    EXPECT_EQ(network->GetState(), cNetworkManager::STATE_NO_SESSION);
    // Only leaving the level-loading state restarts the clock: the reset went through it.
    EXPECT_EQ(network->GetFrameNumber(), 0u);
    EXPECT_EQ(network->GetPlayStepCount(), 0u);
    EXPECT_FLOAT_EQ(MyGameManager::GlobalManager().GetGameSpeedMultiplier(), 1.0f);
}

namespace
{
// The overlay's message lines, its score awards and the sounds played while the code ran.
struct cObjectiveOutput
{
    std::vector<std::string> lines;
    std::vector<std::string> sounds;
    int awards = 0;
};

cObjectiveOutput RunObjectiveCode(cMission& mission, const char* code)
{
    cGuiOverlay* overlay = cGuiOverlay::Instance();
    const int linesBefore = overlay ? overlay->GetMessageCount() : 0;
    const int awardsBefore = overlay ? overlay->GetAwardCount() : 0;
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    EXPECT_TRUE(mission.GetScript()->Run(code, "test")) << code;
    cObjectiveOutput output;
    for (int i = 0; i < VRecorder::GetCount(); ++i)
        if (std::string entry = VRecorder::GetEntry(i); entry.rfind("Sound mission/", 0) == 0)
            output.sounds.push_back(entry.substr(6, entry.find(' ', 6) - 6));
    VRecorder::Clear();
    VRecorder::SetEnabled(false);
    for (int i = linesBefore; overlay && i < overlay->GetMessageCount(); ++i)
        output.lines.emplace_back(overlay->GetMessage(i));
    output.awards = overlay ? overlay->GetAwardCount() - awardsBefore : 0;
    return output;
}
}

TEST_F(LevelStartOrder, ObjectiveChangesWriteTheirLineAndPlayTheirCue)
{
    ASSERT_NE(cGuiOverlay::Instance(), nullptr);
    ASSERT_TRUE(Mission().GetScript()->Run("self:RegisterObjective('Root', 1, 0, true, 100)\n"
                                           "self:RegisterObjective('Sub1', 2, 0, false, 10)\n"
                                           "self:RegisterObjective('Sub2', 3, 0, false, 10)\n"
                                           "self:RegisterObjective('Quiet', 4, 0, true, -1)\n"
                                           "self:SetObjectiveParent('Sub1', 'Root')\n"
                                           "self:SetObjectiveParent('Sub2', 'Root')",
                                           "test"));
    struct cCase
    {
        const char* code;
        std::vector<std::string> sounds;
        size_t lines;
        int awards;     // a scored completion shows as an award of its points, not as a line
    };
    const cCase cases[] = {
        {"self:SetObjectiveState('Root', game.os_Active)", {"mission/new_objective"}, 1, 0},
        {"self:SetObjectiveState('Sub1', game.os_Active)", {"mission/new_mini_objective"}, 1, 0},
        {"self:SetObjectiveState('Sub2', game.os_Active)", {"mission/new_mini_objective"}, 1, 0},
        // The first sub-objective closes; the second still runs, so the root waits.
        {"self:SetObjectiveState('Sub1', game.os_Completed)", {}, 0, 1},
        // The last one closes: its cue, then the root's roll-up with its own completion cue.
        {"self:SetObjectiveState('Sub2', game.os_Completed)",
         {"mission/mini_objective_completed", "mission/objective_completed"}, 0, 2},
        // A completion the script keeps off the overlay still sounds.
        {"self:SetObjectiveState('Quiet', game.os_Active) self:SetObjectiveState('Quiet', game.os_Failed)",
         {"mission/new_mini_objective", "mission/objective_failed"}, 0, 0},
        {"self:SetObjectiveState('Root', game.os_Cancelled)", {"mission/objective_cancelled"}, 1, 0},
    };
    for (const cCase& test : cases)
    {
        const cObjectiveOutput output = RunObjectiveCode(Mission(), test.code);
        EXPECT_EQ(output.sounds, test.sounds) << test.code;
        EXPECT_EQ(output.lines.size(), test.lines) << test.code;
        EXPECT_EQ(output.awards, test.awards) << test.code;
    }
}

TEST_F(LevelStartOrder, CancelAllAndTheExclusiveRootFeedTheOverlay)
{
    ASSERT_TRUE(Mission().GetScript()->Run("self:RegisterObjective('Root', 1, 0, true, 100)\n"
                                           "self:SetObjectiveState('Root', game.os_Active)",
                                           "test"));
    cPlayer* first = MyGameManager::GlobalManager().GetPlayer(0);
    first->SetActionArea(first->GetControlledUnit());
    const cObjectiveOutput cancelled = RunObjectiveCode(Mission(), "self:CancelAllObjectives()");
    // The command is queued to every peer: it takes effect when its frame comes.
    EXPECT_TRUE(RunFramesUntil([this] { return Mission().GetObjectiveState("Root") == os_Debug_Cancelled; }, 20));
    EXPECT_TRUE(cancelled.sounds.empty() && cancelled.lines.empty()) << "cancel-all is silent";
    EXPECT_EQ(first->GetActionArea(), nullptr) << "the first player's action area is cleared";

    EXPECT_EQ(RunObjectiveCode(Mission(), "self:SetExclusiveRootObjective('Root', false)").lines.size(), 0u);
    EXPECT_EQ(RunObjectiveCode(Mission(), "self:SetExclusiveRootObjective('Root', true)").lines.size(), 0u)
        << "the same root again adds nothing";
    EXPECT_EQ(RunObjectiveCode(Mission(), "self:SetExclusiveRootObjective('', true)").lines.size(), 0u);
    EXPECT_EQ(RunObjectiveCode(Mission(), "self:SetExclusiveRootObjective('Root', true)").lines.size(), 1u);
}

// The mission script switching the player mode in play: the play state seats both local players
// for co-op in the one gunship (the first flies, the second mans the guns), each in his own half
// of the screen, and back.
TEST_F(LevelStartOrder, TheScriptsGameModeSeatsThePlayersInPlay)
{
    MyGameManager& game = MyGameManager::GlobalManager();
    cPlayer* first = game.GetPlayer(0);
    cPlayer* second = game.GetPlayer(1);
    cRefTargetEntity* gunship = first->GetControlledUnit();
    ASSERT_NE(gunship, nullptr);
    struct cCase
    {
        const char* code;
        int mode;
        const cRefTargetEntity* secondUnit;
        int roles[2];
        bool split;
    };
    const cCase cases[] = {
        {"self:SetGameMode('COOP')", 1, gunship, {cPlayer::ROLE_DRIVER, cPlayer::ROLE_GUNNER}, true},
        {"self:SetGameMode('SINGLE')", 0, nullptr, {cPlayer::ROLE_ALL, 0}, false},
    };
    const cSplitScreenState* play = cSplitScreenState::Instance();
    ASSERT_NE(play, nullptr);
    for (const cCase& c : cases)
    {
        ASSERT_TRUE(Mission().GetScript()->Run(c.code, "test")) << c.code;
        EXPECT_EQ(game.GetPlayerMode(), c.mode) << c.code;
        EXPECT_EQ(first->GetControlledUnit(), gunship) << c.code;
        EXPECT_EQ(second->GetControlledUnit(), c.secondUnit) << c.code;
        EXPECT_EQ(first->GetRole(), c.roles[0]) << c.code;
        EXPECT_EQ(second->GetRole(), c.roles[1]) << c.code;
        EXPECT_EQ(play->IsSplitView(), c.split) << c.code;
        EXPECT_EQ(play->GetSecondView() != nullptr, c.split) << c.code;
    }
    game.SetCoopMode(0);
}

namespace
{
// The gunship's cannon carries a co-operative damage factor; the outpost started in single play.
class CoopLevelStart : public GameWalkFixture
{
protected:
    void SetUp() override
    {
        GameWalkFixture::SetUp();
        if (HasFatalFailure())
            return;
        constexpr const char* FACTOR = "GunshipChainGun.CoopDamageMul = 2.5\n";
        MyGameManager::GlobalManager().GetSettings()->LoadText(FACTOR, std::strlen(FACTOR), "co-op factor");
        StartFirstLevelAsHost();
        if (HasFatalFailure())
            return;
        EnterPlay();
    }

    void TearDown() override
    {
        MyGameManager::GlobalManager().SetGameMode(0);
        GameWalkFixture::TearDown();
    }
};
}

// Single play keeps the class's damage; a level started in co-op multiplies it once.
TEST_F(CoopLevelStart, TheWeaponsHitByTheirCoopFactorInCoopOnly)
{
    const auto* started = dynamic_cast<const cBulletClass*>(EntityClassRegistry_Find("GunshipChainGun"));
    ASSERT_NE(started, nullptr);
    cBulletClass read("GunshipChainGun");
    read.Load(*MyGameManager::GlobalManager().GetSettings());
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
    {
        ASSERT_GT(read.GetDamage(difficulty), 0.0f) << difficulty;
        EXPECT_FLOAT_EQ(started->GetDamage(difficulty), read.GetDamage(difficulty)) << difficulty;
    }
    MyGameManager::GlobalManager().SetGameMode(1);
    MyGameManager::GlobalManager().GetMission()->StartLevel(cGameState::GetCurrentLevel());
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
        EXPECT_FLOAT_EQ(started->GetDamage(difficulty), 2.5f * read.GetDamage(difficulty)) << difficulty;
}
