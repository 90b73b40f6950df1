// Each unit type's answer to its model being shown or hidden: the pose a shown model needs, the
// tank's gunner and the train's plain attached entities following the model; a train and a
// soldier switched off and on.
#include "ground/TankDriverFixture.h"

#include "ai/ground/cArtilleryAI.h"
#include "ai/ground/cCritterAI.h"
#include "ai/ground/cMachineGunAI.h"
#include "ai/ground/cTrainAI.h"
#include "entities/cObjectCarryingTheUnitComponent.h"
#include "MyGameManager.h"
#include "player/cPlayer.h"
#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisAnimConfig_cl.h"
#include "Vision/VisBaseEntity_cl.h"

#include <gtest/gtest.h>

namespace
{
class UnitModelHooks : public TankDriverFixture
{
protected:
    // A model with one bone, so that it has a skeleton to pose.
    static VSmartPtr<VDynamicMesh> BonedMesh(const char* path)
    {
        VModelInfo model;
        model.mPath = path;
        model.mBoxMax = VisVector_cl(10.0f, 5.0f, 5.0f);
        VModelBone bone;
        bone.mName = "turret";
        model.mBones.push_back(bone);
        return VSmartPtr<VDynamicMesh>(new VDynamicMesh(path, model));
    }

    cAiUnit* Unit(const char* className)
    {
        cUnitDesc desc;
        desc.className = className;
        desc.position = VisVector_cl(100.0f, 0.0f, 0.0f);
        return Live(desc);
    }

    // The model taken out of view and back; answers whether the unit was told both.
    static void HideAndShow(cAiUnit& unit)
    {
        unit.SetVisibleBitmask(0);
        unit.RefreshModelShown();
        EXPECT_FALSE(unit.IsModelShown());
        unit.SetVisibleBitmask(0xFFFFFFFFu);
        unit.RefreshModelShown();
        EXPECT_TRUE(unit.IsModelShown());
    }
};
}  // namespace

// Infantry, critters and guns lose their pose with an old model; shown again, they have one.
TEST_F(UnitModelHooks, AShownModelGetsItsSkeletalPoseBack)
{
    for (const char* className : {"cMachineGunAI", "cCritterAI", "cArtilleryAI"})
    {
        SCOPED_TRACE(className);
        cAiUnit* unit = Unit(className);
        ASSERT_NE(unit, nullptr);
        VSmartPtr<VDynamicMesh> mesh = BonedMesh("test_hooks_figure.model");
        unit->SetMesh(mesh.GetPtr());
        unit->SetAnimConfig(nullptr);
        HideAndShow(*unit);
        ASSERT_NE(unit->GetAnimConfig(), nullptr);
        EXPECT_EQ(unit->GetAnimConfig()->GetSkeleton(), mesh->GetSkeleton());
    }
}

// The gunner hides with the tank's model and shows with it, and with the crew; a dead tank's
// model gets no pose.
TEST_F(UnitModelHooks, TheTanksGunnerFollowsItsModelAndOnlyALivingTankGetsAPose)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    ASSERT_TRUE(tank->SetVariable("mGunnerType", "infantry_us_crew"));
    VSmartPtr<VDynamicMesh> mesh = BonedMesh("test_hooks_tank.model");
    tank->SetMesh(mesh.GetPtr());
    tank->FindTurretBones();
    tank->CreateGunner();
    tank->RefreshModelShown();
    ASSERT_NE(tank->GetGunnerEntity(), nullptr);
    EXPECT_NE(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u);

    tank->SetActive(false);   // takes the model away
    EXPECT_FALSE(tank->IsModelShown());
    EXPECT_EQ(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u);

    // Given back as the activation gives it (the model file's mesh): pose and gunner return.
    tank->SetActive(true);
    tank->SetMesh(mesh.GetPtr());
    tank->RefreshModelShown();
    EXPECT_NE(tank->GetAnimConfig(), nullptr);
    EXPECT_NE(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u);

    // The crew figure a soldier climbing in or out shows or hides is that gunner.
    tank->SetCrewVisible(false);
    EXPECT_EQ(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u);
    tank->SetCrewVisible(true);
    EXPECT_NE(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u);

    tank->SetLifeState(cAiUnit::LIFE_DEAD);
    tank->SetVisibleBitmask(0);
    tank->RefreshModelShown();
    tank->SetAnimConfig(nullptr);
    tank->SetVisibleBitmask(0xFFFFFFFFu);
    tank->RefreshModelShown();
    EXPECT_EQ(tank->GetAnimConfig(), nullptr) << "a wreck is not posed";
    EXPECT_EQ(tank->GetGunnerEntity()->GetVisibleBitmask(), 0u) << "nor manned";
}

// Off, a train car has neither body nor model and its plain attached entity hides; on again,
// the body is rebuilt where the car stands and, with the model, the entity shows.
TEST_F(UnitModelHooks, ATrainCarSwitchedOffLosesModelAndBodyAndGetsThemBack)
{
    auto* car = dynamic_cast<cTrainAI*>(Unit("cTrainAI"));
    ASSERT_NE(car, nullptr);
    VSmartPtr<VDynamicMesh> mesh = BonedMesh("test_hooks_car.model");
    car->SetMesh(mesh.GetPtr());
    car->RefreshModelShown();
    if (!car->GetActor())
        car->LoadPhysics();
    ASSERT_NE(car->GetActor(), nullptr);
    auto* lamp = Create<VisBaseEntity_cl>("VisBaseEntity_cl", car->GetPosition());
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(lamp->AttachToParent(car));

    car->SetActive(false);
    EXPECT_EQ(car->GetActor(), nullptr);
    EXPECT_EQ(car->GetMesh(), nullptr);
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0u);

    car->SetActive(true);
    EXPECT_NE(car->GetActor(), nullptr) << "the body is rebuilt";
    car->SetMesh(mesh.GetPtr());   // the test model has no file to come back from
    car->RefreshModelShown();
    EXPECT_EQ(lamp->GetVisibleBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(car->GetActor()->GetPosition().x, car->GetPosition().x);
}

// A soldier switched off keeps no body and his records wait; on again, the body is back.
TEST_F(UnitModelHooks, ASoldierSwitchedOffLeavesHisBodyAndHisRecordsWait)
{
    auto* soldier = dynamic_cast<cMachineGunAI*>(Soldier());
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->GetActor(), nullptr);
    soldier->SetActive(false);
    EXPECT_EQ(soldier->GetActor(), nullptr);
    EXPECT_FALSE(soldier->HasAnimationComponent());
    soldier->SetActive(true);
    ASSERT_NE(soldier->GetActor(), nullptr);
    EXPECT_TRUE(soldier->GetActor()->IsKinematic()) << "a living soldier's body is placed by his driver";
}

// A tank whose body is rebuilt (after a drop or a change of carrier) looks far down for the
// ground again at its next probe.
TEST_F(UnitModelHooks, ARebuiltTankBodyProbesFarDownAgain)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cTankDriver* driver = tank->GetTankDriver();
    RouteTo(*driver, {VisVector_cl(600.0f, 0.0f, 0.0f)});
    Drive(*driver, 40);
    ASSERT_FALSE(driver->IsFirstProbePending()) << "the drive probed already";
    tank->ReloadPhysics();
    EXPECT_TRUE(driver->IsFirstProbePending());
}

// A unit turned toward a point turns its controlling player's camera with it.
TEST_F(UnitModelHooks, FacingAPointTurnsTheControllingPlayersCameraAlong)
{
    cTankAI* tank = MakeTank("TankTest");
    ASSERT_NE(tank, nullptr);
    cPlayer* player = MyGameManager::GlobalManager().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The player drives the tank from the level's start, which puts its camera on it.
    player->SetRole(cPlayer::ROLE_DRIVER);
    player->SetControlledUnit(tank);
    player->Init();
    cPlayerTPSGameCamera* camera = player->GetTPSCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->GetUnit(), tank);
    const float before = camera->GetLookYaw();
    tank->FacePoint(tank->GetPosition() + VisVector_cl(0.0f, 500.0f, 0.0f));
    EXPECT_NEAR(camera->GetLookYaw(), 90.0f, 0.5f);
    EXPECT_NE(camera->GetLookYaw(), before);
    MyGameManager::GlobalManager().ClearPlayers();
}

// A unit an object carries stands at its offset in the carrier's frame each step and dies on
// every peer when the carrier dies; the record then goes.
TEST_F(UnitModelHooks, AUnitCarriedByAnObjectRidesAtItsOffsetAndDiesWithIt)
{
    cTankAI* carrier = MakeTank("TankTest", VisVector_cl(200.0f, 100.0f, 0.0f));
    cAiUnit* rider = Soldier();
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(rider, nullptr);
    VisMatrix3x3_cl quarterTurn;
    quarterTurn.SetEuler(90.0f, 0.0f, 0.0f);
    carrier->SetRotation(quarterTurn);
    auto& manager = tComponentManager2<cObjectCarryingTheUnitComponent>::Instance();
    const uint32_t before = manager.GetCount();
    cObjectCarryingTheUnitComponent* record = manager.Add(rider);
    ASSERT_NE(record, nullptr);
    record->mCarrier.Set(carrier);
    record->mLocalOffset = VisVector_cl(50.0f, 0.0f, 30.0f, 1.0f);

    record->Update(0.05f);
    // The offset along the carrier's turned forward axis.
    EXPECT_NEAR(rider->GetPosition().x, 200.0f, 0.01f);
    EXPECT_NEAR(rider->GetPosition().y, 150.0f, 0.01f);
    EXPECT_NEAR(rider->GetPosition().z, 30.0f, 0.01f);

    carrier->SetLifeState(cAiUnit::LIFE_DEAD);
    record->Update(0.05f);
    EXPECT_EQ(manager.GetCount(), before) << "the record went with the carrier";
    Steps(5);
    EXPECT_LE(rider->GetHP(), 0.0f) << "killed through the network's hit points";
    EXPECT_FALSE(rider->IsAlive());
}
