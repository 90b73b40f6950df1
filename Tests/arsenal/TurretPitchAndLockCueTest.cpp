// The lobbing weapons raise their unit's barrel, and a rocket shell locked on a player's
// unit sounds the lock warning for its set time, not again while it sounds.
#include "weapons/WeaponTestSupport.h"

#include "MyGameManager.h"
#include "ai/ground/cArtilleryAI.h"
#include "player/cPlayer.h"
#include "weapons/cWeaponBallistic.h"
#include "weapons/cWeaponFlak.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Mortar and Lobbed differ only in their bullet type, so a lock warning that sounds for one and
// not the other comes from the shell's pool alone.
constexpr const char* SETTINGS = R"(
Mortar.BulletType = Grenade
Mortar.Speed = 200
Mortar.StartSpeed = 200
Mortar.BulletGravity = 10
Mortar.FireRange = 3000
Lobbed.BulletType = Rocket
Lobbed.Speed = 200
Lobbed.StartSpeed = 200
Lobbed.BulletGravity = 10
Lobbed.FireRange = 3000
Flak.BulletType = Flak
Flak.Speed = 1000
Flak.StartSpeed = 1000
Flak.FireRange = 3000
Emplacement.EntityClass = Unit_Artillery
Emplacement.mTurretTurnSpd = 90
Emplacement.mTurretMaxVerticalAngle = 80
Sound.SamLock = "cockpit/sam_lock"
)";

// Makes the aiming step and the shot callable from outside, so a test can run either one by itself
// and look at the state between them.
class cProbeBallistic : public tTestWeapon<cWeaponBallistic>
{
public:
    explicit cProbeBallistic(cAiUnit* owner) : tTestWeapon<cWeaponBallistic>(owner) {}
    using cWeaponBallistic::UpdateKind;
    void Shoot() { Fire(); }
};

class cProbeFlak : public tTestWeapon<cWeaponFlak>
{
public:
    explicit cProbeFlak(cAiUnit* owner) : tTestWeapon<cWeaponFlak>(owner) {}
    using cWeaponFlak::UpdateKind;
    const VisVector_cl& AimDirection() const { return mAimDirection; }
};

class TurretPitch : public WeaponFixture
{
protected:
    TurretPitch() : WeaponFixture(SETTINGS) {}

    // The player belongs to the global manager and outlasts the test. It lets go of its unit
    // before the base fixture cleans up, so that no controlled unit carries over.
    void TearDown() override
    {
        if (cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0))
            player->SetControlledUnit(nullptr);
        WeaponFixture::TearDown();
    }

    // The static_cast is right only as long as className names cArtilleryAI, because nothing
    // checks it at run time. A failed creation stays null through the cast, and the tests assert
    // on that.
    cArtilleryAI* Emplacement()
    {
        cUnitDesc desc;
        desc.className = "cArtilleryAI";
        desc.settingsKey = "Emplacement";
        return static_cast<cArtilleryAI*>(MakeUnit(desc));
    }
};
}

TEST_F(TurretPitch, LobbingWeaponsRaiseTheirUnitsBarrel)
{
    cArtilleryAI* gun = Emplacement();
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 0.0f));
    ASSERT_TRUE(gun && target);
    // The barrel must start out automatic, or finding it not automatic further down would prove
    // nothing.
    ASSERT_TRUE(gun->IsAutomaticPitch());

    cProbeBallistic mortar(gun);
    mortar.Load("Mortar");
    mortar.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    mortar.SetTarget(target);
    // The pitch is worked out here from the loaded speed and gravity, the muzzle and the target,
    // so all of these have to be set first.
    mortar.UpdateKind();
    ASSERT_GT(mortar.GetTurretPitch(), 0.0f);
    EXPECT_FLOAT_EQ(gun->GetRequestedPitch(), mortar.GetTurretPitch()) << "the arc's pitch, not the unit's own";
    EXPECT_FALSE(gun->IsAutomaticPitch()) << "the weapon keeps the barrel from now on";

    // The flak gun follows its aim's rise, and rests at 0.1 rad without a target.
    cProbeFlak flak(gun);
    flak.Load("Flak");
    // The aim is a unit vector, and the expected pitch is the arctangent of its z part alone:
    // atan(0.8), about 0.675 rad.
    flak.SetAimDirection(VisVector_cl(0.6f, 0.0f, 0.8f, 0.0f));
    flak.SetTarget(target);
    flak.UpdateKind();
    EXPECT_NEAR(gun->GetRequestedPitch(), std::atan(0.8f), 1e-5f);
    flak.SetTarget(nullptr);
    flak.UpdateKind();
    EXPECT_FLOAT_EQ(gun->GetRequestedPitch(), cWeaponFlak::IDLE_PITCH);

    // A unit without a turret that pitches takes the call and changes nothing.
    cAiUnit* plain = MakeUnit("Enemy", VisVector_cl(0.0f, 50.0f, 0.0f));
    ASSERT_NE(plain, nullptr);
    // Aiming still works for such a unit: the weapon finds its own pitch, although there is no
    // barrel to raise.
    cProbeBallistic carried(plain);
    carried.Load("Mortar");
    carried.SetMuzzle(VisVector_cl(0.0f, 50.0f, 0.0f, 1.0f));
    carried.SetTarget(target);
    carried.UpdateKind();
    EXPECT_GT(carried.GetTurretPitch(), 0.0f);
}

TEST_F(TurretPitch, ARocketShellOnAPlayersUnitSoundsTheLockWarningOnceForItsTime)
{
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cArtilleryAI* gun = Emplacement();
    cAiUnit* target = MakeUnit("Player", VisVector_cl(1000.0f, 0.0f, 0.0f));
    ASSERT_TRUE(gun && target);

    struct cCase
    {
        const char* section;
        bool playerFlies;
        bool warns;
    };
    // A warning needs both a rocket shell and a player flying the target. The first two cases each
    // lack one of these, and the warning case comes last because it leaves the sound running.
    const cCase cases[] = {
        {"Mortar", true, false},   // a grenade-pool shell
        {"Lobbed", false, false},  // nobody flies the target
        {"Lobbed", true, true},
    };
    for (const cCase& test : cases)
    {
        player->SetControlledUnit(test.playerFlies ? target : nullptr);
        ASSERT_EQ(target->IsPlayerControlled(), test.playerFlies);
        // The sound belongs to the player and its count runs on through all cases, so each case
        // compares against the count before it.
        const int before = player->GetSamLockSound().GetStartCount();
        cProbeBallistic weapon(gun);
        weapon.Load(test.section);
        weapon.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
        weapon.SetTarget(target);
        weapon.UpdateKind();
        weapon.Shoot();
        EXPECT_EQ(player->GetSamLockSound().GetStartCount() - before, test.warns ? 1 : 0) << test.section;
    }

    // It sounds for 5 s; a second lock meanwhile does not start it again.
    cProbeBallistic weapon(gun);
    weapon.Load("Lobbed");
    weapon.SetMuzzle(VisVector_cl(0.0f, 0.0f, 0.0f, 1.0f));
    weapon.SetTarget(target);
    weapon.UpdateKind();
    // No step has run since the last case, so its warning is still sounding. The new weapon has
    // only aimed so far, and this count is the one that must hold until the warning ends.
    const int started = player->GetSamLockSound().GetStartCount();
    EXPECT_TRUE(player->GetSamLockSound().IsStarted());
    int steps = 0;
    // The limit of 200 steps ends the loop even if the warning never stops. The shot at step 20
    // falls 1 s into the warning; if it restarted the time, the loop would take about 120 steps
    // instead of 100.
    for (; player->GetSamLockSound().IsStarted() && steps < 200; ++steps)
    {
        if (steps == 20)
            weapon.Shoot();
        player->StepSamLockCue();
    }
    EXPECT_NEAR(steps, 100, 1) << "5 s of 0.05 s steps";
    EXPECT_EQ(player->GetSamLockSound().GetStartCount(), started);
    weapon.Shoot();
    EXPECT_EQ(player->GetSamLockSound().GetStartCount(), started + 1) << "after the warning ended it may sound again";

    // Without a unit the player hears no warning.
    player->SetControlledUnit(nullptr);
    // The last shot started a new warning. 120 steps of 0.05 s are 6 s, longer than its 5 s, so
    // the silence checked next cannot come from a sound still running.
    for (int i = 0; i < 120; ++i)
        player->StepSamLockCue();
    player->PlaySamLockCue();
    EXPECT_EQ(player->GetSamLockSound().GetStartCount(), started + 1);
}
