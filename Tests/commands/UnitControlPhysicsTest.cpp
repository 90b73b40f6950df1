// The script's collision and physics-removal controls on a unit with a physics body.
#include "ai/units/UnitLifeFixture.h"

#include "mission/cMission.h"

#include "Physics/vPhysXModule.h"

namespace
{
constexpr const char* SETTINGS = R"(
Tank.EntityClass = Unit_LandVehicle
Tank.mHP = 1000
)";

class UnitControlPhysics : public UnitLifeFixture
{
protected:
    UnitControlPhysics() : UnitLifeFixture(SETTINGS) {}

    // The outpost's fixtures in this program run without a physics module: one this test
    // installs goes again.
    void SetUp() override
    {
        mHadPhysics = vPhysXModule::GetInstance() != nullptr;
        UnitLifeFixture::SetUp();
    }
    void TearDown() override
    {
        UnitLifeFixture::TearDown();
        if (!mHadPhysics)
            vPhysXModule::Uninstall();
    }

    cAiUnit* Tank()
    {
        cUnitDesc desc;
        desc.className = "cTankAI";
        desc.settingsKey = "Tank";
        desc.scriptId = "probe_tank";
        desc.objectKey = "ProbeTank";
        desc.position = VisVector_cl(0.0f, 0.0f, 100.0f);
        cAiUnit* unit = Live(desc);
        if (unit && !unit->GetActor())
        {
            (void)unit->CreateRigidBody();
            unit->LoadPhysics();
        }
        return unit;
    }

    bool mHadPhysics = false;
};
}

// Collisions go off without keeping contacts and come back; a body the unit gave up comes
// back at once when it may no longer give it up.
TEST_F(UnitControlPhysics, CollisionsSwitchAndABodyComesBackWhenItMayNotGo)
{
    cAiUnit* tank = Tank();
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(tank->GetActor(), nullptr);
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);

    mission->TurnCollisionOn("probe_tank", 0);
    EXPECT_FALSE(tank->AreCollisionsOn());
    mission->TurnCollisionOn("probe_tank", 1);
    EXPECT_TRUE(tank->AreCollisionsOn());

    mission->SetUnitCanRemovePhysx("probe_tank", true);
    EXPECT_EQ(tank->GetCanRemovePhysics(), 1);
    tank->RemovePhysicsActor();
    ASSERT_EQ(tank->GetActor(), nullptr);
    mission->SetUnitCanRemovePhysx("probe_tank", false);
    EXPECT_EQ(tank->GetCanRemovePhysics(), -1);
    EXPECT_NE(tank->GetActor(), nullptr);
}
