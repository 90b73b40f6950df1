// A shot from the unit a local player controls shakes that player's view by the fire presets
// of its camera's shake kind; a computer's shot shakes nothing.
#include "weapons/WeaponTestSupport.h"
#include "Support/PlayerLevelStart.h"

#include "Support/ShakeTrace.h"

#include "MyGameManager.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include <gtest/gtest.h>

namespace
{
// The "Emplacement" keys reach the unit through desc.settingsKey and the "Gun" keys reach the
// weapon through MakeWeapon. The shake kind sits on the unit's camera, not on the gun.
constexpr const char* SETTINGS = R"(
Emplacement.EntityClass = Unit_Artillery
Emplacement.Camera_1_Translation = -500/0/100
Emplacement.Camera_1_CameraShake = GunView
Gun.BulletType = MachineGun
Gun.IgnoreLineOfSight = 1
)";

class WeaponFireShake : public WeaponFixture
{
protected:
    WeaponFireShake() : WeaponFixture(SETTINGS) {}

    // The last case leaves the player in control of the gun, so the players are cleared before the
    // base fixture takes its world down.
    void TearDown() override
    {
        MyGameManager::GlobalManager().ClearPlayers();
        WeaponFixture::TearDown();
    }
};
}

TEST_F(WeaponFireShake, APlayersShotShakesHisViewByItsWeaponsFirePreset)
{
    cUnitDesc desc;
    desc.className = "cArtilleryAI";
    desc.settingsKey = "Emplacement";
    cAiUnit* gun = MakeUnit(desc);
    cAiUnit* target = MakeUnit("Enemy", VisVector_cl(500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(gun && target);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cPlayerTPSGameCamera* const flown = StartSinglePlayer(*player);
    ASSERT_NE(flown, nullptr);
    cPlayerTPSGameCamera& camera = *flown;

    // The "GunView" kind: a primary weapon's shot 1 for 0.1 s (two steps), another's 0.4 for
    // 0.3 s (six steps).
    struct cCase
    {
        const char* what;
        bool primary;
        bool playerFlies;
        float amount;
        float seconds;
    };
    // The computer's shot comes first, while the camera has no shake yet, so its expected count of
    // 0 can't be blurred by an earlier case.
    const cCase cases[] = {
        {"the computer's primary gun", true, false, 0.0f, 0.0f},
        {"the player's primary gun", true, true, 1.0f, 0.1f},
        {"the player's other gun", false, true, 0.4f, 0.3f},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A null unit leaves the gun to the computer, while the player's camera stays there to be
        // checked.
        player->SetControlledUnit(c.playerFlies ? gun : nullptr, cPlayer::ROLE_ALL);
        ASSERT_EQ(gun->IsControlledByLocalPlayer(), c.playerFlies);
        if (c.playerFlies)
        {
            ASSERT_EQ(camera.GetUnit(), gun);
        }
        auto weapon = MakeWeapon(gun, "Gun");
        weapon->SetSlot(c.primary, 0, 0);
        weapon->AttackTarget(target, false);
        ASSERT_TRUE(Step(*weapon));
        // Stopped after one step, so that no further shot adds to the shake being traced.
        weapon->StopAttack();
        ASSERT_EQ(camera.GetShakeCount(), c.amount > 0.0f ? 1 : 0);
        if (c.amount <= 0.0f)
            continue;
        const cShakeTrace trace = TraceShake(camera, c.amount, c.seconds);
        // Two steps for 0.1 s make a step 0.05 s long, so 0.3 s takes six.
        EXPECT_EQ(trace.mSteps, c.primary ? 2 : 6);
        EXPECT_LE(trace.mPeakShare, 1.0f + 1e-4f);
    }
}
