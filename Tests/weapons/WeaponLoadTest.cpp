/*
 * Checks what a weapon holds after loading a section of the settings text. MakeWeapon from the
 * shared fixture creates a weapon and loads the named section, and the tests then read the results
 * back through its getters. They cover explicit values against defaults, bullet types that are
 * unknown or share a pool, and the icon and effect files brought in by loading. The last test also
 * changes the ground material and fills the effect cache, both of which outlive a weapon, so it
 * resets them when done.
 */
#include "weapons/WeaponTestSupport.h"

#include "msggen/msGenCreateBullet.h"
#include "core/cTempDataDirectory.h"
#include "physics/EffectEnums.h"
#include "physics/cEffectSystem.h"
#include "weapons/BulletTypes.h"
#include "weapons/GroundHitMaterial.h"
#include "weapons/cBulletClass.h"

#include <string>

#include "Vision/VisTextureManager_cl.h"

namespace
{
// Most sections change one or two keys, with Plain as the machine gun that shows the bare
// defaults. In a raw string the backslashes of IconName stand single, while the tests write the
// same path with doubled ones.
constexpr const char* SETTINGS = R"(
Plain.BulletType = MachineGun
Mode5.BulletType = MachineGun
Mode5.ShootAAOrSTS = 5
Air.BulletType = MachineGun
Air.ShootAAOrSTS = 10
RocketPod.BulletType = Rocket
RocketPod.FireRateDelay = 0.5
FastPod.BulletType = Rocket
FastPod.FireRateDelay = 0.02
CoolPod.BulletType = Rocket
CoolPod.OverheatIncPerBullet = 0.2
CoolPod.OverheatDecPerSec = 3
Ranged.BulletType = MachineGun
Ranged.FireRange = 3000
Ranged.Aim_RangeMax = 20/10/5000
RangeOnly.BulletType = MachineGun
RangeOnly.FireRange = 3000
RangeOnly.FireRangeMin = 250
Steady.BulletType = MachineGun
Steady.ContinuousMuzzle = 0
Packed.BulletType = Rocket
Packed.PackCount = 4
Banana.BulletType = Banana
Sky.BulletType = FromTheSky
Iconed.BulletType = Rocket
Iconed.IconName = data\gui\weapon\Pod.dds
Iconed.MuzzleEffect = pod_muzzle.xml
Iconed.mImpactType = RocketSmall
)";

class WeaponLoad : public WeaponFixture
{
protected:
    WeaponLoad() : WeaponFixture(SETTINGS) {}
};
}

TEST_F(WeaponLoad, SettingsGiveTheirValuesAndTheDefaultsTheRest)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    struct cCase
    {
        const char* section;
        // -1 when the section gives no PackCount; the current count starts equal to it.
        int pack;
        // A setting of 10 is taken as given, while Mode5's 5 ends up as 11, the same as no setting
        // at all.
        int targetMode;
        float heatPerShot;
        // Without its own setting a rocket's rate follows from its fire delay: RocketPod gives 1 /
        // 0.5 = 2. FastPod's 1 / 0.02 would be 50, but the rate stops at 10. CoolPod's explicit 3
        // is used as it stands.
        float coolPerSecond;
        // Read from the z of the aim range. Ranged sets both keys, and the third part of
        // Aim_RangeMax, 5000, wins over FireRange's 3000; RangeOnly has no Aim_RangeMax, so its
        // FireRange counts.
        float maxDistance;
        float minDistance;
        // The default depends on the bullet type, true for the machine gun and false for the
        // rocket; Steady shows that an explicit 0 overrides it.
        bool continuousMuzzle;
        int pool;
    };
    const cCase cases[] = {
        {"Plain", -1, 11, 0.05f, 0.25f, 10000.0f, 100.0f, true, BULLET_POOL_HITSCAN},
        {"Mode5", -1, 11, 0.05f, 0.25f, 10000.0f, 100.0f, true, BULLET_POOL_HITSCAN},
        {"Air", -1, 10, 0.05f, 0.25f, 10000.0f, 100.0f, true, BULLET_POOL_HITSCAN},
        {"RocketPod", -1, 11, 1.0f, 2.0f, 10000.0f, 100.0f, false, BULLET_POOL_ROCKET},
        {"FastPod", -1, 11, 1.0f, 10.0f, 10000.0f, 100.0f, false, BULLET_POOL_ROCKET},
        {"CoolPod", -1, 11, 0.2f, 3.0f, 10000.0f, 100.0f, false, BULLET_POOL_ROCKET},
        {"Ranged", -1, 11, 0.05f, 0.25f, 5000.0f, 100.0f, true, BULLET_POOL_HITSCAN},
        {"RangeOnly", -1, 11, 0.05f, 0.25f, 3000.0f, 250.0f, true, BULLET_POOL_HITSCAN},
        {"Steady", -1, 11, 0.05f, 0.25f, 10000.0f, 100.0f, false, BULLET_POOL_HITSCAN},
        {"Packed", 4, 11, 1.0f, 10.0f, 10000.0f, 100.0f, false, BULLET_POOL_ROCKET},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.section);
        auto weapon = MakeWeapon(owner, c.section);
        EXPECT_EQ(weapon->GetPackCount(), c.pack);
        EXPECT_EQ(weapon->GetCurrentPackCount(), c.pack);
        EXPECT_EQ(weapon->GetTargetMode(), c.targetMode);
        EXPECT_FLOAT_EQ(weapon->GetOverheatIncPerBullet(), c.heatPerShot);
        EXPECT_FLOAT_EQ(weapon->GetOverheatDecPerSec(), c.coolPerSecond);
        EXPECT_FLOAT_EQ(weapon->GetAimRange().mMax.z, c.maxDistance);
        EXPECT_FLOAT_EQ(weapon->GetAimRange().mMin.z, c.minDistance);
        EXPECT_EQ(weapon->HasContinuousMuzzle(), c.continuousMuzzle);
        EXPECT_EQ(weapon->GetPoolIndex(), c.pool);
        ASSERT_NE(weapon->GetBulletClass(), nullptr);
        EXPECT_STREQ(weapon->GetBulletClass()->GetSettingsKey(), c.section) << "the section is also the bullet class";
    }
    auto packed = MakeWeapon(owner, "Plain");
    // Plain has no PackCount, so the refill must leave the count at -1 and not turn it into a real
    // number of packs.
    packed->RefillPack(false);
    EXPECT_EQ(packed->GetCurrentPackCount(), -1) << "a pack of -1 never runs out";
}

TEST_F(WeaponLoad, AnUnknownBulletTypeTakesNoBulletsAndFromTheSkyShowsNoFlash)
{
    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    auto banana = MakeWeapon(owner, "Banana");
    EXPECT_EQ(banana->GetPoolIndex(), cWeapon::NO_POOL);
    EXPECT_FALSE(banana->TakesBullets());
    cMsgCreateBullet msg;
    // The message names a valid pool, so the null result comes from the weapon having none.
    msg.mBulletType = BULLET_POOL_ROCKET;
    EXPECT_EQ(banana->CreateBullet(msg), nullptr) << "a pool index of 255 never reaches the pools";

    auto sky = MakeWeapon(owner, "Sky");
    EXPECT_EQ(sky->GetPoolIndex(), BULLET_POOL_ROCKET);
    EXPECT_EQ(sky->GetEffectBaseType(), 7) << "shared with RocketHeavy";
    EXPECT_FALSE(sky->ShowsMuzzleFlashes());
    // RocketPod draws on the same pool as Sky and does show flashes, so the pool alone does not
    // decide this.
    EXPECT_TRUE(MakeWeapon(owner, "RocketPod")->ShowsMuzzleFlashes());

    // The factory hands back a raw pointer that the caller owns.
    std::unique_ptr<cWeapon> made(CreateWeaponByType("RocketLauncher", owner, "RocketPod"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<cWeaponRocket*>(made.get()), nullptr);
    EXPECT_EQ(CreateWeaponByType("rocketlauncher", owner, ""), nullptr) << "names compare exactly";
}

// The icon texture comes with the weapon; its effects are loaded with it: the muzzle flash and
// the impacts on water, metal, the level's ground (sand here), air and flares, no other ground.
TEST_F(WeaponLoad, TheIconAndTheEffectsOfItsHitsLoadWithTheWeapon)
{
    cTempDataDirectory data;
    data.Write("data\\gui\\weapon\\Pod.dds", "DDS ");
    data.Write("data\\effect\\pod_muzzle.xml", "group endless 0\n");
    // Both the files written and the cache queries below get their names from here, so the two
    // cannot differ in spelling.
    auto impactFile = [](int material)
    {
        char name[cEffectSystem::PATH_CHARS];
        cEffectDesc desc;
        desc.Set(EffectEnums::SOURCE_IMPACT, EffectEnums::KIND_NO_WORD, false, false, nullptr, material,
                 EffectSystem::StringToImpactType("RocketSmall"), 0);
        EXPECT_TRUE(cEffectSystem::BuildEffectFileName(desc, name));
        return std::string(name);
    };
    const int loaded[] = {em_Water, em_Metal, em_Sand, em_Air, em_Flare};
    for (int material : loaded)
        data.Write(impactFile(material).c_str(), "group endless 0\n");
    // This file exists as well, so its absence from the cache later shows that the weapon did not
    // ask for it, not that it could not be found.
    data.Write(impactFile(em_Ground).c_str(), "group endless 0\n");
    // Has to be set before the weapon is made, because loading picks the ground impact by the
    // material in force at that moment.
    ASSERT_TRUE(SetGroundHitMaterial(em_Sand));

    cAiUnit* owner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
    auto weapon = MakeWeapon(owner, "Iconed");
    EXPECT_STREQ(weapon->GetIconName(), "data\\gui\\weapon\\Pod.dds");
    ASSERT_NE(weapon->GetIconTexture(), nullptr);
    EXPECT_FALSE(weapon->GetIconTexture()->IsMissing());
    EXPECT_EQ(MakeWeapon(owner, "RocketPod")->GetIconTexture(), nullptr) << "no name, no texture";
    cEffectSystem& effects = cEffectSystem::Get();
    // The settings give only the bare file name; the cache knows the effect by its path under
    // data/effect, with forward slashes.
    EXPECT_TRUE(effects.IsCached("data/effect/pod_muzzle.xml"));
    for (int material : loaded)
        EXPECT_TRUE(effects.IsCached(impactFile(material).c_str())) << material;
    EXPECT_FALSE(effects.IsCached(impactFile(em_Ground).c_str())) << "the level's ground is sand";
    ResetGroundHitMaterial();
    effects.Clear();
}
