// What a weapon shows and plays around its shots: the refusal cue, the muzzle fire that lasts
// while a continuous weapon keeps firing, the muzzle light a burst keeps, and the activation
// held back while a level loads.
#include "weapons/WeaponTestSupport.h"

#include "ai/units/cUnitWeapons.h"
#include "physics/cEffectSystem.h"

#include "Vision/VisFile_cl.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisParticleEffect_cl.h"

namespace
{
// Lasting and Single differ only in ContinuousMuzzle, so a difference in how their muzzle fire
// behaves comes from that key alone. Pod is the one section that names a cool-down sound, which
// lets Lasting serve as the silent weapon too.
constexpr const char* SETTINGS = R"(
Pod.BulletType = Rocket
Pod.FireRateDelay = 0.5
Pod.CoolDownSoundName = pod_cooldown
Lasting.BulletType = Rocket
Lasting.MuzzleEffect = crate_burst.xml
Lasting.ContinuousMuzzle = 1
Single.BulletType = Rocket
Single.MuzzleEffect = crate_burst.xml
Chain.BulletType = MachineGun
)";

class WeaponFeedback : public WeaponFixture
{
protected:
    WeaponFeedback() : WeaponFixture(SETTINGS) {}

    void SetUp() override
    {
        WeaponFixture::SetUp();
        // No test here writes crate_burst.xml itself, so the file has to come from the data
        // directories, and this must run before a weapon shows its muzzle effect.
        ASSERT_TRUE(VisFile_cl::Get().GetDiskManager()->AddDataDirectory(VALDRAKE_SOURCE_DIR "/Data"));
        mOwner = MakeUnit("Enemy", VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(mOwner, nullptr);
    }

    void TearDown() override
    {
        // The flag is static and shared by all weapons. Putting it back here, and not at the end
        // of the test that clears it, also covers a test that ends early on a failed ASSERT.
        cWeapon::SetUnitsReady(true);
        VisFile_cl::Get().RemoveAllDataDirectories();
        WeaponFixture::TearDown();
    }

    cAiUnit* mOwner = nullptr;
};
}

TEST_F(WeaponFeedback, TheRefusalCuePlaysTheCoolDownSoundUntilTheHeatIsGone)
{
    auto pod = MakeWeapon(mOwner, "Pod");
    EXPECT_STREQ(pod->GetCoolDownSoundName(), "pod_cooldown");
    pod->SetPlayerControlled(true);
    // Heat and flag are written directly, so TryStartFiring is refused without a shot having been
    // fired first.
    pod->SetHeat(0.5f, true);
    pod->SetCueTimer(1.0f);
    pod->TryStartFiring();
    ASSERT_EQ(pod->GetRefusalCueCount(), 1u);
    EXPECT_TRUE(pod->GetCoolDownInstance().IsStarted());
    EXPECT_STREQ(pod->GetCoolDownInstance().GetEventName(), "pod_cooldown");
    pod->SetSelected(true);
    pod->ActivateComponents();
    // Pod has the bullet type and fire delay of RocketPod in the load tests, which cools by 2 a
    // second, so a heat of 0.5 needs about a quarter of a second. The limit of 40 steps keeps a
    // weapon that never cools from hanging the test; the check after the loop then fails.
    for (int step = 0; step < 40 && pod->IsOverheated(); ++step)
        Step(*pod);
    EXPECT_FALSE(pod->IsOverheated());
    EXPECT_FALSE(pod->GetCoolDownInstance().IsStarted()) << "cooled down, the cue stops";

    auto silent = MakeWeapon(mOwner, "Lasting");
    silent->SetPlayerControlled(true);
    silent->SetHeat(0.5f, true);
    silent->SetCueTimer(1.0f);
    silent->TryStartFiring();
    EXPECT_EQ(silent->GetCoolDownInstance().GetStartCount(), 0) << "no sound named, nothing plays";
}

TEST_F(WeaponFeedback, AContinuousMuzzleFireLastsWhileShotsComeAndEndsWithThem)
{
    struct cCase
    {
        const char* section;
        // Serves as the expected value in four checks below, so the same calls run for both
        // weapons and only the outcome turns.
        bool continuous;
    };
    for (const cCase& c : {cCase{"Lasting", true}, cCase{"Single", false}})
    {
        SCOPED_TRACE(c.section);
        auto weapon = MakeWeapon(mOwner, c.section);
        weapon->SetPlayerControlled(true);   // shown wherever the camera looks
        EXPECT_EQ(weapon->HasContinuousMuzzle(), c.continuous);
        weapon->ShowMuzzleFlash();
        VisParticleEffect_cl* first = weapon->GetFireEffect();
        ASSERT_NE(first, nullptr) << "the muzzle effect is kept";
        EXPECT_EQ(first->GetParent(), static_cast<VisObject3D_cl*>(mOwner))
            << "a unit without an attach point of its own carries the fire itself";
        // The test takes a reference of its own because the next flash makes Single drop this
        // effect, and first is still read after that and after StopFireEffect. The Release at the
        // end of the pass pairs with it.
        first->AddRef();
        weapon->ShowMuzzleFlash();
        EXPECT_EQ(weapon->GetFireEffect() == first, c.continuous)
            << "a lasting fire is only turned; a single flash is replaced";
        EXPECT_EQ(first->IsFinished(), !c.continuous);
        // The argument tells whether this step fired. After a step without a shot Lasting has no
        // effect left, while Single still holds its flash.
        weapon->UpdateFireEffect(true);
        EXPECT_NE(weapon->GetFireEffect(), nullptr) << "a step with a shot keeps it";
        weapon->UpdateFireEffect(false);
        EXPECT_EQ(weapon->GetFireEffect() == nullptr, c.continuous) << "a step without a shot ends a lasting fire";
        // For Single this ends a flash that is still held; for Lasting there is nothing left to
        // stop, and the call must cope with that.
        weapon->StopFireEffect();
        EXPECT_EQ(weapon->GetFireEffect(), nullptr);
        EXPECT_TRUE(first->IsFinished());
        (void)first->Release();
    }
}

TEST_F(WeaponFeedback, ABurstKeepsOneMuzzleLightThatFollowsTheMuzzle)
{
    auto chain = MakeWeapon(mOwner, "Chain");
    chain->SetPlayerControlled(true);   // shown wherever the camera looks
    cEffectSystem& effects = cEffectSystem::Get();
    // The effect system is shared, so the counts below are compared with this starting value and
    // not with zero.
    const int lightsBefore = effects.GetFlashLightCount();

    // A chain gun's second: a shot every step, the muzzle moving along as the gunship flies.
    chain->SetMuzzle(VisVector_cl(0.0f, 0.0f, 100.0f));
    chain->ShowMuzzleFlash();
    VisLightSource_cl* light = chain->GetMuzzleLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 0.35f);
    EXPECT_FALSE(light->GetUseCorona());
    for (int shot = 1; shot < 12; ++shot)
    {
        effects.UpdateFlashLights();
        const VisVector_cl muzzle(10.0f * shot, 0.0f, 100.0f);
        chain->SetMuzzle(muzzle);
        chain->ShowMuzzleFlash();
        // An ASSERT, because the position check that follows reads through the first light's
        // pointer and means nothing once the weapon has moved on to another light.
        ASSERT_EQ(chain->GetMuzzleLight(), light) << shot;
        EXPECT_FLOAT_EQ(light->GetPosition().x, muzzle.x) << shot;
    }
    EXPECT_EQ(effects.GetFlashLightCount(), lightsBefore + 1);

    // Faded out (0.1 a step up to 1, then down), the spent light makes way for a fresh one.
    for (int step = 0; step < 20; ++step)
        effects.UpdateFlashLights();
    // From 0.35 it takes about seven steps to reach 1 and ten more to reach zero, so 20 steps are
    // enough.
    EXPECT_LE(light->GetIntensity(), 0.0f);
    EXPECT_EQ(effects.GetFlashLightCount(), lightsBefore);
    chain->ShowMuzzleFlash();
    ASSERT_NE(chain->GetMuzzleLight(), nullptr);
    // Intensity and count show that the light is fresh. Comparing addresses would not, as a new
    // light may be given the address of the old one.
    EXPECT_FLOAT_EQ(chain->GetMuzzleLight()->GetIntensity(), 0.35f);
    EXPECT_EQ(effects.GetFlashLightCount(), lightsBefore + 1);
}

TEST_F(WeaponFeedback, WeaponsJoinTheirComponentsOnlyOnceTheLevelsUnitsAreSetUp)
{
    auto gun = MakeWeapon(mOwner, "Pod");
    gun->SetSelected(true);
    // The gun is already selected, so the flag is what holds it back. The test calls
    // ActivateComponents again once the flag is up.
    cWeapon::SetUnitsReady(false);
    gun->ActivateComponents();
    EXPECT_FALSE(gun->IsInMainUpdate()) << "a level is loading";
    cWeapon::SetUnitsReady(true);
    gun->ActivateComponents();
    EXPECT_TRUE(gun->IsInMainUpdate());
}
