// The ballistic weapon's arc: the flatter or the steeper solution, none beyond reach, a
// gravity floor of 1, the lead on a moving target and the aim along the arc.
#include "weapons/WeaponTestSupport.h"

#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeaponBallistic.h"

#include <cmath>
#include <memory>

namespace
{
// High differs from Mortar only in UseLowAngle = 0, so any difference in flight time comes from
// the choice of arc. Floating sets gravity 0 to reach the floor of 1, and Plain names no bullet
// type.
constexpr const char* SETTINGS = R"(
Mortar.BulletType = Grenade
Mortar.Speed = 200
Mortar.StartSpeed = 200
Mortar.BulletGravity = 10
Mortar.FireRange = 3000
High.BulletType = Grenade
High.Speed = 200
High.StartSpeed = 200
High.BulletGravity = 10
High.FireRange = 3000
High.UseLowAngle = 0
Floating.BulletType = Grenade
Floating.Speed = 200
Floating.BulletGravity = 0
Floating.FireRange = 3000
Plain.FireRange = 3000
)";

// Brings UpdateKind and two inherited members into public reach, so a test can run the aiming step
// directly and read its result.
class cProbeBallistic : public tTestWeapon<cWeaponBallistic>
{
public:
    explicit cProbeBallistic(cAiUnit* owner) : tTestWeapon<cWeaponBallistic>(owner) {}
    using cWeaponBallistic::UpdateKind;
    const VisVector_cl& AimDirection() const { return mAimDirection; }
    bool IgnoresLineOfSight() const { return mIgnoreLineOfSight; }
};

class BallisticWeapon : public WeaponFixture
{
protected:
    BallisticWeapon() : WeaponFixture(SETTINGS) {}
};
}

// Speed 200 and gravity 10 over 1000 level units: 5.04 s on the flat arc, 39.7 s on the steep.
TEST_F(BallisticWeapon, ArcsAreSolvedFlatOrSteepAndRefusedBeyondReach)
{
    struct cCase
    {
        float x;
        float z;
        bool low;
        bool solved;
        float seconds;
    };
    // Level reach is v²/g = 200²/10 = 4000, where both arcs merge at 28.28 s; 5000 has no
    // solution. Straight up the peak is v²/2g = 2000, so 500 is passed after 2.68 s and 3000 is
    // never reached.
    const cCase cases[] = {
        {1000.0f, 0.0f, true, true, 5.04f},   {1000.0f, 0.0f, false, true, 39.68f},
        {4000.0f, 0.0f, true, true, 28.28f},  {4000.0f, 0.0f, false, true, 28.28f},
        {5000.0f, 0.0f, true, false, 0.0f},   {0.0f, 500.0f, true, true, 2.68f},
        {0.0f, 3000.0f, true, false, 0.0f},
    };
    for (const cCase& c : cases)
    {
        // Starts at an impossible time, so a solver that reports success without writing a result
        // fails the comparison below.
        float seconds = -1.0f;
        const bool solved = cWeaponBallistic::SolveFlightTime(VisVector_cl(c.x, 0.0f, c.z, 0.0f), 200.0f, 10.0f,
                                                              c.low, seconds);
        EXPECT_EQ(solved, c.solved) << c.x << "/" << c.z << (c.low ? " low" : " high");
        // The time is compared only where a solution is both expected and found; a mismatch has
        // already been reported above.
        if (solved && c.solved)
        {
            EXPECT_NEAR(seconds, c.seconds, 0.05f) << c.x << "/" << c.z << (c.low ? " low" : " high");
        }
    }
}

TEST_F(BallisticWeapon, TheWeaponAimsAlongItsArcAndLeadsOnlyWhatMoves)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    std::unique_ptr<cWeapon> built(CreateWeaponByType("Ballistic", owner, "Mortar"));
    ASSERT_NE(dynamic_cast<cWeaponBallistic*>(built.get()), nullptr);

    struct cCase
    {
        const char* section;
        float seconds;
    };
    const cCase cases[] = {{"Mortar", 5.04f}, {"High", 39.68f}};
    for (const cCase& c : cases)
    {
        cProbeBallistic weapon(owner);
        weapon.Load(c.section);
        // With the muzzle at the origin the target is exactly 1000 level units away, the distance
        // the expected times are worked out for.
        weapon.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_TRUE(weapon.IgnoresLineOfSight()) << c.section;
        weapon.SetTarget(target);
        weapon.UpdateKind();
        EXPECT_TRUE(weapon.CanStartFiring()) << c.section;
        EXPECT_NEAR(weapon.GetFlightTime(), c.seconds, 0.05f) << c.section;
        // The aim rises by T^2 g / 2 over the distance.
        const float rise = c.seconds * c.seconds * 10.0f * 0.5f;
        const VisVector_cl aim = weapon.AimDirection();
        // Dividing z by x makes the check independent of the aim's length. The expected slopes are
        // about 0.127 for Mortar and 7.87 for High, hence a tolerance that grows with the slope.
        EXPECT_NEAR(aim.z / aim.x, rise / 1000.0f, 0.02f * rise / 1000.0f + 0.01f) << c.section;
        // The pitch is the arctangent of the aim's z alone, not of the slope, and is capped at 75
        // degrees.
        EXPECT_NEAR(weapon.GetTurretPitch(), std::fmin(std::atan(aim.z), 75.0f * 3.14159265f / 180.0f), 1e-4f);
        EXPECT_TRUE(weapon.CanTarget(target));
    }

    cProbeBallistic far(owner);
    far.Load("Mortar");
    far.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    far.SetTarget(target);
    far.UpdateKind();
    // Taken while the target is still in reach, to show that a failed solution leaves the earlier
    // time in place.
    const float flightTime = far.GetFlightTime();
    // 6000 units exceed the reach of 4000. The move is along y, where the aim had no part before,
    // so a positive y can only come from the new position.
    target->Teleport(VisVector_cl(0.0f, 6000.0f, 0.0f, 1.0f));
    far.UpdateKind();
    EXPECT_FALSE(far.CanStartFiring()) << "beyond the arc's reach";
    EXPECT_FLOAT_EQ(far.GetFlightTime(), flightTime) << "the last flight time stays";
    EXPECT_GT(far.AimDirection().y, 0.0f) << "the aim still follows the target";

    // Without a target, UpdateKind has to leave the stored pitch at 0.
    cProbeBallistic idle(owner);
    idle.Load("Mortar");
    idle.UpdateKind();
    EXPECT_FLOAT_EQ(idle.GetStoredPitch(), 0.0f) << "nothing to aim at";
}

TEST_F(BallisticWeapon, GravityBelowOneIsRaisedAndTypelessWeaponsStayPlain)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 0.0f));
    cProbeBallistic floating(owner);
    floating.Load("Floating");
    ASSERT_NE(floating.GetBulletClass(), nullptr);
    floating.SetTarget(target);
    floating.UpdateKind();
    // The raised value is read from the bullet class itself, so the floor replaces the configured
    // 0 there.
    EXPECT_FLOAT_EQ(floating.GetBulletClass()->mBulletGravity, 1.0f);
    EXPECT_TRUE(floating.CanStartFiring());

    cProbeBallistic plain(owner);
    plain.Load("Plain");
    plain.SetTarget(target);
    plain.UpdateKind();
    EXPECT_FALSE(plain.IgnoresLineOfSight()) << "no bullets, no arc";
    EXPECT_TRUE(plain.CanStartFiring());
    // No arc is solved without a bullet type, so the flight time stays 0.
    EXPECT_FLOAT_EQ(plain.GetFlightTime(), 0.0f);

    cProbeBallistic mortar(owner);
    mortar.Load("Mortar");
    mortar.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    mortar.SetTarget(target);
    mortar.UpdateKind();
    cMsgCreateBullet* shot = mortar.PrepareShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->mCreatePhysics);
    EXPECT_EQ(shot->mBulletType, BULLET_POOL_GRENADE);
    // The weapon has a target, yet the message carries none: the shell follows its arc and does
    // not home.
    EXPECT_EQ(shot->mTargetType, cMsgCreateBullet::TARGET_NONE);
    // No bullet is launched from this message, so the test gives the id back itself, and does so
    // before Release because the id is read from the message.
    if (cNetEntityTable* table = cNetEntityTable::Instance())
        table->FreeId(shot->mBulletID);
    shot->Release();
}
