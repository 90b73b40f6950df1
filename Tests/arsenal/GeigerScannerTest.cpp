// The Geiger scanner picks its target and runs its firing cycle like any weapon, yet no shot
// ever leaves it.
#include "weapons/WeaponTestSupport.h"

#include "ai/units/cUnitWeapons.h"
#include "net/cNetEntityTable.h"
#include "weapons/cWeaponGeigerScanner.h"

#include <memory>

namespace
{
// A bullet type is configured, so the absence of shots cannot be put down to a missing one.
// Ignoring line of sight lets the target qualify on an otherwise bare test scene.
constexpr const char* SETTINGS = R"(
Scanner.BulletType = Rocket
Scanner.FireRateDelay = 0.5
Scanner.IgnoreLineOfSight = 1
)";

class GeigerScanner : public WeaponFixture
{
protected:
    GeigerScanner() : WeaponFixture(SETTINGS) {}
};

}

TEST_F(GeigerScanner, ATargetInRangeNeverGetsABullet)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    owner->GetWeapons().SetFireMode(3);
    cNetEntityTable* table = cNetEntityTable::Instance();
    ASSERT_NE(table, nullptr);

    std::unique_ptr<cWeapon> built(CreateWeaponByType("Geiger", owner, "Scanner"));
    ASSERT_NE(dynamic_cast<cWeaponGeigerScanner*>(built.get()), nullptr);

    tTestWeapon<cWeaponGeigerScanner> scanner(owner);
    scanner.Load("Scanner");
    scanner.SetSlot(true, 0, 0);
    scanner.SetEnabled(true);
    scanner.SetTarget(target);
    EXPECT_FLOAT_EQ(scanner.GetFireRateDelay(), -1.0f) << "its rest ends at once";
    ASSERT_TRUE(scanner.CanTarget(target));
    // A shot would take an id from this table, so the count before the cycle serves as the
    // baseline for showing that none was made.
    const uint32_t ids = table->GetAllocatedCount();
    // The test plays the part of the game loop, advancing the weapon's frame counter by hand after
    // each step.
    for (int step = 0; step < 60; ++step)
    {
        scanner.UpdateMain(cWeapon::STEP);
        ++scanner.mFrame;
    }
    // Without this check the id comparison would also pass for a scanner that never reached its
    // firing step.
    EXPECT_GT(scanner.mFires, 0) << "its cycle runs";
    EXPECT_EQ(table->GetAllocatedCount(), ids) << "but no shot is ever made";
}
