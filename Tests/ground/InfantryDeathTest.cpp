/*
 * Kills infantry units in a simulated level and checks what is left of them: their attachments,
 * whether the body falls as a ragdoll or is hidden, the death cry and a scripted animation list.
 * The fixture loads the settings text below, and its helpers return soldiers cast to
 * cMachineGunAI. A kill takes two calls, SendKill and then Deliver, and results are read only
 * after the second. The sound test also works on state shared across tests, the infantry sound
 * timers and the VRecorder log, so it sets both up before it counts.
 */
#include "ai/units/UnitLifeFixture.h"

#include "MyGameManager.h"
#include "ai/ground/InfantrySoundTimers.h"
#include "ai/units/cBirthVehicle.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/cSettingsDatabase.h"
#include "entities/cDamageInfo.h"
#include "entities/cEntityAttachment.h"

#include "Vision/VRecorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Soldier and Bits share an entity class, but only Bits names a Destruction set. That set has an
// entry for the machine gun with mUseFixModel 0 and one for the rocket with 1, which gives the
// kill effect test both outcomes and a class without effects to compare with.
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
Bits.EntityClass = Unit_Infantry
Bits.Destruction = SoldierBits
SoldierBits_MG.mUseFixModel = 0
SoldierBits_Rocket.mUseFixModel = 1
Sound.InfantryDie = "units/die"
Sound.InfantryDieTimerDefault = 1
)";

class InfantryDeath : public UnitLifeFixture
{
protected:
    InfantryDeath() : UnitLifeFixture(SETTINGS) {}

    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The null pointer
    // therefore reaches the caller, which has to check it before use.
    cMachineGunAI* Infantry()
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(Soldier());
        EXPECT_NE(soldier, nullptr);
        return soldier;
    }

    // Spawns through a descriptor, so the settings key chooses which block of SETTINGS the soldier
    // gets. As above, the result can be null.
    cMachineGunAI* Infantry(const char* settingsKey)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.settingsKey = settingsKey;
        desc.position = VisVector_cl(10.0f, 20.0f, 0.0f);
        auto* soldier = dynamic_cast<cMachineGunAI*>(Live(desc));
        EXPECT_NE(soldier, nullptr);
        return soldier;
    }

    // Counts recorder entries by prefix. The 16 characters are "Sound " (6), "units/die" (9) and
    // the closing space (1); the space keeps a longer path such as units/die2 from being counted.
    static int DieSounds()
    {
        int count = 0;
        for (int i = 0; i < VRecorder::GetCount(); ++i)
            if (std::strncmp(VRecorder::GetEntry(i), "Sound units/die ", 16) == 0)
                ++count;
        return count;
    }
};
}

// The soldier leaves whatever carries it; the carrier stays on its own carrier.
TEST_F(InfantryDeath, ADyingSoldierDetachesItselfAndLeavesItsCarrierRiding)
{
    cAiUnit* ship = MakeUnit("Neutral", VisVector_cl(0.0f, 0.0f, 0.0f));
    cAiUnit* truck = MakeUnit("Enemy", VisVector_cl(10.0f, 0.0f, 0.0f));
    cMachineGunAI* soldier = Infantry();
    ASSERT_TRUE(ship && truck && soldier);
    // Builds the chain soldier on truck on ship. The second link is what shows that a death cuts
    // only the soldier's own attachment and not the one above it.
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *truck, ship));
    ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *soldier, truck));
    SendKill(*soldier, false, 0.0f);
    Deliver();
    ASSERT_EQ(soldier->GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_EQ(soldier->GetAttachParent(), nullptr);
    EXPECT_EQ(truck->GetAttachParent(), ship) << "the carrier keeps riding";
    EXPECT_EQ(soldier->GetAnimState(), cMachineGunAI::ANM_DIE);
    EXPECT_EQ(soldier->GetAnimFlag(), cMachineGunAI::DIE_BLEND_MODE);
}

TEST_F(InfantryDeath, TheBodyFallsUnlessItsBirthVehicleStillCarriesIt)
{
    struct cCase
    {
        int birthState;   // -1: no birth vehicle record
        bool ragdoll;
    };
    // Boarding and riding hold the body back; a finished birth does not, and gives the same result
    // as having no record.
    for (const cCase c : {cCase{-1, true}, cCase{cBirthVehicle::STATE_BOARDING, false},
                          cCase{cBirthVehicle::STATE_RIDING, false}, cCase{cBirthVehicle::STATE_BORN, true}})
    {
        // Each case takes a new soldier, so a birth record added for one case can't affect the
        // next.
        cMachineGunAI* soldier = Infantry();
        ASSERT_NE(soldier, nullptr);
        if (c.birthState >= 0)
        {
            ASSERT_TRUE(soldier->AddBirthVehicle());
            cBirthVehicle* birth = soldier->GetBirthVehicleRecord();
            ASSERT_NE(birth, nullptr);
            // The state is written straight into the record, so no vehicle has to be driven
            // through its birth steps.
            birth->mState = c.birthState;
        }
        EXPECT_EQ(soldier->ShouldBecomeRagdoll(), c.ragdoll) << c.birthState;
    }
}

// The class's kill effect for the way the soldier died decides: a set that keeps the body (or
// none at all) lets it fall, any other hides it for the effect.
TEST_F(InfantryDeath, TheKillEffectSettingsChooseBetweenAFallingAndAHiddenBody)
{
    struct cCase
    {
        int destroyMode;
        int32_t weaponType;
        bool ragdoll;
    };
    // With DESTROY_DEFAULT the weapon of the last hit picks the entry: machine gun finds 0 and
    // hides the body, rocket finds 1 and lets it fall, flak has no entry in SETTINGS and falls. An
    // explicit mode wins over the weapon, so DESTROY_MACHINE_GUN hides the body even after a
    // rocket hit.
    const cCase cases[] = {
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_MACHINE_GUN, false}, {cBaseEntity::DESTROY_DEFAULT, WEAPON_ROCKET, true},
        {cBaseEntity::DESTROY_DEFAULT, WEAPON_FLAK, true},         {cBaseEntity::DESTROY_NONE, WEAPON_MACHINE_GUN, true},
        {cBaseEntity::DESTROY_MACHINE_GUN, WEAPON_ROCKET, false},  {cBaseEntity::DESTROY_ROCKET, WEAPON_MACHINE_GUN, true},
    };
    for (const cCase& c : cases)
    {
        cMachineGunAI* soldier = Infantry("Bits");
        ASSERT_NE(soldier, nullptr);
        soldier->SetDestroyMode(c.destroyMode);
        cDamageInfo damage;
        damage.mWeaponType = c.weaponType;
        // The hit is what tells the soldier the weapon type; without it the three DESTROY_DEFAULT
        // cases would be indistinguishable.
        soldier->OnHit(damage, 0.0f);
        EXPECT_EQ(soldier->ShouldBecomeRagdoll(), c.ragdoll) << c.destroyMode << " " << c.weaponType;
    }
    // A class without kill effects always falls.
    cMachineGunAI* plain = Infantry("Soldier");
    ASSERT_NE(plain, nullptr);
    // The same mode hides a Bits body, so the missing Destruction key alone makes the difference
    // here.
    plain->SetDestroyMode(cBaseEntity::DESTROY_MACHINE_GUN);
    EXPECT_TRUE(plain->ShouldBecomeRagdoll());

    // Killed by a machine gun, the body goes: no actor, nothing shown.
    cMachineGunAI* hidden = Infantry("Bits");
    ASSERT_NE(hidden, nullptr);
    hidden->SetDestroyMode(cBaseEntity::DESTROY_MACHINE_GUN);
    SendKill(*hidden, false, 0.0f);
    Deliver();
    ASSERT_EQ(hidden->GetLifeState(), cBaseEntity::LIFE_DEAD);
    EXPECT_EQ(hidden->GetActor(), nullptr);
    EXPECT_EQ(hidden->GetVisibleBitmask(), 0u);
}

// One death cry for a squad dying at once; the next only once the die timer has run out.
TEST_F(InfantryDeath, TheDieSoundWaitsForTheSharedTimer)
{
    cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
    ASSERT_NE(settings, nullptr);
    // The timers are global, so they are reset first; otherwise values from an earlier test could
    // stand in for the ones read from the settings.
    InfantrySoundTimers() = cInfantrySoundTimers{};
    LoadInfantrySoundTimers(*settings);
    EXPECT_FLOAT_EQ(InfantrySoundTimers().mDie, 1.0f) << "a level starts with the timer running";
    EXPECT_FLOAT_EQ(InfantrySoundTimers().mAttack, 0.0f) << "absent: 0";
    // A value that differs from the 1 in SETTINGS shows whether the second load reads the setting
    // again: 5 has to survive.
    InfantrySoundTimers().mDieDefault = 5.0f;
    LoadInfantrySoundTimers(*settings);
    EXPECT_FLOAT_EQ(InfantrySoundTimers().mDieDefault, 5.0f) << "read once a run";
    // Back to 1 before the kills, because the waits of 21 ticks below are meant for the short
    // timer.
    InfantrySoundTimers().mDieDefault = 1.0f;

    // The recorder is shared, so its earlier on or off state is kept and put back at the end.
    const bool recording = VRecorder::IsEnabled();
    VRecorder::SetEnabled(true);
    VRecorder::Clear();
    cMachineGunAI* squad[4] = {Infantry("Soldier"), Infantry("Soldier"), Infantry("Soldier"), Infantry("Soldier")};
    for (cMachineGunAI* soldier : squad)
        ASSERT_NE(soldier, nullptr);
    SendKill(*squad[0], false, 0.0f);
    Deliver();
    EXPECT_EQ(DieSounds(), 0) << "the timer still runs";
    for (int step = 0; step < 21; ++step)
        TickInfantrySoundTimers();
    // Both kills are sent before a single Deliver, so the two deaths meet the same expired timer.
    // The first cry starts it again and the second soldier dies silently.
    SendKill(*squad[1], false, 0.0f);
    SendKill(*squad[2], false, 0.0f);
    Deliver();
    EXPECT_EQ(DieSounds(), 1);
    for (int step = 0; step < 21; ++step)
        TickInfantrySoundTimers();
    SendKill(*squad[3], false, 0.0f);
    Deliver();
    // The log isn't cleared between kills, so the count is a running total: one cry from the pair
    // and one from the last soldier.
    EXPECT_EQ(DieSounds(), 2);
    VRecorder::Clear();
    VRecorder::SetEnabled(recording);
}

// A script's animation list waits while its soldier is inactive, keeping its place.
TEST_F(InfantryDeath, TheScriptedListWaitsWhileTheSoldierIsInactive)
{
    cMachineGunAI* soldier = Infantry("Soldier");
    ASSERT_NE(soldier, nullptr);
    // The 0.1 keeps the first entry short enough to end within the 10 steps used below, so staying
    // on 46 while inactive can't be put down to a long animation.
    soldier->AddAnimation(46, 0.1f, 2.0f);
    soldier->AddAnimation(2, 0.0f, 1.0f);
    cAnimationSequenceSetComponent* list = soldier->GetAnimationList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mEntries[1].mDuration, -999.0f) << "a time of 0 plays the animation out";
    soldier->StartAnimation(false);
    EXPECT_EQ(soldier->GetAnimState(), 46);
    soldier->SetActive(false);
    Steps(10);
    EXPECT_EQ(soldier->GetAnimState(), 46) << "held while inactive";
    EXPECT_EQ(soldier->GetAnimationList(), list);
    soldier->SetActive(true);
    // The same number of steps that changed nothing while inactive is now enough to reach the
    // second entry, which shows that the list resumed.
    EXPECT_GE(StepsUntil([&] { return soldier->GetAnimState() == 2; }, 10), 0);
}
