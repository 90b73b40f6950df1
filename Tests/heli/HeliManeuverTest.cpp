/*
 * Drives the helicopter's maneuvers and its body update, one fixture serving both groups under two
 * names. The first group checks which calls start, keep or configure a maneuver, then flies the
 * path follower and stay-and-look for real steps. The second looks at what finally moves the body:
 * player input against the border, a remote reference, rotor speed, a pull and the lift near the
 * ground. Some tests step the whole simulation, others call a single update to get an exact
 * number.
 */
#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "core/cSettingsDatabase.h"
#include "player/cPlayer.h"

#include "Support/PlayerPad.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
using HeliManeuvers = HeliDriverFixture;
using HeliBody = HeliDriverFixture;
}

TEST_F(HeliManeuvers, TheSameManeuverIsKeptUnlessForcedAndNoManeuverIsNoChange)
{
    ASSERT_EQ(mDriver->GetManeuverType(), cHeliDriver::MANEUVER_PATH_FOLLOWER) << "the path follower flies first";
    struct cCall
    {
        int32_t type, argument;
        bool force;
        int32_t current;
        uint32_t starts;
    };
    // Read in order, as each call builds on the last. The first starts 7, its repeat is ignored
    // and force starts it again (2). Argument 0 instead of 1 counts as a different maneuver (3).
    // Types 0, 12 and -1 do nothing, even with force. Type 1 is the fourth start. The path
    // follower that flies at the beginning is not counted.
    const cCall calls[] = {
        {7, 1, false, 7, 1}, {7, 1, false, 7, 1}, {7, 1, true, 7, 2}, {7, 0, false, 7, 3},
        {0, 0, false, 7, 3}, {12, 0, true, 7, 3}, {-1, 0, false, 7, 3}, {1, 0, false, 1, 4},
    };
    for (const cCall& call : calls)
    {
        mDriver->StartManeuver(call.type, call.argument, call.force);
        EXPECT_EQ(mDriver->GetManeuverType(), call.current) << call.type << "/" << call.argument;
        EXPECT_EQ(mDriver->GetManeuverStarts(), call.starts) << call.type << "/" << call.argument;
    }
    EXPECT_EQ(mDriver->GetManeuver(0), nullptr);
    EXPECT_EQ(mDriver->GetManeuver(12), nullptr);
    // Types begin at 1, not 0, and each maneuver must report the number it is fetched by.
    for (int32_t type = 1; type <= cHeliDriver::MANEUVER_COUNT; ++type)
        EXPECT_EQ(mDriver->GetManeuver(type)->GetType(), type);
}

// Stopping a maneuver gives the approach distance back; the ground attack sets its own.
TEST_F(HeliManeuvers, StoppingAManeuverResetsTheApproachDistance)
{
    mDriver->StartManeuver(5, 0, false);
    EXPECT_FLOAT_EQ(mDriver->mApproachDistanceMin, 600.0f);
    // Starting another maneuver stops the running one first, which puts the 600 of the ground
    // attack back to 10.
    mDriver->StartManeuver(1, 0, false);
    EXPECT_FLOAT_EQ(mDriver->mApproachDistanceMin, 10.0f);
}

TEST_F(HeliManeuvers, ConfigureKeepsANamedManeuverUnlessForced)
{
    mDriver->ConfigureManeuver(1, "PathTest", false);
    EXPECT_STREQ(mDriver->GetManeuver(1)->GetSettingsName().AsChar(), "PathTest");
    EXPECT_FLOAT_EQ(mDriver->GetReachDistanceOverride(), 50.0f);
    // While an override is set it is the reach itself; -1, checked below, means that none is set.
    EXPECT_FLOAT_EQ(mDriver->GetReachDistance(), 50.0f);
    // Without force a name already given wins, so "Other" is dropped and the reach of 50 stays.
    mDriver->ConfigureManeuver(1, "Other", false);
    EXPECT_STREQ(mDriver->GetManeuver(1)->GetSettingsName().AsChar(), "PathTest");
    // An empty name resets the fixed reach.
    mDriver->ConfigureManeuver(1, "", true);
    EXPECT_STREQ(mDriver->GetManeuver(1)->GetSettingsName().AsChar(), "");
    EXPECT_FLOAT_EQ(mDriver->GetReachDistanceOverride(), -1.0f);
    mDriver->ConfigureManeuver(0, "PathTest", true);   // no such maneuver: nothing
}

// Keys after "GoFarDist" count only with it; the heli attack's start with 1 restores its defaults.
TEST_F(HeliManeuvers, SettingsKeysFollowTheirManeuversRules)
{
    // The cast is not checked at run time: 3 must be the aggressive attack, as 11 must be the heli
    // attack below.
    auto* aggressive = static_cast<cManeuverAgressiveAttack*>(mDriver->GetManeuver(3));
    mDriver->ConfigureManeuver(3, "AggrNoFar", true);
    EXPECT_FLOAT_EQ(aggressive->mAltDiff, 200.0f) << "ignored without GoFarDist";
    mDriver->ConfigureManeuver(3, "AggrFar", true);
    EXPECT_FLOAT_EQ(aggressive->mGoFarDist, 1500.0f);
    EXPECT_FLOAT_EQ(aggressive->mAltDiff, 300.0f);
    // The working reach is the far distance plus a random spread; with no spread it is exactly
    // 1500.
    EXPECT_FLOAT_EQ(aggressive->mWorkingReach, 1500.0f) << "no random spread configured";

    auto* attack = static_cast<cManeuverHeliAttack*>(mDriver->GetManeuver(11));
    mDriver->ConfigureManeuver(11, "HeliAtk", true);
    mDriver->StartManeuver(11, 0, false);
    EXPECT_FLOAT_EQ(attack->mWorkingEscapeRange, 900.0f) << "argument 0 keeps the configured values";
    // The changed argument is enough to start the running maneuver again without force, and that
    // start replaces the 900 with 5000.
    mDriver->StartManeuver(11, 1, false);
    EXPECT_FLOAT_EQ(attack->mWorkingEscapeRange, 5000.0f) << "argument 1 restores the defaults";
}

// The configured limits hold while the path follower runs: the forward input moves at most
// 0.5 a step (the fourth value, the turn's, is 1: no limit).
TEST_F(HeliManeuvers, ThePathFollowerAppliesItsControlLimits)
{
    mDriver->ConfigureManeuver(1, "PathTest", true);
    cRoutePoint point;
    // The point lies 3000 away on the -x side, so the controls have a long way to go and the limit
    // comes into play.
    point.mPosition = mHeli->GetPosition() + VisVector_cl(-3000.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
    mDriver->StartRoute(false);
    float previous = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        Step();
        // The input starts from 0, so it can reach at most 0.5 after one step and 1.0 after two;
        // the small extra allows for rounding.
        EXPECT_LE(std::fabs(Input(0) - previous), 0.5f + 1e-5f) << i;
        previous = Input(0);
    }
}

// The path follower turns to the route point behind it, flies there at its ideal altitude.
TEST_F(HeliManeuvers, ThePathFollowerFliesTheRouteAtTheIdealAltitude)
{
    const VisVector_cl start = mHeli->GetPosition();
    cRoutePoint point;
    // 600 below a start at 1000 puts the point at 400, but the height to fly comes from the ground
    // and the ideal altitude: 0 + 350. Distance is therefore measured over x and y only, and
    // height on its own.
    point.mPosition = start + VisVector_cl(0.0f, 3000.0f, -600.0f, 0.0f);
    ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
    mDriver->StartRoute(false);
    Step(400);
    const VisVector_cl end = mHeli->GetPosition();
    EXPECT_LT(std::hypot(end.x - point.mPosition.x, end.y - point.mPosition.y), 600.0f);
    EXPECT_NEAR(end.z, 350.0f, 60.0f) << "the ground is 0 and the ideal altitude 350";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(end[i]));
}

// Stay-and-look holds its place and turns to its target.
TEST_F(HeliManeuvers, StayAndLookHoldsItsPlaceAndTurnsToTheTarget)
{
    const VisVector_cl start = mHeli->GetPosition();
    // The target is straight along +y, so facing it means a yaw of 90 degrees, whatever the
    // difference in height.
    cAiUnit* target = MakeUnit("Player", start + VisVector_cl(0.0f, 800.0f, -500.0f, 0.0f));
    ASSERT_NE(target, nullptr);
    mHeli->SetTarget(target);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_STAY_AND_LOOK, 0, false);
    Step(300);
    EXPECT_NEAR(mDriver->GetOrientation().x, 90.0f, 2.0f);
    const VisVector_cl end = mHeli->GetPosition();
    EXPECT_LT(std::hypot(end.x - start.x, end.y - start.y), 30.0f);
}

// Body update.
TEST_F(HeliBody, APlayerAtTheBorderIsCutAndTheOutOfBoundsLevelRisesToOne)
{
    const VisVector_cl at = mHeli->GetPosition();
    // Only the +x side is close, 1 unit ahead; the others are 5000 away and play no part.
    ASSERT_TRUE(Mission()->SetWorldBorder(VisVector_cl(at.x - 5000.0f, at.y - 5000.0f, 0.0f),
                                          VisVector_cl(at.x + 1.0f, at.y + 5000.0f, 0.0f)));
    cPlayer player;
    PlayerPad::Bind(player, 0);
    player.SetControlledUnit(mHeli);
    PlayerPad::Push(0, 1.0f, 0.0f, 0.0f, 0.0f);
    Step(40);
    EXPECT_LE(mHeli->GetPosition().x, at.x + 1.0f + 1e-3f) << "the border holds";
    EXPECT_GT(mHeli->GetPosition().x, at.x + 0.5f) << "cut toward the border, not stopped short";
    EXPECT_TRUE(mDriver->IsOutOfBounds());
    EXPECT_NEAR(mDriver->GetOutOfBoundsLevel(), 1.0f, 1e-4f) << "two seconds of touching";
    // The focus is (1 - level) x 30000 + 300, so full level gives 300 and a level of 0.5 would
    // give 15300.
    EXPECT_NEAR(mDriver->GetBorderFocus(), 300.0f, 0.5f);
    PlayerPad::Push(0, -1.0f, 0.0f, 0.0f, 0.0f);
    Step(20);
    const float level = mDriver->GetOutOfBoundsLevel();
    EXPECT_LT(level, 1.0f) << "falls back once it leaves the border";
    EXPECT_NEAR(mDriver->GetBorderFocus(), (1.0f - level) * 30000.0f + 300.0f, 1.0f) << "the blur eases";
    // With the 20 before, that makes 80 steps since the stick was turned back, against the 40 in
    // which the level rose.
    Step(60);
    EXPECT_FALSE(mDriver->IsOutOfBounds());
    EXPECT_EQ(mDriver->GetOutOfBoundsLevel(), 0.0f) << "at the same rate: two seconds away from it";
    EXPECT_LT(mDriver->GetBorderFocus(), 0.0f) << "the blur is cleared at level 0";
    mHeli->DetachPlayer(&player);
}

TEST_F(HeliBody, ARemoteHelicopterClosesThirtyPercentOfAFarGap)
{
    const VisVector_cl at = mHeli->GetPosition();
    // 30 percent of a gap of 200 is 60. The reference's own speed of 30 adds nothing to this step.
    mDriver->SetReference(at + VisVector_cl(200.0f, 0.0f, 0.0f, 0.0f), VisVector_cl(30.0f, 0.0f, 0.0f, 1.0f));
    mDriver->FollowReference();
    EXPECT_NEAR(mHeli->GetPosition().x, at.x + 60.0f, 1e-3f);
    // Within 15 it stays.
    mDriver->SetReference(mHeli->GetPosition() + VisVector_cl(10.0f, 0.0f, 0.0f, 0.0f),
                          VisVector_cl(30.0f, 0.0f, 0.0f, 1.0f));
    const float x = mHeli->GetPosition().x;
    mDriver->FollowReference();
    EXPECT_FLOAT_EQ(mHeli->GetPosition().x, x);
}

TEST_F(HeliBody, AParkedRotorGivesTheBodyNoVelocity)
{
    // A rotor this slow carries nothing, so the velocities have to be exactly zero and not merely
    // small.
    mHeli->SetRotorSpeed(0.2f);
    Step(5);
    const VisVector_cl& v = mDriver->GetAppliedVelocity();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(mDriver->GetYawRate(), 0.0f);
}

TEST_F(HeliBody, APullOfWeightOneTenAwayMovesAtTwenty)
{
    mDriver->mInertiaTarget = 0.0f;
    mDriver->SetPull(mHeli->GetPosition() + VisVector_cl(10.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    mDriver->SetCurrentMotionState(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The pull gives twice the distance at weight 1: 10 x 2 = 20 along x, and nothing sideways.
    EXPECT_NEAR(mDriver->GetMotionVelocity().x, 20.0f, 1e-4f);
    EXPECT_NEAR(mDriver->GetMotionVelocity().y, 0.0f, 1e-4f);
}

// Low over the ground an AI helicopter is lifted, 1.5 times as hard as a player.
TEST_F(HeliBody, GroundAvoidanceLiftsALowHelicopter)
{
    // At this height a player, without the factor of 1.5, would get 0.5 x 40 = 20, which is
    // outside the tolerance around 30.
    mHeli->SetPosition(VisVector_cl(0.0f, 0.0f, 20.0f));
    mDriver->SetCurrentMotionState(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // s = 0.5 at rest: L = (60 + 0 - 20) x 1.5 = 60 > 120? no: lift 0.5 x 60 = 30.
    EXPECT_NEAR(mDriver->GetMotionVelocity().z, 30.0f, 2.0f);
}
