/*
 * Steps an aim error on its own and then inside weapons, checking that the offset stays within its
 * allowed size, lies across the aim and moves only when it should. Sizes are set in degrees but
 * held as sines, so the tests convert before they compare. The weapon tests take their error from
 * the settings text, and wobble is expected only once the owner has a fire mode and the weapon a
 * target.
 */
#include "weapons/WeaponTestSupport.h"

#include "core/cMersenneTwister.h"
#include "weapons/cAimError.h"

#include <cmath>

namespace
{
// Steady leaves out the aim error keys, to show what a weapon gets without them.
constexpr const char* SETTINGS = R"(
Wobbly.BulletType = Rocket
Wobbly.AimErrorAngleMin = 2
Wobbly.AimErrorAngleMax = 6
Wobbly.AimErrorChangeTime = 0.5
Wobbly.FireRateDelay = 0.1
Wobbly.IgnoreLineOfSight = 1
Steady.BulletType = Rocket
Steady.IgnoreLineOfSight = 1
)";

class AimError : public WeaponFixture
{
protected:
    AimError() : WeaponFixture(SETTINGS) {}
};

// Turns a stored size back into degrees; the sine must lie within -1 to 1.
float Degrees(float sine) { return std::asin(sine) * 180.0f / 3.14159265f; }
}

TEST(AimErrorWobble, StaysWithinItsSizeAcrossTheAimAndShrinksWithZoom)
{
    struct cCase
    {
        const char* what;
        float minDegrees, maxDegrees, changeTime, zoom, scale;
        float allowed;   // the largest offset, as the sine of an angle
    };
    const float sin6 = std::sin(6.0f * 3.14159265f / 180.0f);
    // The sine of 6 degrees is about 0.1045, so full zoom allows about 0.0523.
    const cCase cases[] = {
        {"no error set", 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
        {"2..6 degrees", 2.0f, 6.0f, 0.5f, 0.0f, 1.0f, sin6},
        {"full zoom halves it", 2.0f, 6.0f, 0.5f, 1.0f, 1.0f, sin6 * 0.5f},
        {"a zoom past 1 counts as 1", 2.0f, 6.0f, 0.5f, 3.0f, 1.0f, sin6 * 0.5f},
        {"a poor shot's goals are cut to the size", 2.0f, 6.0f, 0.5f, 0.0f, 4.0f, sin6},
        {"a change time of 0 still moves", 2.0f, 6.0f, 0.0f, 0.0f, 1.0f, sin6},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same seed before each case makes its random goals repeat from run to run.
        cMersenneTwister::Global().Seed(1234);
        cAimError error;
        error.Configure(c.minDegrees, c.maxDegrees, c.changeTime);
        error.mAmplitudeScale = c.scale;
        EXPECT_FLOAT_EQ(error.GetAllowedSize(c.zoom), c.allowed);
        float largest = 0.0f;
        for (int step = 0; step < 400; ++step)
        {
            error.Update(cWeapon::STEP, c.zoom);
            ASSERT_TRUE(std::isfinite(error.mOffset.y) && std::isfinite(error.mOffset.z));
            EXPECT_FLOAT_EQ(error.mOffset.x, 0.0f) << "never along the aim";
            // The factor allows for rounding; the small constant does the same where the allowed
            // size is 0 and a factor adds nothing.
            ASSERT_LE(error.mOffset.GetLength(), c.allowed * 1.0001f + 1e-7f) << "step " << step;
            largest = std::max(largest, error.mOffset.GetLength());
        }
        // An offset stuck near zero would pass the upper limit, so it must also reach 30% of the
        // size, about 0.031 for 6 degrees.
        if (c.allowed > 0.0f)
            EXPECT_GT(largest, c.allowed * 0.3f) << "it really wobbles";
        else
            EXPECT_EQ(largest, 0.0f);
    }
}

TEST_F(AimError, AFiringWeaponWobblesAndAnIdleOneHoldsStill)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* target = MakeUnit("Player", VisVector_cl(800.0f, 0.0f, 0.0f));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(target, nullptr);
    auto weapon = MakeWeapon(owner, "Wobbly");
    EXPECT_NEAR(Degrees(weapon->GetAimError().mAmplitudeMax), 6.0f, 1e-3f);
    EXPECT_NEAR(Degrees(weapon->GetAimError().mAmplitudeMin), 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(weapon->GetAimError().mIntervalMax, 0.5f);
    for (int step = 0; step < 20; ++step)
        Step(*weapon);
    EXPECT_EQ(weapon->GetAimError().mOffset.GetLength(), 0.0f) << "an idle computer weapon holds still";

    owner->GetWeapons().SetFireMode(3);
    weapon->SetTarget(target);
    // The largest offset is kept because a moving one may be near zero at any single step.
    float largest = 0.0f;
    for (int step = 0; step < 40; ++step)
    {
        Step(*weapon);
        largest = std::max(largest, weapon->GetAimError().mOffset.GetLength());
    }
    EXPECT_GT(largest, 0.0f) << "it wobbles while it fires";
    EXPECT_LE(largest, weapon->GetAimError().mAmplitudeMax * 1.0001f);

    auto steady = MakeWeapon(owner, "Steady");
    EXPECT_EQ(steady->GetAimError().mAmplitudeMax, 0.0f) << "no error keys, no error";
}
