// A land vehicle's wreck taking its model's shape, its attack animation from either weapon
// set, and its model leaving and coming back with its activity.
#include "ground/TankDriverFixture.h"

#include "MyGameManager.h"
#include "ai/units/cUnitWeapons.h"
#include "core/cSettingsDatabase.h"
#include "core/cTempDataDirectory.h"
#include "core/cZipLoadTask.h"
#include "entities/cDamageInfo.h"
#include "weapons/cWeapon.h"

#include "Physics/vPhysXActor.h"
#include "Physics/VisPhysicsRaycastBase_cl.h"
#include "Physics/vPhysXModule.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"

#include <cstring>
#include <vector>

namespace
{
constexpr const char* WRECK_SETTINGS = R"(
WreckTank.mSpeedMax = 10
WreckTank.mBBoxScale = 0.5/0.5/0.5
WreckTank.Destruction = TankBits
WreckTank.mExplodeVelocityAddonMin = 0/0/300
WreckTank.mExplodeVelocityAddonMax = 0/0/300
TankBits_MG.mUseFixModel = 0
TankBits_Rocket.mUseFixModel = 1
PlainTank.mSpeedMax = 10
WreckBoat.mSpeedMax = 10
WreckBoat.mWaterUnit = 1
WreckBoat.Destruction = TankBits
LooseTank.mSpeedMax = 10
LooseTank.Destruction = TankBits
LooseTank.mFixModelWithPhysics = 0
)";

constexpr const char* HULL = "data\\hull.Model";

class TankWreck : public TankDriverFixture
{
protected:
    void SetUp() override
    {
        TankDriverFixture::SetUp();
        if (HasFatalFailure())
            return;
        cSettingsDatabase* settings = MyGameManager::GlobalManager().GetSettings();
        ASSERT_NE(settings, nullptr);
        settings->LoadText(WRECK_SETTINGS, std::strlen(WRECK_SETTINGS), "wreck settings");
        // The table is read once; the scratch folder may go with this scope.
        const cTempDataDirectory data;
        data.Write("data\\models.json", R"({"models":[
            {"path":"data\\hull.Model","boundingBox":{"min":[-200,-100,0],"max":[200,100,200]},
             "bones":[{"name":"base","position":[0,0,0]},{"name":"turret","position":[0,0,150],"parent":0}]}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    }

    void TearDown() override
    {
        VModelTable::Global().Clear();
        TankDriverFixture::TearDown();
    }

    // A tank of the class on the hull model, its box body built from that model.
    cTankAI* HullTank(const char* settingsKey)
    {
        cTankAI* tank = MakeTank(settingsKey);
        if (!tank)
            return nullptr;
        tank->SetModelFileName(HULL);
        if (!tank->SetMeshFromModelFile())
            return nullptr;
        (void)tank->CreateRigidBody();
        tank->LoadPhysics();
        return tank;
    }

    static void LastHitBy(cTankAI& tank, int32_t weaponType)
    {
        cDamageInfo damage;
        damage.mWeaponType = weaponType;
        tank.OnHit(damage, 0.0f);
    }

    // Whether the body reaches 150 ahead of the tank's centre: the hull model's box does (it
    // is 400 long), the class's half-scaled box does not.
    static bool ReachesHullEnd(const cTankAI& tank)
    {
        const vPhysXActor* actor = tank.GetActor();
        if (!actor)
            return false;
        const VisVector_cl at = actor->GetPosition();
        std::vector<VisPhysicsHit_cl> hits;
        return actor->RaycastShapes(VisVector_cl(at.x + 150.0f, at.y, at.z + 1000.0f),
                                    VisVector_cl(at.x + 150.0f, at.y, at.z - 1000.0f), hits) > 0;
    }

};
}  // namespace

// The class's kill effect for the last damage must keep a fix model with physics, on land,
// for a body that is still a plain box.
TEST_F(TankWreck, TheWreckShapeFollowsTheKillEffectTheFixModeAndTheBody)
{
    struct cCase
    {
        const char* mClass;
        int32_t mWeaponType;
        int mGeometry;
        bool mTakes;
    };
    const cCase cases[] = {
        {"WreckTank", WEAPON_ROCKET, cPhysXRigidBody::GEOM_BOX, true},
        {"WreckTank", WEAPON_FLAK, cPhysXRigidBody::GEOM_BOX, true},
        {"WreckTank", WEAPON_MACHINE_GUN, cPhysXRigidBody::GEOM_BOX, false},
        {"PlainTank", WEAPON_MACHINE_GUN, cPhysXRigidBody::GEOM_BOX, true},
        {"WreckBoat", WEAPON_ROCKET, cPhysXRigidBody::GEOM_BOX, false},
        {"LooseTank", WEAPON_ROCKET, cPhysXRigidBody::GEOM_BOX, false},
        {"WreckTank", WEAPON_ROCKET, cPhysXRigidBody::GEOM_CUSTOM_MESH, false},
        {"WreckTank", WEAPON_ROCKET, cPhysXRigidBody::GEOM_RENDER_MODEL, false},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mClass << " weapon " << c.mWeaponType << " geometry " << c.mGeometry);
        cTankAI* tank = HullTank(c.mClass);
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(tank->GetRigidBody(), nullptr);
        tank->GetRigidBody()->mGeometry = c.mGeometry;
        LastHitBy(*tank, c.mWeaponType);
        EXPECT_EQ(tank->TakesWreckShape(), c.mTakes);
    }
}

// Not cooked yet: the shape is asked for and the wreck keeps its box until it comes, then
// takes the model's shape and is launched again. Cooked already: the shape changes at death.
TEST_F(TankWreck, TheWreckTakesItsModelsShapeAtOnceOrWhenItsShapeIsRead)
{
    auto* module = dynamic_cast<vPhysXModule*>(MyGameManager::GlobalManager().GetPhysicsModule());
    ASSERT_NE(module, nullptr);
    for (const bool cooked : {false, true})
    {
        SCOPED_TRACE(cooked ? "cooked" : "not cooked");
        cTankAI* tank = HullTank("WreckTank");
        ASSERT_NE(tank, nullptr);
        ASSERT_FALSE(ReachesHullEnd(*tank)) << "the living tank has the class's box";
        VString id;
        if (!tank->FindCookedShapeGroup(id) && cooked)
        {
            ASSERT_NE(module->AddShapeGroup(id.AsChar(), std::vector<vPhysXShapeDesc>(1)), nullptr);
        }
        LastHitBy(*tank, WEAPON_ROCKET);
        const int pending = cZipLoadTask::Instance().GetPendingCount();

        SendKill(*tank, false, 0.0f);
        Deliver();
        ASSERT_FALSE(tank->IsAlive());
        EXPECT_EQ(tank->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_RENDER_MODEL);
        EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + (cooked ? 0 : 1));
        EXPECT_EQ(ReachesHullEnd(*tank), cooked);
        if (cooked)
            continue;

        ZipLoadRequest arrived;
        arrived.name = id;
        arrived.kind = cTankAI::LOAD_KIND_WRECK_SHAPE;
        tank->OnEntityEvent(&arrived);
        EXPECT_TRUE(ReachesHullEnd(*tank));
        ASSERT_NE(tank->GetActor(), nullptr);
        EXPECT_FALSE(tank->GetActor()->IsKinematic());
        // 300 up from the class, 5 more for a rocket, on a body that started at rest.
        EXPECT_NEAR(tank->GetActor()->GetLinearVelocity().z, 305.0f, 1.0f) << "launched again";
    }
}

// A shape that comes too late changes nothing: the tank lives again, or its wreck sinks.
TEST_F(TankWreck, ALateShapeLeavesALivingTankAndASinkingWreckAlone)
{
    ZipLoadRequest arrived;
    arrived.kind = cTankAI::LOAD_KIND_WRECK_SHAPE;

    cTankAI* respawned = HullTank("WreckTank");
    ASSERT_NE(respawned, nullptr);
    LastHitBy(*respawned, WEAPON_ROCKET);
    SendKill(*respawned, false, 0.0f);
    Deliver();
    respawned->Respawn(respawned->GetPosition(), VisMatrix3x3_cl());
    ASSERT_TRUE(respawned->IsAlive());
    respawned->OnEntityEvent(&arrived);
    EXPECT_TRUE(respawned->IsFrozen()) << "the driver still places it";

    cTankAI* sinking = HullTank("WreckTank");
    ASSERT_NE(sinking, nullptr);
    LastHitBy(*sinking, WEAPON_ROCKET);
    SendKill(*sinking, false, 0.0f);
    Deliver();
    ASSERT_GT(StepsUntil([&] { return sinking->IsWreckSettled(); }, 400), 0);
    ASSERT_NE(sinking->GetActor(), nullptr);
    const bool frozen = sinking->IsFrozen();
    sinking->OnEntityEvent(&arrived);
    EXPECT_FALSE(ReachesHullEnd(*sinking)) << "the sinking wreck keeps its box";
    EXPECT_EQ(sinking->IsFrozen(), frozen);
}

// Either the selected primary or the selected secondary weapon firing starts "attack".
TEST_F(TankWreck, EitherWeaponSetFiringStartsTheAttackAnimation)
{
    struct cCase
    {
        bool mPrimary;
        bool mFiring;
        const char* mAnimation;
    };
    for (const cCase& c : {cCase{true, true, "attack"}, cCase{false, true, "attack"}, cCase{false, false, "idle"}})
    {
        SCOPED_TRACE(testing::Message() << (c.mPrimary ? "primary" : "secondary") << (c.mFiring ? " firing" : ""));
        cTankAI* tank = MakeTank("TankTest");
        ASSERT_NE(tank, nullptr);
        tank->ThinkAlive();
        ASSERT_STREQ(tank->GetPlayedAnimation().AsChar(), "idle");
        cWeapon weapon(tank, "TankTestGun");
        if (c.mFiring)
            weapon.AttackTarget(nullptr, false);
        cWeaponSet& set = tank->GetWeapons().GetSet(c.mPrimary);
        cWeapon* const selected = set.mSelectedWeapons[0];
        set.mSelectedWeapons[0] = &weapon;
        tank->ThinkAlive();
        set.mSelectedWeapons[0] = selected;
        EXPECT_STREQ(tank->GetPlayedAnimation().AsChar(), c.mAnimation);
    }
}

// Switched off, the tank has no model and no body; switched on, the model comes back from its
// file with its bones and the body is built again where the tank stands. A model the table does
// not know stays away.
TEST_F(TankWreck, TheModelLeavesWithActivityAndComesBackFromItsFile)
{
    cTankAI* tank = HullTank("PlainTank");
    ASSERT_NE(tank, nullptr);
    tank->FindTurretBones();
    ASSERT_NE(tank->GetAnimConfig(), nullptr);

    ASSERT_NE(tank->GetActor(), nullptr);
    tank->SetActive(false);
    EXPECT_EQ(tank->GetMesh(), nullptr);
    EXPECT_EQ(tank->GetActor(), nullptr) << "an inactive tank blocks nothing";
    EXPECT_EQ(tank->GetAnimConfig(), nullptr) << "the bones go with the model";
    EXPECT_EQ(tank->GetAnimationControl(), nullptr);

    const VisVector_cl moved(tank->GetPosition().x + 200.0f, tank->GetPosition().y, tank->GetPosition().z);
    tank->SetPosition(moved);
    tank->SetActive(true);
    ASSERT_TRUE(tank->IsActive());
    ASSERT_NE(tank->GetActor(), nullptr);
    EXPECT_NEAR(tank->GetActor()->GetPosition().x, moved.x, 1.0f) << "the body follows the entity";
    ASSERT_NE(tank->GetMesh(), nullptr);
    EXPECT_STREQ(tank->GetMesh()->GetFilename(), HULL);
    ASSERT_NE(tank->GetAnimConfig(), nullptr);
    ASSERT_NE(tank->GetTurret(0), nullptr);
    EXPECT_GE(tank->GetTurret(0)->mTurretBone, 0) << "the turret bone is found again";
    EXPECT_EQ(tank->GetBaseBone(), 0);

    cTankAI* unknown = MakeTank("PlainTank");
    ASSERT_NE(unknown, nullptr);
    unknown->SetModelFileName("data\\unlisted.Model");
    unknown->SetActive(false);
    unknown->SetActive(true);
    EXPECT_TRUE(unknown->IsActive());
    EXPECT_EQ(unknown->GetMesh(), nullptr);
}
