/*
 * Lights soldiers kept hidden for a fire and checks how they run, burn and die. The hand-made
 * soldiers are driven through cBurningInfantryManager: CollectSoldiers has to come first, as it
 * hides them and fills the list that Ignite then uses up. The outpost test starts the fire through
 * the level instead, by taking the barn's hit points away. In both, a burn is a record in the
 * cDamagePerSecondManager singleton, found by its owner. The random generator and the list of live
 * effects are global too, so tests seed the one and compare counts of the other.
 */
#include "ai/units/OutpostAiFixture.h"
#include "ai/units/UnitLifeFixture.h"

#include "ai/ground/BurningInfantry.h"
#include "ai/units/cDamagePerSecond.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/cMersenneTwister.h"
#include "mission/ScriptNameLookup.h"

#include "Vision/VTransitionStateMachine.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/Vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// The whole file name has to match an entry of BURN_EFFECT_FILES, so the same file under another
// path does not count.
bool IsPlainBurnEffect(const VisParticleEffect_cl& effect)
{
    for (const char* file : BURN_EFFECT_FILES)
        if (std::string_view(effect.GetFileName()) == file)
            return true;
    return false;
}

// Counts over all live effects, whoever they belong to, so a caller compares two counts rather
// than expecting a fixed number.
int CountPlainBurnEffects()
{
    int count = 0;
    for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
        if (const VisParticleEffect_cl* effect = VisParticleEffect_cl::GetLive(i); effect && IsPlainBurnEffect(*effect))
            ++count;
    return count;
}

bool EndsWithText(std::string_view text, std::string_view tail)
{
    // The length test has to come first: for a text shorter than the tail the subtraction would
    // wrap around and substr would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

class BurningInfantryIgnite : public UnitLifeFixture
{
protected:
    BurningInfantryIgnite() : UnitLifeFixture("") {}

    // The object key is what lets CollectSoldiers find him. The result is null if the unit is not
    // of the expected type, so callers check it before use.
    cMachineGunAI* Listed(float x)
    {
        cUnitDesc desc;
        desc.className = "cMachineGunAI";
        desc.objectKey = cBurningInfantryManager::BURNING_INFANTRY_NAME;
        desc.position = VisVector_cl(x, 0.0f, 0.0f);
        return dynamic_cast<cMachineGunAI*>(Live(desc));
    }
};

class OutpostBurningSoldiers : public OutpostAiFixture
{
protected:
    static cBaseEntity* Named(const char* key)
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            auto* entity = dynamic_cast<cBaseEntity*>(Vision::Game().GetEntity(i));
            if (entity && std::strcmp(entity->GetObjectKey(), key) == 0)
                return entity;
        }
        return nullptr;
    }

    // Finds the soldiers by the manager's name constant but without a manager, so it works before
    // the fire starts. The buffer holds MAX_SOLDIERS entries, and found entities of another type
    // are left out.
    static std::vector<cMachineGunAI*> BurningSoldiers()
    {
        cBaseEntity* found[cBurningInfantryManager::MAX_SOLDIERS] = {};
        int count = 0;
        (void)FindEntitiesByScriptNames64(cBurningInfantryManager::BURNING_INFANTRY_NAME, found, count);
        std::vector<cMachineGunAI*> soldiers;
        for (int i = 0; i < count; ++i)
            if (auto* soldier = dynamic_cast<cMachineGunAI*>(found[i]))
                soldiers.push_back(soldier);
        return soldiers;
    }

    // A soldier of the level that is not kept for the fire and stands active.
    static cMachineGunAI* OrdinarySoldier()
    {
        for (int i = 0; i < Vision::Game().GetEntityCount(); ++i)
        {
            auto* soldier = dynamic_cast<cMachineGunAI*>(Vision::Game().GetEntity(i));
            if (soldier && !soldier->IsBurningSoldier() && soldier->IsActive() && soldier->IsAlive())
                return soldier;
        }
        return nullptr;
    }
};
}

// Ignition takes no think along: the soldier is driven by his behaviour, driver and animation
// records and panics. His burn takes one random number, for its strength: a plain burn's fire
// lit first would take more and shift everything after it.
TEST_F(BurningInfantryIgnite, ASoldierRunsOnHisRecordsWithoutAThinkUntilTheFireKillsHim)
{
    cMachineGunAI* soldier = Listed(0.0f);
    ASSERT_NE(soldier, nullptr);
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    EXPECT_FALSE(soldier->HasAnimationComponent()) << "hidden soldiers do not animate";
    // Seeded after CollectSoldiers, so that the numbers drawn from here on belong to Ignite. The
    // second generator has the same seed and replays them one by one.
    cMersenneTwister::Global().Seed(7u);
    cMersenneTwister expected(7u);
    ASSERT_EQ(manager.Ignite(VisVector_cl(50.0f, 60.0f, 0.0f), nullptr), 1);
    // One number for the count and one for the fire's strength, nothing else.
    (void)expected.NextFloat();
    const float strength = expected.NextFloat();
    // Both generators give the same next number if Ignite drew exactly two; one draw more or less
    // would put them out of step.
    EXPECT_EQ(cMersenneTwister::Global().NextFloat(), expected.NextFloat());

    EXPECT_TRUE(soldier->HasFSMRecord());
    EXPECT_TRUE(soldier->HasDriverRecord());
    EXPECT_TRUE(soldier->HasAnimationComponent());
    EXPECT_TRUE(soldier->IsPanicking());
    for (int state : {cBaseEntity::LIFE_ALIVE, cBaseEntity::LIFE_DYING, cBaseEntity::LIFE_DEAD})
        EXPECT_FALSE(soldier->HasThinkRecord(state)) << state;

    const cDamagePerSecond* burn = cDamagePerSecondManager::Instance().FindByOwner(soldier);
    ASSERT_NE(burn, nullptr);
    EXPECT_FLOAT_EQ(burn->mTimeLeft, cBurningInfantryManager::BURN_SECONDS);
    // The draw scales the damage up from a base of 1: a draw of 0.5 gives 1 + 10 * 0.5 = 6 a
    // second.
    EXPECT_FLOAT_EQ(burn->mDamagePerSecond, 1.0f + 10.0f * strength);

    // The records keep him going while no think runs, until the fire kills him.
    const int steps = StepsUntil([soldier] { return soldier->GetLifeState() == cBaseEntity::LIFE_DEAD; }, 3000);
    // 60 steps of 0.05 seconds make up the three seconds, so a smaller count means the shield did
    // not hold.
    ASSERT_GE(steps, 60) << "no death inside the three shielded seconds";
    EXPECT_TRUE(soldier->HasThinkRecord(cBaseEntity::LIFE_DEAD)) << "the dead think again";
    EXPECT_FALSE(soldier->HasAnimationComponent()) << "the dead do not animate";
    EXPECT_FALSE(soldier->HasFSMRecord());
}

// A soldier who still has a fire keeps its effect; his fire becomes the burning soldier's.
TEST_F(BurningInfantryIgnite, AnExistingFireIsKeptAndMadeEndless)
{
    cMachineGunAI* soldier = Listed(0.0f);
    ASSERT_NE(soldier, nullptr);
    soldier->Burn(2.0f, 0.5f, true);
    const cDamagePerSecond* before = cDamagePerSecondManager::Instance().FindByOwner(soldier);
    ASSERT_NE(before, nullptr);
    // Taken before Ignite, because the record may be changed in place and could not show the old
    // effect afterwards.
    const VisParticleEffect_cl* plain = before->mFireEffect.GetPtr();
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    ASSERT_FALSE(soldier->IsActive());
    ASSERT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 1);
    const cDamagePerSecond* burn = cDamagePerSecondManager::Instance().FindByOwner(soldier);
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->mFireEffect.GetPtr(), plain);
    EXPECT_NE(burn->mFireLight.GetPtr(), nullptr);
    EXPECT_FLOAT_EQ(burn->mTimeLeft, cBurningInfantryManager::BURN_SECONDS);
    // Both times are reset, so no time from the first burn is left in the record.
    EXPECT_FLOAT_EQ(burn->mPreviousTimeLeft, cBurningInfantryManager::BURN_SECONDS);
    // No seed is set here, so the exact strength is unknown; 1 is the least that 1 + 10 * strength
    // gives for a draw of zero or more.
    EXPECT_GE(burn->mDamagePerSecond, 1.0f);
}

// Whoever hit the soldier before he was hidden gets nothing for his death by fire.
TEST_F(BurningInfantryIgnite, AnEarlierHitIsForgotten)
{
    cMachineGunAI* soldier = Listed(0.0f);
    ASSERT_NE(soldier, nullptr);
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.objectKey = "Guard";
    desc.team = "Player";
    desc.position = VisVector_cl(500.0f, 0.0f, 0.0f);
    cAiUnit* shooter = Live(desc);
    ASSERT_NE(shooter, nullptr);
    cDamageInfo hit;
    hit.mAttacker.Set(shooter);
    hit.mDamage = 1.0f;
    soldier->OnHit(hit, 0.0f);
    // Makes sure the hit was recorded; without it the final check for no attacker would prove
    // nothing.
    ASSERT_EQ(soldier->GetLastDamage().mAttacker.Get(), shooter);
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    ASSERT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 1);
    EXPECT_EQ(soldier->GetLastDamage().mAttacker.Get(), nullptr);
}

// Gone soldiers are skipped; fewer usable soldiers than wanted are all taken.
TEST_F(BurningInfantryIgnite, GoneSoldiersAreSkippedAndTheRestAllTaken)
{
    std::vector<cMachineGunAI*> soldiers;
    for (int i = 0; i < 5; ++i)
    {
        soldiers.push_back(Listed(100.0f * static_cast<float>(i)));
        ASSERT_NE(soldiers.back(), nullptr);
    }
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    ASSERT_EQ(manager.GetSoldiers().size(), 5u);
    // Destroyed after the list was filled, so the manager meets entries whose soldiers are gone.
    // The local vector still holds their old pointers, which is why the loop below visits just 1,
    // 3 and 4.
    Destroy(soldiers[0]);
    Destroy(soldiers[2]);
    cMersenneTwister::Global().Seed(5489u);
    // The fixed seed makes the drawn count repeatable. Five listed less two gone leaves three, and
    // all three are lit.
    EXPECT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 3);
    for (int i : {1, 3, 4})
        EXPECT_TRUE(soldiers[static_cast<size_t>(i)]->IsActive()) << i;
    EXPECT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 0) << "the list is used up";
}

// Infantry animate through their animation record while active and alive; in the level the
// barn's soldiers come out in their own flames, running and animating with no think at all,
// and burn to death.
TEST_F(OutpostBurningSoldiers, RunOutInTheBurningAnimationAndBurnToDeath)
{
    EnterPlay();
    const cMachineGunAI* guard = OrdinarySoldier();
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->HasAnimationComponent());
    const std::vector<cMachineGunAI*> soldiers = BurningSoldiers();
    ASSERT_EQ(soldiers.size(), 3u);
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_FALSE(soldier->HasAnimationComponent());

    cBaseEntity* barn = Named("Barn");
    ASSERT_NE(barn, nullptr);
    // Counted before the barn falls, as other fires may already burn in the level.
    const int plainBefore = CountPlainBurnEffects();
    barn->SendSetHPMessage(0.0f);
    // Waits up to 20 frames for the first soldier to come out. The effects are then counted as
    // soon as he is active, when a short-lived plain fire would still be there.
    ASSERT_TRUE(RunFramesUntil([&soldiers] { return soldiers.front()->IsActive(); }, 20));
    EXPECT_EQ(CountPlainBurnEffects(), plainBefore) << "no plain fire, not even for a moment";
    for (const cMachineGunAI* soldier : soldiers)
    {
        const cDamagePerSecond* burn = cDamagePerSecondManager::Instance().FindByOwner(soldier);
        ASSERT_NE(burn, nullptr);
        const VisParticleEffect_cl* flames = burn->mFireEffect.GetPtr();
        ASSERT_NE(flames, nullptr);
        EXPECT_TRUE(EndsWithText(flames->GetFileName(), "soldier_flames.xml")) << flames->GetFileName();
    }
    // Taken once the soldiers are out, so the distance measured later is their own running and not
    // a move made when they were activated.
    std::vector<VisVector_cl> starts;
    for (const cMachineGunAI* soldier : soldiers)
        starts.push_back(soldier->GetPosition());
    for (int frame = 0; frame < 8; ++frame)
        RunFrame();
    for (size_t i = 0; i < soldiers.size(); ++i)
    {
        const cMachineGunAI* soldier = soldiers[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(soldier->IsAlive());
        EXPECT_FALSE(soldier->HasThinkRecord(cBaseEntity::LIFE_ALIVE));
        ASSERT_NE(soldier->GetTransitionStateMachine(), nullptr);
        EXPECT_NE(soldier->GetAnimState(), 0);
        EXPECT_EQ(soldier->GetShownAnimState(), soldier->GetAnimState()) << "the animation reached the skeleton";
        const VisVector_cl now = soldier->GetPosition();
        // Height is left out, so settling onto the ground does not count as running.
        EXPECT_GT(std::hypot(now.x - starts[i].x, now.y - starts[i].y), 1.0f) << "he runs";
    }
    ASSERT_TRUE(RunFramesUntil(
        [&soldiers] {
            for (const cMachineGunAI* soldier : soldiers)
                if (soldier->IsAlive())
                    return false;
            return true;
        },
        400));
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_FALSE(soldier->HasAnimationComponent());
}
