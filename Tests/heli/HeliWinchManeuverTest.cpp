#include "heli/HeliDriverFixture.h"

#include "MyGameManager.h"
#include "ai/nav/cAiArea.h"
#include "core/cSettingsDatabase.h"

#include <cmath>
#include <cstring>

// The winch and stand-off maneuvers, read off the control-law call each step makes.
namespace
{
class HeliWinchManeuvers : public HeliDriverFixture
{
protected:
    void SetUp() override
    {
        HeliDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        static constexpr const char* EXTRA = "AutoWinch.DetectAlt = 400\nStandOff.CircleDist = 2500\n";
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(EXTRA, std::strlen(EXTRA), "winch maneuver settings");
    }

    const cHeliDriver::cSteerCall& Call() const { return mDriver->GetLastSteerCall(); }

    // One maneuver step without the flight, so that the helicopter stays where the case put it.
    void Think() { mDriver->GetCurrentManeuver()->Update(); }

    cAiUnit* Target(const VisVector_cl& at) { return MakeUnit("Player", at); }
};
}

// Winch-up: the distance to the load picks the flight; far away it may be interrupted.
TEST_F(HeliWinchManeuvers, WinchUpFliesByTheDistanceToItsLoad)
{
    const VisVector_cl own = mHeli->GetPhysicsPosition();
    struct cCase
    {
        float distance;
        bool far;
        float minimumAltitude;
        float speed;   // the attack speed factor is 1, the load stands still
        float height;
    };
    const cCase cases[] = {
        {1200.0f, true, 80.0f, 1.0f, 500.0f},   // cruise: the ideal altitude 350, at least DetectAlt + 100
        {700.0f, true, 80.0f, 0.575f, 450.0f},  // halfway between 0.15 and 1; high hover
        {450.0f, false, 20.0f, 0.15f + 0.85f * 50.0f / 600.0f, 110.0f + 250.0f / 300.0f * 340.0f},
        {150.0f, false, 20.0f, 0.15f, 110.0f},  // right over it: low hover
    };
    for (const cCase& c : cases)
    {
        cAiUnit* load = Target(VisVector_cl(own.x + c.distance, own.y, 0.0f));
        ASSERT_NE(load, nullptr);
        mHeli->SetWinchUpTarget(load);
        mDriver->StartManeuver(cHeliDriver::MANEUVER_WINCH_UP, 0, true);
        Think();
        Think();
        const cHeliManeuver* maneuver = mDriver->GetCurrentManeuver();
        EXPECT_EQ(maneuver->AcceptsImpulses(), c.far) << c.distance;
        EXPECT_FLOAT_EQ(mDriver->mMinimumFlyingAltitude, c.minimumAltitude) << c.distance;
        EXPECT_NEAR(Call().mSpeed, c.speed, 1e-4f) << c.distance;
        EXPECT_NEAR(Call().mHeight, c.height, 1e-3f) << c.distance;
        EXPECT_TRUE(Call().mDontStop) << c.distance;
        if (c.distance <= 1000.0f)
        {
            EXPECT_NEAR(Call().mTarget.z, c.height, 1e-3f) << "the goal hangs over the load";
        }
        EXPECT_TRUE(mHeli->GetHeliFlags() & cHeliAI::FLAG_WINCH_ENABLED);
        EXPECT_FLOAT_EQ(mDriver->mWinchAccelMul, 0.7f);
    }

    // No load at all: it holds its place slowly and may be taken elsewhere.
    mHeli->SetWinchUpTarget(nullptr);
    Think();
    EXPECT_TRUE(mDriver->GetCurrentManeuver()->AcceptsImpulses());
    EXPECT_FLOAT_EQ(Call().mSpeed, 0.15f);
    EXPECT_NEAR(Call().mTarget.x, own.x, 1e-3f);
}

TEST_F(HeliWinchManeuvers, WinchUpCarriesItsLoadAwayAndForgetsTheTarget)
{
    cAiUnit* load = Target(mHeli->GetPhysicsPosition() + VisVector_cl(0.0f, 0.0f, -110.0f, 0.0f));
    ASSERT_NE(load, nullptr);
    mHeli->SetWinchUpTarget(load);
    mHeli->SetWinchedEntity(load);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_WINCH_UP, 0, false);
    Think();
    EXPECT_FALSE(mDriver->GetCurrentManeuver()->AcceptsImpulses());
    EXPECT_EQ(mHeli->GetWinchUpTarget(), nullptr);
    EXPECT_NEAR(Call().mHeight, 450.0f, 1e-3f);   // DetectAlt + 50
    EXPECT_FLOAT_EQ(mDriver->mAccelFactor, 0.3f);
    EXPECT_FLOAT_EQ(mDriver->mMinimumFlyingAltitude, 20.0f);
    for (int i = 0; i < 41; ++i)
        Think();
    EXPECT_FLOAT_EQ(mDriver->mMinimumFlyingAltitude, 80.0f) << "after 2 s of carrying";

    // Stopping gives the driver back its plain tuning.
    mDriver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
    EXPECT_FLOAT_EQ(mDriver->mAccelFactor, 1.0f);
    EXPECT_FLOAT_EQ(mDriver->mInertiaTarget, 0.0f);
    EXPECT_FLOAT_EQ(mDriver->mTurnFactor, 1.0f);
}

// The drop: nothing to carry is done at once; a load far off flies there; close by it settles
// with its collisions off, and stopping puts them back.
TEST_F(HeliWinchManeuvers, DropWithoutALoadIsDoneAndWithOneFliesAndSettles)
{
    const VisVector_cl own = mHeli->GetPhysicsPosition();
    auto* area = Create<cAiArea>("Area_Circle", VisVector_cl(own.x + 3000.0f, own.y, 0.0f));
    ASSERT_NE(area, nullptr);
    area->mFollowTerrain = 0;
    mHeli->SetDropTarget(area);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_DROP_WINCH, 0, false);
    auto* drop = static_cast<cManeuverGoAndDropWinch*>(mDriver->GetCurrentManeuver());
    Think();
    EXPECT_EQ(drop->GetState(), cManeuverGoAndDropWinch::STATE_DONE);
    EXPECT_TRUE(drop->AcceptsImpulses());

    cAiUnit* load = Target(own + VisVector_cl(0.0f, 0.0f, -100.0f, 0.0f));
    ASSERT_NE(load, nullptr);
    mHeli->SetWinchedEntity(load);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_DROP_WINCH, 0, false);
    Think();
    EXPECT_EQ(drop->GetState(), cManeuverGoAndDropWinch::STATE_FLY);
    EXPECT_TRUE(drop->AcceptsImpulses());
    EXPECT_NEAR(Call().mTarget.x, own.x + 3000.0f, 1e-2f);
    EXPECT_NEAR(Call().mTarget.z, mDriver->mIdealFlyingAltitude + 100.0f, 1e-2f);
    EXPECT_FLOAT_EQ(Call().mHeight, 100.0f);
    EXPECT_FLOAT_EQ(mDriver->mAccelFactor, 0.45f);

    // Near enough (within 2.2 x 400 x 1.25 = 1100): it settles, collisions off, no pushes taken.
    area->SetPosition(VisVector_cl(own.x + 1050.0f, own.y, 0.0f));
    mDriver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
    mDriver->StartManeuver(cHeliDriver::MANEUVER_DROP_WINCH, 0, false);
    Think();
    EXPECT_EQ(drop->GetState(), cManeuverGoAndDropWinch::STATE_SETTLE);
    Think();
    EXPECT_FALSE(drop->AcceptsImpulses());
    EXPECT_FALSE(mHeli->CanReceiveImpulse());
    EXPECT_EQ(mHeli->GetCollisionGroup(), 19);
    EXPECT_FLOAT_EQ(Call().mClimbDistance, -111.0f);
    EXPECT_FALSE(Call().mDontStop);

    mDriver->StartManeuver(cHeliDriver::MANEUVER_PATH_FOLLOWER, 0, false);
    EXPECT_TRUE(mHeli->CanReceiveImpulse());
    EXPECT_NE(mHeli->GetCollisionGroup(), 19);
    EXPECT_EQ(drop->GetState(), cManeuverGoAndDropWinch::STATE_FLY);
    EXPECT_FLOAT_EQ(mDriver->GetControlRateLimitOf(3), 1.0f);
}

// Stand-off: inside its avoid distance the goal leads away from the target, which it faces.
TEST_F(HeliWinchManeuvers, StayFarFromBacksAwayAndFacesItsTarget)
{
    const VisVector_cl own = mHeli->GetPhysicsPosition();
    cAiUnit* target = Target(VisVector_cl(own.x + 400.0f, own.y, 0.0f));
    ASSERT_NE(target, nullptr);
    mHeli->SetTarget(target);
    mDriver->ConfigureManeuver(10, "StandOff", false);
    mDriver->StartManeuver(10, 0, false);
    Think();
    EXPECT_LT(Call().mTarget.x, own.x) << "away from the target";
    EXPECT_NEAR(Call().mLookAt.x, own.x + 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Call().mSpeed, 1.0f);
    EXPECT_FLOAT_EQ(Call().mHeight, -1.0f);
    EXPECT_FLOAT_EQ(Call().mApproachDistance, 300.0f);
    EXPECT_FLOAT_EQ(mDriver->mTurnToTargetDist, 5000.0f + 2500.0f + 2000.0f);
    EXPECT_GE(Call().mTarget.z, mDriver->mMinimumFlyingAltitude - 1e-3f);
    EXPECT_TRUE(mHeli->GetWeapons().IsPrimaryFireEnabled());
    EXPECT_TRUE(mHeli->GetWeapons().IsSecondaryFireEnabled());
    EXPECT_FLOAT_EQ(mDriver->GetControlRateLimitOf(1), 0.2f);

    // A target on the helicopter itself still gives a finite goal.
    target->SetPosition(own);
    Think();
    EXPECT_TRUE(std::isfinite(Call().mTarget.x) && std::isfinite(Call().mTarget.y));
}

// Heli attack: argument 0 keeps what the settings gave, 1 the defaults.
TEST_F(HeliWinchManeuvers, HeliAttackStartKeepsOrRestoresItsSettings)
{
    mDriver->ConfigureManeuver(11, "HeliAtk", false);
    auto* attack = static_cast<cManeuverHeliAttack*>(mDriver->GetManeuver(11));
    mDriver->StartManeuver(11, 0, false);
    EXPECT_FLOAT_EQ(attack->mEscapeRange, 900.0f);
    EXPECT_FLOAT_EQ(attack->mWorkingEscapeRange, 900.0f);
    mDriver->StartManeuver(11, 1, false);
    EXPECT_FLOAT_EQ(attack->mEscapeRange, 5000.0f);
    EXPECT_FLOAT_EQ(attack->mWorkingEscapeRange, 5000.0f);
    EXPECT_EQ(attack->GetWeaponUsage(), 3);
}

// Heli attack: a run past the target, the turn, and the escape when the target is behind.
TEST_F(HeliWinchManeuvers, HeliAttackTurnsInAndEscapesWhenTheTargetIsBehind)
{
    const VisVector_cl own = mHeli->GetPhysicsPosition();
    const VisVector_cl forward = mHeli->GetRotationMatrix().GetColumn(0);
    cAiUnit* target = Target(VisVector_cl(own.x + 3000.0f * forward.x, own.y + 3000.0f * forward.y, own.z));
    ASSERT_NE(target, nullptr);
    mHeli->SetTarget(target);
    mDriver->StartManeuver(11, 1, false);
    auto* attack = static_cast<cManeuverHeliAttack*>(mDriver->GetCurrentManeuver());
    Think();
    // Ahead: it starts turning; the run's goal lies 1000 beyond the target.
    EXPECT_TRUE(attack->mTurning);
    EXPECT_EQ(attack->mPhase, 0);
    EXPECT_NEAR(std::hypot(Call().mTarget.x - own.x, Call().mTarget.y - own.y), 3000.0f + 1000.0f + 3000.0f, 1.0f);
    EXPECT_EQ(mHeli->GetCollisionGroup(), 15);

    Think();
    EXPECT_FLOAT_EQ(Call().mHeight, 50.0f);
    EXPECT_FLOAT_EQ(Call().mClimbDistance, 600.0f);
    EXPECT_NEAR(Call().mTarget.z, own.z, 1e-3f) << "beyond 2200 the goal is not lowered";
    EXPECT_FLOAT_EQ(mDriver->GetControlInputs().mValues[3], attack->mTurnValue);

    // The target moves behind: the turning helicopter breaks off at once.
    target->SetPosition(VisVector_cl(own.x - 3000.0f * forward.x, own.y - 3000.0f * forward.y, own.z));
    Think();
    EXPECT_EQ(attack->mPhase, 1);
    EXPECT_GE(attack->mWorkingEscapeRange, 0.7f * 5000.0f);
    EXPECT_LE(attack->mWorkingEscapeRange, 1.25f * 5000.0f);
    EXPECT_GE(attack->mWorkingEscapeTime, 0.8f * 6.0f);
    EXPECT_LE(attack->mWorkingEscapeTime, 1.25f * 6.0f);
    Think();
    EXPECT_FLOAT_EQ(Call().mHeight, 100.0f);
    EXPECT_FLOAT_EQ(Call().mClimbDistance, 500.0f);
    EXPECT_FLOAT_EQ(mDriver->GetControlMinimumOf(1), 0.8f);

    // One that is not turning never starts an escape, wherever the target is.
    mDriver->StartManeuver(11, 1, true);
    target->SetPosition(VisVector_cl(own.x - 500.0f * forward.x, own.y - 500.0f * forward.y, own.z));
    for (int i = 0; i < 5; ++i)
        Think();
    EXPECT_FALSE(attack->mTurning);
    EXPECT_EQ(attack->mPhase, 0);
}
