/*
 * Drives aerial refuelling from the mission script and checks the outcome in the refuel object,
 * the helicopters and the script's event counters. The fixture builds what a run needs before a
 * start: a tanker with a hose child, an entity standing for the tanker's parts, and a player who
 * flies a helicopter. A script call then starts the run, and frames are stepped until the wanted
 * state is reached. Coupling and release travel as messages, so several tests step one more frame
 * before they read the counters. Teardown stops the run before the outpost underneath it goes
 * away.
 */
#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "core/cProfile.h"
#include "ai/heli/cHeliRefuelGuidance.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "mission/cRefuel.h"
#include "msggen/msGenRefuelAttach.h"
#include "msggen/msGenRefuelDetach.h"
#include "msggen/msGenRefuelEnd.h"
#include "player/cPlayer.h"
#include "script/ScriptModuleGame.h"

#include "Vision/VInputDeviceManagerPC.h"
#include "Vision/VModelTable.h"
#include "Vision/VWallmarkManager.h"
#include "Vision/VScriptManager.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisSkeleton_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

// The coupling measure is a straight-line distance whose height part is divided by 6, so hanging
// too low or too high costs far less than being off to the side.
TEST(RefuelCoupling, TheHeightCountsOneSixth)
{
    // 3 below the hose end and 2 to the side: sqrt(4 + 0.25).
    EXPECT_NEAR(cRefuel::CouplingDistance(VisVector_cl(10, 10, 103), VisVector_cl(12, 10, 100)), 2.0616f, 1e-4f);
    // A pure height difference of 60 counts as 60 / 6 = 10.
    EXPECT_NEAR(cRefuel::CouplingDistance(VisVector_cl(0, 0, 0), VisVector_cl(0, 0, -60)), 10.0f, 1e-5f);
    EXPECT_EQ(cRefuel::CouplingDistance(VisVector_cl(5, 5, 5), VisVector_cl(5, 5, 5)), 0.0f);
}

namespace
{
// The outpost in play with a mission script that counts the refuelling events, and the patrol
// helicopter as the tanker with a hose child whose skeleton ends in a "joint10" bone.
class RefuelRun : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        // An ASSERT that fails in a called function only leaves that function, so the failure has
        // to be asked for here; without the check the steps below would work on a half-built
        // outpost.
        if (HasFatalFailure())
            return;
        EnterPlay();
        if (HasFatalFailure())
            return;
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        mMission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mMission, nullptr);
        // The counters are Lua globals, so Global can read them by name. Each event only adds one,
        // which lets a test tell "raised once" from "raised again every frame".
        const char* script =
            "attached, detached, completed = 0, 0, 0\n"
            "function Init(m) end\n"
            "function Event_FuelAttached(m) attached = attached + 1 end\n"
            "function Event_FuelDetached(m) detached = detached + 1 end\n"
            "function Event_FuelCompleted(m) completed = completed + 1 end\n";
        ASSERT_TRUE(mMission->LoadScript("refuel_mission.lua", script, std::strlen(script)))
            << VScriptManager::Global().GetLastError().AsChar();

        // This is the key that StartRun passes to Start, so the tests can compare the run's tanker
        // with this pointer.
        mTanker = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
        ASSERT_NE(mTanker, nullptr);
        cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
        ASSERT_NE(player, nullptr);
        // A player who already controls a unit keeps it; the outpost's helicopter is handed over
        // only when there is none.
        if (!player->GetControlledUnit())
            player->SetControlledUnit(Unit("player_heli"));
        mHeli = dynamic_cast<cHeliAI*>(player->GetControlledUnit());
        ASSERT_NE(mHeli, nullptr) << "the player flies a helicopter";

        // The parent comes first in the bone list: the end bone names index 0 as its parent and is
        // itself index 1, the value the first test expects from GetHoseBone. It lies 40 below the
        // root, which gives the coupling point a position that is easy to work out.
        VModelBone root;
        root.mName = "hose_root";
        VModelBone end;
        end.mName = "hose_joint10_end";
        end.mPosition = VisVector_cl(0.0f, 0.0f, -40.0f);
        end.mParent = 0;
        auto* hose = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", mTanker->GetPosition()));
        ASSERT_NE(hose, nullptr);
        hose->SetAnimConfig(new VisAnimConfig_cl(new VisSkeleton_cl({root, end})));
        // The run looks for the hose among the tanker's children, so the hose has to hang on the
        // tanker before the start.
        ASSERT_TRUE(hose->AttachToParent(mTanker));
        mHose = hose;
        // The tanker's parts drawn in place of the coupled helicopter.
        mParts = static_cast<cBaseEntity*>(Vision::Game().CreateEntity("cBaseEntity", mTanker->GetPosition()));
        ASSERT_NE(mParts, nullptr);
        // The key marks this entity as one of the tanker's parts. It must be set before a run
        // starts, since the parts are expected to be counted and hidden right after Start.
        mParts->SetObjectKey(cRefuel::PARTS_KEY);
    }

    // Also runs when SetUp failed halfway, so it asks Find for the run rather than use mRefuel,
    // which may still be null. The run is stopped and destroyed while the helicopters it points to
    // still exist.
    void TearDown() override
    {
        if (cRefuel* refuel = cRefuel::Find())
            refuel->Stop();
        cRefuel::Destroy();
        OutpostAiFixture::TearDown();
    }

    // A value of the mission script, read through a code string.
    int Global(const char* name)
    {
        // The expression is copied into one fixed global, so a script expression can be read as
        // well as a plain name. A failing script gives -1, which no counter can reach.
        if (!Run(std::string("_G.exported = ") + name))
            return -1;
        lua_State* state = VScriptManager::Global().GetLuaState();
        lua_getglobal(state, "exported");
        const int value = static_cast<int>(lua_tonumber(state, -1));
        // Takes the value off again, so that repeated reads leave the Lua stack at its old height.
        lua_pop(state, 1);
        return value;
    }

    // The code runs in the mission's own script, which is why it can say self:GetRefuel(). False
    // means that the script failed, and GetLastError of the script manager then holds the text.
    bool Run(const std::string& code) { return mMission->GetScript()->Run(code.c_str(), "test"); }

    // Starts the run from the script, with a coupling distance no approach misses.
    void StartRun(float holdTime = 0.1f)
    {
        // With a coupling distance of 1000000 the approach is near enough from anywhere, so only
        // the hold time, 0.1 by default, and the fuel decide when the hose couples.
        ASSERT_TRUE(Run("self:GetRefuel():Start('heli_patrol', 1000000, " + std::to_string(holdTime) + ", true)"))
            << VScriptManager::Global().GetLastError().AsChar();
        mRefuel = cRefuel::Find();
        ASSERT_NE(mRefuel, nullptr);
        // A failed ASSERT here leaves StartRun only, not the test that called it.
        ASSERT_TRUE(mRefuel->HasTarget());
    }

    // Whole frames until the state is reached; false when it is not within the limit.
    bool RunUntilState(int32_t state, int maxFrames = 80)
    {
        // At 0.25 s a frame, the default of 80 frames gives a run 20 s to reach the state.
        return RunFramesUntil([&] { return mRefuel->GetState() == state; }, maxFrames);
    }

    cMission* mMission = nullptr;
    cHeliAI* mTanker = nullptr;
    cHeliAI* mHeli = nullptr;
    // Null until StartRun has run. The object outlives Stop, which drops the target but not the
    // run itself, so tests may still query it afterwards.
    cRefuel* mRefuel = nullptr;
    cBaseEntity* mHose = nullptr;
    cBaseEntity* mParts = nullptr;
};
}

TEST_F(RefuelRun, TheScriptStartsARunThatFindsTheHoseAndGuidesThePlayersHelicopter)
{
    StartRun();
    EXPECT_EQ(mParts->GetVisibleBitmask(), 0u) << "the tanker's parts wait hidden";
    EXPECT_EQ(mRefuel->GetRefuelPartCount(), 1u);
    EXPECT_EQ(mRefuel->GetTanker(), mTanker);
    EXPECT_EQ(mRefuel->GetHelicopter(), mHeli);
    // Index 1 is the hose's end bone; 0 would be the root at the tanker's side.
    EXPECT_EQ(mRefuel->GetHoseBone(), 1);
    EXPECT_NEAR(mRefuel->GetFuel(), 0.2f, 1e-6f);
    ASSERT_TRUE(Run("percent = self:GetRefuel():GetRefuelPercent()"));
    EXPECT_EQ(Global("percent"), 20);

    const VisVector_cl attach = mRefuel->GetAttachPointPosition();
    // The bone's position is local to the hose, so it is turned by the hose's rotation and then
    // moved by its position.
    const VisVector_cl expected = mHose->GetRotationMatrix() * VisVector_cl(0.0f, 0.0f, -40.0f) + mHose->GetPosition();
    EXPECT_NEAR(attach.x, expected.x, 1e-2f);
    EXPECT_NEAR(attach.z, expected.z, 1e-2f);

    // The guidance and the helicopter's action mode are checked only after a frame, which lets the
    // helicopter's driver pick up the run. Mode 6 is expected while a run guides it and 0 again
    // after the stop.
    RunFrame();
    const cHeliRefuelGuidance* guidance = HeliRefuel_GetGuidance();
    ASSERT_NE(guidance, nullptr) << "the driver of the player's helicopter reads the run";
    EXPECT_EQ(guidance->mTanker, mTanker);
    EXPECT_EQ(mHeli->GetActionMode(), 6);
    EXPECT_LT(mRefuel->GetFuel(), 0.2f) << "the approach burns fuel";

    ASSERT_TRUE(Run("self:GetRefuel():Stop()"));
    RunFrame();
    EXPECT_FALSE(mRefuel->HasTarget());
    EXPECT_EQ(HeliRefuel_GetGuidance(), nullptr);
    EXPECT_EQ(mHeli->GetActionMode(), 0);

    // The message counts self as argument 1, so the tanker's name, the first one written in the
    // call, is reported as arg 2.
    EXPECT_FALSE(Run("self:GetRefuel():Start(true, 1, 1, true)")) << "a tanker name that is no text";
    EXPECT_NE(std::string(VScriptManager::Global().GetLastError().AsChar()).find("Error in Start (arg 2), expected 'char const *' got 'boolean'"),
              std::string::npos);
    // An unknown name is no script error: the call succeeds and the run is merely left without a
    // target.
    ASSERT_TRUE(Run("self:GetRefuel():Start('NoSuchTanker', 10, 1, true)"));
    EXPECT_FALSE(mRefuel->HasTarget()) << "a tanker name that names nothing";
}

// Coupled, the drift waits a second; from 0.95 fuel the drift limit no longer tears the hose
// off, at 1.0 the run completes once; ForceDetach goes back to the approach without an event.
TEST_F(RefuelRun, CouplesDriftsAfterASecondFillsUpAndDetachesOnlyWhenAsked)
{
    StartRun();
    ASSERT_TRUE(RunUntilState(cRefuel::STATE_COUPLED));
    // The state changes inside a frame, but the helicopter is hidden and the parts are shown by
    // the attach message, which takes this further frame to arrive.
    RunFrame();   // the attach message runs on the host
    EXPECT_EQ(mHeli->GetVisibleBitmask(), 0u) << "the coupled helicopter is drawn as the tanker's parts";
    EXPECT_EQ(mParts->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(mRefuel->GetRotorMarkCount(), 2) << "the tanker's two rotor discs";
    // Counted after the discs of one frame are drawn. If old discs were not removed, two more
    // marks would be alive after the next frame.
    const int marks = VWallmarkManager::GlobalManager().GetLiveCount();
    const float angle = mRefuel->GetRotorAngle();
    RunFrame();
    EXPECT_EQ(VWallmarkManager::GlobalManager().GetLiveCount(), marks) << "last frame's discs are taken away";
    // A frame of 0.25 s at 1.25 turns a second adds 0.3125, and the angle wraps at 1: from 0.8 it
    // goes to 1.1125 and so to 0.1125.
    EXPECT_NEAR(mRefuel->GetRotorAngle(), std::fmod(angle + 0.25f * 1.25f, 1.0f), 1e-4f);

    // Frames of 5 steps: within the first second after coupling nothing drifts, after it the
    // drift speed grows by at most 0.0005 a step.
    auto driftSpeed = [&] {
        return std::fabs(mRefuel->GetDriftVelocity().x) + std::fabs(mRefuel->GetDriftVelocity().y);
    };
    EXPECT_EQ(driftSpeed(), 0.0f) << "at most 9 steps after coupling";
    // Four frames of 0.25 s make a full second by themselves, so the wait after coupling is over
    // when the loop ends, however far it had got before.
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    EXPECT_GT(driftSpeed(), 0.0f) << "at least 25 steps after coupling";
    EXPECT_LE(std::fabs(mRefuel->GetDriftVelocity().x), 0.0005f * 10.0f + 1e-6f) << "at most 9 steps of drift";
    EXPECT_EQ(Global("attached"), 1);

    // Just above the 0.95 from which the drift limit no longer releases the hose, so the tank can
    // fill to 1.0 without luck in the drift.
    mRefuel->SetFuel(0.951f);
    ASSERT_TRUE(RunFramesUntil([&] { return mRefuel->GetState() == cRefuel::STATE_FULL; }, 20));
    EXPECT_EQ(mRefuel->GetFuel(), 1.0f);
    // Another 15 s at full give the drift time to reach its limit and a repeated completion event
    // time to show up in the counter.
    for (int frame = 0; frame < 60; ++frame)
        RunFrame();
    EXPECT_EQ(mRefuel->GetState(), cRefuel::STATE_FULL) << "full stays coupled whatever the drift";
    EXPECT_EQ(Global("completed"), 1);
    EXPECT_EQ(Global("detached"), 0);

    // A release by script takes the same visible steps back as a torn hose, but the detached
    // counter must stay at 0.
    ASSERT_TRUE(Run("self:GetRefuel():ForceDetach()"));
    RunFrame();
    EXPECT_EQ(Global("detached"), 0) << "a forced release raises no event";
    EXPECT_EQ(mHeli->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(mParts->GetVisibleBitmask(), 0u);
    EXPECT_EQ(mRefuel->GetRotorMarkCount(), 0) << "no discs while the helicopter shows";
    EXPECT_EQ(mRefuel->GetOffset().x, 0.0f);
    EXPECT_EQ(Global("completed"), 1);
}

TEST_F(RefuelRun, TheDriftLimitBelowNinetyFivePercentTearsTheHoseOffOnce)
{
    StartRun();
    ASSERT_TRUE(RunUntilState(cRefuel::STATE_COUPLED));
    ASSERT_TRUE(RunUntilState(cRefuel::STATE_APPROACH, 60)) << "the drift reaches its limit";
    // The offset is held at the limit, so the axis that tore the hose off reads exactly 1 or -1.
    // The release leaves the offset standing, unlike ForceDetach, which is expected to clear it.
    EXPECT_TRUE(std::fabs(mRefuel->GetOffset().x) == 1.0f || std::fabs(mRefuel->GetOffset().y) == 1.0f);
    EXPECT_LT(mRefuel->GetFuel(), cRefuel::DETACH_FUEL);
    // The script hears of the release through a message, so the counter is read a frame later.
    RunFrame();
    EXPECT_EQ(Global("detached"), 1);
    EXPECT_EQ(Global("attached"), 1);
    EXPECT_EQ(mHeli->GetVisibleBitmask(), 0xFFFFFFFFu);
}

TEST_F(RefuelRun, AnEmptyTankPullsTheHelicopterDownUntilMinusSixAndNeverCouples)
{
    StartRun();
    // The drain rate is 1 / 0.05 = 20 a second. One step of 0.05 s then takes 1.0, more than the
    // 0.2 the run starts with, so the tank is empty after the first step.
    ASSERT_TRUE(Run("self:GetRefuel():SetFuelOutTime(0.05)"));
    EXPECT_NEAR(mRefuel->GetDrainRate(), 20.0f, 1e-4f);
    // 12 s of an empty tank: 48 frames, plus the step that empties it.
    for (int frame = 0; frame < 49; ++frame)
        RunFrame();
    EXPECT_EQ(mRefuel->GetState(), cRefuel::STATE_APPROACH) << "no coupling without fuel";
    EXPECT_GE(mRefuel->GetOutOfFuelTime(), 12.0f - 1e-3f);
    // 49 frames are 245 steps or 12.25 s, of which at least 12 s are spent empty. The pull has
    // reached its end value by then, hence the exact comparison.
    EXPECT_EQ(mRefuel->GetControls().mValues[2], -6.0f);
    EXPECT_EQ(mRefuel->GetControlWeight(), 1.0f);
    EXPECT_NE(mHeli->GetHeliFlags() & cHeliAI::FLAG_REFUELLING, 0) << "the rotor runs down";

    // The out time is changed before the restart: at a rate of 20 the new 0.2 of fuel would be
    // gone in one step, and an empty tank cannot couple.
    ASSERT_TRUE(Run("r = self:GetRefuel(); r:SetFuelOutTime(0); r:Start('heli_patrol', 1000000, 0.1, true)"));
    EXPECT_NEAR(mRefuel->GetFuel(), 0.2f, 1e-6f) << "a refill start";
    EXPECT_EQ(mHeli->GetHeliFlags() & cHeliAI::FLAG_REFUELLING, 0);
    EXPECT_TRUE(RunUntilState(cRefuel::STATE_COUPLED));
}

// The coupling message reaches the host's script whoever flies; the end comes from the host.
TEST_F(RefuelRun, TheHostHearsOfCouplingAndOnlyTheHostEndsTheRun)
{
    // The messages are handed straight to their handlers as if they came from peer 2, so no second
    // machine is needed and the counters can be read at once.
    StartRun();
    cMsgRefuelAttach attach;
    attach.mIsLocal = false;
    attach.mSenderPeer = 2;
    cMsgRefuelAttach::sHandler(attach, nullptr);
    EXPECT_EQ(Global("attached"), 1) << "a peer flying the helicopter tells the host";
    cMsgRefuelDetach detach;
    detach.mIsLocal = false;
    detach.mSenderPeer = 2;
    cMsgRefuelDetach::sHandler(detach, nullptr);
    EXPECT_EQ(Global("detached"), 1);

    // Attach and detach are accepted from a peer, but an end message counts only with sender 0,
    // the host. The same message is sent twice with just the sender changed.
    cMsgRefuelEnd end;
    end.mIsLocal = false;
    end.mSenderPeer = 2;
    cMsgRefuelEnd::sHandler(end, nullptr);
    RunFrame();
    EXPECT_EQ(mHeli->GetActionMode(), 6) << "a peer cannot end the host's run";
    EXPECT_TRUE(mRefuel->HasTarget());

    end.mSenderPeer = 0;
    cMsgRefuelEnd::sHandler(end, nullptr);
    EXPECT_FALSE(mRefuel->HasTarget());
    EXPECT_EQ(mHeli->GetActionMode(), 0);
}

// While the hose is coupled the turn keys give no mouse turn: the movement keys steer the
// coupling. Released, the turn comes back.
TEST_F(RefuelRun, TheMouseTurnRestsWhileTheHoseIsCoupled)
{
    std::unique_ptr<cProfile> profile;
    // Creating a profile makes it the one GetProfile returns, as the next line relies on. An
    // existing profile is used as it is, and one made here lives until the test ends.
    if (!GetProfile())
        profile = std::make_unique<cProfile>(nullptr, nullptr);
    GetProfile()->SetDefaults();
    VInputDeviceManagerPC::Get().Reset();
    cPlayer& player = *MyGameManager::GlobalManager().GetPlayer(0);
    player.SetRole(cPlayer::ROLE_ALL);
    player.InitInputMap(cPlayer::DEVICE_KEYBOARD, 0, 0);
    player.SetInputBlocked(false);
    // The key stays down across both calls, so the same held key is measured once with the hose
    // coupled and once after the release.
    const auto holdTurn = [&] {
        for (int i = 0; i < 20; ++i)
            player.StepInput();
    };
    StartRun();
    ASSERT_TRUE(RunUntilState(cRefuel::STATE_COUPLED));
    ASSERT_TRUE(mRefuel->IsActive());
    ASSERT_TRUE(VInputDeviceManagerPC::Get().GetKeyboard().SetKeyDown(CT_KB_LEFT, true));
    holdTurn();
    EXPECT_EQ(player.GetMouseTurnV(), 0.0f);
    EXPECT_EQ(player.GetMouseTurnH(), 0.0f);

    ASSERT_TRUE(Run("self:GetRefuel():ForceDetach()"));
    RunFrame();
    ASSERT_FALSE(mRefuel->IsActive());
    holdTurn();
    EXPECT_NE(player.GetMouseTurnV(), 0.0f) << "the turn key turns again";
    // Lets go of the key, which would otherwise still be held for the next test that reads the
    // keyboard.
    VInputDeviceManagerPC::Get().Reset();
}

// The class's tube model is made once at the start, on the helicopter at its offset; a class
// without a model gets none.
TEST_F(RefuelRun, TheStartGivesTheHelicopterItsProbeOnce)
{
    StartRun();
    EXPECT_EQ(mHeli->GetRefuelTube(), nullptr) << "the gunship's class names no probe";
    ASSERT_TRUE(Run("self:GetRefuel():Stop()"));

    // The class data is changed in place and is not the test's own, so the old model and offset
    // are kept and put back at the end.
    auto* heliClass = const_cast<cHeliClass*>(mHeli->GetHeliClass());
    ASSERT_NE(heliClass, nullptr);
    const VString savedModel = heliClass->mRefuelTubeModelFileName;
    const VisVector_cl savedOffset = heliClass->mRefuelTubeLocalGfxOffset;
    heliClass->mRefuelTubeModelFileName = "data\\level\\asset\\objects\\crate.Model";
    heliClass->mRefuelTubeLocalGfxOffset = VisVector_cl(120.0f, 0.0f, 10.0f);
    StartRun();
    VisBaseEntity_cl* probe = mHeli->GetRefuelTube();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetParent(), mHeli);
    EXPECT_STREQ(probe->GetModelFileName(), "data\\level\\asset\\objects\\crate.Model");
    // The offset is given in the helicopter's own axes, so it turns with the helicopter before its
    // position is added.
    const VisVector_cl expected = mHeli->GetRotationMatrix() * VisVector_cl(120.0f, 0.0f, 10.0f) + mHeli->GetPosition();
    EXPECT_NEAR(probe->GetPosition().x, expected.x, 1e-2f);
    EXPECT_NEAR(probe->GetPosition().z, expected.z, 1e-2f);
    EXPECT_EQ(probe->GetVisibleBitmask(), 0xFFFFFFFFu);
    // This start comes without a Stop, on a helicopter that already has its probe; the same
    // pointer must come back rather than a second entity.
    StartRun();
    EXPECT_EQ(mHeli->GetRefuelTube(), probe) << "one probe";
    heliClass->mRefuelTubeModelFileName = savedModel;
    heliClass->mRefuelTubeLocalGfxOffset = savedOffset;
}
