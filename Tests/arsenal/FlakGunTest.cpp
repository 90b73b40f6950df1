// The flak gun sets its shells' life so they burst near the aim distance, give or take an
// offset drawn anew every 0.8 s; without a target the offset timer rests at -1.
#include "weapons/WeaponTestSupport.h"

#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cWeaponFlak.h"

#include <memory>

namespace
{
// The "Flak" prefix is the name later passed to Load. A speed of 1000 makes a shell's life in
// seconds the distance divided by 1000, and the angle is given in degrees though the weapon
// reports radians.
constexpr const char* SETTINGS = R"(
Flak.BulletType = Flak
Flak.Speed = 1000
Flak.StartSpeed = 1000
Flak.FireRange = 3000
Flak.FireAngleMax = 60
)";

// Opens UpdateKind to the test and lets it write the aim distance directly, so the distance can
// change from step to step without moving the target.
class cProbeFlak : public tTestWeapon<cWeaponFlak>
{
public:
    explicit cProbeFlak(cAiUnit* owner) : tTestWeapon<cWeaponFlak>(owner) {}
    using cWeaponFlak::UpdateKind;
    void SetTargetDistance(float distance) { mTargetDistance = distance; }
};

class FlakGun : public WeaponFixture
{
protected:
    FlakGun() : WeaponFixture(SETTINGS) {}
};
}

TEST_F(FlakGun, BurstOffsetsSpanFourHundredShortToTwoHundredLong)
{
    struct cCase
    {
        float u;
        float offset;
    };
    // The offset is linear in u: 600 * u - 400, so 0.75 gives 450 - 400 = 50. The last case stays
    // just below 1 and lands within the tolerance of 200.
    const cCase cases[] = {{0.0f, -400.0f}, {0.5f, -100.0f}, {0.75f, 50.0f}, {0.999999f, 200.0f}};
    for (const cCase& c : cases)
        EXPECT_NEAR(cWeaponFlak::BurstOffsetOf(c.u), c.offset, 0.01f) << c.u;
}

TEST_F(FlakGun, TheShellLifeFollowsTheAimDistanceAndTheOffsetLastsItsTime)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 500.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    // Checks just that the factory maps this type name to the flak class; the rest of the test
    // uses the probe, whose members it can reach.
    std::unique_ptr<cWeapon> built(CreateWeaponByType("FlakGunTurret", owner, "Flak"));
    ASSERT_NE(dynamic_cast<cWeaponFlak*>(built.get()), nullptr);

    cProbeFlak flak(owner);
    flak.Load("Flak");
    EXPECT_NEAR(flak.GetFireAngleMax(), 60.0f * 3.14159265f / 180.0f, 1e-5f);
    flak.UpdateKind();
    EXPECT_FLOAT_EQ(flak.GetBurstOffsetTimer(), cWeaponFlak::IDLE_TIMER) << "no target";

    flak.SetTarget(target);
    flak.SetTargetDistance(1200.0f);
    flak.UpdateKind();
    const float offset = flak.GetBurstOffset();
    EXPECT_GE(offset, -400.0f);
    EXPECT_LE(offset, 200.0f);
    EXPECT_FLOAT_EQ(flak.GetBurstOffsetTimer(), cWeaponFlak::BURST_OFFSET_SECONDS);
    // Life is offset plus distance, over speed: an offset of -100 would give (1200 - 100) / 1000 =
    // 1.1 s. The offset is random, so the expectation is built from the one actually drawn.
    EXPECT_NEAR(flak.GetKinematicBulletLife(), (offset + 1200.0f) / 1000.0f, 1e-5f);
    // The offset holds for the next 0.75 s of steps while the distance changes.
    for (int step = 0; step < 15; ++step)
    {
        flak.SetTargetDistance(600.0f + 10.0f * step);
        flak.UpdateKind();
        ASSERT_FLOAT_EQ(flak.GetBurstOffset(), offset) << step;
        EXPECT_NEAR(flak.GetKinematicBulletLife(), (offset + 600.0f + 10.0f * step) / 1000.0f, 1e-5f);
    }
    int more = 0;
    // The timer counts down and jumps back to its full value when a new offset is drawn. Up to two
    // more steps are allowed because repeated float subtraction may leave a sliver of time after
    // the step that should reach zero.
    while (flak.GetBurstOffsetTimer() < cWeaponFlak::BURST_OFFSET_SECONDS - 0.01f && more < 2)
    {
        flak.UpdateKind();
        ++more;
    }
    EXPECT_FLOAT_EQ(flak.GetBurstOffsetTimer(), cWeaponFlak::BURST_OFFSET_SECONDS) << "drawn again at 0.8 s";

    // A close target and a short offset give a life below zero: the bullet keeps none.
    flak.SetTargetDistance(50.0f);
    flak.UpdateKind();
    // The offset is random, so the negative life can be checked only when the draw is short
    // enough: -200 gives (50 - 200) / 1000 = -0.15 s.
    if (flak.GetBurstOffset() < -50.0f)
    {
        EXPECT_LT(flak.GetKinematicBulletLife(), 0.0f);
    }

    cMsgCreateBullet* shot = flak.PrepareShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(shot->mCreatePhysics) << "a kinematic shell";
    EXPECT_EQ(shot->mBulletType, BULLET_POOL_FLAK);
    EXPECT_EQ(shot->mTargetType, cMsgCreateBullet::TARGET_NONE);
    // The prepared shot holds an id from the shared table, and no bullet is made here to give it
    // back. The id has to be read before Release, after which the message may be gone.
    if (cNetEntityTable* table = cNetEntityTable::Instance())
        table->FreeId(shot->mBulletID);
    shot->Release();
}
