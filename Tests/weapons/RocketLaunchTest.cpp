/*
 * Checks what a rocket launcher writes into the message that creates its bullet, and what it does
 * with such a message. The fixture keeps one Enemy unit at height 100 as owner and hands out
 * launchers aimed along +x. Two tests only prepare shots and compare velocity, target type and
 * pool; a third builds the message by hand and has the launcher execute it, for which the bullet
 * pools must exist. The last looks at the effect fields of the sky variant.
 */
#include "weapons/WeaponTestSupport.h"

#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBullet.h"
#include "weapons/cBulletPoolManager.h"

#include <cmath>

namespace
{
// The part before the dot is the section name MakeRocket loads. In Pod, UnitSpeedAddon is the
// share of the owner's speed that goes into the launch, and the speed cases below depend on its
// 0.5.
constexpr const char* SETTINGS = R"(
Pod.BulletType = Rocket
Pod.Speed = 1000
Pod.StartSpeed = 1000
Pod.UnitSpeedAddon = 0.5
Locked.BulletType = Rocket
Locked.LockTimeBeforeShoot = 1
Homing.BulletType = Rocket
Homing.IsHoming = 1
Homing.AimingLock = 1
Dropped.BulletType = Rocket
Dropped.InitialFireDir = 0/1/0
Dropped.DropTime = 0
Sky.BulletType = FromTheSky
)";

using cTestRocket = tTestWeapon<cWeaponRocket>;

class RocketLaunch : public WeaponFixture
{
protected:
    RocketLaunch() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        mOwner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 100.0f));
        // A fatal failure in SetUp keeps the test body from running, so the tests use mOwner
        // without checking it again.
        ASSERT_NE(mOwner, nullptr);
    }

    std::unique_ptr<cTestRocket> MakeRocket(const char* section)
    {
        auto rocket = std::make_unique<cTestRocket>(mOwner);
        rocket->Load(section);
        rocket->SetSlot(true, 0, 0);
        rocket->SetEnabled(true);
        // With a unit aim along x, the launch speed can be read straight from the x component of
        // the velocity.
        rocket->SetAimDirection(VisVector_cl(1.0f, 0.0f, 0.0f, 1.0f));
        rocket->SetMuzzle(VisVector_cl(0.0f, 0.0f, 100.0f, 1.0f));
        return rocket;
    }

    // The shot as it would be sent; its id goes back afterwards.
    struct cShot
    {
        VisVector_cl mVel;
        uint8_t mTargetType = 0;
        uint8_t mPool = 0;
    };
    // Copies the compared fields out, because the message must not be read once it is released.
    // The function returns a value, so ASSERT_NE cannot be used in it; a null message is recorded
    // as a failure and the default shot is returned.
    static cShot Prepare(cTestRocket& rocket)
    {
        cShot shot;
        cMsgCreateBullet* msg = rocket.PrepareShot();
        EXPECT_NE(msg, nullptr);
        if (!msg)
            return shot;
        shot.mVel = msg->mVel;
        shot.mTargetType = msg->mTargetType;
        shot.mPool = msg->mBulletType;
        EXPECT_NE(msg->mBulletID, 0u) << "an id for every peer to register the bullet under";
        // The id is read from the message, so it has to go back before Release.
        cNetEntityTable::Instance()->FreeId(msg->mBulletID);
        msg->Release();
        return shot;
    }

    cAiUnit* mOwner = nullptr;
};
}

TEST_F(RocketLaunch, TheOwnersSpeedAlongTheLaunchAddsToTheStartSpeed)
{
    auto pod = MakeRocket("Pod");
    struct cCase
    {
        float ownerSpeed;
        float launchSpeed;
    };
    // Half the owner's speed along the aim is added: 1000 + 0.5 * 40 = 1020, and 1000 - 0.5 * 40 =
    // 980 when flying backwards.
    for (const cCase& c : {cCase{0.0f, 1000.0f}, cCase{40.0f, 1020.0f}, cCase{-40.0f, 980.0f}})
    {
        pod->mOwnerVelocity = VisVector_cl(c.ownerSpeed, 0.0f, 0.0f, 0.0f);
        const cShot shot = Prepare(*pod);
        EXPECT_NEAR(shot.mVel.x, c.launchSpeed, 0.01f) << "flying at " << c.ownerSpeed;
        EXPECT_EQ(shot.mPool, BULLET_POOL_ROCKET);
        EXPECT_EQ(shot.mTargetType, cMsgCreateBullet::TARGET_NONE);
    }
    // With the owner at rest nothing is added, so the length checked below is the bare start speed
    // of 1000.
    pod->mOwnerVelocity = VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
    // A zero vector has no length to divide by, so plain normalizing would give NaN. The launch
    // must keep its full speed; which way it then goes is left open.
    pod->SetAimDirection(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    const cShot zero = Prepare(*pod);
    EXPECT_TRUE(std::isfinite(zero.mVel.x) && std::isfinite(zero.mVel.y) && std::isfinite(zero.mVel.z))
        << "a zero aim never gives a NaN";
    EXPECT_NEAR(zero.mVel.GetLength(), 1000.0f, 0.1f);

    auto dropped = MakeRocket("Dropped");
    // The aim is still +x while InitialFireDir is 0/1/0, so a velocity lying wholly in y shows
    // that the initial direction replaced the aim. The sign is left open.
    const cShot side = Prepare(*dropped);
    EXPECT_EQ(side.mTargetType, cMsgCreateBullet::TARGET_NONE) << "no drop time, no homing";
    EXPECT_NEAR(std::fabs(side.mVel.y), side.mVel.GetLength(), 1.0f) << "along the initial direction, sideways";
}

TEST_F(RocketLaunch, AnAimingLockHomesOnlyOnAFullLock)
{
    auto homing = MakeRocket("Homing");
    cUnitDesc desc;
    desc.team = "Player";
    desc.position = VisVector_cl(800.0f, 0.0f, 100.0f);
    cAiUnit* target = MakeUnit(desc);
    ASSERT_NE(target, nullptr);
    homing->SetTarget(target);
    target->SetLockValue(true, 0.9f);
    EXPECT_EQ(Prepare(*homing).mTargetType, cMsgCreateBullet::TARGET_DIRECTION) << "0.9 is no lock";
    target->SetLockValue(true, 1.0f);
    const uint8_t locked = Prepare(*homing).mTargetType;
    // An entity is named in the message by its net id. A unit with id 0 cannot be named, so even a
    // full lock then sends a direction.
    if (target->GetNetId() != 0)
        EXPECT_EQ(locked, cMsgCreateBullet::TARGET_ENTITY);
    else
        EXPECT_EQ(locked, cMsgCreateBullet::TARGET_DIRECTION) << "a target without id is a direction";
}

TEST_F(RocketLaunch, AnExecutedShotTakesAPooledBulletAheadByTheOwnersStep)
{
    // CreateBullet takes its bullet from a pool, so the manager has to exist before the first case
    // and goes away after the last.
    cBulletPoolManager::Create();
    ASSERT_TRUE(cBulletPoolManager::Exists());
    struct cCase
    {
        const char* section;
        float expectedX;
    };
    // The 2.0 is 40 a second times a step of 0.05 s. Locked has a LockTimeBeforeShoot, so its
    // bullet stays at the muzzle.
    for (const cCase& c : {cCase{"Pod", 2.0f}, cCase{"Locked", 0.0f}})
    {
        SCOPED_TRACE(c.section);
        auto rocket = MakeRocket(c.section);
        rocket->mOwnerVelocity = VisVector_cl(40.0f, 0.0f, 0.0f, 0.0f);
        cMsgCreateBullet msg;
        msg.mBulletID = cNetEntityTable::Instance()->AllocateId();
        msg.mIsLocal = true;
        msg.mSenderPeer = cNetEntityTable::Instance()->GetLocalPeerIndex();
        msg.mBulletType = BULLET_POOL_ROCKET;
        msg.mCreatePhysics = true;
        msg.mPos = VisVector_cl(0.0f, 0.0f, 100.0f, 1.0f);
        msg.mVel = VisVector_cl(1000.0f, 0.0f, 0.0f, 1.0f);
        cBullet* bullet = rocket->CreateBullet(msg);
        ASSERT_NE(bullet, nullptr);
        EXPECT_NEAR(bullet->GetPosition().x, c.expectedX, 0.01f) << "40 a second for one step, unless locking";

        // Apart from its own id, the copy differs only in the pool, so the null below is due to
        // the pool. No bullet takes over that id, and the test gives it back itself.
        cMsgCreateBullet other = msg;
        other.mBulletID = cNetEntityTable::Instance()->AllocateId();
        other.mBulletType = BULLET_POOL_FLAK;
        EXPECT_EQ(rocket->CreateBullet(other), nullptr) << "only the weapon's own pool";
        cNetEntityTable::Instance()->FreeId(other.mBulletID);
    }
    cBulletPoolManager::Destroy();
}

TEST_F(RocketLaunch, FromTheSkySharesTheHeavyRocketButShowsNoFlash)
{
    auto sky = MakeRocket("Sky");
    EXPECT_EQ(sky->GetPoolIndex(), BULLET_POOL_ROCKET);
    EXPECT_EQ(sky->GetEffectBaseType(), 7);
    EXPECT_FALSE(sky->ShowsMuzzleFlashes());
    cMsgCreateBullet msg;
    sky->FillCreateBulletMessage(msg);
    EXPECT_EQ(msg.mEffectBaseType, 7);
    EXPECT_TRUE(msg.mUseTrailEffect && msg.mUseTileSet && msg.mUseTime);
    // This message is a local variable, so unlike in Prepare nothing is released and only its id
    // goes back.
    cNetEntityTable::Instance()->FreeId(msg.mBulletID);
}
