#include "ai/UnitLifeFixture.h"

#include "ai/cBirthVehicle.h"
#include "ai/cMachineGunAI.h"
#include "entities/cEntityAttachment.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* SETTINGS = R"(
Soldier.EntityClass = Unit_Infantry
)";

class InfantryDeath : public UnitLifeFixture
{
protected:
    InfantryDeath() : UnitLifeFixture(SETTINGS) {}

    cMachineGunAI* Infantry()
    {
        auto* soldier = dynamic_cast<cMachineGunAI*>(Soldier());
        EXPECT_NE(soldier, nullptr);
        return soldier;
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
    for (const cCase c : {cCase{-1, true}, cCase{cBirthVehicle::STATE_BOARDING, false},
                          cCase{cBirthVehicle::STATE_RIDING, false}, cCase{cBirthVehicle::STATE_BORN, true}})
    {
        cMachineGunAI* soldier = Infantry();
        ASSERT_NE(soldier, nullptr);
        if (c.birthState >= 0)
        {
            ASSERT_TRUE(soldier->AddBirthVehicle());
            cBirthVehicle* birth = soldier->GetBirthVehicleRecord();
            ASSERT_NE(birth, nullptr);
            birth->mState = c.birthState;
        }
        EXPECT_EQ(soldier->ShouldBecomeRagdoll(), c.ragdoll) << c.birthState;
    }
}
