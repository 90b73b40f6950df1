/*
 * Tests the other half of mesh streaming, where an entity too far from the captured camera gives
 * up its model. Each entity first loads through a loader pass, or is given an unloader directly;
 * then it or the camera moves and an unloader pass runs. Dropping the model swaps the unloader for
 * a loader with the same path, so the entity can load again later. The unload limit lies five
 * percent beyond the load limit, which keeps an entity near the border from loading and unloading
 * in turns.
 */
#include "entities/cEntityMeshUnloader.h"

#include "entities/MeshStreamingTestScene.h"

namespace
{
using EntityMeshUnloader = MeshStreamingTestScene;

TEST_F(EntityMeshUnloader, UnloadsFivePercentBeyondTheViewDistance)
{
    // Far clip 7000: loaded within 7000, unloaded beyond 7350, in any direction.
    struct Case
    {
        const char* name;
        VisVector_cl position;
        bool keepsModel;
    };
    const Case cases[] = {
        {"7100 ahead", VisVector_cl(7100.0f, 0.0f, 0.0f), true},
        {"7349 behind", VisVector_cl(-7349.0f, 0.0f, 0.0f), true},
        {"7400 ahead", VisVector_cl(7400.0f, 0.0f, 0.0f), false},
        {"7400 behind", VisVector_cl(-7400.0f, 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded at 6000 and moved afterwards, because a loader would refuse most of the tested
        // positions, such as 7100 ahead or anything straight behind.
        cPhysXEntity* entity = CreateBare(VisVector_cl(6000.0f, 0.0f, 0.0f), "cStaticBaseEntity");
        ASSERT_NE(AddLoader(*entity), nullptr);
        RunLoaders();
        ASSERT_NE(entity->GetMeshUnloader(), nullptr);
        entity->Teleport(c.position);
        RunUnloaders();
        EXPECT_EQ(entity->GetMesh() != nullptr, c.keepsModel);
        EXPECT_EQ(entity->GetMeshUnloader() != nullptr, c.keepsModel);
        const cEntityMeshLoader* loader = entity->GetMeshLoader();
        // An entity has one record or the other: the unloader while it keeps its model, the loader
        // once the model is gone.
        ASSERT_EQ(loader == nullptr, c.keepsModel);
        if (loader)
        {
            EXPECT_STREQ(loader->GetModelPath().AsChar(), CRATE);
            // The new loader starts with no request made, so it is free to ask for the model again
            // if the cache has lost it.
            EXPECT_FALSE(loader->IsRequested());
        }
    }
}

TEST_F(EntityMeshUnloader, ACameraReturningBringsTheModelBack)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(3000.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    ASSERT_NE(AddLoader(*entity), nullptr);
    RunLoaders();
    // The entity at 3000 is now 8000 away, beyond the unload limit of 7350 and also beyond the
    // load limit of 7000, so the loader pass that follows must leave it waiting.
    Vision::SetMainCameraPosition(VisVector_cl(-5000.0f, 0.0f, 0.0f));
    EntityMeshStreaming_CaptureCamera();
    RunUnloaders();
    ASSERT_EQ(entity->GetMesh(), nullptr);
    RunLoaders();
    EXPECT_EQ(entity->GetMesh(), nullptr);   // 8000 away

    Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    EntityMeshStreaming_CaptureCamera();
    RunLoaders();
    ASSERT_NE(entity->GetMesh(), nullptr);
    EXPECT_EQ(LoaderCount(), 0u);
    EXPECT_EQ(UnloaderCount(), 1u);
}

TEST_F(EntityMeshUnloader, AnEntityThatLostItsModelGoesBackToALoader)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(100.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    cEntityMeshUnloader* unloader = entity->GetOrCreateMeshUnloader();
    ASSERT_NE(unloader, nullptr);
    // The entity never got a mesh, so the path on the record is the only thing the pass can hand
    // on to the new loader.
    unloader->SetModelPath("data\\a\\other.Model");
    RunUnloaders();
    EXPECT_EQ(entity->GetMeshUnloader(), nullptr);
    ASSERT_NE(entity->GetMeshLoader(), nullptr);
    EXPECT_STREQ(entity->GetMeshLoader()->GetModelPath().AsChar(), "data\\a\\other.Model");
}

TEST_F(EntityMeshUnloader, TakesItsThresholdFromANearerOwnFarClip)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(100.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    entity->SetFarClipDistance(1000.0f);
    ASSERT_NE(AddLoader(*entity), nullptr);
    RunLoaders();
    ASSERT_NE(entity->GetMeshUnloader(), nullptr);
    // The own clip of 1000 is nearer than the context's, so the limit is 1000 * 1.05 = 1050. The
    // entity keeps its model at 1040 and loses it at 1060.
    EXPECT_FLOAT_EQ(entity->GetMeshUnloader()->GetDistanceSq(), 1050.0f * 1050.0f);
    entity->Teleport(VisVector_cl(1040.0f, 0.0f, 0.0f));
    RunUnloaders();
    EXPECT_NE(entity->GetMesh(), nullptr);
    entity->Teleport(VisVector_cl(1060.0f, 0.0f, 0.0f));
    RunUnloaders();
    EXPECT_EQ(entity->GetMesh(), nullptr);
}
}
