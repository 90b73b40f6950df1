// The laser's pieces on their own: the intercept solver, the damage distance scale, the ray
// filter's hit kinds, and the tracer manager's capacity, hit budget and weapon-less tracers.
#include "weapons/cLaserBulletManager.h"
#include "weapons/cWeaponLaser.h"

#include "entities/cBaseEntity.h"
#include "msggen/msGenLaserBullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The solver looks for the time t at which |target + velocity * t| equals speed * t. Squared, this
// is a quadratic whose leading term a is the target's speed squared minus the bullet's speed
// squared, which vanishes when the two speeds match.
TEST(LaserIntercept, SolvesTheMeetingTimeOrAnswersNone)
{
    struct cCase
    {
        const char* what;
        VisVector_cl target;
        VisVector_cl velocity;
        bool solved;
        float time;
    };
    const float speed = 1000.0f;
    // Crossing slower: 1000² + (600t)² = (1000t)² gives t² = 1.5625, so t = 1.25. Receding at
    // bullet speed solves to -1 and still counts as solved, so a caller must check the sign itself
    // before using the time as a moment ahead.
    const cCase cases[] = {
        {"a still target", {2000.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, true, 2.0f},
        // a = 0: the equation is linear; an approaching target at bullet speed still meets it.
        {"approaching at bullet speed", {2000.0f, 0.0f, 0.0f}, {-1000.0f, 0.0f, 0.0f}, true, 1.0f},
        {"receding at bullet speed: the negative time", {2000.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}, true, -1.0f},
        {"faster and receding", {2000.0f, 0.0f, 0.0f}, {3000.0f, 0.0f, 0.0f}, false, 0.0f},
        {"at bullet speed across: a = 0 and b = 0", {2000.0f, 0.0f, 0.0f}, {0.0f, 1000.0f, 0.0f}, false, 0.0f},
        {"crossing slower", {0.0f, 1000.0f, 0.0f}, {600.0f, 0.0f, 0.0f}, true, 1.25f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts at a value no case expects, which proves that the solver writes the time even
        // when it finds none: it then leaves 0.
        float time = 99.0f;
        EXPECT_EQ(SolveInterceptTime(VisVector_cl(0.0f, 0.0f, 0.0f), speed, c.target, c.velocity, time), c.solved);
        EXPECT_NEAR(time, c.time, 1e-4f);
    }
}

TEST(LaserDamage, DistanceScaleIsOneUpToFullZeroFromZeroAndEqualDistancesDivideByNothing)
{
    struct cCase
    {
        float distance, full, zero, scale;
    };
    // Between the two distances the scale falls linearly: at 400 it is (600 - 400) / (600 - 200) =
    // 0.5. When full lies beyond zero, as with 300 and 100, the full distance wins: 200 still
    // gives 1, and anything past 300 gives 0.
    const cCase cases[] = {
        {100.0f, 200.0f, 600.0f, 1.0f},       {200.0f, 200.0f, 600.0f, 1.0f},
        {400.0f, 200.0f, 600.0f, 0.5f},       {600.0f, 200.0f, 600.0f, 0.0f},
        {350000.0f, 350000.0f, 350000.0f, 1.0f}, {350001.0f, 350000.0f, 350000.0f, 0.0f},
        {10.0f, 300.0f, 100.0f, 1.0f},        {200.0f, 300.0f, 100.0f, 1.0f},
        {400.0f, 300.0f, 100.0f, 0.0f},
    };
    for (const cCase& c : cases)
    {
        const float scale = LaserBullet_DistanceScale(c.distance, c.full, c.zero);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.distance << " " << c.full << " " << c.zero;
        EXPECT_TRUE(std::isfinite(scale));
    }
}

TEST(LaserRay, HitKindsAreTypedAsDecidedAndTheShooterIsSkipped)
{
    cBaseEntity shooter;
    cBaseEntity barrel;
    cWeaponLaserRaycastClosestResult ray;
    ray.Reset();
    ray.mShooter = shooter.GetHandle();

    // Builds a hit at a given share of the ray's length; the smaller the fraction, the nearer the
    // hit.
    auto hit = [](float fraction, int kind, VisBaseEntity_cl* object)
    {
        VisPhysicsHit_cl h;
        h.fHitFraction = fraction;
        h.eHitType = kind;
        h.pHitObject = object;
        h.vImpactPoint = VisVector_cl(fraction * 100.0f, 0.0f, 0.0f);
        return h;
    };
    // This hit is nearer than all later ones, so if the filter took it, it would hide everything
    // else the ray meets. The filter returns true for skipped hits as well, so the result tells
    // nothing about whether a hit was kept.
    VisPhysicsHit_cl own = hit(0.05f, VIS_PHYSX_HIT_DYNAMIC, &shooter);
    EXPECT_TRUE(ray.onHit(own));
    EXPECT_FALSE(ray.mHit) << "the shooter's own body";
    VisPhysicsHit_cl inactive = hit(0.1f, VIS_PHYSX_HIT_INACTIVE, nullptr);
    ray.mGroupMask &= ~cWeaponLaserRaycastClosestResult::INACTIVE_BIT;
    EXPECT_TRUE(ray.onHit(inactive));
    EXPECT_FALSE(ray.mHit) << "out-of-play actors need their mask bit";
    // The farther ground goes in first, so that the body at 0.3 has to replace it, and the later
    // hit at 0.5 has to lose. Hits may thus arrive in any order.
    VisPhysicsHit_cl ground = hit(0.6f, VIS_PHYSX_HIT_STATIC_GEOMETRY, nullptr);
    EXPECT_TRUE(ray.onHit(ground));
    EXPECT_EQ(ray.mKind, VIS_PHYSX_HIT_STATIC_GEOMETRY);
    EXPECT_TRUE(ray.mHitEntity.IsEmpty());
    // A moving body the engine calls dynamic is an entity hit for the laser.
    VisPhysicsHit_cl body = hit(0.3f, VIS_PHYSX_HIT_DYNAMIC, &barrel);
    EXPECT_TRUE(ray.onHit(body));
    EXPECT_EQ(ray.mKind, cWeaponLaserRaycastClosestResult::KIND_ENTITY);
    EXPECT_EQ(ray.mHitEntity, barrel.GetHandle());
    EXPECT_FLOAT_EQ(ray.mFraction, 0.3f);
    VisPhysicsHit_cl farther = hit(0.5f, VIS_PHYSX_HIT_STATIC_GEOMETRY, nullptr);
    EXPECT_TRUE(ray.onHit(farther));
    EXPECT_EQ(ray.mHitEntity, barrel.GetHandle()) << "the nearest hit stays";

    ray.Reset();
    EXPECT_FALSE(ray.mHit);
    // Real fractions run from 0 to 1, so starting at 2 lets the first accepted hit win whatever
    // its distance.
    EXPECT_FLOAT_EQ(ray.mFraction, 2.0f);
    EXPECT_TRUE(ray.mHitEntity.IsEmpty());
    EXPECT_EQ(ray.mGroupMask, 0xFFFFFFFFu) << "a laser sees every group";
    // The same hit that was refused above is now taken, because Reset put back the mask bit
    // cleared earlier.
    EXPECT_TRUE(ray.onHit(inactive));
    EXPECT_TRUE(ray.mHit);
    EXPECT_EQ(ray.mKind, VIS_PHYSX_HIT_INACTIVE);
}

// The manager is a single shared instance, so tracers left by one test would count against the
// next one's capacity; it is emptied on both sides.
class LaserBullets : public ::testing::Test
{
protected:
    void SetUp() override { cLaserBulletManager::Instance().Reset(); }
    void TearDown() override { cLaserBulletManager::Instance().Reset(); }
};

TEST_F(LaserBullets, ComputersStopAt960PlayersAt1024AndThe1025thIsRefused)
{
    cLaserBulletManager& manager = cLaserBulletManager::Instance();
    cWeaponLaser weapon(nullptr);
    for (int i = 0; i < 960; ++i)
        ASSERT_NE(manager.Add(weapon, false), nullptr) << i;
    EXPECT_EQ(manager.Add(weapon, false), nullptr) << "the last 64 records are the players'";
    for (int i = 960; i < 1024; ++i)
        ASSERT_NE(manager.Add(weapon, true), nullptr) << i;
    EXPECT_EQ(manager.Add(weapon, true), nullptr) << "the 1,025th tracer";
    EXPECT_EQ(manager.GetCount(), 1024);
    // Each record stores its own position in the array, and Remove has to keep this true when it
    // moves records.
    for (int i = 0; i < manager.GetCount(); ++i)
        ASSERT_EQ(manager.At(i)->mIndex, i);
    // The record from position 1023 fills the gap and has its index rewritten to 5. A position
    // therefore does not stay with one tracer across a Remove.
    manager.Remove(5);
    EXPECT_EQ(manager.At(5)->mIndex, 5) << "the last record moved into the gap";
    EXPECT_EQ(manager.GetCount(), 1023);
}

TEST_F(LaserBullets, FourOfFiveComputerExpiriesAreHandledInOneFrameTheFifthWaits)
{
    cLaserBulletManager& manager = cLaserBulletManager::Instance();
    cBaseEntity shooter;
    cWeaponLaser weapon(nullptr);
    for (int i = 0; i < 5; ++i)
    {
        cLaserBullet* record = manager.Add(weapon, false);
        ASSERT_NE(record, nullptr);
        // The shooter stays alive for the whole test. That matters because tracers whose shooter
        // is gone are not held to the budget, as the next test shows.
        record->mShooter = shooter.GetHandle();
        // A negative time to hit marks the tracer as arrived, so ProcessExpired picks it up
        // without any flying.
        record->mTimeToHit = -0.01f;
    }
    manager.ProcessExpired();
    EXPECT_EQ(manager.GetCount(), 1);
    manager.ProcessExpired();
    EXPECT_EQ(manager.GetCount(), 1) << "the budget lasts until the next rendered frame";
    // Update stands for the rendered frame that renews the budget; without it the fifth tracer
    // would go on waiting.
    manager.Update(0.02f);
    manager.ProcessExpired();
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(LaserBullets, TracersOfADeletedWeaponFlyOnAndLandWithTheirClass)
{
    cLaserBulletManager& manager = cLaserBulletManager::Instance();
    // Both are held by pointer so that they can be destroyed while their tracers are still in the
    // air.
    auto shooter = std::make_unique<cBaseEntity>();
    auto weapon = std::make_unique<cWeaponLaser>(nullptr);
    for (int i = 0; i < 8; ++i)
    {
        cLaserBullet* record = manager.Add(*weapon, false);
        ASSERT_NE(record, nullptr);
        record->mShooter = shooter->GetHandle();
        record->mSpeed = 1000.0f;
        record->mVelocity = VisVector_cl(1000.0f, 0.0f, 0.0f, 1.0f);
        record->mTimeToHit = 0.1f;
        // Eight records over six kinds: 0 to 5 each appear, then 0 and 1 again.
        record->mHitType = i % 6;   // every kind, with no entity behind it
    }
    weapon.reset();
    shooter.reset();
    // At speed 1000, 0.05 s moves the tracer 50 units and leaves 0.05 s to fly. The next 0.06 s
    // takes the time to hit below zero, so the tracer arrives.
    manager.Update(0.05f);
    EXPECT_FLOAT_EQ(manager.At(0)->mPosition.x, 50.0f) << "still flying";
    manager.Update(0.06f);
    EXPECT_FLOAT_EQ(manager.At(0)->mCaptureTime, -99.0f) << "arrived";
    // Eight tracers are twice the four a frame allows for computers, so clearing them in one call
    // shows that a missing shooter lifts the limit.
    manager.ProcessExpired();
    EXPECT_EQ(manager.GetCount(), 0) << "a gone shooter's tracers are all handled at once";
}
