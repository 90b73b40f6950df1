/*
 * Runs the mission's helicopter commands on the outpost level in play and checks what they leave
 * behind in the patrol helicopter, its driver, the winch, the sound manager and the mission. The
 * fixture loads a nearly empty mission script, and the tests pass Lua text to it in which self is
 * the mission. Flight commands are also sent as messages through a wire round trip, so the script
 * path and the peer path are held to the same result. Where a check depends on time passing, the
 * test runs frames itself; the other checks read the state straight after the command.
 */
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "audio/cSoundManager.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "msggen/msGenEndHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPathNew.h"
#include "net/cMsgStream.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VScriptManager.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
// The outpost in play with a mission script of its own, the patrol helicopter at hand.
class HeliCommands : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before the level is used.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        // Receive calls each message's sHandler directly, so the mission's handlers are registered
        // before a test can send anything.
        cMission::RegisterMissionHandlers();
        mMission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mMission, nullptr);
        // A level with a script steps only while its driving player has a unit, as in play.
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(Unit("player_heli"));
        // Init has an empty body, so the script itself orders no flight and changes no helicopter;
        // what a test sees comes from its own commands.
        const char* script = "function Init(m)\nend\n";
        ASSERT_TRUE(mMission->LoadScript("heli_mission.lua", script, std::strlen(script)));
        // The cast gives null both for a missing unit and for one that is no cHeliAI, so the
        // assertion after it covers the two cases.
        mPatrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
        ASSERT_NE(mPatrol, nullptr);
        ASSERT_NE(mPatrol->GetHeliDriver(), nullptr);
    }

    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the player may not exist
    // yet and is checked. The unit is taken from the player before the base fixture tears the
    // level down.
    void TearDown() override
    {
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->SetControlledUnit(nullptr);
        OutpostAiFixture::TearDown();
    }

    // True means only that the Lua code ran without an error. A command whose name finds nothing
    // also returns true, so the tests check the resulting state as well.
    bool Run(const std::string& code) { return mMission->GetScript()->Run(code.c_str(), "test"); }

    // A message as another peer receives it: written to the wire, read back, from the host.
    template <class tMsg>
    static void Receive(const tMsg& sent)
    {
        // A failed assertion in this helper ends the helper, not the test that called it; the
        // checks after the call still run.
        cMsgStream wire(1024);
        ASSERT_TRUE(sent.Write(wire));
        // The second stream is given just the written length, so a Read that wants more than Write
        // produced has nothing to take it from.
        cMsgStream packet(wire.GetData(), wire.GetWritePos());
        tMsg received;
        uint8_t id = 0;
        // The type byte is peeked, not read, because the message's own Read is handed the same
        // stream and has to start at the beginning.
        ASSERT_TRUE(packet.PeekU8(id));
        ASSERT_EQ(id, sent.mMsgType);
        ASSERT_TRUE(received.Read(packet));
        // No network layer delivers the message here, so the origin is filled in by hand: not
        // local, and sent by peer 0, the host.
        received.mIsLocal = false;
        received.mSenderPeer = 0;
        tMsg::sHandler(received, nullptr);
    }

    // Both pointers are looked up in SetUp and only borrowed; the fixture frees neither.
    cMission* mMission = nullptr;
    cHeliAI* mPatrol = nullptr;
};
}

// The script's flight commands start, blend and end the flight here; the same messages,
// received over the wire from the host, do the same on another peer.
TEST_F(HeliCommands, PathFlightsStartBlendAndEndFromTheScriptAndFromTheWire)
{
    ASSERT_TRUE(Run("self:StartHeliMoveOnPath('heli_patrol', 'HeliShowPath', '', 300, 250, 0, 0, false, -1, 0, '')"));
    ASSERT_TRUE(mPatrol->IsPathMoveActive());
    // The entry index is kept because a blend must move on to another entry instead of overwriting
    // the one in flight.
    const int32_t first = mPatrol->GetPathMove().GetCurrentIndex();
    ASSERT_TRUE(Run("self:BlendHeliMoveOnPath(2, 'heli_patrol', 'HeliShowPath', '', 200, 250, 0, 0, false, -1, 0, '')"));
    EXPECT_NE(mPatrol->GetPathMove().GetCurrentIndex(), first) << "the blend fades a new entry in";
    // No frame has run since the command, so the new entry cannot have reached full weight yet.
    EXPECT_LT(mPatrol->GetPathMove().GetBlendWeight(), 1.0f);
    // The end command arrives in the middle of the blend, and one call has to stop the whole
    // flight, not just one of the two entries.
    ASSERT_TRUE(Run("self:EndHeliMoveOnPath('heli_patrol')"));
    EXPECT_FALSE(mPatrol->IsPathMoveActive());

    // The patrol has no flight at this point, so an active path move after Receive can come only
    // from the message.
    cMsgStartHeliMoveOnPath start;
    start.mHeliName = "heli_patrol";
    start.mPathMove = "HeliShowPath";
    start.mMoveSpeed = 300.0f;
    start.mAccelSpeed = 250.0f;
    start.mForcedFinishTime = -1.0f;
    start.mCurveBlendTime = -1.0f;
    Receive(start);
    ASSERT_TRUE(mPatrol->IsPathMoveActive()) << "started on the receiving peer";
    // The same path is requested again while the first flight is still running; the handler has to
    // blend into it, which the weight below 1 shows.
    cMsgStartHeliMoveOnPathNew blend;
    blend.mHeliName = "heli_patrol";
    blend.mPathMove = "HeliShowPath";
    blend.mMoveSpeed = 300.0f;
    blend.mMoveDist = -200.0f;
    blend.mAccelSpeed = 250.0f;
    blend.mForcedFinishTime = -1.0f;
    blend.mCurveBlendTime = 1.5f;
    Receive(blend);
    EXPECT_TRUE(mPatrol->IsPathMoveActive());
    EXPECT_LT(mPatrol->GetPathMove().GetBlendWeight(), 1.0f) << "blended on the receiving peer";
    // Eight frames have to cover the blend time of 1.5 set above; with a shorter frame step the
    // loop would need more of them. The weight is compared exactly, so it must end on 1 and not
    // merely close to it.
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    EXPECT_EQ(mPatrol->GetPathMove().GetBlendWeight(), 1.0f) << "the blend is over after its time";
    cMsgEndHeliMoveOnPath end;
    end.mHeliName = "heli_patrol";
    Receive(end);
    EXPECT_FALSE(mPatrol->IsPathMoveActive()) << "ended on the receiving peer";
}

TEST_F(HeliCommands, SpeedAndLookChangesActOnARunningFlightOnly)
{
    // Without a flight the speed command is still a valid call, but it must not start one.
    ASSERT_TRUE(Run("self:SetHeliMoveOnPathSpeed('heli_patrol', 500, 10, 0)"));
    EXPECT_FALSE(mPatrol->IsPathMoveActive());
    ASSERT_TRUE(Run("self:StartHeliMoveOnPath('heli_patrol', 'HeliShowPath', '', 300, 250, 0, 0, false, -1, 0, '')"));
    const float before = mPatrol->GetPathMove().Current().mParameterSpeed;
    ASSERT_TRUE(Run("self:SetHeliMoveOnPathSpeed('heli_patrol', 600, 10, 0)"));
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    // The request doubles the speed from 300 to 600. Asking for more than 1.5 times the old value,
    // and not for the full double, leaves room for a speed that is still climbing after four
    // frames.
    EXPECT_GT(mPatrol->GetPathMove().Current().mParameterSpeed, before * 1.5f);
    ASSERT_TRUE(Run("self:ChangeHeliMoveOnPathLookMode('heli_patrol', 1, 0.5)"));
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    EXPECT_EQ(mPatrol->GetPathMove().GetLookModeWeight(), 1.0f);
    // A word where a number belongs is a script error, so Run returns false, unlike a helicopter
    // name that is not found.
    EXPECT_FALSE(Run("self:ChangeHeliMoveOnPathSpeed('heli_patrol', 'fast', 1)")) << "a speed that is no number";
}

TEST_F(HeliCommands, FlightTuningByNameAndTurnToTargetWords)
{
    cHeliDriver& driver = *mPatrol->GetHeliDriver();
    ASSERT_TRUE(Run("self:SetHeliIdealFlyingAlt('heli_patrol', 640)"));
    ASSERT_TRUE(Run("self:SetHeliMinimumFlyingAlt('heli_patrol', 210)"));
    // 640 and 210 are whole numbers that a float holds exactly, so comparing for equality is
    // sound.
    EXPECT_EQ(driver.mIdealFlyingAltitude, 640.0f);
    EXPECT_EQ(driver.mMinimumFlyingAltitude, 210.0f);
    ASSERT_TRUE(Run("self:SetHeliIdealFlyingAlt('nobody', 1)")) << "a name that finds nothing does nothing";
    EXPECT_EQ(driver.mIdealFlyingAltitude, 640.0f);

    // The words compare with their case: 'TRUE' is not 'true' and ends up in the FSM mode, just
    // like an unknown word such as 'sometimes'.
    const struct
    {
        const char* word;
        int32_t mode;
    } words[] = {{"true", cHeliDriver::TURN_TO_TARGET_TRUE},
                 {"false", cHeliDriver::TURN_TO_TARGET_FALSE},
                 {"fsm", cHeliDriver::TURN_TO_TARGET_FSM},
                 {"TRUE", cHeliDriver::TURN_TO_TARGET_FSM},
                 {"sometimes", cHeliDriver::TURN_TO_TARGET_FSM}};
    for (const auto& w : words)
    {
        // The mode is spoiled before each word. The last three rows expect the same mode, and
        // without this a command that wrote nothing would pass on the value left by the row
        // before.
        driver.mTurnToTargetMode = -1;
        ASSERT_TRUE(Run(std::string("self:SetHeliTurnToTargetEnabled('heli_patrol', '") + w.word + "', -1, 0)"));
        EXPECT_EQ(driver.mTurnToTargetMode, w.mode) << w.word;
    }
    driver.mTurnToTargetDist = 700.0f;
    ASSERT_TRUE(Run("self:SetHeliTurnToTargetEnabled('heli_patrol', 'fsm', -1, 0)"));
    EXPECT_EQ(driver.mTurnToTargetDist, 700.0f) << "a negative distance keeps the driver's";
    // Zero is a distance like any other and replaces the 700; only a negative value means keep.
    ASSERT_TRUE(Run("self:SetHeliTurnToTargetEnabled('heli_patrol', 'true', 0, 0)"));
    EXPECT_EQ(driver.mTurnToTargetDist, 0.0f);
}

// The damaged-control wander starts by script and is cleared by either command; the plain
// clear leaves another disturbance (the refuel wake) alone.
TEST_F(HeliCommands, DamagedControlIsTheSpinningWanderAndItsClearsTakeItOff)
{
    cHeliDriver& driver = *mPatrol->GetHeliDriver();
    // Starting from 0 makes sure that the 1 below was set by the command.
    driver.mDisturbanceState = 0;
    ASSERT_TRUE(Run("self:SetHeliDamagedControl('heli_patrol', 40, 1.2, 0, 0.5, 20)"));
    EXPECT_EQ(driver.mDisturbanceState, 1);
    ASSERT_TRUE(Run("self:ClearHeliDamagedControl('heli_patrol')"));
    EXPECT_EQ(driver.mDisturbanceState, 0);
    // The wander is started a second time so that the other clear command has something to take
    // off.
    ASSERT_TRUE(Run("self:SetHeliDamagedControl('heli_patrol', 40, 1.2, 0, 0.5, 20)"));
    ASSERT_TRUE(Run("self:ClearAnyHeliControlModifier('heli_patrol')"));
    EXPECT_EQ(driver.mDisturbanceState, 0);

    // The wake is started on the driver itself and shows as state 2, against 1 for the damaged
    // control. That difference is what the plain clear goes by.
    driver.StartRefuelWake(mPatrol);
    ASSERT_EQ(driver.mDisturbanceState, 2);
    ASSERT_TRUE(Run("self:ClearHeliDamagedControl('heli_patrol')"));
    EXPECT_EQ(driver.mDisturbanceState, 2) << "not the damaged control";
    ASSERT_TRUE(Run("self:ClearAnyHeliControlModifier('heli_patrol')"));
    EXPECT_EQ(driver.mDisturbanceState, 0);
    // Only the first of the five values is NaN, and that is enough to refuse the whole command.
    // The mission is called directly, without going through Lua.
    const float broken[5] = {std::nanf(""), 1.0f, 0.0f, 1.0f, 0.0f};
    mMission->SetHeliDamagedControl("heli_patrol", broken);
    EXPECT_EQ(driver.mDisturbanceState, 0) << "a value that is no number starts nothing";
}

// The winch commands find one helicopter by object key or script id; a name that finds none
// does nothing. Enabling touches bit 0 of the flags only.
TEST_F(HeliCommands, WinchCommandsFindTheirHelicopterAndKeepTheOtherFlags)
{
    EXPECT_EQ(mMission->FindWinchHelicopter("heli_patrol"), mPatrol);
    EXPECT_EQ(mMission->FindWinchHelicopter("nobody"), nullptr);
    EXPECT_EQ(mMission->FindWinchHelicopter(""), nullptr);
    // Another flag is set first, so a command that wrote the whole flag word instead of one bit
    // would lose it and be noticed.
    mPatrol->SetHeliFlag(cHeliAI::FLAG_REFUELLING, true);
    ASSERT_TRUE(Run("self:SetEnableWinch('heli_patrol', 1)"));
    EXPECT_EQ(mPatrol->GetHeliFlags(), cHeliAI::FLAG_REFUELLING | cHeliAI::FLAG_WINCH_ENABLED);
    ASSERT_TRUE(Run("self:SetEnableWinch('heli_patrol', 0)"));
    EXPECT_EQ(mPatrol->GetHeliFlags(), cHeliAI::FLAG_REFUELLING);
    // The three commands share one chunk, so an error in any of them would make Run return false.
    ASSERT_TRUE(Run("self:SetEnableWinch('nobody', 1); self:ControlWinch('nobody'); self:AttachToWinch('nobody', 'crate')"));
    // Null stands for an unknown helicopter here and for an empty hook in the next check; the
    // return value does not tell the two apart.
    EXPECT_EQ(mMission->GetWinchPickup("nobody"), nullptr);
    EXPECT_EQ(mMission->GetWinchPickup("heli_patrol"), nullptr) << "nothing on the hook";
}

// Winch-up orders go round the helicopters until one already carries a load; drop orders
// until one carries nothing.
TEST_F(HeliCommands, WinchOrdersStopAtTheFirstHelicopterThatCannotTakeThem)
{
    auto* crate = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(crate, nullptr);
    crate->SetObjectKey("winch_crate");
    crate->SetPickupType(4);
    // The names are registered after the key is set, so that the script can find the crate by it.
    // The load needs no name because it is hooked by pointer.
    cUnitRegistry::Instance()->RegisterEntityNames(*crate);
    auto* load = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", VisVector_cl(10, 0, 0)));
    ASSERT_NE(load, nullptr);

    // The load is put on the hook directly, without any winch movement, and the current state
    // machine is noted to show that a refused order leaves it alone.
    mPatrol->SetWinchedEntity(load);
    const int behaviour = mPatrol->GetStateMachine();
    ASSERT_TRUE(Run("self:SetHeliWinchUpObjectBehaviour('heli_patrol', 'winch_crate')"));
    EXPECT_EQ(mPatrol->GetWinchUpTarget(), nullptr) << "already carrying: no new order";
    EXPECT_EQ(mPatrol->GetStateMachine(), behaviour);

    ASSERT_TRUE(Run("self:SetHeliDropObjectToAreaBehaviour('heli_patrol', 'GuardPost')"));
    EXPECT_NE(mPatrol->GetDropTarget(), nullptr) << "carrying: it drops into the area";
    // The winch-up order at the end of the test leads to the same state machine number, so it is
    // the drop and winch-up targets that tell the two orders apart.
    EXPECT_EQ(mPatrol->GetStateMachine(), 29);

    // The old drop target is cleared together with the hook; otherwise the null check after the
    // next order would find the target of the first one.
    mPatrol->SetWinchedEntity(nullptr);
    mPatrol->SetDropTarget(nullptr);
    ASSERT_TRUE(Run("self:SetHeliDropObjectToAreaBehaviour('heli_patrol', 'GuardPost')"));
    EXPECT_EQ(mPatrol->GetDropTarget(), nullptr) << "nothing to drop";
    ASSERT_TRUE(Run("self:SetHeliWinchUpObjectBehaviour('heli_patrol', 'winch_crate')"));
    EXPECT_EQ(mPatrol->GetWinchUpTarget(), crate);
    EXPECT_EQ(mPatrol->GetStateMachine(), 29);
}

// While the player's helicopter flies a path the script gave it, the game sound is muffled to
// the cockpit's cut-off; flying free again, it opens.
TEST_F(HeliCommands, APlayersScriptedFlightMufflesTheGameSound)
{
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetControlledUnit(Unit("player_heli"));
    ASSERT_NE(player.GetControlledUnit(), nullptr);
    cSoundManager& sound = *GetSoundManager();
    // PostThink is called by hand after each change, so the cut-off is brought up to date without
    // running a whole frame.
    player.PostThink();
    EXPECT_EQ(sound.GetGameLowPassCutoff(), cSoundManager::OPEN_CUTOFF);
    ASSERT_TRUE(Run("self:StartHeliMoveOnPath('player_heli', 'HeliShowPath', '', 300, 250, 0, 0, false, -1, 0, '')"));
    player.PostThink();
    EXPECT_EQ(sound.GetGameLowPassCutoff(), 1000.0f) << "the cockpit filter's default";
    ASSERT_TRUE(Run("self:EndHeliMoveOnPath('player_heli')"));
    player.PostThink();
    EXPECT_EQ(sound.GetGameLowPassCutoff(), cSoundManager::OPEN_CUTOFF);
    player.SetControlledUnit(nullptr);
}

// The outpost's pond gives the level its water height; the terrain below it dips under it.
TEST_F(HeliCommands, TheOutpostsPondGivesItsWaterHeight)
{
    EXPECT_EQ(mMission->GetWaterHeight(), 0.0f);
    // The height is 0, which an unset value could be too, so the flag is checked as well.
    EXPECT_TRUE(mMission->mWaterHeightValid);
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    ASSERT_NE(terrain, nullptr);
    // Ground starts at 0, so the comparison below can pass only if the terrain really wrote a
    // negative height.
    float ground = 0.0f;
    ASSERT_TRUE(terrain->GetHeightAtWorldPos(VisVector_cl(2900.0f, -2900.0f, 500.0f), ground));
    EXPECT_LT(ground, 0.0f);
}
