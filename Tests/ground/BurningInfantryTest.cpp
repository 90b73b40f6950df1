/*
 * Spawns soldiers under the key cBurningInfantryManager looks for, has the manager collect them,
 * then ignites at a point and reads the effect back from the soldiers. The order matters:
 * CollectSoldiers lists what is already spawned, and Ignite draws on that list. The number of
 * soldiers per ignition comes from the global random generator, so the list test seeds it and
 * checks ranges instead of one fixed count. The burn test follows one soldier through time and
 * also looks at the light its fire carries.
 */
#include "ai/units/UnitLifeFixture.h"

#include "ai/ground/BurningInfantry.h"
#include "ai/units/cDamagePerSecond.h"
#include "ai/ground/cMachineGunAI.h"
#include "core/cMersenneTwister.h"

#include "Vision/VisLightSource_cl.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class BurningInfantry : public UnitLifeFixture
{
protected:
    BurningInfantry() : UnitLifeFixture("") {}

    // Spawns the soldiers 100 units apart along x, so index i starts at x = 100 * i and a move to
    // the fire shows. The vector keeps spawn order, which the tests compare with the order of
    // ignition.
    std::vector<cMachineGunAI*> Hidden(int count)
    {
        std::vector<cMachineGunAI*> soldiers;
        for (int i = 0; i < count; ++i)
        {
            cUnitDesc desc;
            desc.className = "cMachineGunAI";
            desc.objectKey = cBurningInfantryManager::BURNING_INFANTRY_NAME;
            desc.position = VisVector_cl(100.0f * static_cast<float>(i), 0.0f, 0.0f);
            soldiers.push_back(dynamic_cast<cMachineGunAI*>(Live(desc)));
            EXPECT_NE(soldiers.back(), nullptr);
        }
        return soldiers;
    }

    static int CountActive(const std::vector<cMachineGunAI*>& soldiers)
    {
        int active = 0;
        for (const cMachineGunAI* soldier : soldiers)
            active += soldier->IsActive() ? 1 : 0;
        return active;
    }
};
}

// Ten listed soldiers: each ignition takes the next 4 to 8 of them, in list order, and
// places them at the fire.
TEST_F(BurningInfantry, IgnitionsUseTheListFromItsStart)
{
    std::vector<cMachineGunAI*> soldiers = Hidden(10);
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    ASSERT_EQ(manager.GetSoldiers().size(), 10u);
    EXPECT_EQ(CountActive(soldiers), 0);
    for (const cMachineGunAI* soldier : soldiers)
        EXPECT_TRUE(soldier->IsBurningSoldier());

    // The list is collected once and reused for all three seeds, so the soldiers are switched off
    // again before each round. Seeding just before Ignite makes its draw repeatable.
    for (uint32_t seed : {1u, 7u, 5489u})
    {
        SCOPED_TRACE(seed);
        for (cMachineGunAI* soldier : soldiers)
            soldier->SetActive(false);
        cMersenneTwister::Global().Seed(seed);
        const VisVector_cl fire(500.0f, 600.0f, 0.0f);
        const int first = manager.Ignite(fire, nullptr);
        EXPECT_GE(first, 4);
        EXPECT_LE(first, 8);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(soldiers[static_cast<size_t>(i)]->IsActive(), i < first) << i;
        EXPECT_NEAR(soldiers[0]->GetPosition().x, fire.x, 1e-3f);
        EXPECT_NEAR(soldiers[0]->GetPosition().y, fire.y, 1e-3f);
        const int second = manager.Ignite(fire, nullptr);
        // Comparing with the minimum says second <= 10 - first. After first = 8 two soldiers are
        // left, so second must be 2; after first = 4 six are left and it lies between 4 and 6.
        EXPECT_EQ(second, std::min(10 - first, second));
        EXPECT_GE(second, std::min(4, 10 - first));
        EXPECT_EQ(CountActive(soldiers), first + second);
    }
}

// A burning soldier is invulnerable for its first 3 seconds, burns afterwards and is worth
// no points.
TEST_F(BurningInfantry, ABurningSoldierIsShieldedThenBurnsForNoScore)
{
    std::vector<cMachineGunAI*> soldiers = Hidden(1);
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    // The draw of 4 to 8 is capped by the list, so one listed soldier gives 1.
    ASSERT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 1);
    cMachineGunAI& soldier = *soldiers[0];
    EXPECT_TRUE(soldier.HasInvulnerableRecord());
    EXPECT_TRUE(soldier.IsBurning());
    EXPECT_EQ(soldier.GetScoreValue(), 0.0f);
    // A soft white glow of radius 10 goes with him, and goes out with the burn.
    const cDamagePerSecond* burn = cDamagePerSecondManager::Instance().FindByOwner(&soldier);
    ASSERT_NE(burn, nullptr);
    const VisLightSource_cl* glow = burn->mFireLight.GetPtr();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetType(), 1);
    EXPECT_FLOAT_EQ(glow->GetRadius(), 10.0f);
    EXPECT_FLOAT_EQ(glow->GetMultiplier(), 0.7f);
    EXPECT_EQ(glow->GetColor(), VColorRef(255, 255, 255, 255));
    EXPECT_FALSE(glow->GetUseCorona());
    EXPECT_EQ(glow->GetParent(), &soldier);
    // Counted while the glow is alive, so removing the burn must lower it by exactly one.
    const int lights = VisLightSource_cl::GetLiveCount();
    const float full = soldier.GetHP();
    Steps(50);    // 2.5 s
    EXPECT_EQ(soldier.GetHP(), full) << "nothing burns through the first 3 seconds";
    // At 0.05 s a step this reaches 5.5 s in all, well past the shield.
    Steps(60);
    EXPECT_LT(soldier.GetHP(), full);
    soldier.RemoveDamagePerSecond();
    EXPECT_EQ(VisLightSource_cl::GetLiveCount(), lights - 1) << "the glow goes out with the fire";
}

// A level without such soldiers leaves the list empty and ignites nobody.
TEST_F(BurningInfantry, WithoutListedSoldiersNothingIgnites)
{
    cUnitDesc desc;
    desc.className = "cMachineGunAI";
    desc.objectKey = "Guard";
    cAiUnit* guard = Live(desc);
    ASSERT_NE(guard, nullptr);
    cBurningInfantryManager manager;
    manager.CollectSoldiers();
    EXPECT_TRUE(manager.GetSoldiers().empty());
    EXPECT_EQ(manager.Ignite(VisVector_cl(0.0f, 0.0f, 0.0f), nullptr), 0);
    EXPECT_TRUE(guard->IsActive());
}
