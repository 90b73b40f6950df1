// The collapse modes: when parts are let go and how hard they are pushed.
#include "destruction/BuildingPartsFixture.h"

#include "physics/cDestructionPhysics.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// Most tests here call the behaviour's Update themselves, without the building's Think. What they
// see then comes from the collapse mode alone and not from settling, lifetimes or water.
class DestructionBehaviours : public BuildingPartsFixture
{
protected:
    // Steps only the behaviour, counting the parts let go after each step.
    std::vector<int> ReleaseSteps(cBuildingParts& parts, int steps)
    {
        // Holds one entry for each part let go, the number of the step it went in, counted from 1.
        // Two parts let go in step 40 after one in step 30 give 30, 40, 40.
        std::vector<int> released;
        int before = 0;
        for (int step = 1; step <= steps; ++step)
        {
            parts.mBehaviour->Update(parts);
            int now = 0;
            for (const cBuildingPart& part : parts.mParts)
                now += part.mReleased ? 1 : 0;
            // The difference to the step before gives the new releases. Which parts they were is
            // not recorded.
            for (int i = before; i < now; ++i)
                released.push_back(step);
            before = now;
        }
        return released;
    }
};
}

TEST_F(DestructionBehaviours, CollapseLetsTheFirstPartGoAfterTheWaitThenOneEveryStep)
{
    mBlock.mCollapseMode = cDestructionSettings::COLLAPSE;
    // The first part goes after the wait and one time step, 1.0 + 0.5 = 1.5 s, the others 0.5 s or
    // 10 steps apart.
    mBlock.mTimeBeforeCollapse = 1.0f;
    mBlock.mFinalCollapseTimeStep = 0.5f;
    cBuildingParts* parts = Make(TWELVE);
    ASSERT_NE(parts, nullptr);
    CreateAll(*parts);
    for (const cBuildingPart& part : parts->mParts)
    {
        EXPECT_FALSE(part.mReleased);
        EXPECT_TRUE(part.mActor->GetBodyFlags() & V_PHYSX_BF_DISABLE_GRAVITY) << "held until let go";
    }
    // 100 steps are 5 s, enough for more than the four releases that are checked.
    const std::vector<int> released = ReleaseSteps(*parts, 100);
    ASSERT_GE(released.size(), 4u);
    // 1.5 s is 30 steps of 0.05 s; a float sum may land one step later.
    EXPECT_GE(released[0], 30);
    EXPECT_LE(released[0], 31);
    // One step of tolerance on either side of 10, because each interval is a sum of floats.
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_GE(released[i] - released[i - 1], 9);
        EXPECT_LE(released[i] - released[i - 1], 11);
    }
    // The parts are shuffled, so the first one to go is found by its place, nearest to the origin,
    // and not by its index.
    const cBuildingPart* first = parts->FindNearestPart(VisVector_cl(0.0f, 0.0f, 0.0f), false, false);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->mLifetime, 2.0f);
    // Letting go means giving gravity back, which the check before the first step found switched
    // off.
    EXPECT_FALSE(first->mActor->GetBodyFlags() & V_PHYSX_BF_DISABLE_GRAVITY);
}

TEST_F(DestructionBehaviours, CollapseFromTheTopTakesTheHighestPartFirst)
{
    mBlock.mCollapseMode = cDestructionSettings::COLLAPSE_FROM_TOP;
    // No wait and an interval of exactly one step, so each Update lets one part go.
    mBlock.mTimeBeforeCollapse = 0.0f;
    mBlock.mFinalCollapseTimeStep = 0.05f;
    cBuildingParts* parts = Make(TOWER);
    ASSERT_NE(parts, nullptr);
    CreateAll(*parts);
    // The hit is at the foot of the tower. Choosing the part nearest to the hit would start at the
    // bottom, so the order found below can come from the height alone.
    parts->mDamage.mHitPosition = VisVector_cl(0.0f, 0.0f, 0.0f);
    std::vector<float> heights;
    for (int step = 0; step < 3; ++step)
    {
        // A copy of the flags from before the step, index by index, shows which part has just been
        // let go.
        std::vector<bool> before;
        for (const cBuildingPart& part : parts->mParts)
            before.push_back(part.mReleased);
        parts->mBehaviour->Update(*parts);
        for (size_t i = 0; i < parts->mParts.size(); ++i)
            if (parts->mParts[i].mReleased && !before[i])
                heights.push_back(parts->mParts[i].mActor->GetPosition().z);
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_GT(heights[0], heights[1]);
    EXPECT_GT(heights[1], heights[2]);
    // The highest bone is at 800. The tolerance of 60 is less than the 100 between bones, so the
    // one below it at 700 would fail.
    EXPECT_NEAR(heights[0], 100.0f + 7 * 100.0f, 60.0f) << "the top bone of the tower";
}

TEST_F(DestructionBehaviours, TowerFallAngleIsRandomForMinusOneOrTakenInDegrees)
{
    mBlock.mCollapseMode = cDestructionSettings::TOWER_FALL;
    mBlock.mTowerFallAngle = 90.0f;
    cBuildingParts* toward = Make(TOWER);
    ASSERT_NE(toward, nullptr);
    // The direction is fixed when the behaviour is made, so no step is needed before reading it.
    const auto* fall = dynamic_cast<const cDestructionPhysics_TowerFall*>(toward->mBehaviour.get());
    ASSERT_NE(fall, nullptr);
    EXPECT_NEAR(fall->GetFallDirection().x, 0.0f, 1e-5f);
    // The angle is given in degrees and turned into a direction by cosine and sine: 90 gives (0,
    // 1).
    EXPECT_NEAR(fall->GetFallDirection().y, 1.0f, 1e-5f) << "90 falls toward +y";

    mBlock.mTowerFallAngle = -1.0f;
    std::vector<float> angles;
    for (float x : {0.0f, 3000.0f, 6000.0f})
    {
        cBuildingParts* parts = Make(TOWER, VisVector_cl(x, 0.0f, 0.0f));
        ASSERT_NE(parts, nullptr);
        const auto* random = dynamic_cast<const cDestructionPhysics_TowerFall*>(parts->mBehaviour.get());
        ASSERT_NE(random, nullptr);
        // The random angle is kept in radians, from 0 up to but not including a full turn.
        EXPECT_GE(random->GetFallAngle(), 0.0f);
        EXPECT_LT(random->GetFallAngle(), 2.0f * std::numbers::pi_v<float>);
        angles.push_back(random->GetFallAngle());
    }
    // Two equal angles could be chance, so the check fails just when all three are the same.
    EXPECT_FALSE(angles[0] == angles[1] && angles[1] == angles[2]) << "a random direction per place";
}

TEST_F(DestructionBehaviours, BigExplosionPushesAboutSevenInTenPartsInward)
{
    mBlock.mCollapseMode = cDestructionSettings::BIG_EXPLOSION;
    mBlock.mMinPartCount = 50;
    mBlock.mMaxPartCount = 50;
    int reversed = 0;
    int total = 0;
    // Four buildings give 200 parts, enough for the share to settle near its mean.
    for (float y : {0.0f, 20000.0f, 40000.0f, 60000.0f})
    {
        cBuildingParts* parts = Make(SIXTY, VisVector_cl(0.0f, y, 0.0f));
        ASSERT_NE(parts, nullptr);
        CreateAll(*parts);
        const auto* big = dynamic_cast<const cDestructionPhysics_BigExplosion*>(parts->mBehaviour.get());
        ASSERT_NE(big, nullptr);
        reversed += big->GetReversedCount();
        total += 50;
        for (const cBuildingPart& part : parts->mParts)
            EXPECT_TRUE(part.mReleased);
        // Freed before the next one is made: two buildings of 50 would go over the game-wide limit
        // of 90 bodies, and some parts would get none.
        parts->Free();
        Vision::Game().FreeRemovedEntities();
    }
    // About 140 of the 200 are expected. The limits of 110 and 170 leave wide room for chance.
    EXPECT_GT(reversed, total * 55 / 100);
    EXPECT_LT(reversed, total * 85 / 100);
}

TEST_F(DestructionBehaviours, TheHitDistanceTermOfThePushIsBounded)
{
    // Only the bullet term is left: B = 1000.
    mBlock.mExplosionForceStrength = 0.0f;
    mBlock.mExplosionForceStrengthRandom = 0.0f;
    mBlock.mBulletForceStrength = 1000.0f;
    mBlock.mBulletForceStrengthRandom = 0.0f;
    mBlock.mUpForceStrength = 0.0f;
    mBlock.mUpForceStrengthRandom = 0.0f;
    mBlock.mRandomForceStrength = 0.0f;
    mBlock.mRandomForceStrengthRandom = 0.0f;
    mBlock.mForwardForceStrength = 0.0f;
    mBlock.mForwardForceStrengthRandom = 0.0f;
    cBuildingParts* parts = Make(TWELVE);
    ASSERT_NE(parts, nullptr);
    parts->mDamage.mHitPosition = VisVector_cl(10.0f, 20.0f, 30.0f);
    struct Case
    {
        float distance;
        float magnitude;
    };
    // The values fit B x 50 / d², with the factor held between 0.5 and 500. At 5 it is 50 / 25 =
    // 2, so 2000. At 10 it is 0.5, so 500, and 80 gets no less. At 0.3 it would be about 556 and
    // is cut to 500, so 500000.
    const Case cases[] = {{0.05f, 500000.0f}, {0.3f, 500000.0f}, {5.0f, 2000.0f}, {10.0f, 500.0f}, {80.0f, 500.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Offset along y alone, so its length is the distance and the push must point toward +y.
        const VisVector_cl point = parts->mDamage.mHitPosition + VisVector_cl(0.0f, c.distance, 0.0f);
        const VisVector_cl force = parts->ComputePartForce(VisVector_cl(0.0f, 0.0f, 0.0f), point);
        // The tolerance grows with the value, 50 at 500000 and 0.05 at 500, as float precision
        // does.
        EXPECT_NEAR(force.GetLength(), c.magnitude, c.magnitude * 1e-4f);
        EXPECT_GT(force.y, 0.0f) << "away from the hit";
    }
    // At distance zero both the division and the direction are undefined, so the result must be a
    // plain zero vector and not NaN.
    EXPECT_EQ(parts->ComputePartForce(VisVector_cl(0.0f, 0.0f, 0.0f), parts->mDamage.mHitPosition).GetLength(), 0.0f)
        << "exactly at the hit there is no direction to push along";
}

TEST_F(DestructionBehaviours, AFinalStepOfMinusOneNeverPushesATowerWithInfiniteSpeed)
{
    mBlock.mCollapseMode = cDestructionSettings::TOWER_FALL;
    // A negative time step must not end up as a divisor or a time that gives endless speeds. The
    // fake parts are there so that they are pushed as well.
    mBlock.mFinalCollapseTimeStep = -1.0f;
    mBlock.mFakePart_MinCount = 3;
    mBlock.mFakePart_MaxCount = 3;
    cBuildingParts* parts = Make(TOWER);
    ASSERT_NE(parts, nullptr);
    CreateAll(*parts);
    for (int step = 0; step < 40; ++step)
    {
        parts->mBehaviour->Update(*parts);
        // The scene is simulated too, so that a bad speed would carry over into the positions
        // checked below.
        Scene().Simulate(cBuildingParts::STEP_SECONDS);
        Scene().FetchResults();
    }
    for (const cBuildingPart& part : parts->mParts)
    {
        if (!part.mActor)
            continue;
        const VisVector_cl velocity = part.mActor->GetLinearVelocity();
        const VisVector_cl position = part.mActor->GetPosition();
        // isfinite is false for infinity and for NaN alike, so either would be caught.
        EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    }
}

TEST_F(DestructionBehaviours, EveryModeMakesItsBehaviourAndNothingOutsideTheRange)
{
    // Covers the whole range of modes. The buildings stand 3000 apart because none is freed before
    // the end.
    for (int mode = 0; mode <= 7; ++mode)
    {
        mBlock.mCollapseMode = mode;
        cBuildingParts* parts = Make(TWELVE, VisVector_cl(static_cast<float>(mode) * 3000.0f, 0.0f, 0.0f));
        ASSERT_NE(parts, nullptr);
        EXPECT_NE(parts->mBehaviour, nullptr) << mode;
    }
    // -1 and 8 lie just outside the two ends of the range. Create has to answer with null for them
    // and not fall back to some mode.
    for (int mode : {-1, 8, 1000})
        EXPECT_EQ(cDestructionPhysics::Create(mode, *Make(TWELVE, VisVector_cl(0.0f, -7000.0f, 0.0f))), nullptr);
}
