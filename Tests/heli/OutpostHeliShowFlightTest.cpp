#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/nav/cSplinePathArea.h"
#include "mission/cMission.h"
#include "mission/cMissionScript.h"
#include "player/cPlayer.h"
#include "msggen/msGenEndHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPath.h"
#include "msggen/msGenStartHeliMoveOnPathNew.h"
#include "script/ScriptModuleGame.h"
#include "Vision/VScriptManager.h"

#include "Vision/VisPath_cl.h"
#include "Vision/VisScene_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
class OutpostHeliShowFlight : public OutpostAiFixture
{
protected:
    void SetUp() override
    {
        OutpostAiFixture::SetUp();
        if (HasFatalFailure())
            return;
        mPatrol = dynamic_cast<cHeliAI*>(Unit("heli_patrol"));
        ASSERT_NE(mPatrol, nullptr);
        mShow = VisScene_cl::Get().SearchPath("HeliShowPath");
        ASSERT_NE(mShow, nullptr);
        ASSERT_EQ(mShow->GetPathNodeCount(), 6);
        EnterPlay();
        if (HasFatalFailure())
            return;
        // As the plug-in's start does: module "game" and the mission's message effects.
        (void)ScriptModule_OpenGame(VScriptManager::Global().GetLuaState());
        cMission::RegisterMissionHandlers();
        mMission = MyGameManager::GlobalManager().GetMission();
        ASSERT_NE(mMission, nullptr);
        // A mission script of its own: the watches and the script commands run with one, while
        // the driving player has a unit, as in play.
        MyGameManager::GlobalManager().GetPlayer(0)->SetControlledUnit(Unit("player_heli"));
        const char* script = "function Init(m)\nend\n";
        ASSERT_TRUE(mMission->LoadScript("flight_mission.lua", script, std::strlen(script)))
            << VScriptManager::Global().GetLastError().AsChar();
        ASSERT_NE(mMission->GetScript(), nullptr);
    }

    void TearDown() override
    {
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->SetControlledUnit(nullptr);
        OutpostAiFixture::TearDown();
    }

    static cMsgStartHeliMoveOnPath ShowFlight(float speed)
    {
        cMsgStartHeliMoveOnPath msg;
        msg.mIsLocal = true;
        msg.mHeliName = "heli_patrol";
        msg.mPathMove = "HeliShowPath";
        msg.mMoveSpeed = speed;
        msg.mAccelSpeed = 250.0f;
        msg.mForcedFinishTime = -1.0f;
        msg.mCurveBlendTime = -1.0f;
        return msg;
    }

    static void End()
    {
        cMsgEndHeliMoveOnPath msg;
        msg.mIsLocal = true;
        msg.mHeliName = "heli_patrol";
        cMsgEndHeliMoveOnPath::sHandler(msg, nullptr);
    }

    static float Distance(const VisVector_cl& a, const VisVector_cl& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    void RunSeconds(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / FRAME_SECONDS); ++i)
            RunFrame();
    }

    cHeliAI* mPatrol = nullptr;
    VisPath_cl* mShow = nullptr;
    cMission* mMission = nullptr;
};
}

// A start message flies the patrol along the show path at its speed, from the path's start;
// the end message hands it back to its behaviour, which takes it back to its lane.
TEST_F(OutpostHeliShowFlight, AStartedFlightFliesTheShowPathAtItsSpeedAndItsEndReturnsToTheLane)
{
    RunSeconds(2.0);
    cMsgStartHeliMoveOnPath start = ShowFlight(300.0f);
    cMsgStartHeliMoveOnPath::sHandler(start, nullptr);
    ASSERT_TRUE(mPatrol->IsPathMoveActive());
    EXPECT_LT(Distance(mPatrol->GetPosition(), mShow->GetNodeWorldPosition(0)), 1e-2f) << "placed at the start";

    const cHeliPathMove& move = mPatrol->GetPathMove();
    float travelled = 0.0f;
    float farthestSouth = 0.0f;
    float lastParameter = 0.0f;
    VisVector_cl previous = mPatrol->GetPosition();
    const double flight = 14.5;
    for (int frame = 0; frame < static_cast<int>(flight / FRAME_SECONDS); ++frame)
    {
        RunFrame();
        const VisVector_cl at = mPatrol->GetPosition();
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << frame;
        ASSERT_TRUE(mPatrol->IsPathMoveActive()) << frame;
        EXPECT_LT(Distance(at, move.GetPosition()), 30.0f) << "frame " << frame << " keeps to the path";
        float parameter = 0.0f;
        float speed = 0.0f;
        move.GetProgress(parameter, speed);
        EXPECT_GT(parameter, lastParameter) << frame;
        lastParameter = parameter;
        travelled += Distance(at, previous);
        previous = at;
        farthestSouth = std::fmin(farthestSouth, at.y);
    }
    const float average = travelled / static_cast<float>(flight);
    EXPECT_GT(average, 270.0f);
    EXPECT_LT(average, 330.0f);
    EXPECT_LT(farthestSouth, -2850.0f) << "the far side of the show path was flown";
    EXPECT_GT(lastParameter, 0.9f);

    End();
    EXPECT_FALSE(mPatrol->IsPathMoveActive());
    const auto* lane = dynamic_cast<const cSplinePathArea*>(mPatrol->GetCurrentArea());
    ASSERT_NE(lane, nullptr);
    const auto* driver = mPatrol->GetHeliDriver();
    ASSERT_NE(driver, nullptr);
    RunSeconds(20.0);
    const VisVector_cl at = mPatrol->GetPosition();
    VisVector_cl inside;
    lane->ClampToCorridor(at, inside, 0.0f);
    EXPECT_LT(std::hypot(at.x - inside.x, at.y - inside.y), 130.0f) << "back at its lane";
    EXPECT_GT(at.z, 500.0f);
}

// The message forms: 107 activates and flies by distance, its Fixed script form counting one
// segment fewer; 108 and a teleport end the flight; a value that is no number, or a sender
// that does not run the helicopter, starts nothing.
TEST_F(OutpostHeliShowFlight, StartsEndsAndRefusals)
{
    cMission* mission = mMission;
    struct Case
    {
        const char* method;
        float parameterSpeed;   // 300 per 1000 over 6 segments, or 5 for Fixed
    };
    for (const Case& c : {Case{"StartHeliMoveOnPathNew", 0.05f * 0.3f / 6.0f},
                          Case{"StartHeliMoveOnPathFixed", 0.05f * 0.3f / 5.0f}})
    {
        VString code;
        code.Format("self:%s('heli_patrol', 'HeliShowPath', '', 300, 1000, 250, 0, 0, false, -1, 0, '')", c.method);
        ASSERT_TRUE(mission->GetScript()->Run(code.AsChar(), "test")) << c.method;
        ASSERT_TRUE(mPatrol->IsPathMoveActive()) << c.method;
        EXPECT_NEAR(mPatrol->GetPathMove().Current().mParameterSpeed, c.parameterSpeed, 1e-7f) << c.method;
        mission->EndHeliMoveOnPath("heli_patrol");
        EXPECT_FALSE(mPatrol->IsPathMoveActive()) << c.method;
    }

    cMsgStartHeliMoveOnPath start = ShowFlight(300.0f);
    cMsgStartHeliMoveOnPath::sHandler(start, nullptr);
    ASSERT_TRUE(mPatrol->IsPathMoveActive());
    mPatrol->SetRotorSpeed(0.5f);
    const VisVector_cl away(500.0f, -2000.0f, 800.0f);
    mission->TeleportUnit("heli_patrol", away);
    EXPECT_FALSE(mPatrol->IsPathMoveActive()) << "a teleport ends the flight";
    EXPECT_EQ(mPatrol->GetRotorSpeed(), 1.0f);
    EXPECT_LT(Distance(mPatrol->GetPosition(), away), 1e-2f);

    cMsgStartHeliMoveOnPath broken = ShowFlight(std::numeric_limits<float>::quiet_NaN());
    cMsgStartHeliMoveOnPath::sHandler(broken, nullptr);
    EXPECT_FALSE(mPatrol->IsPathMoveActive()) << "a speed that is no number";
    cMsgStartHeliMoveOnPath stranger = ShowFlight(300.0f);
    stranger.mIsLocal = false;
    stranger.mSenderPeer = 3;
    cMsgStartHeliMoveOnPath::sHandler(stranger, nullptr);
    EXPECT_FALSE(mPatrol->IsPathMoveActive()) << "a peer that does not run the helicopter";
    cMsgStartHeliMoveOnPath nowhere = ShowFlight(300.0f);
    nowhere.mPathMove = "NoSuchPath";
    cMsgStartHeliMoveOnPath::sHandler(nowhere, nullptr);
    EXPECT_FALSE(mPatrol->IsPathMoveActive()) << "a path that is not there";
}

// A landing watch tells the helicopter to land once it is over the area, low and slow; too
// high it flies on and the watch waits.
TEST_F(OutpostHeliShowFlight, ALandingWatchTellsALowSlowHelicopterOverItsAreaToLand)
{
    struct Case
    {
        float height;
        bool lands;
    };
    // The watches run while the driving player has a unit to fly.
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    if (!player->GetControlledUnit())
        player->SetControlledUnit(Unit("player_heli"));
    ASSERT_NE(player->GetControlledUnit(), nullptr);
    for (const Case& c : {Case{600.0f, false}, Case{140.0f, true}})
    {
        mMission->CheckLanding("Airfield", "heli_patrol");
        ASSERT_EQ(mMission->GetLandingWatches().size(), 1u);
        mMission->TeleportUnit("heli_patrol", VisVector_cl(-2500.0f, -2500.0f, 60.0f + c.height));
        // Watch ticks come every ten steps; the patrol speeds up past its landing speed soon.
        for (int frame = 0; frame < 4 && !mPatrol->GetLandingArea(); ++frame)
            RunFrame();

        EXPECT_EQ(mPatrol->GetLandingArea() != nullptr, c.lands) << c.height;
        EXPECT_EQ(mMission->GetLandingWatches().size(), c.lands ? 0u : 1u) << c.height;
        mMission->UncheckLanding("Airfield", "heli_patrol");
    }
}
