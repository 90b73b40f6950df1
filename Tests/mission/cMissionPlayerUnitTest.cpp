// Which local player flies and which guns, and the script's hand-over of the player units
// in single play and in local co-op, on the outpost's helicopters.
#include "ai/units/OutpostAiFixture.h"

#include "ai/units/cAiUnit.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Drives the mission's hand-over functions as script code on the outpost level in play, then reads
// each player's unit and role back from the game manager. SetUp loads a script with an empty Init,
// because Run goes through the mission's script object. Player mode, controller flags and roles
// belong to the game manager rather than to the fixture, so SetUp records them before a test
// changes them and TearDown puts them back.
class MissionPlayerUnit : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A fatal assertion in a called function only leaves that function, so set-up has to check
        // for it here and again after EnterPlay before going on.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        const std::string script = "function Init(self) end\n";
        ASSERT_TRUE(Mission().LoadScript("units_mission.lua", script.c_str(), script.size()));
        mFirst = Game().GetPlayer(0);
        ASSERT_NE(mFirst, nullptr);
        mPreviousMode = Game().GetPlayerMode();
        mPreviousFlags = mFirst->GetControllerAssignmentFlags();
        mPreviousRoles[0] = mFirst->GetRole();
        mPreviousRoles[1] = Game().GetPlayer(1)->GetRole();
        mHeli = Unit("player_heli");
        mCircler = Unit("heli_circler");
        ASSERT_TRUE(mHeli && mCircler);
    }
    void TearDown() override
    {
        // mFirst is still null when set-up stopped before the old values were recorded, and then
        // there is nothing to put back.
        if (mFirst)
        {
            // Mode and flags go back before GetPlayer(1) is asked for, so that player 1 is looked
            // up under the same settings as when its role was recorded.
            Game().SetCoopMode(mPreviousMode);
            mFirst->SetControllerAssignmentFlags(mPreviousFlags);
            mFirst->SetRole(mPreviousRoles[0]);
            Game().GetPlayer(1)->SetRole(mPreviousRoles[1]);
            Game().GetPlayer(1)->SetControlledUnit(nullptr);
        }
        OutpostAiFixture::TearDown();
    }

    static MyGameManager& Game() { return MyGameManager::GlobalManager(); }
    static cMission& Mission() { return *Game().GetMission(); }

    // Local co-op with record 0 as game player 0 and record 1 as game player 1.
    void PlayCoop()
    {
        mFirst->SetControllerAssignmentFlags(1);
        Game().SetCoopMode(1);
        ASSERT_NE(Game().GetPlayer(0), Game().GetPlayer(1));
    }

    bool Run(const char* code) { return Mission().GetScript()->Run(code, "test"); }

    cPlayer* mFirst = nullptr;
    cAiUnit* mHeli = nullptr;
    cAiUnit* mCircler = nullptr;
    int mPreviousMode = 0;
    int mPreviousFlags = 0;
    int mPreviousRoles[2] = {};
};
}

// Only player 0's role varies, and it matters only in co-op: there ROLE_GUNNER hands the flying to
// player 1, while ROLE_DRIVER and ROLE_ALL keep it with player 0.
TEST_F(MissionPlayerUnit, TheDrivingPlayerFollowsTheCoopRoles)
{
    struct cCase
    {
        bool coop;
        int firstRole;
        int driving;  // index of the local player
    };
    const cCase cases[] = {
        {false, cPlayer::ROLE_ALL, 0},
        {false, cPlayer::ROLE_GUNNER, 0},  // outside co-op player 1 flies whatever its role
        {true, cPlayer::ROLE_DRIVER, 0},
        {true, cPlayer::ROLE_GUNNER, 1},
        {true, cPlayer::ROLE_ALL, 0},
    };
    // Each row sets the mode and role itself, so no row depends on what the previous one left
    // behind.
    for (const cCase& test : cases)
    {
        if (test.coop)
            PlayCoop();
        else
            Game().SetCoopMode(0);
        Game().GetPlayer(0)->SetRole(test.firstRole);
        const std::string label = std::string(test.coop ? "co-op" : "single") + ", role " +
                                  std::to_string(test.firstRole);
        EXPECT_EQ(Mission().GetDrivingPlayer(), Game().GetPlayer(test.driving)) << label;
    }
}

TEST_F(MissionPlayerUnit, SetPlayerUnitSeatsOnePlayerAloneAndBothInCoop)
{
    cPlayer* second = Game().GetPlayer(1);
    // Starting without a unit makes sure the helicopter found below came from the script call.
    mFirst->SetControlledUnit(nullptr);
    ASSERT_TRUE(Run("self:SetPlayerUnit('heli_circler')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mCircler);
    EXPECT_EQ(mFirst->GetRole(), cPlayer::ROLE_ALL) << "alone, the player flies and guns";
    EXPECT_EQ(second->GetControlledUnit(), nullptr);

    PlayCoop();
    ASSERT_TRUE(Run("self:SetPlayerUnit('player_heli')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mHeli);
    EXPECT_EQ(second->GetControlledUnit(), mHeli);
    EXPECT_EQ(mFirst->GetRole(), cPlayer::ROLE_DRIVER);
    EXPECT_EQ(second->GetRole(), cPlayer::ROLE_GUNNER);
    EXPECT_EQ(Mission().GetDrivingPlayer(), mFirst);

    // A wreck is nobody's to take.
    Mission().SetHealth("heli_circler", 0, false);
    // Zero health may take some frames to show as death, so up to 40 are run; the hand-over below
    // must meet a unit that is already dead.
    RunFramesUntil([&] { return !mCircler->IsAlive(); }, 40);
    ASSERT_FALSE(mCircler->IsAlive());
    // Refusing the wreck is not a script error: Run still succeeds, and both players keep the
    // player_heli they were given before.
    ASSERT_TRUE(Run("self:SetPlayerUnit('heli_circler')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mHeli);
    EXPECT_EQ(second->GetControlledUnit(), mHeli);
}

TEST_F(MissionPlayerUnit, SetPlayerUnit2GivesTheSecondKeysUnitToPlayer2OnlyInCoop)
{
    cPlayer* second = Game().GetPlayer(1);
    PlayCoop();
    // The first argument lists units separated by semicolons, and the two names after it sort
    // them: player_heli goes to the first player and heli_circler to the second. Each then has a
    // helicopter to itself, hence ROLE_ALL for both instead of the driver and gunner split.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('player_heli;heli_circler', 'PlayerEntity', 'HeliCircler')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mHeli);
    EXPECT_EQ(second->GetControlledUnit(), mCircler);
    EXPECT_EQ(mFirst->GetRole(), cPlayer::ROLE_ALL);
    EXPECT_EQ(second->GetRole(), cPlayer::ROLE_ALL);

    // A key matching both names stays the first player's; an empty second key matches nothing.
    second->SetControlledUnit(nullptr);
    // The second player's unit was cleared just before, since the earlier call had left it in this
    // same helicopter and the null check would fail.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('heli_circler', 'HeliCircler', 'HeliCircler')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mCircler);
    EXPECT_EQ(second->GetControlledUnit(), nullptr);
    // With both names empty the unit still goes to the first player, who moves from heli_circler
    // back to player_heli.
    ASSERT_TRUE(Run("self:SetPlayerUnit2('player_heli', '', '')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mHeli);

    // Alone, nobody flies the second helicopter: it leaves the level.
    Game().SetCoopMode(0);
    ASSERT_TRUE(Run("self:SetPlayerUnit2('player_heli;heli_circler', 'PlayerEntity', 'HeliCircler')"));
    EXPECT_EQ(mFirst->GetControlledUnit(), mHeli);
    EXPECT_EQ(second->GetControlledUnit(), nullptr);
    // The removal is checked after a frame has run, not straight after the script call.
    RunFrame();
    EXPECT_EQ(Unit("heli_circler"), nullptr);
    EXPECT_NE(Unit("player_heli"), nullptr);

    // The colon call passes self as an argument too, so two strings count as 3, and the full call
    // with three strings counts as 4.
    EXPECT_FALSE(Run("self:SetPlayerUnit2('player_heli', 'PlayerEntity')"));
    EXPECT_NE(std::string(VScriptManager::Global().GetLastError().AsChar())
                  .find("Error in SetPlayerUnit2 expected 4..4 args, got 3"),
              std::string::npos)
        << VScriptManager::Global().GetLastError().AsChar();
}
