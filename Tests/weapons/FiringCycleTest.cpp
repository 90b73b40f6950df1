/*
 * Steps weapons by hand through rest, shoot delay, overheating, attack, lock-on and reload, and
 * checks shots, timers and firing state along the way. The fixture places an owner and a target
 * 500 units apart, and a test makes its weapon from a section of the settings text. Step advances
 * a weapon by 0.05 s and tells whether it fired, so 20 steps make a second and the expected step
 * numbers follow from the settings. Calls such as TryStartFiring or SetCueTimer act between steps,
 * without time passing. The last test looks at which managers hold a weapon instead of at its
 * shots.
 */
#include "weapons/WeaponTestSupport.h"

#include "ai/units/cUnitWeapons.h"
#include "entities/cStaticBaseEntity.h"

#include <vector>

namespace
{
// The rest of 0.12 is no multiple of the 0.05 step, which shows that a rest ends on the first
// whole step past it.
constexpr const char* SETTINGS = R"(
Gun.BulletType = MachineGun
Gun.FireRateDelay = 0.12
Gun.IgnoreLineOfSight = 1
Delayed.BulletType = MachineGun
Delayed.ShootDelay = 1
Delayed.IgnoreLineOfSight = 1
Pod.BulletType = Rocket
Pod.FireRateDelay = 0.5
Locking.BulletType = MachineGun
Locking.LockTimeBeforeShoot = 2
Locking.IgnoreLineOfSight = 1
Reloading.BulletType = MachineGun
Reloading.PackCount = 2
Reloading.ReloadTimeWhenDepleted = 0.5
Reloading.IgnoreLineOfSight = 1
Empty.BulletType = MachineGun
Empty.PackCount = 1
Empty.ReloadTimeWhenDepleted = -1
Empty.IgnoreLineOfSight = 1
)";

class FiringCycle : public WeaponFixture
{
protected:
    FiringCycle() : WeaponFixture(SETTINGS) {}

    // A fatal failure here keeps the test body from running, so the tests use both units without
    // checking them again.
    void SetUp() override
    {
        WeaponFixture::SetUp();
        mOwner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        mTarget = MakeUnit("Player", VisVector_cl(500.0f, 0.0f, 0.0f));
        ASSERT_NE(mOwner, nullptr);
        ASSERT_NE(mTarget, nullptr);
        mOwner->GetWeapons().SetFireMode(3);
    }

    // Steps (from 0) at which the weapon fired, over the given number of steps.
    static std::vector<int> ShotSteps(cTestWeapon& weapon, int steps)
    {
        // The numbers count from this call, not from the weapon's creation: the weapon carries on
        // from the state and timers it already has.
        std::vector<int> shots;
        for (int step = 0; step < steps; ++step)
            if (Step(weapon))
                shots.push_back(step);
        return shots;
    }

    cAiUnit* mOwner = nullptr;
    cAiUnit* mTarget = nullptr;
};
}

TEST_F(FiringCycle, TheRestBetweenShotsAndTheShootDelayCountWholeSteps)
{
    auto gun = MakeWeapon(mOwner, "Gun");
    gun->SetTarget(mTarget);
    ASSERT_TRUE(Step(*gun)) << "an automatic weapon with a target in reach fires at once";
    EXPECT_FLOAT_EQ(gun->GetRestTimer(), 0.05f) << "the rest starts in the step of the shot";
    EXPECT_FALSE(Step(*gun));
    EXPECT_FLOAT_EQ(gun->GetRestTimer(), 0.10f);
    EXPECT_EQ(gun->GetFireState(), cWeapon::FIRE_RESTING) << "a request during the rest falls back";
    EXPECT_FALSE(Step(*gun));
    EXPECT_EQ(gun->GetFireState(), cWeapon::FIRE_IDLE) << "0.15 ends a rest of 0.12";
    EXPECT_TRUE(Step(*gun)) << "three steps after the last shot";
    // The shot just before was the step before 0, so steps 0 and 1 rest and step 2 fires, then
    // every third one.
    EXPECT_EQ(ShotSteps(*gun, 9), (std::vector<int>{2, 5, 8}));

    auto delayed = MakeWeapon(mOwner, "Delayed");
    delayed->SetTarget(mTarget);
    // 45 steps are 2.25 s: room for shots near steps 20 and 40, but not for a third near 60.
    const std::vector<int> shots = ShotSteps(*delayed, 45);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NEAR(shots[0], 20, 1) << "a second's delay before the first shot";
    EXPECT_GE(shots[1] - shots[0], 20) << "and again before every later one";
}

TEST_F(FiringCycle, AnOverheatedPlayerWeaponOnlyCuesAndAtMostEveryQuarterSecond)
{
    auto pod = MakeWeapon(mOwner, "Pod");
    pod->SetPlayerControlled(true);
    pod->SetEnabled(true);
    pod->SetHeat(0.95f, true);
    // One second is well past the cue's quarter-second wait, so the heat alone can hold the cue
    // back here.
    pod->SetCueTimer(1.0f);
    pod->TryStartFiring();
    EXPECT_EQ(pod->GetRefusalCueCount(), 0u) << "no cue while the heat is 0.9 or more";
    EXPECT_EQ(pod->GetFireState(), cWeapon::FIRE_IDLE);
    // The heat drops but the flag stays set: the flag refuses the shot, while the heat decides
    // whether the refusal is cued.
    pod->SetHeat(0.5f, true);
    pod->TryStartFiring();
    EXPECT_EQ(pod->GetRefusalCueCount(), 1u);
    pod->TryStartFiring();
    EXPECT_EQ(pod->GetRefusalCueCount(), 1u) << "the cue waits a quarter second";
    // No step runs in this test, so the timer is moved by hand to just past 0.25.
    pod->SetCueTimer(0.26f);
    pod->TryStartFiring();
    EXPECT_EQ(pod->GetRefusalCueCount(), 2u);
    EXPECT_EQ(pod->GetFireState(), cWeapon::FIRE_IDLE) << "an overheated weapon never starts";
    pod->SetHeat(0.0f, false);
    pod->TryStartFiring();
    EXPECT_EQ(pod->GetFireState(), cWeapon::FIRE_FIRING) << "a player needs no target";
}

TEST_F(FiringCycle, AttacksFireOnceOrUntilStopped)
{
    auto* building = Create<cStaticBaseEntity>("Destructible_Static", VisVector_cl(800.0f, 0.0f, 0.0f));
    ASSERT_NE(building, nullptr);
    auto once = MakeWeapon(mOwner, "Gun");
    once->AttackTarget(building, true);
    EXPECT_EQ(once->GetTargetEntity(), building);
    EXPECT_NEAR(once->GetTargetPosition().x, building->GetPosition().x, 1.0f) << "aimed by the call";
    EXPECT_TRUE(Step(*once));
    EXPECT_EQ(once->GetTargetEntity(), nullptr) << "an empty target list clears it the next step";
    EXPECT_EQ(once->GetFireState(), cWeapon::FIRE_RESTING);
    EXPECT_TRUE(ShotSteps(*once, 10).empty()) << "one shot only";

    auto attack = MakeWeapon(mOwner, "Gun");
    attack->AttackTarget(mTarget, false);
    // The same settings give a shot every third step in the normal cycle; an attack that goes on
    // does not wait for the rest of 0.12.
    EXPECT_EQ(ShotSteps(*attack, 5).size(), 5u) << "state 4 fires every step at its last aim";
    EXPECT_EQ(attack->GetFireState(), cWeapon::FIRE_ATTACK);
    attack->StopAttack();
    EXPECT_EQ(attack->GetFireState(), cWeapon::FIRE_IDLE);
    EXPECT_TRUE(ShotSteps(*attack, 5).empty());
}

TEST_F(FiringCycle, APlayersLockMustHoldTwoSeconds)
{
    auto locking = MakeWeapon(mOwner, "Locking");
    locking->SetEnabled(true);
    locking->SetPlayerControlled(true);
    locking->SetTarget(mTarget);
    // Stays -1 until the first shot, which also ends the loop; 60 steps, or 3 s, bound the wait if
    // none comes.
    int firstShot = -1;
    for (int step = 0; step < 60 && firstShot < 0; ++step)
    {
        locking->Trigger();   // the player holds the trigger
        if (Step(*locking))
            firstShot = step;
    }
    EXPECT_NEAR(firstShot, 40, 1) << "two seconds on the same target";
    EXPECT_FLOAT_EQ(locking->GetLockTimer(), 0.0f) << "a shot starts the next lock";

    // Ten steps are half a second, enough to start the next lock but too short to complete it.
    for (int step = 0; step < 10; ++step)
    {
        locking->Trigger();
        (void)Step(*locking);
    }
    EXPECT_GT(locking->GetLockTimer(), 0.0f);
    locking->SetTarget(nullptr);
    locking->Trigger();
    EXPECT_FALSE(Step(*locking));
    EXPECT_FLOAT_EQ(locking->GetLockTimer(), 0.0f) << "a lost target resets the lock";
    EXPECT_EQ(locking->GetFireState(), cWeapon::FIRE_IDLE);
}

TEST_F(FiringCycle, PacksEmptyAndReloadOneShotAtATimeUnlessReloadIsOff)
{
    auto reloading = MakeWeapon(mOwner, "Reloading");
    reloading->AttackTarget(mTarget, false);
    EXPECT_EQ(ShotSteps(*reloading, 2).size(), 2u);
    EXPECT_EQ(reloading->GetCurrentPackCount(), 0);
    EXPECT_TRUE(ShotSteps(*reloading, 1).empty()) << "an empty pack does not fire";
    // The attack must end before the reload is watched, or the returning shot could be fired at
    // once and the count fall back to 0.
    reloading->StopAttack();
    int refilledAfter = 0;
    while (reloading->GetCurrentPackCount() == 0 && refilledAfter < 40)
    {
        (void)Step(*reloading);
        ++refilledAfter;
    }
    // Half a second is 10 steps, but part of it has passed by the time the loop starts, hence 8
    // give or take 2.
    EXPECT_NEAR(refilledAfter, 8, 2) << "one shot back after half a second";
    EXPECT_EQ(reloading->GetCurrentPackCount(), 1);

    auto empty = MakeWeapon(mOwner, "Empty");
    empty->AttackTarget(mTarget, false);
    EXPECT_EQ(ShotSteps(*empty, 30).size(), 1u);
    EXPECT_EQ(empty->GetCurrentPackCount(), 0) << "a negative reload time never refills";
    // Filling by hand works even where the timed reload is off.
    empty->RefillPack(false);
    EXPECT_EQ(empty->GetCurrentPackCount(), 1);
}

TEST_F(FiringCycle, ManagersFollowSelectionAndEnabling)
{
    auto gun = MakeWeapon(mOwner, "Gun");
    gun->SetEnabled(true);
    EXPECT_FALSE(gun->IsInMainUpdate()) << "a weapon of no selected group stays out";
    gun->SetSelected(true);
    gun->ActivateComponents();
    EXPECT_TRUE(gun->IsInMainUpdate());
    EXPECT_TRUE(gun->IsInScriptedTargetSelect());
    EXPECT_FALSE(gun->IsInReload());
    gun->SetSelected(false);
    gun->RemoveFromComponents();
    EXPECT_FALSE(gun->IsInMainUpdate());
    EXPECT_FALSE(gun->IsInScriptedTargetSelect());
    EXPECT_TRUE(gun->IsInReload()) << "heat and reload go on out of use";
    // Selected again, the weapon rejoins through SetEnabled, without a call to ActivateComponents;
    // SetEnabled(false) below takes it out in the same way.
    gun->SetSelected(true);
    gun->SetEnabled(true);
    EXPECT_TRUE(gun->IsInMainUpdate());
    EXPECT_FALSE(gun->IsInReload());
    gun->SetEnabled(false);
    EXPECT_FALSE(gun->IsInMainUpdate());
    EXPECT_TRUE(gun->IsInReload());

    // Declared after its lead, so it is destroyed first and its pointer to the lead does not
    // dangle.
    cTestWeapon follower(mOwner, "Ballistic");
    follower.SetLeadWeapon(gun.get());
    follower.SetEnabled(true);
    follower.ActivateComponents();
    EXPECT_FALSE(follower.IsInMainUpdate()) << "a follower fires only through its lead";
}
