#include "ai/units/AiUnitTestSupport.h"

#include "ai/heli/cHeliAI.h"
#include "ai/heli/cHeliClass.h"
#include "ai/heli/cHeliDriver.h"
#include "ai/heli/cHeliManeuverAttack.h"
#include "core/cMersenneTwister.h"
#include "render/cHeightMap.h"
#include "core/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float PI = 3.14159265358979f;

// An AI helicopter of long range at 1000 over flat ground facing +x, and a player unit to
// attack; the maneuvers are stepped on their own so the helicopter stays where it is put.
class HeliAttackManeuvers : public AiUnitFixture
{
protected:
    static constexpr const char* SETTINGS = R"(
HeliTest.mHeliID = 1
HeliTest.mRange = 20000
)";
    static constexpr float DT = cDriver::STEP_SECONDS;

    HeliAttackManeuvers() : AiUnitFixture(SETTINGS) {}

    void SetUp() override
    {
        AiUnitFixture::SetUp();
        if (HasFatalFailure())
            return;
        cMersenneTwister::Global().Seed(77);
        cUnitDesc desc;
        desc.className = "cHeliAI";
        desc.position = VisVector_cl(0.0f, 0.0f, 1000.0f);
        desc.settingsKey = "HeliTest";
        mHeli = dynamic_cast<cHeliAI*>(MakeUnit(desc));
        ASSERT_NE(mHeli, nullptr);
        if (!mHeli->GetHeliDriver())
            mHeli->SetDriver(std::make_unique<cHeliDriver>(*mHeli));
        mDriver = mHeli->GetHeliDriver();
        ASSERT_NE(mDriver, nullptr);
        mDriver->ResetSpeed();
        mDriver->SetRunning(true);
        mMap = std::make_unique<cHeightMap>();
        ASSERT_TRUE(mMap->SetGrid(4, 4, 10000.0f, 10000.0f, -20000.0f, -20000.0f, 0.0f, std::vector<uint16_t>(25, 0)));
        mDriver->SetHeightMaps(mMap.get(), mMap.get());
    }

    void TearDown() override
    {
        mMap.reset();
        AiUnitFixture::TearDown();
    }

    cAiUnit* Foe(const VisVector_cl& position)
    {
        cAiUnit* foe = MakeUnit("Player", position);
        EXPECT_NE(foe, nullptr);
        return foe;
    }

    template <class tManeuver>
    tManeuver* Run(int32_t type, int32_t argument = 0)
    {
        mDriver->StartManeuver(type, argument, true);
        return static_cast<tManeuver*>(mDriver->GetManeuver(type));
    }

    const cHeliDriver::cSteerCall& Steer() const { return mDriver->GetLastSteerCall(); }

    static float HeadingBetween(const VisVector_cl& from, const VisVector_cl& to)
    {
        return SignedHeadingOf(VisVector_cl(to.x - from.x, to.y - from.y, 0.0f, 0.0f));
    }

    cHeliAI* mHeli = nullptr;
    cHeliDriver* mDriver = nullptr;
    std::unique_ptr<cHeightMap> mMap;
};
}

TEST_F(HeliAttackManeuvers, HeadingsAndDirectionsAreDegreesFromTheXAxis)
{
    const struct
    {
        float x, y, heading;
    } cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, -90}, {1, -1, -45}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(SignedHeadingOf(VisVector_cl(c.x, c.y, 0.0f, 0.0f)), c.heading, 1e-4f) << c.x << "," << c.y;
        if (c.x != 0.0f || c.y != 0.0f)
        {
            const VisVector_cl back = DirectionFromHeading(c.heading);
            const float length = std::hypot(c.x, c.y);
            EXPECT_NEAR(back.x, c.x / length, 1e-5f);
            EXPECT_NEAR(back.y, c.y / length, 1e-5f);
        }
    }
}

// The aim point leads the circle: outside it 80 degrees off the bearing at 1.05 radii and 5 at
// two radii; inside it 15 degrees past the reverse bearing at half a radius and 70 at 0.9.
TEST_F(HeliAttackManeuvers, TheCircleAttackAimsByItsLeadAngle)
{
    const struct
    {
        float ratio;
        float direction;
        float offset;   // the aim point's heading seen from the target
    } cases[] = {
        {1.05f, 1.0f, 80.0f}, {2.0f, 1.0f, 5.0f},      {1.525f, 1.0f, 42.5f}, {3.0f, -1.0f, -5.0f},
        {0.5f, 1.0f, 165.0f}, {0.9f, 1.0f, 110.0f},    {0.7f, 1.0f, 137.5f},  {0.5f, -1.0f, -165.0f},
    };
    for (const auto& c : cases)
    {
        auto* circle = Run<cManeuverCircleAttack>(4);
        cAiUnit* foe = Foe(VisVector_cl(c.ratio * 1000.0f, 0.0f, 1000.0f));
        mHeli->SetTarget(foe);
        circle->mState = 2;
        circle->mCircleDist = 1000.0f;
        circle->mDirection = c.direction;
        circle->Update();
        ASSERT_EQ(circle->mState, 2) << c.ratio;
        const VisVector_cl aim = Steer().mTarget;
        EXPECT_NEAR(WrapDegrees180(HeadingBetween(foe->GetPosition(), aim) - c.offset), 0.0f, 0.01f)
            << c.ratio << " " << c.direction;
        EXPECT_NEAR(std::hypot(aim.x - foe->GetPosition().x, aim.y - foe->GetPosition().y), 1000.0f, 0.5f);
        EXPECT_TRUE(Steer().mDontStop) << "the circle is flown without stopping";
        Destroy(foe);
    }
}

// Preparing ends once the time passes PrepareTimeMin at the circle's distance, else at
// PrepareTimeMax; the attack then lasts 1 to 1.2 times AttackTime.
TEST_F(HeliAttackManeuvers, TheCirclePreparationEndsBetweenItsTimes)
{
    const struct
    {
        float ratio;
        float seconds;
    } cases[] = {{1.0f, 2.0f}, {0.85f, 2.0f}, {1.5f, 8.0f}, {0.5f, 8.0f}};
    for (const auto& c : cases)
    {
        auto* circle = Run<cManeuverCircleAttack>(4);
        cAiUnit* foe = Foe(VisVector_cl(c.ratio * 1000.0f, 0.0f, 1000.0f));
        mHeli->SetTarget(foe);
        circle->mState = 2;
        circle->mCircleDist = 1000.0f;
        circle->mDirection = 1.0f;
        int updates = 0;
        while (circle->mState == 2 && updates < 1000)
        {
            circle->Update();
            ++updates;
        }
        EXPECT_EQ(circle->mState, 3) << c.ratio;
        EXPECT_NEAR(updates * DT, c.seconds, 1.5f * DT) << c.ratio;
        EXPECT_GE(circle->mAttackDuration, circle->mAttackTime);
        EXPECT_LE(circle->mAttackDuration, 1.2f * circle->mAttackTime);
        Destroy(foe);
    }
}

// After the attack the helicopter breaks off 1000 away from where it is, turned from the
// heading away from the target by at most 1.5 radians, at its own height; 2 s later it
// chooses a new circle. Without a target it breaks off at once.
TEST_F(HeliAttackManeuvers, TheCircleAttackBreaksOffAwayFromItsTargetAndCirclesAgain)
{
    auto* circle = Run<cManeuverCircleAttack>(4);
    cAiUnit* foe = Foe(VisVector_cl(-1200.0f, 300.0f, 1000.0f));
    mHeli->SetTarget(foe);
    circle->mState = 3;
    circle->mAttackDuration = 0.2f;
    for (int i = 0; i < 5 && circle->mState == 3; ++i)
        circle->Update();
    ASSERT_EQ(circle->mState, 4);
    circle->Update();
    const VisVector_cl own = mHeli->GetPhysicsPosition();
    const VisVector_cl goal = mDriver->GetGoalPosition();
    EXPECT_NEAR(own.GetDistanceTo(goal), 1000.0f, 0.5f);
    EXPECT_NEAR(goal.z, own.z, 1e-3f);
    const float away = HeadingBetween(foe->GetPosition(), own);
    EXPECT_LE(std::fabs(WrapDegrees180(HeadingBetween(own, goal) - away)), 1.5f * 180.0f / PI + 0.01f);
    EXPECT_EQ(Steer().mTarget, goal);
    EXPECT_FLOAT_EQ(mDriver->GetBaseMaxSpeed(), circle->mCircleSpeedBase + 0.5f * DT * circle->mCircleSpeedRandom);
    int updates = 1;
    while (circle->mState == 4 && updates < 100)
    {
        circle->Update();
        ++updates;
    }
    EXPECT_EQ(circle->mState, 1);
    EXPECT_NEAR(updates * DT, 2.0f, 1.5f * DT);
    circle->Update();
    EXPECT_EQ(circle->mState, 2) << "the next step chooses a new circle";

    mHeli->SetTarget(nullptr);
    circle->Update();
    EXPECT_EQ(circle->mState, 4) << "without a target it breaks off";
    EXPECT_EQ(Steer().mTarget, mDriver->GetGoalPosition());
}

// The aggressive attack's start: the argument picks the weapons and the close speed; the
// first state comes from the distance to the target against the reach (1400..2000 here).
TEST_F(HeliAttackManeuvers, TheAggressiveAttackStartsByItsArgumentAndDistance)
{
    const struct
    {
        int32_t argument;
        float distance;
        int32_t state;
        int32_t usage;
        float closeSpeed;
    } cases[] = {
        {0, 5000.0f, 1, 1, 600.0f}, {1, 2200.0f, 3, 2, 400.0f}, {0, 300.0f, 2, 1, 600.0f}, {1, -1.0f, 0, 2, 400.0f},
    };
    for (const auto& c : cases)
    {
        cAiUnit* foe = c.distance > 0.0f ? Foe(VisVector_cl(c.distance, 0.0f, 1000.0f)) : nullptr;
        mHeli->SetTarget(foe);
        auto* attack = Run<cManeuverAgressiveAttack>(3, c.argument);
        EXPECT_EQ(attack->mState, c.state) << c.distance;
        EXPECT_EQ(attack->GetWeaponUsage(), c.usage) << c.argument;
        EXPECT_FLOAT_EQ(attack->mAttackSpeedClose, c.closeSpeed) << c.argument;
        EXPECT_GE(attack->mWorkingReach, 1400.0f);
        EXPECT_LE(attack->mWorkingReach, 2000.0f);
        if (foe)
            Destroy(foe);
    }
}

// The run at the target aims at it from below 300 and overshoots once within TooCloseDist;
// 1.2 s later it moves away; losing the target ends in state 0 with the inputs cleared.
TEST_F(HeliAttackManeuvers, TheAggressiveRunOvershootsThenMovesAway)
{
    cAiUnit* foe = Foe(VisVector_cl(1000.0f, 0.0f, 1000.0f));
    mHeli->SetTarget(foe);
    auto* attack = Run<cManeuverAgressiveAttack>(3, 0);
    attack->mState = 3;
    attack->Update();
    ASSERT_EQ(attack->mState, 3);
    EXPECT_EQ(Steer().mLookAt, foe->GetPosition()) << "the run faces the target";
    EXPECT_NEAR(Steer().mTarget.z, 1000.0f - 100.0f, 1e-3f) << "a tenth of the distance below it";
    EXPECT_FLOAT_EQ(Steer().mHeight, 100.0f);

    foe->SetPosition(VisVector_cl(200.0f, 0.0f, 1000.0f));
    attack->Update();
    ASSERT_EQ(attack->mState, 4) << "too close";
    int updates = 0;
    while (attack->mState == 4 && updates < 100)
    {
        attack->Update();
        ++updates;
    }
    EXPECT_EQ(attack->mState, 2);
    EXPECT_NEAR(updates * DT, 1.2f, 1.5f * DT);
    EXPECT_LT(Steer().mTarget.x, mHeli->GetPhysicsPosition().x) << "the overshoot leads away from the target";
    EXPECT_NEAR(Steer().mTarget.z, 1000.0f + 300.0f, 1e-3f) << "300 above a target no higher than itself";

    mHeli->SetTarget(nullptr);
    attack->Update();
    EXPECT_EQ(attack->mState, 0);
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_EQ(mDriver->GetControlInputs().mValues[axis], 0.0f) << axis;
    Destroy(foe);
}

// The ground attack keeps its target as a handle: a target that leaves the scene is dropped
// and never aimed at again; with nothing to attack it alternates between choosing (0) and
// none (3).
TEST_F(HeliAttackManeuvers, TheGroundAttackDropsARemovedTarget)
{
    cAiUnit* foe = Foe(VisVector_cl(2500.0f, 0.0f, 0.0f));
    mHeli->SetTarget(foe);
    auto* ground = Run<cManeuverGroundAttack>(5);
    ground->Update();
    ASSERT_EQ(ground->mState, 1);
    EXPECT_EQ(ground->GetCurrentTarget(), foe);
    EXPECT_EQ(mHeli->GetWeapons().GetWeaponTarget(true), nullptr) << "the helicopter has no weapons to aim";
    Destroy(foe);
    EXPECT_EQ(ground->GetCurrentTarget(), nullptr);
    const std::vector<int32_t> expected = {3, 0, 3, 0};
    std::vector<int32_t> states;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        ground->Update();
        states.push_back(ground->mState);
        // The first update after the loss may not look at the old target any more.
        EXPECT_EQ(ground->GetCurrentTarget(), nullptr);
    }
    EXPECT_EQ(states, expected);
}

// Whatever the target does, the ground attack's speed moves by at most the step limit.
TEST_F(HeliAttackManeuvers, TheGroundAttackSpeedChangesByNoMoreThanItsStep)
{
    cAiUnit* foe = Foe(VisVector_cl(3000.0f, 0.0f, 0.0f));
    mHeli->SetTarget(foe);
    auto* ground = Run<cManeuverGroundAttack>(5);
    const float classSpeed = std::max(mDriver->GetHeliClass()->mSpeedMax, 1.0f);
    const VisVector_cl jumps[] = {{3000.0f, 0.0f, 0.0f}, {200.0f, 50.0f, 0.0f}, {9000.0f, 0.0f, 0.0f},
                                  {-4000.0f, 2000.0f, 0.0f}, {150.0f, 0.0f, 0.0f}};
    for (int i = 0; i < 60; ++i)
    {
        foe->SetPosition(jumps[i % 5]);
        const float before = ground->mStartSpeed;
        ground->Update();
        const float limit = std::max(0.03f * before, 0.04f * classSpeed);
        EXPECT_LE(std::fabs(ground->mStartSpeed - before), limit + 1e-3f) << i;
    }
}

// Go ahead: without a target it gives up at once and lets go of the pull; with one it flies
// to 2500 ahead of the target's nose.
TEST_F(HeliAttackManeuvers, GoAheadFliesAheadOfItsTarget)
{
    auto* ahead = Run<cManeuverGoAhead>(6);
    ahead->Update();
    EXPECT_EQ(ahead->mState, 2);
    EXPECT_FLOAT_EQ(mDriver->GetPullWeight(), 0.0f);

    cAiUnit* foe = Foe(VisVector_cl(0.0f, 5000.0f, 1000.0f));
    mHeli->SetTarget(foe);
    ahead = Run<cManeuverGoAhead>(6, 1);
    ASSERT_EQ(ahead->mState, 0);
    ahead->Update();
    const VisVector_cl forward = foe->GetForwardDirection();
    const VisVector_cl goal = Steer().mTarget;
    EXPECT_NEAR(goal.x, foe->GetPosition().x + 2500.0f * forward.x, 1.0f);
    EXPECT_NEAR(goal.y, foe->GetPosition().y + 2500.0f * forward.y, 1.0f);
    EXPECT_GT(goal.z, foe->GetPosition().z) << "it climbs by the way still to go";
    EXPECT_FLOAT_EQ(Steer().mClimbDistance, 2000.0f);
}

// The follower takes the wing slot nearer to it, 550 ahead and 360 aside of the leader and
// 60 below, and faces 1500 along the leader's nose.
TEST_F(HeliAttackManeuvers, TheFollowerFliesTheNearerWingSlot)
{
    cUnitDesc desc;
    desc.className = "cHeliAI";
    desc.position = VisVector_cl(5000.0f, 0.0f, 800.0f);
    desc.settingsKey = "HeliTest";
    auto* leader = dynamic_cast<cHeliAI*>(MakeUnit(desc));
    ASSERT_NE(leader, nullptr);
    const struct
    {
        float y;
        float slotY;
    } cases[] = {{400.0f, 360.0f}, {-400.0f, -360.0f}, {0.0f, 360.0f}};
    for (const auto& c : cases)
    {
        mHeli->SetPosition(VisVector_cl(5500.0f, c.y, 800.0f));
        mHeli->SetTarget(leader);
        mDriver->StartManeuver(2, 0, true);
        mDriver->GetManeuver(2)->Update();
        const VisVector_cl goal = Steer().mTarget;
        EXPECT_NEAR(goal.x, 5550.0f, 1.0f) << c.y;
        EXPECT_NEAR(goal.y, c.slotY, 1.0f) << c.y;
        EXPECT_NEAR(goal.z, 740.0f, 1.0f) << c.y;
        EXPECT_NEAR(Steer().mLookAt.x, goal.x + 1500.0f, 1.0f) << c.y;
    }
}
