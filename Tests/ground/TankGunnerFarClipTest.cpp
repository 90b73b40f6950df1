// The figure riding a vehicle's turret vanishes at the level's far clip like the vehicle.
#include "ai/units/AiUnitTestSupport.h"

#include "MyGameManager.h"
#include "ai/ground/cTankAI.h"
#include "mission/cMission.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

#include <gtest/gtest.h>

namespace
{
// Sets a far clip distance on the running mission, crews a vehicle built from a single bone, and
// checks that its gunner figure reports the same distance. The settings group names a gunner
// model, so no gunner type has to be set on the unit.
constexpr const char* GUNNER_FAR_CLIP_SETTINGS = R"(
Crewed.EntityClass = Unit_LandVehicle
Crewed.mGunnerModel = crew
)";

class TankGunnerFarClip : public AiUnitFixture
{
protected:
    TankGunnerFarClip() : AiUnitFixture(GUNNER_FAR_CLIP_SETTINGS) {}
};
}

TEST_F(TankGunnerFarClip, TheGunnerTakesTheLevelsFarClip)
{
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    ASSERT_NE(mission, nullptr);
    // Set before the vehicle and its gunner exist, to a value that a default is unlikely to match.
    mission->mFarClipDistance = 2345.0f;
    cUnitDesc desc;
    desc.className = "cTankAI";
    desc.settingsKey = "Crewed";
    auto* tank = dynamic_cast<cTankAI*>(MakeUnit(desc));
    ASSERT_NE(tank, nullptr);
    VModelInfo model;
    model.mPath = "test_crewed_vehicle.model";
    VModelBone turret;
    turret.mName = "turret";
    model.mBones.push_back(turret);
    VSmartPtr<VDynamicMesh> mesh(new VDynamicMesh(model.mPath.AsChar(), model));
    tank->SetMesh(mesh.GetPtr());
    // Must come before CreateGunner: the figure rides a turret bone, and without one there is no
    // gunner.
    tank->FindTurretBones();
    tank->CreateGunner();
    VisBaseEntity_cl* gunner = tank->GetGunnerEntity();
    ASSERT_NE(gunner, nullptr);
    EXPECT_FLOAT_EQ(gunner->GetFarClipDistance(), 2345.0f);
    tank->ReleaseGunner();
}
