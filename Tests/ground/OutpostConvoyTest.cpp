#include "ai/units/OutpostAiFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/ground/cTankAI.h"
#include "ai/ground/cTankClass.h"
#include "ai/ground/cTankDriver.h"
#include "mission/cMission.h"
#include "msggen/msGenTankSync.h"
#include "player/cPlayer.h"

#include "Support/PlayerPad.h"

#include "Vision/VisParticleEffect_cl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float PI = 3.14159265f;

class OutpostConvoy : public OutpostAiFixture
{
protected:
    void TearDown() override
    {
        VInputDeviceManagerPC::Get().Reset();
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->ClearSteering();
        if (cMission* mission = MyGameManager::GlobalManager().GetMission())
            mission->ClearPlayerTankMovementAreas();
        OutpostAiFixture::TearDown();
    }

    cTankAI* Convoy(int n) const
    {
        return dynamic_cast<cTankAI*>(Unit(n == 1 ? "convoy_tank_1" : "convoy_tank_2"));
    }

    static bool IsFinite(const VisVector_cl& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};
}

// A minute of play: both convoy tanks drive the road loop, never leaving the corridor and
// always sitting on the ground under them, and round at least one corner.
TEST_F(OutpostConvoy, TheConvoyTanksKeepToTheirRoadAndTheGroundForAMinute)
{
    cTankAI* tanks[2] = {Convoy(1), Convoy(2)};
    for (cTankAI* tank : tanks)
    {
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(tank->GetTankDriver(), nullptr);
    }
    const auto* road = dynamic_cast<const cSplinePathArea*>(tanks[0]->GetCurrentArea());
    ASSERT_NE(road, nullptr);
    EXPECT_STREQ(road->GetObjectKey(), "ConvoyRoad");
    EXPECT_TRUE(road->IsLoop());
    EXPECT_EQ(tanks[1]->GetCurrentArea(), road);
    EXPECT_EQ(tanks[0]->GetBodyLength(), 700.0f) << "measured from the model's box";
    EXPECT_EQ(tanks[0]->GetBodyWidth(), 360.0f);

    EnterPlay();
    const MyGameManager& game = MyGameManager::GlobalManager();
    float widestStray[2] = {0.0f, 0.0f};
    float largestGap[2] = {0.0f, 0.0f};
    float travelled[2] = {0.0f, 0.0f};
    float turned[2] = {0.0f, 0.0f};
    VisVector_cl last[2] = {tanks[0]->GetPosition(), tanks[1]->GetPosition()};
    float lastHeading[2] = {tanks[0]->GetTankDriver()->GetHeading(), tanks[1]->GetTankDriver()->GetHeading()};
    const int frames = static_cast<int>(60.0 / FRAME_SECONDS);
    for (int frame = 0; frame < frames; ++frame)
    {
        RunFrame();
        for (int i = 0; i < 2; ++i)
        {
            cTankAI& tank = *tanks[i];
            ASSERT_TRUE(tank.IsAlive()) << frame;
            const VisVector_cl at = tank.GetPosition();
            ASSERT_TRUE(IsFinite(at)) << frame;
            VisVector_cl inside;
            road->ClampToCorridor(at, inside, 0.0f);
            widestStray[i] = std::fmax(widestStray[i], std::hypot(at.x - inside.x, at.y - inside.y));
            // It rests on the highest ground under its body: where the road's edge falls away
            // (the pond's slope) the centre stands above the ground, never below it.
            const float heading = tank.GetTankDriver()->GetHeading();
            const float along = 0.5f * tank.GetBodyLength(), side = 0.5f * tank.GetBodyWidth();
            const float c = std::cos(heading), s = std::sin(heading);
            float support = game.GetTerrainHeight(at);
            const float below = support;
            for (const float a : {-along, along})
                for (const float b : {-side, side})
                    support = std::fmax(support, game.GetTerrainHeight(
                                                     VisVector_cl(at.x + a * c - b * s, at.y + a * s + b * c, at.z)));
            const float bottom = at.z - 1.0f;
            largestGap[i] = std::fmax(largestGap[i], bottom < below ? below - bottom : std::fmax(0.0f, bottom - support));
            travelled[i] += std::hypot(at.x - last[i].x, at.y - last[i].y);
            last[i] = at;
            turned[i] += std::fabs(TankDriver_Wrap(heading - lastHeading[i]));
            lastHeading[i] = heading;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i + 1);
        // Cutting between two route points at the corridor's edge takes the centre a little over it.
        EXPECT_LT(widestStray[i], 40.0f) << "the centre keeps to the corridor";
        EXPECT_LT(largestGap[i], 6.0f) << "on the ground, its height add-on above it";
        EXPECT_GT(travelled[i], 4000.0f);
        EXPECT_GT(turned[i], PI / 2.0f) << "round a corner at least";
    }
}

// On the closed road a tank near its goal keeps its speed; the tank's own messages reach the
// driver from the peer that runs it and change nothing.
TEST_F(OutpostConvoy, OnTheLoopItNeverStopsAndSyncMessagesChangeNothing)
{
    cTankAI* tank = Convoy(1);
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    driver.TakeSettings();
    ASSERT_TRUE(driver.GetStateFlags() & cTankDriver::STATE_LOOP);
    ASSERT_TRUE(driver.GetStateFlags() & cTankDriver::STATE_FOLLOW_TERRAIN);
    const VisVector_cl at = tank->GetPosition();
    driver.GetRoute().Clear();
    cRoutePoint point;
    point.mPosition = VisVector_cl(at.x + 2.0f, at.y, at.z);
    ASSERT_TRUE(driver.GetRoute().AddPoint(point));
    driver.StartRoute(false);
    driver.SetCurrentSpeed(7.0f);
    float v = 0.0f, h = 0.0f, distance = 0.0f;
    driver.Control(v, h, distance);
    EXPECT_EQ(v, 7.0f);

    cMsgTankSync* msg = CreateMsgTankSync();
    ASSERT_NE(msg, nullptr);
    msg->mSpeed = 999.0f;
    msg->mPosition = VisVector_cl(0.0f, 0.0f, 0.0f);
    msg->mIsLocal = true;
    ASSERT_NE(cMsgTankSync::sHandler, nullptr);
    cMsgTankSync::sHandler(*msg, tank);
    EXPECT_EQ(driver.GetSyncMessageCount(), 1u);
    // Another peer's message about a unit it does not run is refused.
    msg->mIsLocal = false;
    msg->mNetId = 0;
    msg->mSenderPeer = 5;
    cMsgTankSync::sHandler(*msg, tank);
    EXPECT_EQ(driver.GetSyncMessageCount(), 1u);
    msg->Release();
    EXPECT_EQ(driver.GetCurrentSpeed(), 7.0f);
    EXPECT_EQ(tank->GetPosition().x, at.x);
}

// A player's tank 200 or more outside every player-tank road gets no speed heading away and
// full speed heading back.
TEST_F(OutpostConvoy, APlayerTankOffTheRoadIsHeldToIt)
{
    cTankAI* tank = Convoy(1);
    ASSERT_NE(tank, nullptr);
    auto* road = dynamic_cast<cSplinePathArea*>(tank->GetCurrentArea());
    ASSERT_NE(road, nullptr);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The player takes the tank with pad 0 in hand.
    VInputDeviceManagerPC::Get().Reset();
    PlayerPad::Bind(*player, 0);
    player->SetControlledUnit(tank);
    cTankDriver& driver = *tank->GetTankDriver();
    // West of the road's west side (x 1980, radius 400, narrowed by 100) by its node there: 400 beyond.
    tank->Teleport(VisVector_cl(1280.0f, -875.0f, 40.0f));
    driver.Stop(true);

    VisVector_cl back;
    float away = 0.0f;
    EXPECT_EQ(driver.FindRoadDirection(back, away), 0) << "no player-tank roads: nothing to keep to";
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->ListPlayerTankMovementArea(road);
    EXPECT_EQ(driver.FindRoadDirection(back, away), 1);
    EXPECT_NEAR(away, 400.0f, 5.0f) << "the road curves a little between its nodes";

    struct cCase
    {
        const char* what;
        float yaw;    // the vehicle's heading and the camera's
        float speed;  // commanded
    };
    const cCase cases[] = {{"heading away", PI, 0.0f}, {"heading back", 0.0f, 250.0f}};
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        driver.SetHeading(c.yaw);
        // Full throttle on the player's stick; the camera looks where the vehicle heads.
        PlayerPad::Push(0, 1.0f, 0.0f, 0.0f, 0.0f);
        PlayerPad::Hold(*player);
        float v = -1.0f, h = 0.0f, distance = 0.0f;
        driver.Control(v, h, distance);
        EXPECT_NEAR(v, c.speed, 1e-3f);
    }
    player->SetControlledUnit(nullptr);
    EXPECT_EQ(driver.FindRoadDirection(back, away), 0) << "no controlling player: nothing to keep";

    // Leaving the level forgets the roads: the next level's script names its own.
    mission->ResetUnitOrders();
    EXPECT_EQ(mission->GetPlayerTankMovementAreaCount(), 0);
}

// A script's animation reaches the tank by its name; the tank keeps what it plays.
TEST_F(OutpostConvoy, AScriptAnimationPlaysOnTheTank)
{
    cTankAI* tank = Convoy(2);
    ASSERT_NE(tank, nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    mission->StartAnimationSequence("TankConvoy2", "hatch_open", 2.0f);
    EXPECT_STREQ(tank->GetPlayedAnimation().AsChar(), "hatch_open");
    EXPECT_EQ(tank->GetPlayedAnimationSpeed(), 2.0f);
    EXPECT_TRUE(tank->IsReadyToFire()) << "without an animation control every shot may go";
}

// Dropped from the winch, a tank waits until it moves slower than 5 before it drives again
// with the behaviour it had. (The outpost's vehicles have no physics body in play; their
// speed is read from their last two places.)
TEST_F(OutpostConvoy, ADroppedTankSettlesBelowSpeedFive)
{
    cTankAI* tank = Convoy(1);
    ASSERT_NE(tank, nullptr);
    EnterPlay();
    const int behaviour = tank->GetStateMachine();
    ASSERT_NE(behaviour, cAiUnit::BEHAVIOUR_NONE);
    cTankDriver& driver = *tank->GetTankDriver();
    tank->OnWinchPickUp();
    EXPECT_EQ(tank->GetWinchState(), static_cast<uint32_t>(behaviour + 1));
    EXPECT_FALSE(driver.IsRunning());
    EXPECT_EQ(tank->GetStateMachine(), cAiUnit::BEHAVIOUR_NONE);
    tank->OnWinchDrop();
    EXPECT_EQ(tank->GetWinchState(), static_cast<uint32_t>(behaviour + 101));

    struct cCase
    {
        float speed;
        bool settled;
    };
    const VisVector_cl at = tank->GetPosition();
    for (const cCase& c : {cCase{6.0f, false}, cCase{5.01f, false}, cCase{4.9f, true}})
    {
        SCOPED_TRACE(c.speed);
        tank->Teleport(at);
        tank->SetPosition(VisVector_cl(at.x, at.y, at.z - c.speed * cDriver::STEP_SECONDS));
        tank->ThinkAlive();
        EXPECT_EQ(tank->GetWinchState() == 0, c.settled);
        EXPECT_EQ(driver.IsRunning(), c.settled);
    }
    EXPECT_EQ(tank->GetStateMachine(), behaviour);
}

// The engine's "rpm" runs from the class's minimum at a stand to its maximum at top speed,
// and follows the body's speed in play.
TEST_F(OutpostConvoy, TheEngineRpmFollowsTheSpeed)
{
    cTankAI* tank = Convoy(1);
    ASSERT_NE(tank, nullptr);
    struct cCase
    {
        float speed;
        float rpm;
    };
    // Class speed 250; rpm 1000 to 1750.
    for (const cCase& c : {cCase{0.0f, 1000.0f}, cCase{125.0f, 1375.0f}, cCase{250.0f, 1750.0f},
                           cCase{400.0f, 1750.0f}, cCase{-5.0f, 1000.0f}})
        EXPECT_NEAR(tank->ComputeEngineRpm(c.speed, 0.0f), c.rpm, 1e-2f) << c.speed;
    EnterPlay();
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    const float speed = tank->GetTankDriver()->GetCurrentSpeed();
    ASSERT_GT(speed, 10.0f);
    EXPECT_GT(tank->GetEngineRpm().GetValue(), 1000.0f);
}

// The convoy tanks throw up their class's dust while they drive: none at a stand or with the
// model hidden, full from half their top speed; a dead tank's dust ends.
TEST_F(OutpostConvoy, DrivingTanksThrowUpDust)
{
    struct cCase
    {
        float speed;
        bool shown;
        float intensity;
    };
    for (const cCase& c : {cCase{0.0f, true, 0.0f}, cCase{62.5f, true, 0.5f}, cCase{125.0f, true, 1.0f},
                           cCase{250.0f, true, 1.0f}, cCase{250.0f, false, 0.0f}})
        EXPECT_NEAR(cTankAI::DustIntensity(c.speed, 250.0f, c.shown), c.intensity, 1e-6f) << c.speed;

    cTankAI* tank = Convoy(1);
    ASSERT_NE(tank, nullptr);
    EnterPlay();
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    VisParticleEffect_cl* dust = tank->GetDustEffect();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->GetParent(), tank);
    EXPECT_GT(dust->GetIntensity(), 0.0f) << "it drives";
    ASSERT_TRUE(tank->GetTankDriver()->GetCurrentSpeed() > 10.0f);
    tank->Die();
    EXPECT_EQ(tank->GetDustEffect(), nullptr);
    EXPECT_TRUE(dust->IsFinished());
}
