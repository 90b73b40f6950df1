#include "heli/HeliDriverFixture.h"

#include <cmath>

namespace
{
class HeliControlLaw : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        // One hover step puts the step's limits in place; the law then starts from rest.
        Step();
        mDriver->ResetVelocities();
    }

    // A point at the distance and bearing (degrees, counter-clockwise from the nose), level.
    VisVector_cl Around(float distance, float bearingDeg, float dz = 0.0f) const
    {
        const float yaw = (mDriver->GetOrientation().x + bearingDeg) * 0.017453292519943295f;
        const VisVector_cl p = mHeli->GetPosition();
        return VisVector_cl(p.x + distance * std::cos(yaw), p.y + distance * std::sin(yaw), p.z + dz);
    }

    void AddRoutePoints(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            cRoutePoint point;
            point.mPosition = Around(2000.0f + 100.0f * i, 0.0f);
            ASSERT_TRUE(mDriver->GetRoute().AddPoint(point));
        }
    }
};
}

// The law's cases: what it turns toward, how fast it goes, and when it stops.
TEST_F(HeliControlLaw, EdgeCasesGiveTheInputsOfTheLaw)
{
    struct cCase
    {
        const char* name;
        float distance, bearing;       // target
        float lookDistance, lookBearing;
        float speed;
        int routePoints;
        float forward, side, climb, turn;
        float reach;   // 0.3 x 400 on a route of two, else a step's travel at top speed
    };
    const cCase cases[] = {
        // Speed 0 only turns: 60 degrees off with a turn speed of 60 is past the cap.
        {"idle turns only", 0.0f, 0.0f, 500.0f, 60.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 1.0f, 20.0f},
        {"idle on itself", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 20.0f},
        // 2000 straight ahead at full speed on a route of two: L = 140, full forward.
        {"straight ahead", 2000.0f, 0.0f, 2000.0f, 0.0f, 1.0f, 2, 1.0f, 0.0f, 0.0f, 0.0f, 120.0f},
        // Five degrees off on the negative side: inside the quarter band, -5 / 60.
        {"small turn", 0.0f, 0.0f, 500.0f, -5.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, -5.0f / 60.0f, 20.0f},
        // 30 degrees: (30 - 12) / 30 + 0.25.
        {"medium turn", 0.0f, 0.0f, 500.0f, 30.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.85f, 20.0f},
    };
    for (const cCase& c : cases)
    {
        mDriver->GetRoute().Clear();
        if (c.routePoints > 0)
            AddRoutePoints(c.routePoints);
        mDriver->SteerTo(Around(c.distance, c.bearing), Around(c.lookDistance, c.lookBearing), c.speed, 0.0f,
                         false, -1.0f, 0.0f, 0.0f);
        EXPECT_NEAR(Input(0), c.forward, 1e-4f) << c.name;
        EXPECT_NEAR(Input(1), c.side, 1e-4f) << c.name;
        EXPECT_NEAR(Input(2), c.climb, 1e-4f) << c.name;
        EXPECT_NEAR(Input(3), c.turn, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(mDriver->GetReachDistance(), c.reach) << c.name;
    }
}

// A goal straight above with a reach of 0 gave 0/0: it now climbs with finite inputs.
TEST_F(HeliControlLaw, AGoalStraightAboveWithReachZeroClimbsWithFiniteInputs)
{
    mDriver->SetReachDistanceOverride(0.0f);
    const VisVector_cl above = mHeli->GetPosition() + VisVector_cl(0.0f, 0.0f, 300.0f, 0.0f);
    mDriver->SteerTo(above, above, 1.0f, 0.0f, false, -1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(Input(i))) << i;
    EXPECT_FLOAT_EQ(mDriver->GetReachDistance(), 0.0f) << "the override fixes the reach";
    EXPECT_EQ(Input(0), 0.0f);
    EXPECT_EQ(Input(1), 0.0f);
    EXPECT_GT(Input(2), 0.0f);
    // Reached in the plane, not in height: climbs at dz over the top climb speed, capped by the normalisation.
    mDriver->SetReachDistanceOverride(400.0f);
    const VisVector_cl littleAbove = mHeli->GetPosition() + VisVector_cl(0.0f, 0.0f, 120.0f, 0.0f);
    mDriver->SteerTo(littleAbove, littleAbove, 0.1f, 0.0f, false, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Input(0), 0.0f);
    EXPECT_NEAR(Input(2), 0.1f, 1e-5f) << "120 / 140 capped at speedZ = min(speed 0.1, max(120 / 380, 0.15))";
}

// Altitude control: the floor shapes a second of climb; a height of 0 switches it off.
TEST_F(HeliControlLaw, TheClimbFloorFollowsTheGroundAheadAndHeightZeroSwitchesItOff)
{
    const VisVector_cl here = mHeli->GetPosition();
    // Ground 0, height z: c = (h - z) / 140.
    struct cCase
    {
        float height;
        float floor;
    };
    const cCase cases[] = {
        {here.z + 140.0f, 2.0f},           // c = 1: doubled
        {here.z - 140.0f, -2.0f},          // c = -1: 3c + 1
        {here.z - 35.0f, -0.25f},          // c = -0.25 stays
        {here.z + 280.0f, 4.5f},           // c = 2: 3c - 1.5
    };
    for (const cCase& c : cases)
    {
        mDriver->SteerTo(here, VisVector_cl(here.x + 100.0f, here.y, here.z), 0.0f, c.height, false, -1.0f, 0.0f, 0.0f);
        EXPECT_NEAR(mDriver->GetClimbFloor(), c.floor, 1e-4f) << c.height;
        EXPECT_EQ(mDriver->GetAltitudeControlWeight(), 1.0f);
    }
    const float before = mDriver->GetClimbFloor();
    mDriver->SteerTo(here, VisVector_cl(here.x + 100.0f, here.y, here.z), 0.0f, 0.0f, false, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mDriver->GetAltitudeControlWeight(), 0.0f);
    EXPECT_EQ(mDriver->GetClimbFloor(), before) << "the floor keeps its value";
}

// The reach distance override holds; dontStop leaves the reach alone.
TEST_F(HeliControlLaw, TheReachOverrideHoldsAndDontStopKeepsTheReach)
{
    mDriver->SetReachDistanceOverride(55.0f);
    mDriver->SteerTo(Around(1000.0f, 0.0f), Around(1000.0f, 0.0f), 1.0f, 0.0f, false, -1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(mDriver->GetReachDistance(), 55.0f);
    mDriver->SetReachDistanceOverride(-1.0f);
    mDriver->SetReachDistance(77.0f);
    mDriver->SteerTo(Around(1000.0f, 0.0f), Around(1000.0f, 0.0f), 1.0f, 0.0f, true, -1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(mDriver->GetReachDistance(), 77.0f);
    EXPECT_FLOAT_EQ(Input(0), 1.0f) << "no slowing down with dontStop";
}
