/*
 * Tests how a cPhysXEntity gets from a model file name to a level-of-detail mesh, a rigid body and
 * a physics actor. What lies next to a model is told by a JSON model table, which the scene
 * fixture takes through ModelTable(). Create() gives an entity its model file and its settings
 * key; after that CreateRigidBody() makes the body and LoadPhysics() chooses its shapes and builds
 * the actor, in this order. ReloadPhysics() replaces the actor later. Configurations are shared by
 * key, so a field changed through GetEntityClass() can reach entities made afterwards.
 */
#include "entities/cPhysXEntity.h"

#include "entities/cPhysXEntityTestScene.h"

#include "MyGameManager.h"
#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "entities/EntityClassRegistry.h"
#include "entities/cEntityClass.h"

#include "Physics/vPhysXActor.h"
#include "Physics/vPhysXModule.h"
#include "Physics/vPhysXScene.h"
#include "Vision/VDynamicMesh.h"
#include "Vision/VModelTable.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Tank: every side file. Rock and the hut in a dotted folder: a collision model listed on
// its own, with a box of its own. Crate: nothing next to it.
constexpr const char* MODEL_TABLE = R"({"models":[
    {"path":"data\\a\\tank.Model","boundingBox":{"min":[-100,-200,0],"max":[100,200,150]},
     "sideFiles":["lodFar","lodMiddle","collision","physics"]},
    {"path":"data\\a\\rock.Model","boundingBox":{"min":[-80,-80,0],"max":[80,80,60]}},
    {"path":"data\\a\\rock_physx.Model","boundingBox":{"min":[-10,-10,0],"max":[10,10,20]}},
    {"path":"data\\b.v2\\hut.Model","boundingBox":{"min":[-40,-40,0],"max":[40,40,90]}},
    {"path":"data\\b_physx.Model","boundingBox":{"min":[-5,-5,0],"max":[5,5,9]}},
    {"path":"data\\a\\crate.Model","boundingBox":{"min":[0,-50,0],"max":[100,50,100]}}
]})";

constexpr const char* TANK = "data\\a\\tank.Model";
constexpr const char* ROCK = "data\\a\\rock.Model";
// The folder name has a dot in it, so a name cut at its first dot loses the file as well:
// "data\b.v2\hut.Model" becomes "data\b".
constexpr const char* HUT = "data\\b.v2\\hut.Model";
// The box runs from 0 to 100 in x and z but from -50 to 50 in y. Its centre (50, 0, 50) is
// therefore not the entity's origin, and a forgotten offset shows.
constexpr const char* CRATE = "data\\a\\crate.Model";

// The shared physics scene with the model table above.
class PhysXEntityLoading : public cPhysXEntityTestScene
{
protected:
    const char* ModelTable() const override { return MODEL_TABLE; }

    // A configured entity for the model, placed at the position, not yet loaded.
    cPhysXEntity* Create(const char* modelFile, const VisVector_cl& position = VisVector_cl(0.0f, 0.0f, 0.0f))
    {
        VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", position);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        // Callers have to check the returned pointer for null themselves.
        EXPECT_NE(created, nullptr);
        if (!created)
            return nullptr;
        auto* entity = static_cast<cPhysXEntity*>(created);
        // The list keeps a raw pointer, so a test that frees an entity itself has to empty the
        // list too.
        mEntities.push_back(entity);
        entity->SetModelFile(modelFile);
        entity->SetSettingsKey("PhysXEntity");
        // The configuration is there once the key is set; the tests below write to its fields
        // without checking the pointer again.
        EXPECT_NE(entity->GetEntityClass(), nullptr);
        return entity;
    }
};
}

// ChooseLodLevel() needs no entity, so this runs without the scene. A limit belongs to the farther
// level: 1249 is still full, 1250 is middle and 2750 is far. NaN compares false with every limit
// and has to end at the far level.
TEST(cPhysXEntityLod, ChoosesTheLevelByTheConfiguredDistances)
{
    cEntityClass defaults("Defaults");
    cEntityClass close("Close");
    // With limits 100 and 200, the distances 150 and 1000 give middle and far. Under the default
    // limits both would be full, so these rows prove that the entity's own distances are read.
    close.mLodDistance0 = 100.0f;
    close.mLodDistance1 = 200.0f;
    struct Case { const char* name; const cEntityClass* entityClass; float distance; int level; };
    const Case cases[] = {
        {"at the camera", &defaults, 0.0f, cPhysXEntity::LOD_FULL},
        {"just inside the first distance", &defaults, 1249.0f, cPhysXEntity::LOD_FULL},
        {"at the first distance", &defaults, 1250.0f, cPhysXEntity::LOD_MIDDLE},
        {"just inside the second distance", &defaults, 2749.0f, cPhysXEntity::LOD_MIDDLE},
        {"at the second distance", &defaults, 2750.0f, cPhysXEntity::LOD_FAR},
        {"unknown distance", &defaults, std::nanf(""), cPhysXEntity::LOD_FAR},
        {"no configuration, middle range", nullptr, 2000.0f, cPhysXEntity::LOD_MIDDLE},
        {"own distances, middle", &close, 150.0f, cPhysXEntity::LOD_MIDDLE},
        {"own distances, far", &close, 1000.0f, cPhysXEntity::LOD_FAR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cPhysXEntity::ChooseLodLevel(c.distance, c.entityClass), c.level);
    }
}

TEST_F(PhysXEntityLoading, LoadsTheLodModelsByName)
{
    cPhysXEntity* tank = Create(TANK);
    ASSERT_NE(tank, nullptr);
    struct Case { int level; const char* model; };
    // The numbers run from the farthest level up to the full model: 0 adds "_bb" to the name, 1
    // adds "_lod" and 2 takes the model file as it is.
    const Case cases[] = {{0, "data\\a\\tank_bb.Model"}, {1, "data\\a\\tank_lod.Model"}, {2, "data\\a\\tank.Model"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.model);
        tank->SetLod(c.level);
        EXPECT_EQ(tank->GetLodLevel(), c.level);
        ASSERT_NE(tank->GetMesh(), nullptr);
        EXPECT_STREQ(tank->GetMesh()->GetFilename(), c.model);
        // All bits set means shown; a level whose model is not found sets the mask to 0 instead.
        EXPECT_EQ(tank->GetVisibleBitmask(), 0xFFFFFFFFu);
    }

    // The near-camera pick goes through the same loading.
    tank->SetLodForDistance(3000.0f);
    // The distance 3000 lies beyond the default second limit of 2750, so the far model is due. The
    // loop above left the full model loaded, which makes the change visible.
    EXPECT_STREQ(tank->GetMesh()->GetFilename(), "data\\a\\tank_bb.Model");
}

TEST_F(PhysXEntityLoading, MissingLodModelHidesTheEntityUntilOneIsFound)
{
    cPhysXEntity* crate = Create(CRATE);
    ASSERT_NE(crate, nullptr);
    crate->SetLod(cPhysXEntity::LOD_FAR);
    // The crate's table entry lists no side files, so neither the far nor the middle model exists.
    // The entity is hidden and does not fall back to its full model.
    EXPECT_EQ(crate->GetVisibleBitmask(), 0u);
    crate->SetLod(cPhysXEntity::LOD_MIDDLE);
    EXPECT_EQ(crate->GetVisibleBitmask(), 0u);
    crate->SetLod(cPhysXEntity::LOD_FULL);
    // Finding a model again has to undo the hiding left by the two failed levels.
    EXPECT_EQ(crate->GetVisibleBitmask(), 0xFFFFFFFFu);
    ASSERT_NE(crate->GetMesh(), nullptr);
    EXPECT_STREQ(crate->GetMesh()->GetFilename(), "data\\a\\crate.Model");

    // The base name stands in for the model file's own name.
    crate->SetLodBaseName(TANK, true);
    crate->SetLod(cPhysXEntity::LOD_FAR);
    // The crate has no far model of its own, so this mesh can come just from the base name:
    // "data\a\tank" plus "_bb".
    EXPECT_STREQ(crate->GetMesh()->GetFilename(), "data\\a\\tank_bb.Model");
}

TEST_F(PhysXEntityLoading, DottedFolderCutsTheLodNameAtTheFirstDot)
{
    cPhysXEntity* hut = Create(HUT);
    ASSERT_NE(hut, nullptr);
    // The full level also goes through the cut name, so the hut's own entry in the table does not
    // help.
    hut->SetLod(cPhysXEntity::LOD_FULL);
    // "data\b.Model" is not listed: the cut name is sought, not the hut's own file.
    EXPECT_EQ(hut->GetVisibleBitmask(), 0u);
}

TEST_F(PhysXEntityLoading, FindsTheBodyShapesOnceByTheFilesNextToTheModel)
{
    struct Case { const char* model; bool defaultGeometry; int state; int geometry; const char* collisionModel; };
    // State 2 goes with a description file, 3 with a separate collision model and 1 with neither.
    // The tank lists both a collision and a physics file, so its row shows that the description
    // wins. The hut's collision name is built from the cut "data\b" plus "_physx". With nothing
    // beside the model, the configuration flag chooses between a box and the render model.
    const Case cases[] = {
        {TANK, true, 2, cPhysXRigidBody::GEOM_DESCRIPTION, nullptr},
        {ROCK, true, 3, cPhysXRigidBody::GEOM_CUSTOM_MESH, "data\\a\\rock_physx.Model"},
        {HUT, true, 3, cPhysXRigidBody::GEOM_CUSTOM_MESH, "data\\b_physx.Model"},
        {CRATE, true, 1, cPhysXRigidBody::GEOM_BOX, nullptr},
        {CRATE, false, 1, cPhysXRigidBody::GEOM_RENDER_MODEL, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.model) + (c.defaultGeometry ? "" : ", own geometry"));
        cPhysXEntity* entity = Create(c.model);
        ASSERT_NE(entity, nullptr);
        entity->GetEntityClass()->mUseDefaultCollisionGeometry = c.defaultGeometry;
        (void)entity->CreateRigidBody();
        entity->LoadPhysics();
        // Put back before the assertions that can leave the test early, because the configuration
        // is shared with entities that use the same key.
        entity->GetEntityClass()->mUseDefaultCollisionGeometry = true;
        EXPECT_EQ(entity->GetPhysicsDescState(), c.state);
        ASSERT_NE(entity->GetRigidBody(), nullptr);
        EXPECT_EQ(entity->GetRigidBody()->mGeometry, c.geometry);
        EXPECT_NE(entity->GetActor(), nullptr);
        if (c.collisionModel)
        {
            ASSERT_NE(entity->GetCollisionModel(), nullptr);
            EXPECT_STREQ(entity->GetCollisionModel()->GetFilename(), c.collisionModel);
            // The body must hold the very mesh object the entity holds, which comparing file names
            // would not show.
            EXPECT_EQ(entity->GetRigidBody()->mCustomMesh.GetPtr(), entity->GetCollisionModel());
        }
        if (c.geometry == cPhysXRigidBody::GEOM_RENDER_MODEL)
        {
            // Shapes built from the render model need it loaded.
            ASSERT_NE(entity->GetMesh(), nullptr);
            EXPECT_STREQ(entity->GetMesh()->GetFilename(), CRATE);
        }
    }
}

TEST_F(PhysXEntityLoading, ReloadKeepsTheFirstSearchResult)
{
    cPhysXEntity* tank = Create(TANK);
    cPhysXEntity* crate = Create(CRATE);
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(crate, nullptr);
    // Both entities search under the first table, which gives state 2 for the tank and 1 for the
    // crate.
    for (cPhysXEntity* entity : {tank, crate})
    {
        (void)entity->CreateRigidBody();
        entity->LoadPhysics();
    }
    // A table where the tank has nothing beside it and the crate has a description.
    mData.Write("data\\models.json", R"({"models":[
        {"path":"data\\a\\tank.Model","boundingBox":{"min":[-1,-1,0],"max":[1,1,1]}},
        {"path":"data\\a\\crate.Model","boundingBox":{"min":[-1,-1,0],"max":[1,1,1]},"sideFiles":["physics"]}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    // A fresh search in the new table would swap the results, giving the tank 1 and the crate 2.
    // The old values below prove that a reload uses the stored state.
    tank->ReloadPhysics();
    crate->ReloadPhysics();
    EXPECT_EQ(tank->GetPhysicsDescState(), 2);
    EXPECT_EQ(tank->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_DESCRIPTION);
    EXPECT_EQ(crate->GetPhysicsDescState(), 1);
    EXPECT_EQ(crate->GetRigidBody()->mGeometry, cPhysXRigidBody::GEOM_BOX);
}

TEST_F(PhysXEntityLoading, BoxBodyFollowsTheModelBoxAndTheConfiguredScale)
{
    struct Case
    {
        const char* name;
        VisVector_cl scale;
        VisVector_cl offset;
        VisVector_cl size;        // worked from the crate's box 0..100, -50..50, 0..100
        VisVector_cl localOffset;
    };
    // Size is the model size times the scale, and the local offset is the box centre times the
    // scale plus the configured offset. Second row: 50 * 2 = 100 in x and 50 * 0.5 + 10 = 35 in z.
    // In the third row the x scale of 0 switches off size scaling on all axes, so z stays 100 and
    // not 200, yet the centre is still scaled: 50 * 0 + 5 = 5 and 50 * 2 = 100.
    const Case cases[] = {
        {"unscaled", {1, 1, 1}, {0, 0, 0}, {100, 100, 100}, {50, 0, 50}},
        {"scaled and shifted", {2, 1, 0.5f}, {0, 0, 10}, {200, 100, 50}, {100, 0, 35}},
        {"x scale 0 keeps the size", {0, 1, 2}, {5, 0, 0}, {100, 100, 100}, {5, 0, 100}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* crate = Create(CRATE);
        ASSERT_NE(crate, nullptr);
        crate->SetModelFile(CRATE);
        cEntityClass* entityClass = crate->GetEntityClass();
        // Scale and offset have to be set before CreateRigidBody(), which works them into the
        // body's box.
        entityClass->mBBoxScale = c.scale;
        entityClass->mBBoxOffset = c.offset;
        // The model box comes from the mesh when the entity has one.
        ASSERT_TRUE(crate->SetMeshFromModelFile());
        // The return value is the configuration that was applied; without one it is null, as the
        // next test shows.
        EXPECT_EQ(crate->CreateRigidBody(), entityClass);
        ASSERT_NE(crate->GetRigidBody(), nullptr);
        ExpectVector(crate->GetRigidBody()->mBoxSize, c.size.x, c.size.y, c.size.z);
        ExpectVector(crate->GetRigidBody()->mLocalOffset, c.localOffset.x, c.localOffset.y, c.localOffset.z);
        ExpectVector(crate->GetUnscaledBoxSize(), 100, 100, 100);

        // Tanks and trains put the scale on again after changing it.
        entityClass->mBBoxScale = VisVector_cl(1.0f, 3.0f, 1.0f);
        // The new scale is applied to the unscaled size and not to the current box. In the second
        // row the box was 200 by 100 by 50, and it still becomes 100 by 300 by 100.
        crate->ReapplyBoxScale();
        ExpectVector(crate->GetRigidBody()->mBoxSize, 100, 300, 100);
        entityClass->mBBoxScale = VisVector_cl(1.0f, 1.0f, 1.0f);
        entityClass->mBBoxOffset = VisVector_cl(0.0f, 0.0f, 0.0f);
    }
}

TEST_F(PhysXEntityLoading, BodyWithoutConfigurationKeepsItsDefaultBox)
{
    // Made directly and not with Create(), which would set a settings key and so give the entity a
    // configuration.
    VisBaseEntity_cl* created = Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0.0f, 0.0f, 0.0f));
    ASSERT_NE(created, nullptr);
    auto* bare = static_cast<cPhysXEntity*>(created);
    mEntities.push_back(bare);
    bare->SetModelFile(CRATE);
    ASSERT_TRUE(bare->SetMeshFromModelFile());
    // Null means that no configuration was found, not that the call failed: the body exists and is
    // read below.
    EXPECT_EQ(bare->CreateRigidBody(), nullptr);
    const cPhysXRigidBody defaults;
    ExpectVector(bare->GetRigidBody()->mBoxSize, defaults.mBoxSize.x, defaults.mBoxSize.y, defaults.mBoxSize.z);
    // The unscaled size is still measured from the mesh, although the body's box does not use it
    // here.
    ExpectVector(bare->GetUnscaledBoxSize(), 100, 100, 100);
}

TEST_F(PhysXEntityLoading, ActorKindFollowsThePhysicsType)
{
    struct Case { const char* name; int physicsType; bool dynamic; bool kinematic; float mass; };
    // A kinematic actor counts as dynamic too and keeps its mass. The -1 of the static row is a
    // filler that is not compared.
    const Case cases[] = {
        {"dynamic", cPhysXEntity::PHYSICS_DYNAMIC, true, false, 40.0f},
        {"static", cPhysXEntity::PHYSICS_STATIC, false, false, -1.0f},
        {"kinematic", cPhysXEntity::PHYSICS_KINEMATIC, true, true, 40.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* crate = Create(CRATE, VisVector_cl(10.0f, 20.0f, 30.0f));
        ASSERT_NE(crate, nullptr);
        // Mass and physics type are set before the body and the actor are made, since the actor is
        // checked right after loading.
        crate->GetEntityClass()->mMass = 40.0f;
        crate->SetPhysicsType(c.physicsType);
        (void)crate->CreateRigidBody();
        crate->LoadPhysics();
        vPhysXActor* actor = crate->GetActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->IsDynamic(), c.dynamic);
        EXPECT_EQ(actor->IsKinematic(), c.kinematic);
        EXPECT_EQ(actor->GetOwner(), crate);
        EXPECT_EQ(actor->GetCollisionGroup(), cPhysXEntity::DEFAULT_COLLISION_GROUP);
        ExpectVector(actor->GetPosition(), 10, 20, 30);
        if (c.dynamic)
        {
            EXPECT_NEAR(actor->GetMass(), c.mass, 1e-3f);
        }
        if (c.dynamic && !c.kinematic)
        {
            EXPECT_TRUE(actor->IsSleeping());   // bodies rest until something touches them
        }
    }
}

TEST_F(PhysXEntityLoading, ReloadReleasesTheOldActorAndBuildsOneAtTheNewPose)
{
    // Counted first, so that the test does not depend on what the scene already holds.
    const int before = Scene().GetActorCount();
    cPhysXEntity* crate = Create(CRATE);
    ASSERT_NE(crate, nullptr);
    (void)crate->CreateRigidBody();
    crate->LoadPhysics();
    ASSERT_NE(crate->GetActor(), nullptr);
    EXPECT_EQ(Scene().GetActorCount(), before + 1);

    crate->SetPosition(VisVector_cl(500.0f, 0.0f, 0.0f));
    crate->ReloadPhysics();
    ASSERT_NE(crate->GetActor(), nullptr);
    // An unchanged count proves that the old actor was released; otherwise there would be two for
    // this entity.
    EXPECT_EQ(Scene().GetActorCount(), before + 1);
    ExpectVector(crate->GetActor()->GetPosition(), 500, 0, 0);

    crate->Free();
    Vision::Game().FreeRemovedEntities();
    // The entity is gone by now, so the fixture must not keep its pointer.
    mEntities.clear();
    EXPECT_EQ(Scene().GetActorCount(), before);
}

TEST_F(PhysXEntityLoading, LoadWithoutBodyMakesNoActorButSetsThePose)
{
    cPhysXEntity* crate = Create(CRATE, VisVector_cl(7.0f, 8.0f, 9.0f));
    ASSERT_NE(crate, nullptr);
    // CreateRigidBody() is left out on purpose. The shape search does not run either, so the state
    // stays 0, and without a mesh both bounds centres are the entity's position.
    crate->LoadPhysics();
    EXPECT_EQ(crate->GetActor(), nullptr);
    EXPECT_EQ(crate->GetPhysicsDescState(), 0);
    ExpectVector(crate->GetBoundsCentre(), 7, 8, 9);
    ExpectVector(crate->GetPreviousBoundsCentre(), 7, 8, 9);
}

TEST_F(PhysXEntityLoading, RadiusAndBoundsCentreComeFromTheMesh)
{
    cPhysXEntity* crate = Create(CRATE, VisVector_cl(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(crate, nullptr);
    // Quarter turn about z: the box centre (50, 0, 50) turns to (0, 50, 50).
    crate->SetRotationMatrix(VisMatrix3x3_cl(0, -1, 0, 1, 0, 0, 0, 0, 1));
    crate->GetEntityClass()->mScale = 2.0f;
    ASSERT_TRUE(crate->SetMeshFromModelFile());
    (void)crate->CreateRigidBody();
    crate->LoadPhysics();
    ASSERT_NE(crate->GetActor(), nullptr);
    // The half diagonal is 50 * sqrt(3), about 86.6, and the configured scale of 2 makes it about
    // 173.2.
    EXPECT_NEAR(crate->GetRadius(), 100.0f * std::sqrt(3.0f), 1e-2f);   // half extents 50 each, doubled
    // The turned centre (0, 50, 50) is added to the position without the scale of 2; scaled, it
    // would give 100 in y and z. Loading sets the previous centre to the same value.
    ExpectVector(crate->GetBoundsCentre(), 1000, 50, 50);
    ExpectVector(crate->GetPreviousBoundsCentre(), 1000, 50, 50);

    crate->SetPosition(VisVector_cl(1100.0f, 0.0f, 0.0f));
    // Called with false, the update keeps the centre from before the move as the previous one, so
    // the two differ by the 100 moved.
    crate->UpdateCachedBounds(false);
    ExpectVector(crate->GetBoundsCentre(), 1100, 50, 50);
    ExpectVector(crate->GetPreviousBoundsCentre(), 1000, 50, 50);

    // Without a mesh the configured radius holds.
    cPhysXEntity* bare = Create(CRATE);
    ASSERT_NE(bare, nullptr);
    (void)bare->CreateRigidBody();
    bare->LoadPhysics();
    // This entity never called SetMeshFromModelFile(), and loading a box body does not bring in
    // the mesh.
    EXPECT_FLOAT_EQ(bare->GetRadius(), bare->GetEntityClass()->mBoundingRadius);
}
