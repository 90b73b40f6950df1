#include "heli/HeliDriverFixture.h"

#include "mission/cMission.h"
#include "player/cPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using HeliFlightModel = HeliDriverFixture;

struct cGoldenStep
{
    float localX, localY, localZ;
    float yaw, pitch, roll;
    float yawRate;
};

// Timed control (forward 1, side 0.25, climb 0.5, turn 0.5) for 3 s from rest, class
// defaults, flat ground far below. Steps 1 to 3 are worked by hand in the test below.
const cGoldenStep GOLDEN[] = {
#include "heli/HeliFlightGolden.inc"
};
}

// The flight model, the body update and the smoothing together, step by step.
TEST_F(HeliFlightModel, AGoldenFlightFromRestMatchesStepByStep)
{
    const bool print = std::getenv("HELI_GOLDEN_PRINT") != nullptr;
    mDriver->SetCurrentMotionState(3.0f, 1.0f, 0.25f, 0.5f, 0.5f);
    const size_t steps = print ? 45 : sizeof(GOLDEN) / sizeof(GOLDEN[0]);
    ASSERT_GE(steps, 40u);
    for (size_t i = 0; i < steps; ++i)
    {
        if (i > 0)
            Step();
        const VisVector_cl& v = mDriver->GetLocalVelocity();
        const VisVector_cl o = mDriver->GetOrientation();
        if (print)
        {
            std::printf("    {%.6ff, %.6ff, %.6ff, %.6ff, %.6ff, %.6ff, %.6ff},\n", v.x, v.y, v.z, o.x, o.y, o.z,
                        mDriver->GetYawRate());
            continue;
        }
        const cGoldenStep& g = GOLDEN[i];
        EXPECT_NEAR(v.x, g.localX, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(v.y, g.localY, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(v.z, g.localZ, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(o.x, g.yaw, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(o.y, g.pitch, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(o.z, g.roll, 1e-4f) << "step " << i + 1;
        EXPECT_NEAR(mDriver->GetYawRate(), g.yawRate, 1e-4f) << "step " << i + 1;
    }
}

// The first steps worked by hand. Step 1: the target is (400, 70, 70); the commanded
// acceleration may change by 0.125 of the limit a step: x 37.5, y 35, z 30; the velocity
// gains a twentieth of that, 1.875 / 1.75 / 1.5, then the inertia (0.05 after one step)
// keeps 0.95 of it. The yaw rate rises by 150 x 0.05 = 7.5 and the yaw by 0.375, of which
// the smoothing (0.5) applies half.
TEST_F(HeliFlightModel, TheFirstStepsWorkedByHand)
{
    mDriver->SetCurrentMotionState(3.0f, 1.0f, 0.25f, 0.5f, 0.5f);
    EXPECT_NEAR(mDriver->GetLocalVelocity().x, 1.875f * 0.95f, 1e-4f);
    EXPECT_NEAR(mDriver->GetLocalVelocity().y, 1.75f * 0.95f, 1e-4f);
    EXPECT_NEAR(mDriver->GetLocalVelocity().z, 1.5f * 0.95f, 1e-4f);
    EXPECT_NEAR(mDriver->GetYawRate(), 7.5f, 1e-5f);
    EXPECT_NEAR(mDriver->GetOrientation().x, 0.1875f, 1e-5f);
    // Step 2: the yaw rate rises to 15; the yaw moves by 0.75 toward 0.1875 + 0.75, half applied.
    Step();
    EXPECT_NEAR(mDriver->GetYawRate(), 15.0f, 1e-5f);
    EXPECT_NEAR(mDriver->GetOrientation().x, 0.1875f + 0.375f, 1e-5f);
    // Step 3: 22.5 and another 1.125 / 2.
    Step();
    EXPECT_NEAR(mDriver->GetYawRate(), 22.5f, 1e-5f);
    EXPECT_NEAR(mDriver->GetOrientation().x, 0.1875f + 0.375f + 0.5625f, 1e-5f);
}

// Turbo, speed factor, pull, ceiling and timed control, each in the step's order.
TEST_F(HeliFlightModel, TurboBlendScalesTheClassVelocities)
{
    mDriver->mTurboBlend = 0.5f;
    Step();
    EXPECT_NEAR(mDriver->GetClassMaxVelocity().x, 400.0f * 1.75f, 1e-3f);
    EXPECT_NEAR(mDriver->GetClassMaxVelocity().y, 280.0f * 1.75f, 1e-3f);
    EXPECT_NEAR(mDriver->GetClassMaxVelocity().z, 140.0f * 1.75f, 1e-3f);
}

TEST_F(HeliFlightModel, ASpeedFactorOfAHalfHalvesTheInputsNotTheLimits)
{
    mDriver->SetSpeedMultiplier(0.5f);
    mDriver->SetCurrentMotionState(1.0f, 1.0f, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(Input(0), 0.5f);
    EXPECT_FLOAT_EQ(Input(1), 0.25f);
    EXPECT_FLOAT_EQ(Input(2), 0.25f);
    EXPECT_FLOAT_EQ(Input(3), 0.5f) << "the turn is not scaled";
    EXPECT_FLOAT_EQ(mDriver->GetMaxVelocity().x, 400.0f);
    EXPECT_FLOAT_EQ(mDriver->GetSpeedFactor(), 1.0f);
}

TEST_F(HeliFlightModel, APullOfWeightOneEndsAfterTenSteps)
{
    mDriver->SetPull(mHeli->GetPosition() + VisVector_cl(10.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    mDriver->SetPullVelocity(VisVector_cl(5.0f, 0.0f, 0.0f, 0.0f));
    Step(9);
    EXPECT_GT(mDriver->GetPullWeight(), 0.0f);
    Step();
    EXPECT_EQ(mDriver->GetPullWeight(), 0.0f);
}

TEST_F(HeliFlightModel, TheCeilingFactorRisesAboveTheReference)
{
    struct cCase
    {
        float above;
        float factor;
    };
    const cCase cases[] = {{150.0f, 1.0f}, {-50.0f, 0.25f}, {-150.0f, 0.0f}, {0.0f, 0.5f}};
    for (const cCase& c : cases)
    {
        const float z = mHeli->GetPosition().z;
        // No water: the limit is measured from 0.
        ASSERT_TRUE(Mission()->SetPlayerHeightLimit(z - c.above));
        Step();
        // The step moved the helicopter a little; the factor is of the height before it.
        EXPECT_NEAR(mDriver->GetCeilingFactor(), c.factor, 0.02f) << c.above;
    }
}

TEST_F(HeliFlightModel, TimedControlHoldsTwentyStepsAndBypassesTheManeuver)
{
    mDriver->SetCurrentMotionState(1.0f, 0.3f, -0.2f, 0.1f, -0.4f);
    int held = 1;
    while (held < 40 && mDriver->GetTimedControlTime() > 1e-4f)
    {
        Step();
        EXPECT_FLOAT_EQ(Input(0), 0.3f);
        EXPECT_FLOAT_EQ(Input(3), -0.4f);
        ++held;
    }
    EXPECT_EQ(held, 20);
    Step();
    EXPECT_NE(Input(3), -0.4f) << "the path follower pilots again";
}

// The escape search around obstacle groups.
class HeliAvoidance : public HeliDriverFixture
{
protected:
    // One group per bearing list, obstacles of radius 50 at 300 from the helicopter.
    void Groups(std::initializer_list<std::initializer_list<float>> bearings)
    {
        std::vector<cObstacleCluster> groups;
        const VisVector_cl here = mHeli->GetPosition();
        for (const auto& group : bearings)
        {
            cObstacleCluster sector;
            for (const float bearing : group)
            {
                const float b = bearing * 0.017453292519943295f;
                cAiUnit* obstacle = MakeUnit("Civil", VisVector_cl(here.x + 300.0f * std::cos(b),
                                                                   here.y + 300.0f * std::sin(b), here.z));
                ASSERT_NE(obstacle, nullptr);
                sector.mObjects.push_back({cEntityHandle(obstacle), 50.0f});
            }
            groups.push_back(std::move(sector));
        }
        mDriver->SetObstacleGroups(std::move(groups));
    }

    static float Heading(const VisVector_cl& v) { return std::atan2(v.y, v.x) * 57.29577951308232f; }
};

TEST_F(HeliAvoidance, TheVelocityTurnsToTheNearerFreeEdge)
{
    const float half = std::asin(100.0f / 300.0f) * 57.29577951308232f;   // 19.47
    struct cCase
    {
        const char* name;
        std::vector<std::vector<float>> groups;
        float heading;   // after, degrees
    };
    const cCase cases[] = {
        {"one ahead: clockwise on a tie", {{0.0f}}, -half},
        {"slightly left: the right edge is nearer", {{5.0f}}, 5.0f - half},
        {"slightly right: the left edge is nearer", {{-5.0f}}, -5.0f + half},
        // Clockwise crosses two sectors (to -20 - half), counter-clockwise two as well, further.
        {"overlapping sectors are crossed", {{5.0f}, {-20.0f}, {40.0f}}, -20.0f - half},
    };
    for (const cCase& c : cases)
    {
        std::vector<cObstacleCluster> groups;
        const VisVector_cl here = mHeli->GetPosition();
        for (const auto& group : c.groups)
        {
            cObstacleCluster sector;
            for (const float bearing : group)
            {
                const float b = bearing * 0.017453292519943295f;
                cAiUnit* obstacle = MakeUnit("Civil", VisVector_cl(here.x + 300.0f * std::cos(b),
                                                                   here.y + 300.0f * std::sin(b), here.z));
                ASSERT_NE(obstacle, nullptr);
                sector.mObjects.push_back({cEntityHandle(obstacle), 50.0f});
            }
            groups.push_back(std::move(sector));
        }
        mDriver->SetObstacleGroups(std::move(groups));
        VisVector_cl v(80.0f, 0.0f, 3.0f, 0.0f);
        EXPECT_TRUE(mDriver->AvoidObstacles(v)) << c.name;
        EXPECT_NEAR(Heading(v), c.heading, 1e-3f) << c.name;
        EXPECT_NEAR(std::hypot(v.x, v.y), 80.0f, 1e-3f) << c.name << ": the speed stays";
        EXPECT_EQ(v.z, 3.0f) << c.name;
    }
}

TEST_F(HeliAvoidance, ARingOfTwelveEndsWithTheVelocityUnchanged)
{
    std::initializer_list<float> ring = {0.0f, 30.0f, 60.0f, 90.0f, 120.0f, 150.0f,
                                         180.0f, -150.0f, -120.0f, -90.0f, -60.0f, -30.0f};
    std::vector<cObstacleCluster> groups;
    const VisVector_cl here = mHeli->GetPosition();
    for (const float bearing : ring)
    {
        cObstacleCluster sector;
        const float b = bearing * 0.017453292519943295f;
        cAiUnit* obstacle =
            MakeUnit("Civil", VisVector_cl(here.x + 300.0f * std::cos(b), here.y + 300.0f * std::sin(b), here.z));
        ASSERT_NE(obstacle, nullptr);
        sector.mObjects.push_back({cEntityHandle(obstacle), 50.0f});
        groups.push_back(std::move(sector));
    }
    mDriver->SetObstacleGroups(std::move(groups));
    VisVector_cl v(80.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mDriver->AvoidObstacles(v));
    EXPECT_EQ(v.x, 80.0f);
    EXPECT_EQ(v.y, 10.0f);
}

TEST_F(HeliAvoidance, SlowOrPlayerFlownHelicoptersDoNotAvoid)
{
    Groups({{0.0f}});
    VisVector_cl slow(2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mDriver->AvoidObstacles(slow));
    cPlayer player;
    mHeli->SetControllingPlayer1(&player);
    VisVector_cl fast(80.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mDriver->AvoidObstacles(fast));
    EXPECT_EQ(fast.x, 80.0f);
    mHeli->DetachPlayer(&player);
}

// Obstacles of objects whose top lies below the flight's floor do not count.
TEST_F(HeliAvoidance, LowObstaclesAreIgnored)
{
    const VisVector_cl here = mHeli->GetPosition();
    cAiUnit* obstacle = MakeUnit("Civil", VisVector_cl(here.x + 300.0f, here.y, here.z));
    ASSERT_NE(obstacle, nullptr);
    cObstacleCluster sector;
    sector.mObjects.push_back({cEntityHandle(obstacle), 50.0f, here.z - 150.0f});
    std::vector<cObstacleCluster> groups;
    groups.push_back(sector);
    mDriver->SetObstacleGroups(std::move(groups));
    VisVector_cl v(80.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mDriver->AvoidObstacles(v));
}
