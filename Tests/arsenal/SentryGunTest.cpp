// The sentry gun takes only targets inside the cone about its owner's facing, and launches
// rigid-body shells that home on nothing unless their class homes.
#include "weapons/WeaponTestSupport.h"

#include "msggen/msGenCreateBullet.h"
#include "net/cNetEntityTable.h"
#include "weapons/BulletTypes.h"
#include "weapons/cBulletClass.h"
#include "weapons/cWeaponSentryGun.h"

#include <cmath>
#include <memory>

namespace
{
// Sentry sets its own angle and sensor radius, AllRound opens the angle to 180 degrees, and Plain
// leaves both keys out, so what Plain reports are the defaults of the class.
constexpr const char* SETTINGS = R"(
Sentry.BulletType = Rocket
Sentry.FireRange = 3000
Sentry.StartSpeed = 800
Sentry.FireAngleMax = 80
Sentry.SensorCylinderRadius = 350
AllRound.BulletType = Rocket
AllRound.FireRange = 3000
AllRound.FireAngleMax = 180
Plain.BulletType = Rocket
Plain.FireRange = 3000
)";

class SentryGun : public WeaponFixture
{
protected:
    SentryGun() : WeaponFixture(SETTINGS) {}

    // The section name goes to the factory and again to Load, so both must read the same settings.
    // A weapon of another class leaves the cast as null, which callers assert on before use.
    std::unique_ptr<cWeaponSentryGun> MakeSentry(cAiUnit* owner, const char* section)
    {
        auto weapon = std::unique_ptr<cWeaponSentryGun>(
            dynamic_cast<cWeaponSentryGun*>(CreateWeaponByType("SentryGunTurret", owner, section)));
        if (weapon)
            weapon->Load(section);
        return weapon;
    }
};

constexpr float DEG = 3.14159265f / 180.0f;

// Spherical to Cartesian about the origin: heading 0 lies along +x, positive headings turn toward
// +y and elevation lifts toward +z. At(75, 0, 800) gives about (207, 773, 0).
VisVector_cl At(float headingDeg, float elevationDeg, float distance)
{
    return VisVector_cl(distance * std::cos(elevationDeg * DEG) * std::cos(headingDeg * DEG),
                        distance * std::cos(elevationDeg * DEG) * std::sin(headingDeg * DEG),
                        distance * std::sin(elevationDeg * DEG), 1.0f);
}
}

TEST_F(SentryGun, TakesOnlyTargetsInsideItsCone)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_NE(owner, nullptr);
    struct cCase
    {
        const char* section;
        float heading;
        float elevation;
        bool taken;
    };
    // The limit of 80 degrees is bracketed by 75 and 85 and counts to either side of the facing.
    // It is an angle in space: a target straight up has heading 0 yet stands 90 degrees off, so
    // Sentry refuses it and AllRound takes it.
    const cCase cases[] = {
        {"Sentry", 0.0f, 0.0f, true},     {"Sentry", 75.0f, 0.0f, true},   {"Sentry", -75.0f, 0.0f, true},
        {"Sentry", 85.0f, 0.0f, false},   {"Sentry", 180.0f, 0.0f, false}, {"Sentry", 0.0f, 90.0f, false},
        {"AllRound", 180.0f, 0.0f, true}, {"AllRound", 120.0f, 0.0f, true}, {"AllRound", 0.0f, 90.0f, true},
        {"Plain", 75.0f, 0.0f, true},     {"Plain", 85.0f, 0.0f, false},
    };
    for (const cCase& c : cases)
    {
        auto weapon = MakeSentry(owner, c.section);
        ASSERT_NE(weapon, nullptr) << c.section;
        // At 800 the target is well within the range of 3000, so only the angle can decide the
        // answer.
        cAiUnit* target = MakeUnit("Player", At(c.heading, c.elevation, 800.0f));
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(weapon->CanTarget(target), c.taken) << c.section << " at " << c.heading << "/" << c.elevation;
    }
    auto weapon = MakeSentry(owner, "Sentry");
    EXPECT_FALSE(weapon->CanTarget(nullptr));
    // Dead ahead, so the cone would take it; 5000 against a range of 3000 is what refuses it.
    cAiUnit* far = MakeUnit("Player", At(0.0f, 0.0f, 5000.0f));
    EXPECT_FALSE(weapon->CanTarget(far)) << "the common range test still holds";
}

TEST_F(SentryGun, ReadsItsKeysAndKeepsTheDefaultsOtherwise)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    auto sentry = MakeSentry(owner, "Sentry");
    auto plain = MakeSentry(owner, "Plain");
    ASSERT_NE(sentry, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(sentry->GetSensorCylinderRadius(), 350.0f);
    // The key is in degrees and the getter in radians: 80 becomes about 1.396.
    EXPECT_NEAR(sentry->GetFireAngleMax(), 80.0f * DEG, 1e-5f);
    EXPECT_FLOAT_EQ(plain->GetSensorCylinderRadius(), cWeaponSentryGun::DEFAULT_SENSOR_RADIUS);
    EXPECT_NEAR(plain->GetFireAngleMax(), 80.0f * DEG, 1e-5f);
}

TEST_F(SentryGun, ItsShellIsARigidBodyAlongTheAimAtTheStartSpeed)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    auto weapon = MakeSentry(owner, "Sentry");
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(weapon->GetBulletClass(), nullptr);
    cMsgCreateBullet* shot = weapon->PrepareShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->mCreatePhysics);
    EXPECT_EQ(shot->mTargetType, cMsgCreateBullet::TARGET_NONE);
    EXPECT_EQ(shot->mTargetID, 0u);
    EXPECT_EQ(shot->mBulletType, BULLET_POOL_ROCKET) << "the pool of its bullet type";
    // The speed is the length of all three velocity components together and must match the
    // section's StartSpeed.
    EXPECT_NEAR(VisVector_cl(shot->mVel.x, shot->mVel.y, shot->mVel.z, 0.0f).GetLength(), 800.0f, 1.0f);
    // PrepareShot has reserved a bullet id, and this shot is never sent, so the test returns the
    // id itself. That has to happen before Release, as the id is read from the message.
    if (cNetEntityTable* table = cNetEntityTable::Instance())
        table->FreeId(shot->mBulletID);
    shot->Release();
}
