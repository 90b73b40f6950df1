// Rules a bullet class follows once loaded: the reach of its close-impact notice, and the
// damage it does in local co-operative play.
#include "entities/StaticEntityTestSupport.h"

#include "core/cWarningCounter.h"

#include "weapons/cBulletClass.h"
#include "weapons/cWeapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Each section differs from its neighbours in the keys it leaves out: Plain has no notice range,
// OnlyDamage has no casual or normal damage, and NoMul has no multiplier.
constexpr const char* SETTINGS = R"(
Plain.BulletType = Rocket
Plain.mDamageRange = 100
Own.BulletType = Rocket
Own.mDamageRange = 100
Own.mHitWarningRange = 40
Silent.BulletType = Rocket
Silent.mDamageRange = 100
Silent.mHitWarningRange = 0
Huge.BulletType = Rocket
Huge.mDamageRange = 3e38
OnlyDamage.Damage = 20
OnlyDamage.CoopDamageMul = 0.5
AllThree.Damage = 30
AllThree.DamageNormal = 20
AllThree.DamageCasual = 10
AllThree.CoopDamageMul = 2
NoMul.Damage = 20
)";

class BulletClassRules : public StaticEntityFixture
{
protected:
    BulletClassRules() : StaticEntityFixture(SETTINGS) {}

    // The class as a weapon of that section loads it.
    static const cBulletClass* LoadedByWeapon(const char* section)
    {
        // The weapon is gone when this returns, but its class is shared between weapons and
        // outlives it, so the pointer can still be read.
        cWeapon weapon(nullptr, "RocketLauncher");
        weapon.Load(section);
        return weapon.GetBulletClass();
    }

    cWarningCounter mWarnings;
};
}

// A range of 100 gives 1.5 x 100 = 150, and a range of 0 is kept because it is not negative. For
// Huge, 1.5 x 3e38 is 4.5e38, above the largest float of about 3.4e38, so the range stays at -1.
TEST_F(BulletClassRules, ANegativeHitWarningRangeBecomesOneAndAHalfTimesTheDamageRange)
{
    struct cCase
    {
        const char* section;
        float expected;
    };
    const cCase cases[] = {
        {"Plain", 150.0f},   // the default -1
        {"Own", 40.0f},      // a set range stays
        {"Silent", 0.0f},
        {"Huge", -1.0f},     // 1.5 x would overflow: no notices
    };
    for (const cCase& c : cases)
    {
        const cBulletClass* bulletClass = LoadedByWeapon(c.section);
        ASSERT_NE(bulletClass, nullptr) << c.section;
        EXPECT_FLOAT_EQ(bulletClass->mHitWarningRange, c.expected) << c.section;
        EXPECT_FLOAT_EQ(LoadedByWeapon(c.section)->mHitWarningRange, c.expected)
            << c.section << ": a second weapon of the shared class changes nothing";
    }
    // Huge is loaded twice in the loop and its range is still negative the second time, yet the
    // warning must not come again.
    EXPECT_EQ(mWarnings.GetCount(), 1) << "one warning for the class that overflows, however often it loads";
}

// GetDamage takes 1 for casual, 2 for normal and 3 for hard, and "Damage" is the hard value.
// AllThree goes from 10, 20 and 30 to 20, 40 and 60; OnlyDamage first fills all three with 20,
// then halves them to 10.
TEST_F(BulletClassRules, CoopPlayMultipliesTheThreeDamageValuesOnly)
{
    struct cCase
    {
        const char* section;
        float casual, normal, hard;
    };
    const cCase cases[] = {
        {"OnlyDamage", 10.0f, 10.0f, 10.0f},   // the missing two take "Damage" first
        {"AllThree", 20.0f, 40.0f, 60.0f},
        {"NoMul", 20.0f, 20.0f, 20.0f},        // no key keeps x 1
    };
    for (const cCase& c : cases)
    {
        cBulletClass* bulletClass = CreateBulletClass(c.section);
        ASSERT_NE(bulletClass, nullptr) << c.section;
        // Read before the multiplier is applied, since the check below is that the blast damage
        // does not move.
        const float blastBefore = bulletClass->GetBlastDamage(3);
        bulletClass->ApplyCoopDamageMul();
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(1), c.casual) << c.section;
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(2), c.normal) << c.section;
        EXPECT_FLOAT_EQ(bulletClass->GetDamage(3), c.hard) << c.section;
        EXPECT_FLOAT_EQ(bulletClass->GetBlastDamage(3), blastBefore) << c.section << ": the blast keeps its values";
    }
}
