/*
 * Checks when a driver counts as having arrived and how a circular area chooses points for a
 * route. The circle fixture sets up a radius of 100 around (1000, 0, 20), puts a unit at the
 * centre and seeds the shared random generator, so the draws are the same in each run. Route
 * queries get a list that already holds a marker point: a refusal must leave the marker alone, and
 * a success must replace it with the one planned point. Distances to the circle are taken in x and
 * y, because height does not decide what is inside.
 */
#include "nav/UnitMovesSupport.h"

#include "ai/nav/cAiCircleArea.h"
#include "ai/behaviours/cStateMachine.h"
#include "core/cMersenneTwister.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class DriverWalk : public UnitMovesFixture
{
protected:
    // Hands the unit out through the reference and returns the base fixture's driver. MovingUnit
    // comes first, and without a unit the result is null and the driver is left alone.
    cDriver* WalkingDriver(cAiUnit*& unit, float speed)
    {
        unit = MovingUnit(VisVector_cl(0.0f, 0.0f, 0.0f));
        if (!unit)
            return nullptr;
        mDriver->SetBaseMaxSpeed(speed);
        mDriver->SetFollowTerrain(false);
        mDriver->SetCanFollowTerrain(false);   // a route does not switch following back on
        mDriver->SetRunning(true);
        return mDriver;
    }

    static void AddPoint(cDriver& driver, float x, float y, float z)
    {
        cRoutePoint point;
        point.mPosition = VisVector_cl(x, y, z);
        ASSERT_TRUE(driver.GetRoute().AddPoint(point));
    }
};

class CountingMachine : public cStateMachine
{
public:
    void OnRouteFinished() override { ++mFinished; }
    int mFinished = 0;
};

// Leaves z out, so a difference in height never counts as distance from the centre.
float Horizontal(const VisVector_cl& a, const VisVector_cl& b) { return std::hypot(a.x - b.x, a.y - b.y); }
}

TEST_F(DriverWalk, TargetReachedAsksForAnEmptyRouteOrOneLastPointWithinTheDistance)
{
    cAiUnit* unit = nullptr;
    cDriver* driver = WalkingDriver(unit, 100.0f);
    ASSERT_NE(driver, nullptr);
    // With no points left the distance does not matter, and even a negative one counts as reached.
    EXPECT_TRUE(driver->IsTargetReached(-1.0f)) << "empty";
    // From the origin this point is 50 away in space, sqrt(30 * 30 + 40 * 40), but 30 away on the
    // ground.
    AddPoint(*driver, 30.0f, 0.0f, 40.0f);
    struct cCase
    {
        bool followTerrain;
        float distance;
        bool reached;
    };
    // Following the terrain leaves the height out: the limit then lies between 29 and 31,
    // otherwise between 49 and 51. A distance of zero or less does not reach a point that is still
    // ahead.
    const cCase cases[] = {{false, 51.0f, true}, {false, 49.0f, false}, {true, 31.0f, true}, {true, 29.0f, false},
                           {true, 0.0f, false},  {true, -5.0f, false}};
    for (const cCase& c : cases)
    {
        driver->SetFollowTerrain(c.followTerrain);
        EXPECT_EQ(driver->IsTargetReached(c.distance), c.reached) << c.followTerrain << " " << c.distance;
    }
    // 1000 would cover both points, but arrival asks for the last one, so a route with two left
    // has not arrived.
    AddPoint(*driver, 1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(driver->IsTargetReached(1000.0f)) << "two points left";
}

namespace
{
class CircleAreaQueries : public UnitMovesFixture
{
protected:
    void SetUp() override
    {
        UnitMovesFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A fixed seed keeps the random draws, and with them the bounds checked below, the same
        // from run to run.
        cMersenneTwister::Global().Seed(99);
        mCircle = std::make_unique<cAiCircleArea>();
        mCircle->SetPosition(VisVector_cl(1000.0f, 0.0f, 20.0f));
        mCircle->mRadius = 100.0f;
        mCircle->mFollowTerrain = 0;
        mUnit = MovingUnit(VisVector_cl(1000.0f, 0.0f, 20.0f));
        ASSERT_NE(mUnit, nullptr);
    }

    void TearDown() override
    {
        // The circle goes before the base fixture is taken down, not after it with the members.
        mCircle.reset();
        UnitMovesFixture::TearDown();
    }

    // A list holding one marker point, to see whether a query touched it.
    static cRoutePointList Marked()
    {
        // The marker carries 9 in mFlags[0], which is what the tests look for after a refusal.
        cRoutePointList list;
        (void)list.AddPoint(MarkedPoint(-7.0f, 9));
        return list;
    }

    std::unique_ptr<cAiCircleArea> mCircle;
    cAiUnit* mUnit = nullptr;
};
}

TEST_F(CircleAreaQueries, RandomPointsLieWithinTheRadiusAtTheCentresHeight)
{
    float farthest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        // Starts with the marker, so a count of 1 afterwards means that the plan replaced the list
        // and did not append to it.
        cRoutePointList list = Marked();
        ASSERT_TRUE(mCircle->PlanRouteToRandomPoint(*mUnit, mUnit->GetPosition(), list));
        ASSERT_EQ(list.GetCount(), 1u);
        const VisVector_cl p = list.GetPoint(0)->mPosition;
        const float d = Horizontal(p, mCircle->GetPosition());
        EXPECT_LE(d, 100.0f);
        EXPECT_FLOAT_EQ(p.z, 20.0f);
        farthest = std::max(farthest, d);
    }
    // A farthest draw of 80 or less out of 300 would mean that the outer fifth of the radius is
    // never used.
    EXPECT_GT(farthest, 80.0f) << "the whole circle is used";
    EXPECT_TRUE(mCircle->IsInside(VisVector_cl(1099.0f, 0.0f, 500.0f)));
    EXPECT_FALSE(mCircle->IsInside(VisVector_cl(1100.0f, 0.0f, 20.0f))) << "the border is outside";
}

TEST_F(CircleAreaQueries, PointTowardTakesTheGoalOrTheBorderJitteredAndRefusesAnArrivedUnit)
{
    struct cCase
    {
        const char* name;
        VisVector_cl from;
        VisVector_cl goal;
        // A spread of 5 is used as given. A negative one asks for the area's own jitter of up to
        // 20, and that is also the ceiling: 80 still gives at most 20. The point on the border may
        // move by up to 20 although its spread is 5.
        float spread;
        bool found;
        float x, y;        // the point before jitter
        float jitter;      // at most added to x and y
    };
    const cCase cases[] = {
        {"inside goal, spread 5", {900.0f, 0.0f, 20.0f}, {1050.0f, 10.0f, 20.0f}, 5.0f, true, 1050.0f, 10.0f, 5.0f},
        {"inside goal, own jitter", {900.0f, 0.0f, 20.0f}, {1050.0f, 10.0f, 20.0f}, -1.0f, true, 1050.0f, 10.0f,
         20.0f},
        {"spread above the own jitter", {900.0f, 0.0f, 20.0f}, {1000.0f, 0.0f, 20.0f}, 80.0f, true, 1000.0f, 0.0f,
         20.0f},
        {"outside goal: the border toward it", {1000.0f, 0.0f, 20.0f}, {1000.0f, -500.0f, 20.0f}, 5.0f, true,
         1000.0f, -100.0f, 20.0f},
        {"already there", {1050.0f, 10.0f, 20.0f}, {1050.0f, 10.0f, 20.0f}, 0.0f, false, 0.0f, 0.0f, 0.0f},
        {"a goal that is no number", {900.0f, 0.0f, 20.0f}, {std::nanf(""), 0.0f, 20.0f}, 5.0f, false, 0.0f, 0.0f,
         0.0f},
    };
    for (const cCase& c : cases)
    {
        // The jitter is random, so each case is drawn 20 times.
        for (int i = 0; i < 20; ++i)
        {
            cRoutePointList list = Marked();
            ASSERT_EQ(mCircle->PlanRouteToPoint(*mUnit, c.from, c.goal, list, c.spread), c.found) << c.name;
            ASSERT_EQ(list.GetCount(), 1u) << c.name;
            const VisVector_cl p = list.GetPoint(0)->mPosition;
            if (!c.found)
            {
                EXPECT_EQ(list.GetPoint(0)->mFlags[0], 9) << c.name << ": list untouched";
                continue;
            }
            // Jitter is added and never taken away: a goal of 1050 with spread 5 ends between 1050
            // and 1055. The 1e-3 allows for rounding.
            EXPECT_GE(p.x, c.x - 1e-3f) << c.name;
            EXPECT_LE(p.x, c.x + c.jitter + 1e-3f) << c.name;
            EXPECT_GE(p.y, c.y - 1e-3f) << c.name;
            EXPECT_LE(p.y, c.y + c.jitter + 1e-3f) << c.name;
            // Jitter may not carry the point out. From the border point (1000, -100), 20 more in x
            // alone would be sqrt(20 * 20 + 100 * 100), about 101.98 from the centre.
            EXPECT_LT(Horizontal(p, mCircle->GetPosition()), 100.0f + 1e-3f) << c.name << ": never outside";
        }
    }
}

TEST_F(CircleAreaQueries, BorderAwayFromAThreatLiesBeyondTheUnitSeenFromTheThreat)
{
    struct cCase
    {
        const char* name;
        VisVector_cl unit;
        VisVector_cl threat;
        bool found;
        float x, y;
    };
    // The expected point is where the line from the threat through the unit leaves the circle. A
    // unit at 800 therefore gets the far side at 1100, not the near one at 900, and the diagonal
    // gives 100 * 0.7071 = 70.71 on both axes. A threat 0.005 away gives no direction, however
    // much higher it is, and the line at y = 300 passes a circle of radius 100.
    const cCase cases[] = {
        {"threat inside, behind the unit", {1000.0f, 0.0f, 20.0f}, {950.0f, 0.0f, 20.0f}, true, 1100.0f, 0.0f},
        {"threat outside", {1050.0f, 0.0f, 20.0f}, {700.0f, 0.0f, 20.0f}, true, 1100.0f, 0.0f},
        {"threat ahead of a unit outside", {800.0f, 0.0f, 20.0f}, {700.0f, 0.0f, 20.0f}, true, 1100.0f, 0.0f},
        {"diagonal", {1000.0f, 0.0f, 20.0f}, {990.0f, -10.0f, 0.0f}, true, 1070.7107f, 70.7107f},
        {"threat on the unit", {1000.0f, 0.0f, 20.0f}, {1000.005f, 0.0f, 90.0f}, false, 0.0f, 0.0f},
        {"the line misses the circle", {700.0f, 300.0f, 20.0f}, {600.0f, 300.0f, 20.0f}, false, 0.0f, 0.0f},
    };
    for (const cCase& c : cases)
    {
        cRoutePointList list = Marked();
        ASSERT_EQ(mCircle->PlanRouteAwayFrom(*mUnit, c.unit, c.threat, list), c.found) << c.name;
        ASSERT_EQ(list.GetCount(), 1u) << c.name;
        const VisVector_cl p = list.GetPoint(0)->mPosition;
        if (!c.found)
        {
            EXPECT_EQ(list.GetPoint(0)->mFlags[0], 9) << c.name;
            continue;
        }
        EXPECT_NEAR(p.x, c.x, 1e-2f) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-2f) << c.name;
        EXPECT_FLOAT_EQ(p.z, 20.0f) << c.name << ": at the area's height";
    }
}

TEST_F(CircleAreaQueries, MarginAndNearestPointTreatTheBorderAsTheirTablesSay)
{
    mCircle->mRadius = 10.0f;
    struct cCase
    {
        const char* name;
        float distance;
        float margin;
        bool inside;
        bool insideWithMargin;
        float nearestDistance;   // from the centre
    };
    // A margin moves the border: 11.5 is inside 10 + 2 = 12, 12.5 is not, and 9 is outside 10 - 2
    // = 8 although it is inside the circle itself.
    const cCase cases[] = {
        {"9.99 is inside", 9.99f, 0.0f, true, true, 9.99f},
        {"the border: outside, but its own nearest point", 10.0f, 0.0f, false, false, 10.0f},
        {"within a margin of 2", 11.5f, 2.0f, false, true, 10.0f},
        {"beyond a margin of 2", 12.5f, 2.0f, false, false, 10.0f},
        {"a negative margin shrinks", 9.0f, -2.0f, true, false, 9.0f},
    };
    for (const cCase& c : cases)
    {
        // Along y, with a height of its own that an inside point keeps.
        const VisVector_cl point(1000.0f, c.distance, 77.0f, 0.5f);
        EXPECT_EQ(mCircle->IsInside(point), c.inside) << c.name;
        EXPECT_EQ(mCircle->IsInsideWithMargin(point, c.margin), c.insideWithMargin) << c.name;
        // Filled with -1 so that a component the query failed to write would show.
        VisVector_cl nearest(-1.0f, -1.0f, -1.0f, -1.0f);
        ASSERT_TRUE(mCircle->GetNearestPointInside(point, nearest)) << c.name;
        EXPECT_NEAR(Horizontal(nearest, mCircle->GetPosition()), c.nearestDistance, 1e-3f) << c.name;
        EXPECT_NEAR(nearest.x, 1000.0f, 1e-3f) << c.name << ": toward the point";
        // A point on the border counts here although IsInside refuses it. Such a point comes back
        // whole, with its own height and w, while one from outside is moved to the border at the
        // centre's height with a w of 1.
        const bool kept = c.distance <= 10.0f;
        EXPECT_FLOAT_EQ(nearest.z, kept ? 77.0f : 20.0f) << c.name;
        EXPECT_FLOAT_EQ(nearest.w, kept ? 0.5f : 1.0f) << c.name;
    }
}

TEST_F(CircleAreaQueries, RandomPointsGatherTowardTheCentreAndNeverLeave)
{
    std::vector<VisVector_cl> points;
    // Both calls succeed without adding anything; the same vector then goes to the third call, so
    // a stray point would spoil its count.
    EXPECT_TRUE(mCircle->GetRandomPoints(5, false, points, cMersenneTwister::Global()));
    EXPECT_TRUE(mCircle->GetRandomPoints(0, true, points, cMersenneTwister::Global()));
    EXPECT_TRUE(points.empty()) << "disabled or no count: nothing appended";
    ASSERT_TRUE(mCircle->GetRandomPoints(1000, true, points, cMersenneTwister::Global()));
    ASSERT_EQ(points.size(), 1000u);
    int nearHalf = 0;
    for (const VisVector_cl& p : points)
    {
        const float d = Horizontal(p, mCircle->GetPosition());
        EXPECT_LT(d, 100.0f + 1e-3f);
        EXPECT_FLOAT_EQ(p.z, 20.0f);
        EXPECT_FLOAT_EQ(p.w, 1.0f);
        nearHalf += d <= 50.0f ? 1 : 0;
    }
    // Half the points within half the radius means that the distance is drawn evenly from 0 to the
    // radius. Points spread evenly over the area would put about a quarter, 250, in there.
    EXPECT_GE(nearHalf, 450) << "half of them within half the radius";
    EXPECT_LE(nearHalf, 550);

    VisVector_cl one(0.0f, 0.0f, 0.0f, 0.25f);
    // The single-point query sets the position alone, so a caller's w stays as it was, unlike the
    // list above, where w is 1.
    ASSERT_TRUE(mCircle->GetRandomPoint(one));
    EXPECT_LT(Horizontal(one, mCircle->GetPosition()), 100.0f + 1e-3f);
    EXPECT_FLOAT_EQ(one.w, 0.25f) << "w untouched";

    // A radius of zero or less shrinks the area to its centre: the queries still succeed, and a
    // negative radius must not throw a point to the opposite side.
    for (float radius : {0.0f, -5.0f})
    {
        mCircle->mRadius = radius;
        ASSERT_TRUE(mCircle->GetRandomPoint(one)) << radius;
        EXPECT_FLOAT_EQ(Horizontal(one, mCircle->GetPosition()), 0.0f) << radius << ": the centre";
        VisVector_cl nearest;
        ASSERT_TRUE(mCircle->GetNearestPointInside(VisVector_cl(1300.0f, 0.0f, 0.0f), nearest)) << radius;
        EXPECT_FLOAT_EQ(Horizontal(nearest, mCircle->GetPosition()), 0.0f) << radius;
    }
}
