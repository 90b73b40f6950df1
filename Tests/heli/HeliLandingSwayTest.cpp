#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "ai/heli/BossAndHeliBehaviours.h"
#include "ai/heli/cHeliClass.h"
#include "mission/cMission.h"
#include "player/cPlayer.h"
#include "core/MathUtils.h"
#include "core/cSettingsDatabase.h"

#include "Support/PlayerPad.h"

#include <cmath>
#include <cstring>
#include <set>

namespace
{
class HeliLanding : public HeliDriverFixture
{
protected:
    float Ground() const { return MyGameManager::GlobalManager().GetGroundHeight(mHeli->GetPosition()); }

    void PlaceAt(float x, float y, float z)
    {
        const VisVector_cl at(x, y, z);
        mHeli->Teleport(at);
        mDriver->Teleport(at);
    }

    cHeliClass& Class() { return const_cast<cHeliClass&>(*mDriver->GetHeliClass()); }
};

class HeliSway : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        if (!HasFatalFailure())
            mDriver->GetSway().mStrength = 1.0f;
    }
};
}

// The player lifts a standing helicopter off with the stick: above 0.05, not at it. With the
// steering's rate limit set to 0.05 a step, a full stick gives 0.05 after one control step
// and 0.1 after two.
TEST_F(HeliLanding, ThePlayersStickStartsTheTakeOffAbove5Hundredths)
{
    struct Case
    {
        int axis;    // 0 forward (right stick), 2 climb (left stick)
        int steps;   // control steps with the stick full over
        int state;
        bool controls = true;    // the script's player controls
        bool input = true;       // false while a cutscene runs
    };
    const Case cases[] = {{0, 2, cHeliAI::FLY_TAKING_OFF},
                          {0, 1, cHeliAI::FLY_STEADY},
                          {2, 2, cHeliAI::FLY_TAKING_OFF},
                          {2, 1, cHeliAI::FLY_STEADY},
                          {2, 2, cHeliAI::FLY_STEADY, false, true},
                          {0, 2, cHeliAI::FLY_STEADY, true, false}};
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    ASSERT_NE(settings, nullptr);
    const char* slow = "Player.Control.MaxControlChange = 0.05\n";
    settings->LoadText(slow, std::strlen(slow), "test settings");
    cPlayer player;
    player.ReadControlSettings();
    PlayerPad::Bind(player, 0);
    player.SetControlledUnit(mHeli);
    for (const Case& c : cases)
    {
        mHeli->SetControlEnabled(c.controls);
        mHeli->SetPlayerInputEnabled(c.input);
        mHeli->SetFlyState(cHeliAI::FLY_STEADY);
        mHeli->SetRotorSpeed(0.0f);
        PlayerPad::Push(0, 0.0f, 0.0f, 0.0f, 0.0f);
        PlayerPad::Hold(player, 4);
        PlayerPad::Push(0, c.axis == 0 ? 1.0f : 0.0f, 0.0f, c.axis == 2 ? 1.0f : 0.0f, 0.0f);
        PlayerPad::Hold(player, c.steps);
        mDriver->Pilot();
        EXPECT_EQ(mHeli->GetFlyState(), c.state) << "axis " << c.axis << " after " << c.steps << " steps, controls "
                                                 << c.controls << ", input " << c.input;
    }
    mHeli->SetControlEnabled(true);
    mHeli->SetPlayerInputEnabled(true);
    mHeli->DetachPlayer(&player);
    const char* usual = "Player.Control.MaxControlChange = 0.2\n";
    settings->LoadText(usual, std::strlen(usual), "test settings");
}

// Taking off: the climb follows the rotor; above the take-off height the unit gets its
// go-ahead and the class mass.
TEST_F(HeliLanding, TheTakeOffClimbFollowsTheRotor)
{
    struct Case
    {
        float rotor;
        float climb;
    };
    const Case cases[] = {{0.95f, 0.15f}, {0.8f, 0.2f}, {0.7f, 0.1f}, {0.55f, 0.0f}};
    mHeli->SetFlyState(cHeliAI::FLY_TAKING_OFF);
    for (const Case& c : cases)
    {
        mHeli->SetRotorSpeed(c.rotor);
        mDriver->Pilot();
        EXPECT_NEAR(Input(2), c.climb, 1e-6f) << c.rotor;
    }
    ASSERT_GT(mHeli->GetPosition().z - Ground(), Class().mTakeoffHeight);
    EXPECT_TRUE(mHeli->GetFlyStateGoAhead());
    EXPECT_FLOAT_EQ(mHeli->GetMass(), Class().mMass);
}

// Approaching the landing point: within 200 the pull grows as it nears ((200 - D) / 700),
// and within the touch-down radius the unit gets its go-ahead and leaves the collisions.
TEST_F(HeliLanding, TheApproachPullsWithin200AndTouchesDownWithin45)
{
    mHeli->SetFlyState(cHeliAI::FLY_LANDING);
    mHeli->SetRotorSpeed(0.9f);
    const float ground = Ground();
    struct Case
    {
        float distance;
        float pull;
        bool touched;
    };
    const Case cases[] = {{250.0f, 0.0f, false}, {100.0f, 1.0f / 7.0f, false}, {20.0f, 180.0f / 700.0f, true}};
    for (const Case& c : cases)
    {
        mHeli->SetFlyStateGoAhead(false);
        PlaceAt(0.0f, 0.0f, ground + 60.0f + c.distance);
        mDriver->ResetVelocities();
        mDriver->Pilot();
        EXPECT_NEAR(mDriver->GetPullWeight(), c.pull, 1e-5f) << c.distance;
        EXPECT_EQ(mHeli->GetFlyStateGoAhead(), c.touched) << c.distance;
    }
    EXPECT_EQ(mHeli->GetCollisionGroup(), 19);
}

// Touched down: the helicopter is pressed down to its landing height, heavy, until the
// take-off gives it its mass back.
TEST_F(HeliLanding, TouchedDownItSinksToItsLandingHeightHeavyAndTakesOffLight)
{
    cHeliClass& c = Class();
    const float savedOffset = c.mLandingHeightOffset;
    const float savedScale = c.mScale;
    c.mLandingHeightOffset = 4.0f;
    c.mScale = 1.0f;
    c.mLandingDownControlDistMul = 0.04f;
    c.mLandingDownControlMax = 0.35f;
    mHeli->SetFlyState(cHeliAI::FLY_LANDING);
    mHeli->SetRotorSpeed(0.6f);
    mHeli->SetFlyStateGoAhead(true);
    const float ground = Ground();
    struct Case
    {
        float above;
        float climb;
    };
    for (const Case& k : {Case{10.0f, -0.24f}, Case{100.0f, -0.35f}, Case{3.0f, 0.0f}})
    {
        PlaceAt(0.0f, 0.0f, ground + k.above);
        mDriver->Pilot();
        EXPECT_NEAR(Input(2), k.climb, 1e-5f) << k.above;
        EXPECT_FLOAT_EQ(mHeli->GetMass(), 1000.0f * c.mMass);
    }
    mHeli->SetFlyState(cHeliAI::FLY_TAKING_OFF);
    mHeli->SetRotorSpeed(0.95f);
    mDriver->Pilot();
    EXPECT_FLOAT_EQ(mHeli->GetMass(), c.mMass);
    c.mLandingHeightOffset = savedOffset;
    c.mScale = savedScale;
}

// A network correction: the helicopter settles onto the predicted course.
TEST_F(HeliLanding, SettlingFollowsThePrediction)
{
    const VisVector_cl at = mHeli->GetPosition();
    const float yaw = mDriver->GetOrientation().x;
    const VisVector_cl synced(at.x + 50.0f, at.y, at.z);
    mDriver->SetSync(synced, VisVector_cl(100.0f, 0.0f, 0.0f, 0.0f), yaw, 0, 3);
    Step();
    const VisVector_cl now = mHeli->GetPosition();
    EXPECT_NEAR(now.x, synced.x + 100.0f * DT, 0.5f);
    EXPECT_NEAR(now.y, synced.y, 0.5f);
    EXPECT_NEAR(now.z, synced.z, 0.5f);
    EXPECT_EQ(mDriver->mSettleFrames, 2);
    Step(2);
    EXPECT_EQ(mDriver->mSettleFrames, 0);
    Step(5);
    EXPECT_TRUE(std::isfinite(mHeli->GetPosition().x));
}

// The sway: none at a rotor of 0.6 or less; in a hover its full standstill strength.
TEST_F(HeliSway, TheSwayNeedsARotorAbove6TenthsAndIsFullInAHover)
{
    cMersenneTwister::Global().Seed(77);
    for (const float rotor : {0.3f, 0.6f, 1.0f})
    {
        mHeli->SetRotorSpeed(rotor);
        for (int i = 0; i < 20; ++i)
            mDriver->UpdateSway();
        const cHeliDriver::cSway& s = mDriver->GetSway();
        const float u = rotor <= 0.6f ? 0.0f : s.mSwayEffectMinSpeed;
        EXPECT_FLOAT_EQ(s.mOrientationOffset.x, 0.6f * s.mPosition.x * u) << rotor;
        EXPECT_FLOAT_EQ(s.mOrientationOffset.y, s.mPosition.y * u) << rotor;
        EXPECT_FLOAT_EQ(s.mVelocityOffset.x, s.mSwayPosChangeSpeed * s.mPosition.y * u) << rotor;
        if (rotor > 0.6f)
            EXPECT_NE(s.mOrientationOffset.y, 0.0f);
        else
            EXPECT_EQ(s.mVelocityOffset.z, 0.0f) << "no sway at all";
    }
}

// A helicopter whose top speed is 0 has no speed ratio: no sway, nothing broken.
TEST_F(HeliSway, ATopSpeedOfZeroGivesNoSwayAndStaysFinite)
{
    mDriver->SetSpeedMultiplier(0.0f);
    ASSERT_LE(mDriver->GetActMaxSpeed(), 0.0f);
    Step(40);
    const cHeliDriver::cSway& s = mDriver->GetSway();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s.mOrientationOffset[i], 0.0f);
        EXPECT_EQ(s.mVelocityOffset[i], 0.0f);
        EXPECT_TRUE(std::isfinite(mDriver->GetOrientation()[i]));
        EXPECT_TRUE(std::isfinite(mHeli->GetPosition()[i]));
    }
}

// The wander of a damaged helicopter: spin rates drawn around its base, a fifth of the
// player's stick, and the yaw turned by the rate.
TEST_F(HeliSway, AWanderSpinsAroundItsBaseRateAndKeepsAFifthOfTheStick)
{
    cMersenneTwister::Global().Seed(5);
    mDriver->StartWander(160.0f, 0.8f, 0.5f, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(mDriver->GetControlScale(), 0.2f);
    const cHeliDriver::cDisturbance& d = mDriver->GetDisturbance();
    EXPECT_FLOAT_EQ(d.mYawRateRange, 40.0f);
    EXPECT_FLOAT_EQ(d.mClimbCentre, -0.5f);
    std::set<float> targets;
    double sum = 0.0;
    int counted = 0;
    for (int i = 0; i < 1000; ++i)
    {
        mDriver->UpdateDisturbance();
        targets.insert(d.mYawRateTarget);
        if (i >= 200)
        {
            sum += d.mYawRate;
            ++counted;
        }
        ASSERT_TRUE(std::isfinite(d.mForward) && std::isfinite(d.mSide) && std::isfinite(d.mClimb)) << i;
    }
    targets.erase(0.0f);   // the start, before the first draw
    EXPECT_GT(targets.size(), 20u);
    for (const float target : targets)
    {
        EXPECT_GE(target, 120.0f);
        EXPECT_LE(target, 200.0f);
    }
    const double mean = sum / counted;
    EXPECT_GE(mean, 120.0);
    EXPECT_LE(mean, 200.0);
    const float yaw = mDriver->GetOrientation().x;
    mDriver->SpinYaw();
    EXPECT_NEAR(WrapDegrees180(mDriver->GetOrientation().x - yaw), WrapDegrees180(d.mYawRate * DT), 1e-3f);
}

// The behaviours' disturbance requests reach the driver: a wander starts and stops, and a
// turbulence waits for a running wander to end.
TEST_F(HeliSway, TheBehavioursRequestsDriveTheDisturbance)
{
    const cHeliDisturbanceHooks& hooks = HeliBehaviours_DisturbanceHooks();
    ASSERT_TRUE(hooks.mStartWander && hooks.mStopWander && hooks.mStartTurbulence);
    hooks.mStartWander(*mDriver, 260.0f, 1.2f, 0.0f, 0.1f, 0.0f);
    EXPECT_FLOAT_EQ(mDriver->GetControlScale(), 0.2f);
    EXPECT_FLOAT_EQ(mDriver->GetDisturbance().mYawRateBase, 260.0f);
    hooks.mStartTurbulence(*mDriver, 3.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(mDriver->GetDisturbance().mDuration, 0.0f) << "no turbulence over a wander";
    hooks.mStopWander(*mDriver);
    EXPECT_FLOAT_EQ(mDriver->GetControlScale(), 1.0f);
    hooks.mStartTurbulence(*mDriver, 3.0f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(mDriver->GetDisturbance().mDuration, 3.0f);
    hooks.mStopWander(*mDriver);
    EXPECT_FLOAT_EQ(mDriver->GetDisturbance().mDuration, 3.0f) << "stopping a wander leaves turbulence running";
}

// The refuel wake: nothing beyond its range of 900, full within a quarter of it.
TEST_F(HeliSway, TheRefuelWakeFadesFromFullWithin225ToNothingBeyond900)
{
    struct Case
    {
        float distance;
        float closeness;
    };
    for (const Case& c : {Case{200.0f, 1.0f}, Case{562.5f, 0.5f}, Case{1000.0f, 0.0f}})
    {
        const VisVector_cl at = mHeli->GetPosition();
        cHeliAI* tanker = MakeHeli(VisVector_cl(at.x + c.distance, at.y, at.z));
        ASSERT_NE(tanker, nullptr);
        mDriver->StartRefuelWake(tanker);
        for (int i = 0; i < 30; ++i)
            mDriver->UpdateDisturbance();
        const cHeliDriver::cDisturbance& d = mDriver->GetDisturbance();
        const float radians = d.mHeading * 0.017453292519943295f;
        EXPECT_NEAR(d.mSide, std::sin(radians) * d.mMagnitude * c.closeness, 1e-5f) << c.distance;
        EXPECT_NEAR(d.mForward, 0.15f * std::cos(radians) * d.mMagnitude * c.closeness, 1e-5f) << c.distance;
        EXPECT_NEAR(d.mClimb, d.mClimbTarget * c.closeness, 1e-6f) << c.distance;
        if (c.closeness > 0.0f)
        {
            EXPECT_GT(std::fabs(d.mSide) + std::fabs(d.mForward), 0.0f) << c.distance;
        }
        tanker->SetActive(false);
    }
}

// Turbulence lasts while its sources are listed and in play; without sources it ends with
// its time.
TEST_F(HeliSway, TurbulenceLastsWhileItsSourcesRemain)
{
    const VisVector_cl at = mHeli->GetPosition();
    cHeliAI* source = MakeHeli(VisVector_cl(at.x + 500.0f, at.y, at.z));
    ASSERT_NE(source, nullptr);
    mDriver->StartTurbulence(0.5f, 0.8f, 1.0f);
    mDriver->AddTurbulenceSource(source);
    for (int i = 0; i < 100; ++i)
        mDriver->UpdateDisturbance();
    EXPECT_EQ(mDriver->mDisturbanceState, 3);
    const cHeliDriver::cDisturbance& d = mDriver->GetDisturbance();
    EXPECT_NEAR(std::hypot(d.mSide, d.mClimb), 0.8f, 1e-4f) << "full strength near its source";
    source->SetActive(false);
    for (int i = 0; i < 3; ++i)
        mDriver->UpdateDisturbance();
    EXPECT_EQ(mDriver->mDisturbanceState, 0);
    EXPECT_TRUE(d.mTurbulenceSources.empty());

    mDriver->StartTurbulence(0.5f, 0.8f, 1.0f);
    for (int i = 0; i < 8; ++i)
        mDriver->UpdateDisturbance();
    EXPECT_EQ(mDriver->mDisturbanceState, 3);
    for (int i = 0; i < 3; ++i)
        mDriver->UpdateDisturbance();
    EXPECT_EQ(mDriver->mDisturbanceState, 0);
}

// The rotor wash's alpha stays a byte whatever the ground does under the helicopter.
TEST_F(HeliSway, TheRotorWashAlphaStaysWithin0And255)
{
    ASSERT_NE(mHeli->GetActor(), nullptr);
    // The wash lies on the terrain, or on the water where the water is higher.
    const cMission* mission = MyGameManager::GlobalManager().GetMission();
    const float water = mission ? mission->GetWaterHeight() : cMission::NO_WATER_HEIGHT;
    const float terrain = std::fmax(MyGameManager::GlobalManager().GetTerrainHeight(mHeli->GetPosition()), water);
    struct Case
    {
        float above;
        int alpha;
    };
    for (const Case& c : {Case{-50.0f, 255}, Case{50.0f, 127}, Case{150.0f, 0}})
    {
        const VisVector_cl at(0.0f, 0.0f, terrain + c.above);
        mHeli->Teleport(at);
        mDriver->Teleport(at);
        mHeli->UpdateRotorDust();
        EXPECT_EQ(mHeli->GetDustAlpha(), c.alpha) << c.above;
    }
}
