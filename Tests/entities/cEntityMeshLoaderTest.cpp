/*
 * Tests the records that stream a model in for an entity once the captured camera is near enough.
 * A loader record holds a model path and a squared distance limit; a loader pass leaves it
 * waiting, asks the background loader for the model, or sets the mesh and drops the record. A
 * free-standing static then gets an unloader record in its place. Tests set up the entity first,
 * then add the loader, then run the pass, because the limit is fixed when the record is made.
 * Moves of the camera are followed by a capture before the next pass.
 */
#include "entities/cEntityMeshLoader.h"

#include "entities/MeshStreamingTestScene.h"

#include "core/cZipLoadTask.h"
#include "entities/cEntityAttachment.h"
#include "entities/cStaticBaseEntity.h"

#include "Vision/VDynamicMesh.h"

#include <cmath>

namespace
{
// A model the mesh cache doesn't hold when a test starts, so a loader can't finish with it in its
// first pass.
constexpr const char* UNCACHED = "data\\a\\shed.Model";

// A model entity whose level record asks for its model to be streamed in.
class cDeferredModelEntity : public cPhysXEntity
{
public:
    cDeferredModelEntity() { mDeferredMesh = true; }
};

using EntityMeshLoader = MeshStreamingTestScene;

TEST_F(EntityMeshLoader, LoadsWithinTheFarClipInFrontOfTheCamera)
{
    // Directions are given by their dot with the view (+x); -0.15 is the limit behind.
    struct Case
    {
        const char* name;
        float distance;
        float dotWithView;
        bool loads;
    };
    const Case cases[] = {
        {"far beyond the clip", 8000.0f, 1.0f, false},
        {"just inside, ahead", 6999.0f, 1.0f, true},
        {"just inside, to the side", 6999.0f, 0.0f, true},
        {"slightly behind the side", 6999.0f, -0.1f, true},
        {"behind", 6999.0f, -0.2f, false},
        {"straight behind", 6999.0f, -1.0f, false},
        {"at the camera", 0.0f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Completes a unit direction from its x part, so the entity sits at exactly c.distance. A
        // dot of -0.2 gives a side of about 0.98, which puts the entity near (-1400, 6858) for a
        // distance of 6999.
        const float side = std::sqrt(1.0f - c.dotWithView * c.dotWithView);
        cPhysXEntity* entity =
            CreateBare(VisVector_cl(c.distance * c.dotWithView, c.distance * side, 0.0f));
        ASSERT_NE(entity, nullptr);
        ASSERT_NE(AddLoader(*entity), nullptr);
        RunLoaders();
        EXPECT_EQ(entity->GetMesh() != nullptr, c.loads);
        // A load that succeeds removes its loader, while an entity that is out of range keeps it
        // for a later pass.
        EXPECT_EQ(entity->GetMeshLoader() == nullptr, c.loads);
        // The crate's box is centred 50 along x and 50 along z from the entity's origin, so the
        // bounds must have moved to the entity's position and not stayed at the world origin.
        if (c.loads)
            ExpectVector(entity->GetBoundsCentre(), c.distance * c.dotWithView + 50.0f, c.distance * side, 50.0f);
    }
}

TEST_F(EntityMeshLoader, KeepsWaitingUntilTheCameraComesNear)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(8000.0f, 0.0f, 0.0f));
    ASSERT_NE(AddLoader(*entity), nullptr);
    RunLoaders();
    // The second pass shows that a loader which was turned down once stays in place and doesn't
    // load on a later try.
    RunLoaders();
    ASSERT_EQ(entity->GetMesh(), nullptr);
    // From 1500 the entity at 8000 is 6500 away, which is inside the far clip of 7000.
    Vision::SetMainCameraPosition(VisVector_cl(1500.0f, 0.0f, 0.0f));
    EntityMeshStreaming_CaptureCamera();
    RunLoaders();
    EXPECT_NE(entity->GetMesh(), nullptr);
    EXPECT_EQ(LoaderCount(), 0u);
}

TEST_F(EntityMeshLoader, HonoursANearerOwnFarClip)
{
    struct Case
    {
        const char* name;
        float ownFarClip;
        float distance;
        bool loads;
    };
    // The nearer of the two clips decides. An own clip of 9000 leaves the limit at 7000, so 8000
    // is too far, and an own clip of 0 counts as not set, so 6999 still loads.
    const Case cases[] = {
        {"own 500, at 600", 500.0f, 600.0f, false},
        {"own 500, at 499", 500.0f, 499.0f, true},
        {"own 9000 is farther than the context's", 9000.0f, 8000.0f, false},
        {"own clip 0 is none", 0.0f, 6999.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* entity = CreateBare(VisVector_cl(c.distance, 0.0f, 0.0f));
        // Has to come before AddLoader, since the loader has its distance limit from the moment it
        // is made.
        entity->SetFarClipDistance(c.ownFarClip);
        ASSERT_NE(AddLoader(*entity), nullptr);
        RunLoaders();
        EXPECT_EQ(entity->GetMesh() != nullptr, c.loads);
    }
}

TEST_F(EntityMeshLoader, TakesTheFarClipCapturedAtTheStepItWasMadeIn)
{
    mContext.SetClipPlanes(5.0f, 3000.0f);
    EntityMeshStreaming_CaptureCamera();
    cPhysXEntity* entity = CreateBare(VisVector_cl(4000.0f, 0.0f, 0.0f));
    cEntityMeshLoader* loader = AddLoader(*entity);
    ASSERT_NE(loader, nullptr);
    // The limit is kept squared, so distances can be compared without a square root.
    EXPECT_FLOAT_EQ(loader->GetDistanceSq(), 3000.0f * 3000.0f);
    mContext.SetClipPlanes(5.0f, 7000.0f);   // not captured yet
    RunLoaders();
    // At 4000 the entity lies between the two clips. It would load under 7000, so its missing mesh
    // shows that the record still uses 3000.
    EXPECT_EQ(entity->GetMesh(), nullptr);
}

TEST_F(EntityMeshLoader, AsksTheBackgroundLoaderOnceAndLoadsWhenTheModelArrives)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(1000.0f, 0.0f, 0.0f));
    cEntityMeshLoader* loader = AddLoader(*entity, UNCACHED);
    ASSERT_NE(loader, nullptr);
    // Other requests may already be queued, so the test compares against this count and not
    // against zero.
    const int pending = cZipLoadTask::Instance().GetPendingCount();
    RunLoaders();
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 1);
    EXPECT_TRUE(entity->GetMeshLoader()->IsRequested());
    // The cache forgets its own requests; the record still asks only once.
    cMeshManager::Get().Reset();
    RunLoaders();
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 1);
    EXPECT_EQ(entity->GetMesh(), nullptr);

    // The test stands in for the background loader here: it describes the model in a table, loads
    // that table and has the cache build the mesh, so the next loader pass finds it ready.
    mData.Write("data\\models.json", R"({"models":[
        {"path":"data\\a\\shed.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    ASSERT_NE(cMeshManager::Get().LoadMesh(UNCACHED), nullptr);
    RunLoaders();
    ASSERT_NE(entity->GetMesh(), nullptr);
    EXPECT_EQ(entity->GetMeshLoader(), nullptr);
}

TEST_F(EntityMeshLoader, GivesUpOnAModelTheCacheKnowsIsMissing)
{
    // The failed load comes first so that the cache has the model down as missing by the time the
    // loader asks for it.
    ASSERT_EQ(cMeshManager::Get().LoadMesh("data\\a\\gone.Model"), nullptr);
    cPhysXEntity* entity = CreateBare(VisVector_cl(1000.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    ASSERT_NE(AddLoader(*entity, "data\\a\\gone.Model"), nullptr);
    RunLoaders();
    EXPECT_EQ(entity->GetMesh(), nullptr);
    // A missing model ends the wait. The record goes away without a mesh, and no unloader follows
    // even though the entity is a static.
    EXPECT_EQ(LoaderCount(), 0u);
    EXPECT_EQ(UnloaderCount(), 0u);
}

TEST_F(EntityMeshLoader, HandsOnlyFreeStandingStaticsToAnUnloader)
{
    cPhysXEntity* parent = CreateBare(VisVector_cl(0.0f, 0.0f, 0.0f));
    struct Case
    {
        const char* name;
        const char* className;
        bool attached;
        bool getsUnloader;
    };
    const Case cases[] = {
        {"free static", "cStaticBaseEntity", false, true},
        {"attached static", "cStaticBaseEntity", true, false},
        {"plain physics entity", "cPhysXEntity", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        cPhysXEntity* entity = CreateBare(VisVector_cl(1000.0f, 0.0f, 0.0f), c.className);
        if (c.attached)
        {
            // The parent must be set before the loader runs, because the choice between unloader
            // and none falls when the model is loaded.
            ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *entity, parent));
        }
        ASSERT_NE(AddLoader(*entity), nullptr);
        RunLoaders();
        ASSERT_NE(entity->GetMesh(), nullptr);
        EXPECT_EQ(entity->GetMeshLoader(), nullptr);
        const cEntityMeshUnloader* unloader = entity->GetMeshUnloader();
        ASSERT_EQ(unloader != nullptr, c.getsUnloader);
        if (unloader)
        {
            EXPECT_STREQ(unloader->GetModelPath().AsChar(), CRATE);
            // The unload limit is five percent beyond the load limit: 7000 * 1.05 = 7350.
            EXPECT_FLOAT_EQ(unloader->GetDistanceSq(), 7350.0f * 7350.0f);
        }
        if (c.attached)   // the carrier would take its load along when it goes
        {
            ASSERT_TRUE(EntityAttachments_SetParent(EntityAttachments_Get(), *entity, nullptr));
        }
    }
}

TEST_F(EntityMeshLoader, AnEntityThatHasItsModelAlreadyOnlyChangesRecords)
{
    cPhysXEntity* entity = CreateBare(VisVector_cl(20000.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    // The entity has its crate already and stands at 20000, far outside the clip, so neither
    // distance nor a load can be what removes the loader.
    ASSERT_TRUE(entity->SetMeshFromModelFile());
    ASSERT_NE(AddLoader(*entity, UNCACHED), nullptr);
    const int pending = cZipLoadTask::Instance().GetPendingCount();
    RunLoaders();
    EXPECT_EQ(entity->GetMeshLoader(), nullptr);
    ASSERT_NE(entity->GetMeshUnloader(), nullptr);
    // The unloader takes the path of the model the entity really has, not the path held by the
    // loader it replaces.
    EXPECT_STREQ(entity->GetMeshUnloader()->GetModelPath().AsChar(), CRATE);
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending);
}

TEST_F(EntityMeshLoader, NormalisesALeadingSeparator)
{
    struct Case
    {
        const char* path;
        const char* normalised;
    };
    // One leading separator is dropped, but two in a row begin a network path and stay, whichever
    // slashes they are. A lone separator leaves an empty string.
    const Case cases[] = {
        {"\\data\\a.Model", "data\\a.Model"},
        {"/data/a.Model", "data/a.Model"},
        {"\\\\server\\a.Model", "\\\\server\\a.Model"},
        {"/\\server\\a.Model", "/\\server\\a.Model"},
        {"data\\a.Model", "data\\a.Model"},
        {"\\", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(EntityMeshStreaming_NormalisePath(c.path), c.normalised);
    }
    EXPECT_STREQ(EntityMeshStreaming_NormalisePath(nullptr), "");
}

TEST_F(EntityMeshLoader, ADeferredEntityLoadedFromALevelWaitsForTheCamera)
{
    auto* entity = new cDeferredModelEntity();
    mEntities.push_back(entity);
    entity->SetModelFile(CRATE);
    // A non-zero value is set beforehand so that the check for 0 below proves that applying the
    // scene variables cleared it.
    entity->SetFarClipDistance(300.0f);
    entity->OnSceneVariablesApplied();
    EXPECT_EQ(entity->GetMesh(), nullptr);
    ASSERT_NE(entity->GetMeshLoader(), nullptr);
    EXPECT_STREQ(entity->GetMeshLoader()->GetModelPath().AsChar(), CRATE);
    EXPECT_EQ(entity->GetFarClipDistance(), 0.0f);   // a level load starts without one
}

TEST_F(EntityMeshLoader, AnEntityMadeDuringPlayTakesItsModelAtOnce)
{
    auto* entity = new cDeferredModelEntity();
    mEntities.push_back(entity);
    entity->SetModelFile(CRATE);
    entity->OnSceneVariablesApplied();
    ASSERT_NE(entity->GetMeshLoader(), nullptr);
    // No loader pass runs in this test, so the mesh has to come from this call, which also removes
    // the loader made just before.
    entity->OnDeserializationCallback();
    EXPECT_NE(entity->GetMesh(), nullptr);
    EXPECT_EQ(entity->GetMeshLoader(), nullptr);
    EXPECT_EQ(LoaderCount(), 0u);
}

TEST_F(EntityMeshLoader, ADestroyedEntityTakesItsRecordsAlong)
{
    // At 9000 this one keeps its loader, while the static at 10 loads and gets an unloader, so
    // both kinds of record are present when the entities are destroyed.
    cPhysXEntity* waiting = CreateBare(VisVector_cl(9000.0f, 0.0f, 0.0f));
    ASSERT_NE(AddLoader(*waiting), nullptr);
    cPhysXEntity* loaded = CreateBare(VisVector_cl(10.0f, 0.0f, 0.0f), "cStaticBaseEntity");
    ASSERT_NE(AddLoader(*loaded), nullptr);
    RunLoaders();
    ASSERT_EQ(LoaderCount(), 1u);
    ASSERT_EQ(UnloaderCount(), 1u);
    for (cPhysXEntity* entity : {waiting, loaded})
    {
        // Taken off the fixture's list first, so that the list keeps no pointer to an entity about
        // to be deleted.
        std::erase(mEntities, entity);
        entity->Free();
    }
    Vision::Game().FreeRemovedEntities();
    EXPECT_EQ(LoaderCount(), 0u);
    EXPECT_EQ(UnloaderCount(), 0u);
    // Both passes run once more over the emptied records, which would go wrong if either still
    // reached a deleted entity.
    RunLoaders();
    RunUnloaders();
}
}
