// Chaff in the outpost at play: a thrown chaff draws baiting rockets of its owner's enemies
// within its range towards itself, a held one keeps one rocket and ends with it, and the
// circling helicopter answers a guided missile with chaff that takes the missile off it.
#include "core/OutpostPlayFixture.h"

#include "ai/units/cAiUnit.h"
#include "ai/heli/cHeliAI.h"
#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletClass.h"
#include "weapons/cBulletPoolManager.h"
#include "weapons/cChaff.h"

#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"
#include "Vision/VolumetricCone_cl.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class OutpostChaff : public OutpostPlayFixture
{
protected:
    void RegisterHandlers() override { Bullet_RegisterMessageHandlers(); }

    void SetUp() override
    {
        OutpostPlayFixture::SetUp();
        if (HasFatalFailure())
            return;
        mCircler = dynamic_cast<cHeliAI*>(ByKey("HeliCircler"));
        mPlayer = dynamic_cast<cAiUnit*>(ByKey("PlayerEntity"));
        mGun = dynamic_cast<cAiUnit*>(ByKey("Gun1"));
        ASSERT_NE(mCircler, nullptr);
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(mGun, nullptr);
        ASSERT_TRUE(mCircler->IsEnemyOf(*mPlayer));
        ASSERT_FALSE(mCircler->IsEnemyOf(*mGun)) << "the gun is on the helicopter's side";
        mRocketClass = CreateBulletClass("GunshipHellfire");
        ASSERT_NE(mRocketClass, nullptr);
    }

    // A projectile of the pool in flight at the place, fired by the shooter, homing on the target.
    cBullet* Fire(int pool, const VisVector_cl& at, const VisVector_cl& velocity, cAiUnit* shooter, bool bait,
                  const cRefTargetEntity* target = nullptr)
    {
        cNetEntityTable* table = cNetEntityTable::Instance();
        if (!table)
            return nullptr;
        cMsgCreateBullet shot;
        shot.mBulletID = table->AllocateId();
        shot.mIsLocal = true;
        shot.mSenderPeer = table->GetLocalPeerIndex();
        shot.mBulletType = static_cast<uint8_t>(pool);
        shot.mCreatePhysics = true;
        shot.mChaffBait = bait;
        shot.mPos = at;
        shot.mPos.w = 1.0f;
        shot.mVel = velocity;
        if (target)
        {
            shot.mTargetType = cMsgCreateBullet::TARGET_ENTITY;
            shot.mTargetID = table->GetId(target);
        }
        return cBullet::LaunchFromMessage(shot, mRocketClass, shooter, nullptr);
    }

    cChaff* MakeChaff(const VisVector_cl& at, bool held, cAiUnit* owner)
    {
        auto* chaff = dynamic_cast<cChaff*>(Vision::Game().CreateEntity("cChaff", at));
        if (!chaff)
            return nullptr;
        if (held)
            chaff->LaunchLaser(owner, 5.0f, 1000.0f);
        else
            chaff->Launch(owner, 5.0f, 1000.0f, VisVector_cl(0.0f, 0.0f, 0.0f), VisVector_cl(0.0f, 0.0f, 0.0f));
        return chaff;
    }

    VisVector_cl Above(float distance) const
    {
        VisVector_cl at = mCircler->GetPosition();
        at.x += distance;
        at.z += 300.0f;
        at.w = 1.0f;
        return at;
    }

    cHeliAI* mCircler = nullptr;
    cAiUnit* mPlayer = nullptr;
    cAiUnit* mGun = nullptr;
    cBulletClass* mRocketClass = nullptr;
};

const VisVector_cl STILL(0.0f, 0.0f, 0.1f);
}

// Only a baiting rocket of an enemy of the chaff's owner within its range is drawn off; a
// grenade is never, though its pool is scanned.
TEST_F(OutpostChaff, AScanDivertsOnlyBaitingEnemyRocketsWithinItsRange)
{
    struct cCase
    {
        const char* what;
        int pool;
        float distance;
        bool bait;
        bool enemy;
        bool diverted;
    };
    const cCase cases[] = {
        {"enemy rocket at 900", BULLET_POOL_ROCKET, 900.0f, true, true, true},
        {"enemy rocket at 1100", BULLET_POOL_ROCKET, 1100.0f, true, true, false},
        {"rocket without bait", BULLET_POOL_ROCKET, 300.0f, false, true, false},
        {"friendly rocket", BULLET_POOL_ROCKET, 300.0f, true, false, false},
        {"grenade", BULLET_POOL_GRENADE, 300.0f, true, true, false},
    };
    cChaff* chaff = MakeChaff(Above(0.0f), false, mCircler);
    ASSERT_NE(chaff, nullptr);
    for (const cCase& c : cases)
    {
        cBullet* bullet = Fire(c.pool, Above(c.distance), STILL, c.enemy ? mPlayer : mGun, c.bait, mCircler);
        ASSERT_NE(bullet, nullptr) << c.what;
        ASSERT_EQ(bullet->GetTarget(), mCircler) << c.what;
        chaff->RunScan();
        EXPECT_EQ(bullet->GetTarget() == chaff, c.diverted) << c.what;
        EXPECT_EQ(bullet->GetNextTarget() == mCircler, c.diverted) << c.what;
        bullet->ReturnToPool();
    }
}

// Drawn from one chaff to a second, a rocket still goes back to the helicopter it was fired at.
TEST_F(OutpostChaff, ASecondChaffKeepsTheFormerTarget)
{
    cChaff* first = MakeChaff(Above(0.0f), false, mCircler);
    cChaff* second = MakeChaff(Above(100.0f), false, mCircler);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    cBullet* rocket = Fire(BULLET_POOL_ROCKET, Above(500.0f), STILL, mPlayer, true, mCircler);
    ASSERT_NE(rocket, nullptr);
    first->RunScan();
    ASSERT_EQ(rocket->GetTarget(), first);
    second->RunScan();
    EXPECT_EQ(rocket->GetTarget(), second);
    EXPECT_EQ(rocket->GetNextTarget(), mCircler) << "the first chaff is not remembered";
    rocket->ReturnToPool();
}

// A held chaff keeps the first rocket it finds, shows its beam to it, and ends one step after
// that rocket, or when its own life runs out first. The same pooled rocket on a later flight
// is another rocket.
TEST_F(OutpostChaff, AHeldChaffEndsOneStepAfterItsRocket)
{
    cChaff* chaff = MakeChaff(Above(0.0f), true, mCircler);
    ASSERT_NE(chaff, nullptr);
    ASSERT_NE(chaff->GetBeam(), nullptr);
    cBullet* first = Fire(BULLET_POOL_ROCKET, Above(300.0f), STILL, mPlayer, true, mCircler);
    cBullet* other = Fire(BULLET_POOL_ROCKET, Above(200.0f), STILL, mPlayer, true, mCircler);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    chaff->RunScan();
    ASSERT_NE(chaff->GetHeldBullet(), nullptr);
    cBullet* held = chaff->GetHeldBullet();
    EXPECT_EQ(held->GetTarget(), mCircler) << "a held chaff diverts nothing";
    chaff->UpdateVisuals(0.5f);
    EXPECT_NE(chaff->GetBeam()->GetVisibleBitmask(), 0u) << "the beam shows while a rocket is held";
    cBullet* notHeld = held == first ? other : first;
    notHeld->ReturnToPool();
    chaff->RunScan();
    EXPECT_EQ(chaff->GetHeldBullet(), held) << "the first rocket stays held";

    held->ReturnToPool();
    cBullet* again = Fire(BULLET_POOL_ROCKET, Above(300.0f), STILL, mPlayer, true, mCircler);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(chaff->GetHeldBullet(), nullptr) << "a pooled rocket flying again is another rocket";
    chaff->UpdateVisuals(0.5f);
    EXPECT_EQ(chaff->GetBeam()->GetVisibleBitmask(), 0u);
    chaff->ThinkFunction();
    EXPECT_FALSE(chaff->IsRemoved()) << "it ends in the next step";
    chaff->ThinkFunction();
    EXPECT_TRUE(chaff->IsRemoved());
    again->ReturnToPool();

    cChaff* shortLived = MakeChaff(Above(0.0f), true, mCircler);
    ASSERT_NE(shortLived, nullptr);
    shortLived->LaunchLaser(mCircler, 0.12f, 1000.0f);
    int steps = 0;
    while (!shortLived->IsRemoved() && steps < 10)
    {
        shortLived->ThinkFunction();
        ++steps;
    }
    EXPECT_EQ(steps, 3) << "its life ran out without a rocket";
}

// A thrown chaff shows its flare from its first step on, falls by its acceleration, and with
// its owner gone in flight it scans for nothing and ends by its life.
TEST_F(OutpostChaff, AThrownChaffFlaresFallsAndOutlivesItsOwner)
{
    auto* chaff = dynamic_cast<cChaff*>(Vision::Game().CreateEntity("cChaff", Above(0.0f)));
    ASSERT_NE(chaff, nullptr);
    EXPECT_EQ(chaff->GetCollisionGroup(), cChaff::COLLISION_GROUP);
    EXPECT_NE(chaff->GetNetId(), 0u) << "registered under an id of this peer";
    chaff->Launch(mCircler, 0.5f, 1000.0f, VisVector_cl(100.0f, -200.0f, 300.0f), VisVector_cl(0.0f, 0.0f, -500.0f));
    chaff->UpdateVisuals(0.5f);
    EXPECT_EQ(chaff->GetEffect(), nullptr) << "no flare before the first step";
    chaff->ThinkFunction();
    ASSERT_NE(chaff->GetEffect(), nullptr);
    EXPECT_STREQ(chaff->GetEffect()->GetFileName(), cChaff::DEFAULT_EFFECT);
    const float rise = chaff->GetVelocity().z;
    chaff->ThinkFunction();
    EXPECT_NEAR(chaff->GetVelocity().z, rise - 25.0f, 1.0f) << "500 a second downwards";

    cBullet* rocket = Fire(BULLET_POOL_ROCKET, Above(300.0f), STILL, mPlayer, true, mCircler);
    ASSERT_NE(rocket, nullptr);
    chaff->RunScan();
    ASSERT_EQ(rocket->GetTarget(), chaff);
    const uint32_t id = chaff->GetNetId();
    const VisVector_cl lateStart = Above(200.0f);
    mCircler->Free();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(chaff->GetOwner(), nullptr);
    cBullet* late = Fire(BULLET_POOL_ROCKET, lateStart, STILL, mPlayer, true);
    ASSERT_NE(late, nullptr);
    chaff->RunScan();
    EXPECT_EQ(late->GetTarget(), nullptr) << "a chaff without owner diverts nothing";
    VisParticleEffect_cl* effect = chaff->GetEffect();
    effect->AddRef();
    int steps = 0;
    while (!chaff->IsRemoved() && steps < 20)
    {
        chaff->ThinkFunction();
        ++steps;
    }
    EXPECT_TRUE(chaff->IsRemoved());
    EXPECT_TRUE(effect->IsFinished()) << "the flare goes out with it";
    effect->Release();
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(cNetEntityTable::Instance()->Get(id), nullptr) << "its id freed";
    rocket->ReturnToPool();
    late->ReturnToPool();
}

// In play: a guided missile at the circling helicopter makes it throw chaff, is drawn off to
// the chaff and bursts there, clear of the helicopter.
TEST_F(OutpostChaff, AHomingRocketAtTheCirclerIsDrawnOffByItsChaffAndBurstsThere)
{
    const float hp = mCircler->GetHP();
    const int launches = mCircler->GetChaffLaunchCount();
    VisVector_cl from = mCircler->GetPosition();
    from.x -= 1400.0f;
    from.w = 1.0f;
    cBullet* rocket =
        Fire(BULLET_POOL_ROCKET, from, VisVector_cl(600.0f, 0.0f, 0.0f), mPlayer, true, mCircler);
    ASSERT_NE(rocket, nullptr);
    const uint32_t flight = rocket->GetNetId();
    bool drawnOff = false;
    VisVector_cl chaffAt;
    VisVector_cl rocketAt;
    ASSERT_TRUE(PlayUntil(
        [&] {
            if (!rocket->IsFlying() || rocket->GetNetId() != flight)
                return true;
            if (auto* chaff = dynamic_cast<cChaff*>(rocket->GetTarget()))
            {
                drawnOff = true;
                chaffAt = chaff->GetPhysicsPosition();
                rocketAt = rocket->GetPhysicsPosition();
            }
            return false;
        },
        200));
    EXPECT_GT(mCircler->GetChaffLaunchCount(), launches) << "the helicopter threw chaff";
    ASSERT_TRUE(drawnOff) << "the rocket homed on a chaff";
    EXPECT_LT(rocket->GetDeathPosition().GetDistanceTo(chaffAt), 200.0f) << "it burst at the chaff";
    EXPECT_GT(rocket->GetDeathPosition().GetDistanceTo(mCircler->GetPosition()), 150.0f);
    EXPECT_FLOAT_EQ(mCircler->GetHP(), hp) << "clear of the helicopter";
    (void)rocketAt;
}
