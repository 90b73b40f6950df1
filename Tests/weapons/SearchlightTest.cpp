// A weapon's searchlight: its settings, and the beam the frame update draws along the aim.
#include "weapons/WeaponTestSupport.h"

#include "player/cPlayer.h"

#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VolumetricCone_cl.h"

#include <cmath>

namespace
{
// The colour channels go beyond a byte on purpose: 300 becomes FF, 16 is 10, -5 becomes 00 and an
// alpha of 128 is 80, packed as 0x80FF1000. Plain sets an angle without Reflector, which must have
// no effect.
constexpr const char* SETTINGS = R"(
Beam.BulletType = MachineGun
Beam.Reflector = 1
Beam.ReflectorAngle = 15
Beam.ReflectorMaxLength = 400
Beam.ReflectorColor_R = 300
Beam.ReflectorColor_G = 16
Beam.ReflectorColor_B = -5
Beam.ReflectorColor_A = 128
Plain.BulletType = MachineGun
Plain.ReflectorAngle = 15
Waiting.BulletType = MachineGun
Waiting.Reflector = 1
Waiting.ShootDelay = 1
)";

class Searchlight : public WeaponFixture
{
protected:
    Searchlight() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        mOwner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mOwner, nullptr);
    }

    // The aim block as the main update leaves it: muzzle and target this step and the last.
    static void Aim(cWeapon& weapon, const VisVector_cl& muzzle, const VisVector_cl& target)
    {
        cWeaponAim& aim = weapon.GetAim();
        // Last and current step are equal, so a blend between the two steps gives the same beam at
        // any point of the frame.
        aim.mPrevMuzzle = aim.mMuzzle = muzzle;
        aim.mPrevTarget = aim.mTarget = target;
        // The update reads this mark: 1 is a usable aim, 0 is none, and a drawn beam leaves 2
        // behind.
        aim.mAimValid = 1;
    }

    cAiUnit* mOwner = nullptr;
};
}

TEST_F(Searchlight, ReflectorSettingsBuildTheBeamOnlyWithAnOwner)
{
    struct cCase
    {
        const char* what;
        const char* section;
        bool owned;
        bool searchlight;
        float angle;
        uint32_t color;
    };
    // Where no beam is built the reflector keys are not taken over either, so angle and colour
    // keep the defaults of 20 and opaque white, although both sections set an angle of 15.
    const cCase cases[] = {
        {"no owner: no beam and no reflector keys", "Beam", false, false, 20.0f, 0xFFFFFFFFu},
        {"no Reflector key", "Plain", true, false, 20.0f, 0xFFFFFFFFu},
        {"channels clamped to a byte before packing", "Beam", true, true, 15.0f, 0x80FF1000u},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cTestWeapon weapon(c.owned ? mOwner : nullptr, "Ballistic");
        weapon.Load(c.section);
        EXPECT_EQ(weapon.HasSearchlight(), c.searchlight);
        // The owner is asked in the ownerless case as well, where loading the weapon must not have
        // touched him.
        EXPECT_EQ(mOwner->HasReflectorComponent(), c.searchlight) << "the owner's record steps the beams";
        EXPECT_FLOAT_EQ(weapon.GetReflectorAngle(), c.angle);
        EXPECT_EQ(weapon.GetReflectorColor(), c.color);
        // Without a searchlight there is no cone or light to look at.
        if (!c.searchlight)
            continue;
        EXPECT_FLOAT_EQ(weapon.GetSearchlightCone()->GetInnerAngle(), 15.0f);
        // The width per unit of length is twice the tangent of half the angle, and dividing by 360
        // instead of 180 does the halving. For 15 degrees that is 2 * tan(7.5), about 0.263.
        EXPECT_NEAR(weapon.GetSearchlightCone()->GetWidthFactor(), 2.0f * std::tan(15.0f * 3.14159265f / 360.0f), 1e-5f);
        EXPECT_EQ(weapon.GetSearchlightLight()->GetColor().GetARGB(), c.color);
    }
}

TEST_F(Searchlight, TheBeamRunsAlongTheAimBetweenTwoUnitsAndItsMaximum)
{
    auto weapon = MakeWeapon(mOwner, "Beam");
    ASSERT_TRUE(weapon->HasSearchlight());
    VolumetricCone_cl* cone = weapon->GetSearchlightCone();
    VisLightSource_cl* light = weapon->GetSearchlightLight();
    struct cCase
    {
        float targetX;
        float length;
    };
    // The length is the distance to the target held between 2 and ReflectorMaxLength: 1 is raised
    // to 2, 250 stays, and 5000 is cut to 400.
    for (const cCase& c : {cCase{1.0f, 2.0f}, cCase{250.0f, 250.0f}, cCase{5000.0f, 400.0f}})
    {
        SCOPED_TRACE(c.targetX);
        // Muzzle and target share the same y and height, so the aim is exactly +x and the cone's
        // first axis must be too.
        Aim(*weapon, VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f), VisVector_cl(c.targetX, 0.0f, 10.0f, 1.0f));
        weapon->UpdateSearchlight();
        EXPECT_FLOAT_EQ(cone->GetLength(), c.length);
        EXPECT_FLOAT_EQ(light->GetRadius(), 2.0f * c.length);
        EXPECT_NEAR(cone->GetRotationMatrix().GetColumn(0).x, 1.0f, 1e-4f) << "along the aim";
        EXPECT_EQ(weapon->GetAim().mAimValid, 2) << "drawn";
        EXPECT_NE(cone->GetVisibleBitmask(), 0u);
        EXPECT_EQ(light->GetColor().GetARGB(), weapon->GetReflectorColor()) << "no shoot delay: never tinted";
    }
    // The last round left a drawn beam, so this shows that losing the aim hides it again.
    weapon->GetAim().mAimValid = 0;
    weapon->UpdateSearchlight();
    EXPECT_EQ(cone->GetVisibleBitmask(), 0u) << "a weapon that stopped aiming shows no beam";
    EXPECT_FALSE(light->IsVisible());

    cPlayer player;
    mOwner->SetControllingPlayer1(&player);
    Aim(*weapon, VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f), VisVector_cl(100.0f, 0.0f, 10.0f, 1.0f));
    weapon->UpdateSearchlight();
    EXPECT_EQ(cone->GetVisibleBitmask(), 0u) << "a player's own cone is never drawn";
    EXPECT_TRUE(light->IsVisible()) << "its light is";
    // The player is a local variable that the unit was given a pointer to, so he is detached
    // before he goes out of scope.
    mOwner->DetachPlayer(&player);
}

TEST_F(Searchlight, WhileTheShootDelayRunsTheBeamTurnsGreenAndLeansOffTheAim)
{
    auto weapon = MakeWeapon(mOwner, "Waiting");
    ASSERT_TRUE(weapon->HasSearchlight());
    // The aim is again exactly +x, so the x component of the beam's direction is the cosine of its
    // lean.
    Aim(*weapon, VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f), VisVector_cl(300.0f, 0.0f, 10.0f, 1.0f));
    weapon->SetShootDelayTimer(1.0f);   // the whole delay ahead: full weight
    weapon->UpdateSearchlight();
    const VColorRef color = weapon->GetSearchlightLight()->GetColor();
    EXPECT_EQ(color.GetRed(), 0);
    EXPECT_EQ(color.GetGreen(), 255);
    EXPECT_EQ(color.GetBlue(), 0);
    const VisVector_cl d = weapon->GetSearchlightCone()->GetRotationMatrix().GetColumn(0);
    // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp. At full
    // weight it is about 0.866, which is 30 degrees.
    EXPECT_NEAR(std::acos(std::clamp(d.x, -1.0f, 1.0f)) * 180.0f / 3.14159265f, 30.0f, 0.1f) << "30 degrees off";

    weapon->SetShootDelayTimer(-105.0f);   // not armed, in play: off
    weapon->UpdateSearchlight();
    EXPECT_EQ(weapon->GetSearchlightCone()->GetVisibleBitmask(), 0u);
}

// The point a weapon bone looks at: without a posed bone the target itself, the weapon's own
// before the unit's and the unit's before the aim's.
TEST_F(Searchlight, TheBoneAimPointIsTheWeaponsTargetBeforeTheUnitsBeforeTheAims)
{
    auto weapon = MakeWeapon(mOwner, "Plain");
    Aim(*weapon, VisVector_cl(0.0f, 0.0f, 10.0f, 1.0f), VisVector_cl(300.0f, 40.0f, 10.0f, 1.0f));
    // Neither the unit nor the weapon has a target yet, so the aim's own target comes back.
    const VisVector_cl aimed = GetBoneAimPoint(*mOwner, *weapon);
    EXPECT_FLOAT_EQ(aimed.x, 300.0f);
    EXPECT_FLOAT_EQ(aimed.y, 40.0f);
    cAiUnit* ownTarget = MakeUnit("Player", VisVector_cl(-200.0f, 0.0f, 0.0f));
    cAiUnit* weaponTarget = MakeUnit("Player", VisVector_cl(0.0f, 900.0f, 0.0f));
    ASSERT_NE(ownTarget, nullptr);
    ASSERT_NE(weaponTarget, nullptr);
    mOwner->SetTarget(ownTarget);
    EXPECT_FLOAT_EQ(GetBoneAimPoint(*mOwner, *weapon).x, -200.0f);
    // The unit's target stays set, so getting 900 in y shows that the weapon's target goes first
    // and not merely that it is the only one.
    weapon->SetTargetEntity(weaponTarget);
    EXPECT_FLOAT_EQ(GetBoneAimPoint(*mOwner, *weapon).y, 900.0f);
    mOwner->SetTarget(nullptr);
}

// Bent onto the bone's own line: the bone (at the origin, unturned) looks at (500, -3500, 0).
// Within 0.15 radians of yaw the answer lies on that line at the target's distance and height,
// from 0.3 on it is the bone's point, and in between a blend of the two.
TEST_F(Searchlight, ATargetNearTheBonesLineIsBentOntoIt)
{
    VisMatrix4x4_cl bone;
    bone.SetIdentity();
    const VisVector_cl muzzle(0.0f, 0.0f, 0.0f, 1.0f);
    // The line runs at about -1.43 radians, and the cases turn the target away from it by yawOff.
    const float boneYaw = std::atan2(-3500.0f, 500.0f);
    struct cCase
    {
        float yawOff;
        float weight;   // of the point on the line
    };
    // The weight falls from 1 at 0.15 to 0 at 0.3, and 6.6666665 is 1 / 0.15. At 0.2 it is 1 -
    // 0.05 / 0.15, about 0.67; at -0.25 about 0.33. Only the size of the offset counts, not its
    // side.
    for (const cCase& c : {cCase{0.0f, 1.0f}, cCase{-0.1f, 1.0f}, cCase{0.2f, 1.0f - 0.05f * 6.6666665f},
                           cCase{-0.25f, 1.0f - 0.1f * 6.6666665f}, cCase{0.5f, 0.0f}, cCase{3.0f, 0.0f}})
    {
        SCOPED_TRACE(c.yawOff);
        const float yaw = boneYaw + c.yawOff;
        const VisVector_cl target(1000.0f * std::cos(yaw), 1000.0f * std::sin(yaw), 50.0f, 1.0f);
        const VisVector_cl got = Weapon_BendToBoneAim(bone, muzzle, target);
        const VisVector_cl along(1000.0f * std::cos(boneYaw), 1000.0f * std::sin(boneYaw), 50.0f, 1.0f);
        // The bone's point lies at height 0 and the target at 50, so the height shows the blend
        // too: a weight of 0.67 gives about 33.
        const VisVector_cl bonePoint(500.0f, -3500.0f, 0.0f, 1.0f);
        EXPECT_NEAR(got.x, along.x * c.weight + bonePoint.x * (1.0f - c.weight), 0.5f);
        EXPECT_NEAR(got.y, along.y * c.weight + bonePoint.y * (1.0f - c.weight), 0.5f);
        EXPECT_NEAR(got.z, along.z * c.weight + bonePoint.z * (1.0f - c.weight), 0.01f);
    }
}
