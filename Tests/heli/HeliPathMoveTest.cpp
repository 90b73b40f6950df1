#include "heli/HeliDriverFixture.h"

#include "ai/heli/cHeliPathMove.h"

#include "Vision/VisPath_cl.h"
#include "Vision/VSmartPtr.h"

#include <cmath>
#include <vector>

namespace
{
VSmartPtr<VisPath_cl> MakePath(const std::vector<VisVector_cl>& nodes)
{
    VSmartPtr<VisPath_cl> path(new VisPath_cl());
    if (nodes.size() >= 2)
    {
        EXPECT_TRUE(path->SetNodes(nodes, false));
    }
    return path;
}

VisVector_cl At(VisPath_cl& path, float t)
{
    VisVector_cl p;
    EXPECT_TRUE(path.EvalPoint(t, p));
    return p;
}

void ExpectNear(const VisVector_cl& a, const VisVector_cl& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A straight path along x, 1000 long in 4 segments of 250, and a second one beside it.
class HeliPathMoveTest : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        mLine = MakePath({VisVector_cl(0.0f, 0.0f, 1000.0f), VisVector_cl(250.0f, 0.0f, 1000.0f),
                          VisVector_cl(500.0f, 0.0f, 1000.0f), VisVector_cl(750.0f, 0.0f, 1000.0f),
                          VisVector_cl(1000.0f, 0.0f, 1000.0f)});
        mBeside = MakePath({VisVector_cl(0.0f, 500.0f, 1200.0f), VisVector_cl(1000.0f, 500.0f, 1200.0f)});
    }

    cHeliAI::cPathMoveOrder Order(VisPath_cl* move, float speed) const
    {
        cHeliAI::cPathMoveOrder order;
        order.mMove = move;
        order.mMoveSpeed = speed;
        order.mAcceleration = 1000.0f;
        return order;
    }

    void Run(cHeliPathMove& move, int steps)
    {
        for (int i = 0; i < steps; ++i)
            move.Update(DT);
    }

    VSmartPtr<VisPath_cl> mLine;
    VSmartPtr<VisPath_cl> mBeside;
};
}

// The look path: none or the move path itself looks 0.01 ahead on the move path; another
// path is looked at where the helicopter is on its own parameter.
TEST_F(HeliPathMoveTest, TheLookPathIsTheMovePathAHundredthAheadOrTheOtherPathAlongside)
{
    struct Case
    {
        const char* name;
        VisPath_cl* look;
        float offset;
    };
    const Case cases[] = {{"no look path", nullptr, 0.01f},
                          {"the move path", mLine.GetPtr(), 0.01f},
                          {"another path", mBeside.GetPtr(), 0.0f}};
    for (const Case& c : cases)
    {
        cHeliPathMove move;
        move.SetPaths(mLine.GetPtr(), c.look, nullptr, 0.3f, false);
        const cHeliPathMoveEntry& entry = move.Current();
        EXPECT_FLOAT_EQ(entry.mLookOffset, c.offset) << c.name;
        VisPath_cl& lookPath = c.look ? *c.look : *mLine;
        ExpectNear(move.GetPosition(), At(*mLine, 0.3f), 1e-3f, c.name);
        ExpectNear(move.GetLookTarget(), At(lookPath, 0.3f + c.offset), 1e-3f, c.name);
    }
}

// Speed mode covers the path at the given speed; the parameter runs evenly.
TEST_F(HeliPathMoveTest, ASpeedFlightRunsTheParameterAtItsSpeed)
{
    cHeliPathMove move;
    move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, false);
    move.SetSpeed(200.0f, 0.0f);
    move.SetAcceleration(1000.0f);
    Run(move, 20);   // one second
    float parameter = 0.0f;
    float speed = 0.0f;
    move.GetProgress(parameter, speed);
    EXPECT_NEAR(parameter, 0.2f, 1e-4f);
    EXPECT_NEAR(speed, 200.0f, 1e-2f);
    ExpectNear(move.GetPosition(), VisVector_cl(200.0f, 0.0f, 1000.0f), 0.1f, "one second at 200");
}

// At the end: with the unit's stop-at-end flag the flight stops, without it wraps and goes on.
TEST_F(HeliPathMoveTest, AtTheEndAFlightStopsWithTheStopFlagAndWrapsWithout)
{
    for (const bool stop : {true, false})
    {
        ASSERT_TRUE(mHeli->SetVariable("mPathWalkerStopAtEndPoint", stop ? "TRUE" : "FALSE"));
        cHeliPathMove move;
        move.SetHeli(mHeli);
        move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.9f, false);
        move.SetSpeed(1000.0f, 0.0f);
        move.SetAcceleration(100000.0f);
        Run(move, 3);   // 0.15 of the path: past the end
        float parameter = 0.0f;
        float speed = 0.0f;
        move.GetProgress(parameter, speed);
        EXPECT_EQ(move.IsActive(), !stop) << stop;
        if (!stop)
        {
            EXPECT_NEAR(parameter, 0.05f, 1e-3f) << "wrapped to the start";
            ExpectNear(move.GetPosition(), At(*mLine, parameter), 1e-3f, "wrapped");
        }
    }
}

// A path of fewer than two nodes keeps the helicopter at its start.
TEST_F(HeliPathMoveTest, APathWithoutSegmentsStaysAtItsStart)
{
    VSmartPtr<VisPath_cl> empty = MakePath({});
    cHeliPathMove move;
    move.SetPaths(empty.GetPtr(), nullptr, nullptr, 0.5f, false);
    move.SetSpeed(300.0f, 0.0f);
    Run(move, 10);
    float parameter = -1.0f;
    float speed = 0.0f;
    move.GetProgress(parameter, speed);
    EXPECT_EQ(parameter, 0.0f);
    EXPECT_TRUE(std::isfinite(move.GetPosition().x));
}

// The speed setters change nothing while a fly time is set; a distance of 0 and a path of
// no length keep the previous speed; a negative distance counts one segment fewer.
TEST_F(HeliPathMoveTest, SpeedSettersKeepTheSpeedWhenTheyCannotSetOne)
{
    VSmartPtr<VisPath_cl> point = MakePath({VisVector_cl(5.0f, 5.0f, 5.0f), VisVector_cl(5.0f, 5.0f, 5.0f)});
    struct Case
    {
        const char* name;
        VisPath_cl* path;
        float flyTime;
        bool byDistance;
        float distance;
        float expected;   // the parameter speed afterwards; the start value is 0.01
    };
    const Case cases[] = {
        {"timed: speed ignored", mLine.GetPtr(), 4.0f, false, 0.0f, 0.05f / 4.0f},
        {"timed: distance ignored", mLine.GetPtr(), 4.0f, true, 250.0f, 0.05f / 4.0f},
        {"no length", point.GetPtr(), -1.0f, false, 0.0f, 0.01f},
        {"no distance", mLine.GetPtr(), -1.0f, true, 0.0f, 0.01f},
        {"by distance", mLine.GetPtr(), -1.0f, true, 250.0f, 0.05f * (500.0f / 250.0f) / 5.0f},
        {"by negative distance", mLine.GetPtr(), -1.0f, true, -250.0f, 0.05f * (500.0f / 250.0f) / 4.0f},
    };
    for (const Case& c : cases)
    {
        cHeliPathMove move;
        move.SetPaths(c.path, nullptr, nullptr, 0.0f, false);
        move.Current().mParameterSpeed = 0.01f;
        move.SetFlyTime(c.flyTime, 0.0f);
        if (c.byDistance)
            move.SetSpeedByDistance(c.distance, 500.0f);
        else
            move.SetSpeed(500.0f, 0.0f);
        EXPECT_NEAR(move.Current().mParameterSpeed, c.expected, 1e-7f) << c.name;
        EXPECT_TRUE(std::isfinite(move.Current().mCurrentSpeed)) << c.name;
    }
}

// A timed flight takes the whole path in its fly time; smoothing keeps it on the path.
TEST_F(HeliPathMoveTest, ATimedFlightTakesItsFlyTime)
{
    for (const float smooth : {0.0f, 0.5f})
    {
        cHeliPathMove move;
        move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, false);
        move.SetFlyTime(4.0f, smooth);
        Run(move, 40);   // two seconds
        float parameter = 0.0f;
        float speed = 0.0f;
        move.GetProgress(parameter, speed);
        EXPECT_NEAR(parameter, 0.5f, 1e-4f) << smooth;
        ExpectNear(move.GetPosition(), VisVector_cl(500.0f, 0.0f, 1000.0f), 0.1f, "half way");
    }
}

// A new flight with a blend time fades in along the eased curve; the look-mode weight
// blends linearly; the blend ends exactly when its time is over.
TEST_F(HeliPathMoveTest, ABlendedFlightFadesInAlongTheEasedCurve)
{
    cHeliPathMove move;
    move.SetHeli(mHeli);
    move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, false);
    move.SetLookMode(false);
    move.BeginBlend(1.0f);
    move.SetHeli(mHeli);
    move.SetPaths(mBeside.GetPtr(), nullptr, nullptr, 0.0f, false);
    move.SetLookMode(true);
    EXPECT_EQ(move.GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(move.GetBlendWeight(), 0.0f);
    const VisVector_cl old = move.Other().mPosition;
    const VisVector_cl fresh = move.Current().mPosition;
    for (const int steps : {5, 5, 10})
    {
        Run(move, steps);
        const float w = move.GetBlendWeight();
        const float h = (std::sin((2.0f * w - 1.0f) * 3.14159265f / 2.0f) + 1.0f) / 2.0f;
        const VisVector_cl expected = VisVector_cl(old.x + (fresh.x - old.x) * h, old.y + (fresh.y - old.y) * h,
                                                   old.z + (fresh.z - old.z) * h);
        ExpectNear(move.GetPosition(), expected, 1e-2f, "eased");
        EXPECT_NEAR(move.GetLookModeWeight(), w, 1e-6f) << "linear";
    }
    EXPECT_FLOAT_EQ(move.GetBlendWeight(), 1.0f);
    // The steps at 0.25 and 0.5 of the time: the weight closes its gap linearly.
    cHeliPathMove again;
    again.BeginBlend(1.0f);
    Run(again, 5);
    EXPECT_NEAR(again.GetBlendWeight(), 0.25f, 1e-5f);
}

// Taking the helicopter out of the collisions: group 15 until the flight stops, then the
// saved group; a saved group of 0 is never restored.
TEST_F(HeliPathMoveTest, PhysicsOffHoldsGroup15UntilTheFlightStops)
{
    const int before = mHeli->GetCollisionGroup();
    ASSERT_NE(before, 15);
    cHeliPathMove move;
    move.SetHeli(mHeli);
    move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, true);
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15);
    move.Reset();
    EXPECT_EQ(mHeli->GetCollisionGroup(), before);

    mHeli->SetCollisionGroup(0, true);
    move.SetHeli(mHeli);
    move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, true);
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15);
    move.Reset();
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15) << "a saved 0 stays unrestored";
}

// A flight blended from a physics-off flight: once the blend is over the old flight stops,
// and the end of the new one restores the group found before either.
TEST_F(HeliPathMoveTest, ABlendEndsTheOldFlightAndTheLastEndRestoresTheFirstGroup)
{
    const int before = mHeli->GetCollisionGroup();
    ASSERT_NE(before, 15);
    cHeliPathMove move;
    move.SetHeli(mHeli);
    move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, true);
    move.SetSpeed(200.0f, 0.0f);
    move.BeginBlend(1.0f);
    move.SetHeli(mHeli);
    move.SetPaths(mBeside.GetPtr(), nullptr, nullptr, 0.0f, true);
    move.SetSpeed(200.0f, 0.0f);
    Run(move, 10);
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15);
    Run(move, 11);
    EXPECT_FLOAT_EQ(move.GetBlendWeight(), 1.0f);
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15) << "the new flight still flies without physics";
    move.Reset();
    EXPECT_EQ(mHeli->GetCollisionGroup(), before);

    // A flight that names no path ends the one running instead of holding its place.
    mHeli->StartMoveOnPath(Order(mLine.GetPtr(), 200.0f));
    ASSERT_TRUE(mHeli->IsPathMoveActive());
    mHeli->StartMoveOnPath(Order(nullptr, 200.0f));
    EXPECT_FALSE(mHeli->IsPathMoveActive());
}

// Speeds and times no helicopter can fly are held to what it can: the flight stays on its
// path with finite places.
TEST_F(HeliPathMoveTest, ExtremeSpeedsAndTimesKeepTheFlightFinite)
{
    struct cCase
    {
        const char* name;
        float speed, distance, flyTime, smoothTime;
    };
    const cCase cases[] = {
        {"a huge speed", 1e30f, 0.0f, -1.0f, -1.0f},
        {"a speed over a tiny distance", 300.0f, 1e-30f, -1.0f, -1.0f},
        {"a tiny fly time", 300.0f, 0.0f, 1e-20f, 0.0f},
        {"a tiny fly time with a long smoothing", 300.0f, 0.0f, 1e-20f, 1e30f},
    };
    for (const cCase& c : cases)
    {
        cHeliPathMove move;
        move.SetHeli(mHeli);
        move.SetPaths(mLine.GetPtr(), nullptr, nullptr, 0.0f, false);
        if (c.distance != 0.0f)
            move.SetSpeedByDistance(c.distance, c.speed);
        else
            move.SetSpeed(c.speed, 0.0f);
        move.SetAcceleration(1e30f);
        move.SetFlyTime(c.flyTime, c.smoothTime);
        for (int i = 0; i < 40; ++i)
        {
            move.Update(DT);
            const VisVector_cl at = move.GetPosition();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << c.name << " step " << i;
            EXPECT_GE(at.x, -1.0f) << c.name;
            EXPECT_LE(at.x, 1001.0f) << c.name;
        }
    }
}

// The driver flies the helicopter along the path: the first step puts the velocity at once,
// and the helicopter keeps to the path at the flight's speed.
TEST_F(HeliPathMoveTest, TheDriverFliesTheHelicopterAlongThePath)
{
    mHeli->StartMoveOnPath(Order(mLine.GetPtr(), 200.0f));
    ASSERT_TRUE(mHeli->IsPathMoveActive());
    ExpectNear(mHeli->GetPosition(), VisVector_cl(0.0f, 0.0f, 1000.0f), 1e-3f, "placed at the start");
    EXPECT_NEAR(mDriver->GetOrientation().x, 0.0f, 1e-3f) << "facing along the path";
    Step();
    EXPECT_NEAR(mDriver->GetLocalVelocity().x, 200.0f, 1.0f) << "the first step sets the velocity at once";
    Step(59);
    const VisVector_cl at = mHeli->GetPosition();
    EXPECT_NEAR(at.x, 600.0f, 15.0f);
    EXPECT_NEAR(at.y, 0.0f, 1.0f);
    EXPECT_NEAR(at.z, 1000.0f, 1.0f);
    mHeli->GetPathMove().Reset();
    Step(5);
    EXPECT_FALSE(mHeli->IsPathMoveActive());
    EXPECT_TRUE(std::isfinite(mHeli->GetPosition().x));
}
