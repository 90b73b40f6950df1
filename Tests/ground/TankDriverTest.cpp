#include "ground/TankDriverFixture.h"

#include "core/cTempDataDirectory.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VModelTable.h"

#include <cmath>

namespace
{
class TankDriver : public TankDriverFixture
{
};

constexpr float PI = 3.14159265f;
}

// The approach speed falls with the heading error: the distance term is the whole distance
// straight ahead and 0.15 of it from 2 radians of error on; the brake factor takes it from there.
TEST_F(TankDriver, TheApproachSpeedFallsWithTheHeadingError)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    struct cCase
    {
        const char* what;
        float headingError;   // of the goal 50 away
        float commanded;      // speed 10, brake term q = 10 / 10 x 1.25
    };
    const cCase cases[] = {
        {"straight ahead: the whole distance, no braking", 0.0f, 10.0f},
        // b = 0.15 x 50 = 7.5; b / v = 0.75 < q = 1.25: f = 0.75 / 1.25.
        {"2 radians off", 2.0f, 6.0f},
        {"behind", 3.0f, 6.0f},
        // k = 1 - (1.05 - 0.1) x 0.85 / 1.9 = 0.575; b / v = 2.875 > q: no braking.
        {"halfway", 1.05f, 10.0f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        driver.Stop(true);
        driver.SetHeading(0.0f);
        RouteTo(driver, {VisVector_cl(50.0f * std::cos(c.headingError), 50.0f * std::sin(c.headingError), 0.0f)});
        float v = 0.0f, h = 0.0f, distance = 0.0f;
        driver.Control(v, h, distance);
        EXPECT_NEAR(distance, 50.0f, 1e-3f);
        EXPECT_NEAR(h, c.headingError, 1e-4f);
        // The turn curve of the class (all 100) never lowers it.
        EXPECT_NEAR(v, c.commanded, 1e-4f);
    }
}

// Within 3 units of its goal a vehicle off a closed path wants to stand; a dead one coasts
// on a third of its speed (two thirds on water) and keeps turning.
TEST_F(TankDriver, NearTheGoalItStopsAndDeadItCoasts)
{
    cTankAI* tank = MakeTank("TankTest");
    cTankAI* boat = MakeTank("BoatTest", VisVector_cl(0.0f, 500.0f, 0.0f));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(boat, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    RouteTo(driver, {VisVector_cl(2.0f, 0.0f, 0.0f)});
    driver.SetCurrentSpeed(5.0f);
    float v = -1.0f, h = 0.0f, distance = 0.0f;
    driver.Control(v, h, distance);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(distance, 1.0f);

    for (cTankAI* unit : {tank, boat})
    {
        cTankDriver& d = *unit->GetTankDriver();
        d.SetCurrentSpeed(12.0f);
        d.SetTurnRate(0.5f);
        (void)unit->SetLifeState(cAiUnit::LIFE_DYING);
        ASSERT_EQ(unit->GetLifeState(), cAiUnit::LIFE_DYING);
        d.Control(v, h, distance);
        EXPECT_NEAR(v, unit == boat ? 8.0f : 4.0f, 1e-5f);
        EXPECT_NEAR(h, d.GetHeading() + 0.05f, 1e-5f);
        EXPECT_EQ(distance, 9999.0f);
        EXPECT_EQ(d.GetCommandedSpeed(), 0.0f);
    }
}

// A direct move makes the acceleration change 1.33 times as fast; it does not steer.
TEST_F(TankDriver, ADirectMoveQuickensTheAccelerationOnly)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    driver.Dynamics(10.0f, 0.0f, 100.0f);
    const float plain = driver.GetSpeedChange();
    EXPECT_NEAR(plain, 10.0f * DT / 1.0f, 1e-6f);
    driver.Stop(true);
    driver.SetDirectMove(VisVector_cl(0.0f, 1.0f, 0.0f), 1.0f);
    driver.Dynamics(10.0f, 0.0f, 100.0f);
    EXPECT_NEAR(driver.GetSpeedChange(), plain * 1.33f, 1e-6f);
    EXPECT_EQ(driver.GetHeading(), 0.0f) << "the direction does not steer a tank";
}

// The same turn rate turns a reversing tracked vehicle the other way.
TEST_F(TankDriver, AReversingTrackedVehicleTurnsTheOtherWay)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    float turned[2] = {};
    const float speeds[2] = {5.0f, -5.0f};
    for (int i = 0; i < 2; ++i)
    {
        driver.Stop(true);
        driver.SetCurrentSpeed(speeds[i]);
        driver.Dynamics(speeds[i], 0.5f, 100.0f);
        ASSERT_GT(driver.GetTurnRate(), 0.0f);
        turned[i] = driver.GetHeading();
    }
    EXPECT_GT(turned[0], 0.0f);
    EXPECT_LT(turned[1], 0.0f);
    EXPECT_NEAR(turned[0], -turned[1], 1e-6f);
}

// Driving up z = 0.1 x the body pitches to atan(0.1) and sits on the ground; the ground
// alignment takes the heights under its four corners.
TEST_F(TankDriver, UpASlopeThePitchReachesItsAngle)
{
    LaySlope(0.1f);
    cTankAI* tank = MakeTank("TankTest", VisVector_cl(-500.0f, 0.0f, -50.0f));
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    RouteTo(driver, {VisVector_cl(1500.0f, 0.0f, 0.0f)});
    Drive(driver, 400);
    const VisVector_cl at = tank->GetPosition();
    ASSERT_TRUE(IsFinite(at));
    EXPECT_GT(at.x, -400.0f) << "it drove";
    EXPECT_NEAR(driver.GetPitch(), std::atan(0.1f), 1e-3f);
    EXPECT_NEAR(at.z, 0.1f * at.x + 1.0f, 0.5f) << "on the ground plus its height add-on";
    const VisVector_cl nose = driver.GetBodyRotation().GetColumn(0);
    EXPECT_NEAR(nose.z / std::sqrt(nose.x * nose.x + nose.y * nose.y), 0.1f, 1e-3f);
}

// A land vehicle standing still aligns with the ground once every 5 seconds: four probes
// then, none between.
TEST_F(TankDriver, AStandingVehicleProbesEveryFiveSeconds)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    Drive(driver, 1);
    const uint32_t first = driver.GetProbeCount();
    EXPECT_EQ(first, 4u);
    std::vector<int> probeSteps;
    uint32_t seen = first;
    for (int step = 1; step <= 220; ++step)
    {
        driver.Update(DT);
        if (driver.GetProbeCount() != seen)
        {
            EXPECT_EQ(driver.GetProbeCount() - seen, 4u);
            seen = driver.GetProbeCount();
            probeSteps.push_back(step);
        }
    }
    ASSERT_EQ(probeSteps.size(), 2u);
    EXPECT_EQ(probeSteps[1] - probeSteps[0], 101) << "5 s of rest, then the probing step";
}

// Classes whose divisors are 0 are raised to 0.01 at load, so nothing divides by zero; a
// multiplier of 0 stops the vehicle without dividing by its speed.
TEST_F(TankDriver, ZeroClassesAndAZeroMultiplierGiveNoNaN)
{
    cTankAI* zero = MakeTank("ZeroTest");
    ASSERT_NE(zero, nullptr);
    const cTankClass* zeroClass = zero->GetTankClass();
    ASSERT_NE(zeroClass, nullptr);
    for (float value : {zeroClass->mAccelMax, zeroClass->mAccelTime, zeroClass->mTurnMax, zeroClass->mTurnTime,
                        zeroClass->mSpeedMax, zeroClass->mAxleDistFront, zeroClass->mAxleDistRear,
                        zeroClass->mWaveLength})
        EXPECT_EQ(value, cTankClass::MIN_DIVISOR);
    cTankDriver& zeroDriver = *zero->GetTankDriver();
    RouteTo(zeroDriver, {VisVector_cl(100.0f, 50.0f, 0.0f), VisVector_cl(200.0f, -50.0f, 0.0f)});
    Drive(zeroDriver, 200);
    EXPECT_TRUE(IsFinite(zero->GetPosition()));
    EXPECT_TRUE(std::isfinite(zeroDriver.GetHeading()));
    EXPECT_TRUE(std::isfinite(zeroDriver.GetCurrentSpeed()));

    cTankAI* tank = MakeTank("TankTest", VisVector_cl(0.0f, 300.0f, 0.0f));
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    RouteTo(driver, {VisVector_cl(1000.0f, 300.0f, 0.0f)});
    Drive(driver, 40);
    ASSERT_GT(driver.GetCurrentSpeed(), 5.0f);
    driver.SetSpeedMultiplier(0.0f);
    Drive(driver, 40);
    EXPECT_EQ(driver.GetCommandedSpeed(), 0.0f);
    EXPECT_EQ(driver.GetCurrentSpeed(), 0.0f) << "it brakes to a stand";
    EXPECT_TRUE(IsFinite(tank->GetPosition()));
}

// Exactly one candidate velocity, toward the goal at the commanded speed; none for no room.
TEST_F(TankDriver, OneCandidateVelocityAndNoneForNoRoom)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver& driver = *tank->GetTankDriver();
    VisVector_cl out[4];
    EXPECT_EQ(driver.GetCandidateVelocities(out, 0), 0);
    ASSERT_EQ(driver.GetCandidateVelocities(out, 4), 1);
    EXPECT_EQ(out[0].x, 0.0f) << "standing: zero";
    RouteTo(driver, {VisVector_cl(0.0f, 200.0f, 0.0f)});
    Drive(driver, 1);
    ASSERT_EQ(driver.GetCandidateVelocities(out, 1), 1);
    EXPECT_NEAR(out[0].x, 0.0f, 1e-3f);
    EXPECT_GT(out[0].y, 0.0f);
}

// A car turns through its two axles; sliding lets its direction of travel lag its heading.
// Its front wheels steer, the inner one less.
TEST_F(TankDriver, ACarTurnsOnItsAxlesAndSlides)
{
    cTankAI* car = MakeTank("CarTest");
    ASSERT_NE(car, nullptr);
    cTankDriver& driver = *car->GetTankDriver();
    RouteTo(driver, {VisVector_cl(300.0f, 0.0f, 0.0f), VisVector_cl(300.0f, 600.0f, 0.0f)});
    float largestLag = 0.0f;
    for (int step = 0; step < 400; ++step)
    {
        driver.Update(DT);
        ASSERT_TRUE(IsFinite(car->GetPosition())) << step;
        largestLag = std::fmax(largestLag, std::fabs(TankDriver_Wrap(driver.GetMoveHeading() - driver.GetHeading())));
    }
    EXPECT_GT(car->GetPosition().y, 50.0f) << "it took the corner";
    EXPECT_NEAR(driver.GetHeading(), PI / 2.0f, 0.1f) << "and drives up the second leg";
    EXPECT_GT(largestLag, 0.0f);
    EXPECT_LT(largestLag, PI / 2.0f);
}

namespace
{
// Vehicles on a hull model 400 long, 200 wide and 200 high, their box bodies built from it.
class TankDriverBlocking : public TankDriverFixture
{
protected:
    void SetUp() override
    {
        TankDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The table is read once; the scratch folder may go with this scope.
        const cTempDataDirectory data;
        data.Write("data\\models.json", R"({"models":[
            {"path":"data\\hull.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,200]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    }

    void TearDown() override
    {
        VModelTable::Global().Clear();
        TankDriverFixture::TearDown();
    }

    cTankAI* HullTank(const VisVector_cl& at)
    {
        cTankAI* tank = MakeTank("TankTest", at);
        if (!tank)
            return nullptr;
        if (!tank->SetRenderModel("data\\hull.Model"))
            return nullptr;
        (void)tank->CreateRigidBody();
        tank->LoadPhysics();
        return tank;
    }
};
}

// Driving into a body, a vehicle stops short of it when the body is a unit's, free and at least
// as heavy as its own; anything else it drives on into (it can push it).
TEST_F(TankDriverBlocking, OnlyAUnitsFreeBodyAsHeavyAsItsOwnStopsAVehicle)
{
    struct cCase
    {
        const char* what;
        float massShare;   // of the vehicle's own
        uint32_t bodyFlags;
        bool unitsBody;
        bool stops;
    };
    const cCase cases[] = {
        {"a unit's free body as heavy", 1.0f, 0, true, true},
        {"a unit's free body twice as heavy", 2.0f, 0, true, true},
        {"a unit's lighter free body", 0.5f, 0, true, false},
        {"a unit's heavier kinematic body", 2.0f, V_PHYSX_BF_KINEMATIC, true, false},
        {"a heavier free body of no unit", 2.0f, 0, false, false},
    };
    cTankAI* owner = MakeTank("TankTest", VisVector_cl(0.0f, -1500.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    float lane = 0.0f;
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        lane += 600.0f;
        cTankAI* tank = HullTank(VisVector_cl(0.0f, lane, 0.0f));
        ASSERT_NE(tank, nullptr);
        vPhysXActor* own = tank->GetActor();
        ASSERT_NE(own, nullptr);
        vPhysXScene& scene = *own->GetScene();
        cTankDriver& driver = *tank->GetTankDriver();
        driver.SetHeading(0.0f);
        RouteTo(driver, {VisVector_cl(1500.0f, lane, 0.0f)});

        // A box whose near face is 5 ahead of the hull's front, on a group the vehicle meets.
        vPhysXActorDesc desc;
        desc.mPosition = VisVector_cl(255.0f, lane, 100.0f);
        desc.mMass = own->GetMass() * c.massShare;
        desc.mBodyFlags = V_PHYSX_BF_DISABLE_GRAVITY | c.bodyFlags;
        desc.mOwner = c.unitsBody ? owner : nullptr;
        while (desc.mCollisionGroup < V_PHYSX_GROUP_COUNT &&
               !scene.GetGroupCollision(own->GetCollisionGroup(), desc.mCollisionGroup))
            ++desc.mCollisionGroup;
        vPhysXShapeDesc box;
        box.mHalfExtents = VisVector_cl(50.0f, 50.0f, 50.0f);
        desc.mShapes.push_back(box);
        vPhysXActor* body = scene.CreateActor(desc);
        ASSERT_NE(body, nullptr);

        Drive(driver, 40);
        if (c.stops)
        {
            EXPECT_NEAR(tank->GetPosition().x, 0.0f, 0.01f);
            EXPECT_EQ(driver.GetCurrentSpeed(), 0.0f);
        }
        else
            EXPECT_GT(tank->GetPosition().x, 5.0f) << "it drives into the body";
        scene.ReleaseActor(body);
    }
}
