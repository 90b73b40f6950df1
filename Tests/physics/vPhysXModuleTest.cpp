/*
 * Checks the physics module where it meets the rest of the engine: the plug-in that provides it,
 * the application's frame, the scene's terrain and the cooking of collision meshes. The first
 * three tests take the module from the plug-in, which has one global instance; the last two build
 * their own. Physics advances in pairs, a step and then a fetch, and the outcome is read after the
 * fetch. Application, terrain and error callback are global as well, so the tests that set them
 * put them back.
 */
#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Support/ReportCollector.h"
#include "Support/cGltfModelMaker.h"
#include "Vision/VModelFile.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Starts the vPhysX plug-in for one test and ends it afterwards.
class cPhysXPluginScope
{
public:
    cPhysXPluginScope() { GetEnginePlugin_vPhysX()->InitEnginePlugin(); }
    ~cPhysXPluginScope() { GetEnginePlugin_vPhysX()->DeInitEnginePlugin(); }
};
}

TEST(vPhysXModule, PluginGivesTheApplicationItsModuleAndTakesItBack)
{
    ASSERT_EQ(vPhysXModule::GetInstance(), nullptr);
    VisionApp_cl app;
    app.mVideoConfig.mWidth = 640;
    app.mVideoConfig.mHeight = 480;
    {
        // The plug-in's scope closes before app does, so the checks after it can see the
        // application's own pointer cleared and not just the instance gone.
        cPhysXPluginScope plugin;
        vPhysXModule* module = vPhysXModule::GetInstance();
        ASSERT_NE(module, nullptr);
        // Nobody calls SetPhysicsModule here: a module that exists before InitEngine has to be in
        // the application once that returns.
        ASSERT_TRUE(app.InitEngine());
        EXPECT_EQ(app.GetPhysicsModule(), module);
        Vision::SetApplication(&app);
    }
    EXPECT_EQ(vPhysXModule::GetInstance(), nullptr);
    EXPECT_EQ(app.GetPhysicsModule(), nullptr);
    Vision::SetApplication(nullptr);
    app.DeInitEngine();
}

TEST(vPhysXModule, PluginSetsItselfOnAnApplicationAlreadyRunning)
{
    VisionApp_cl app;
    Vision::SetApplication(&app);
    {
        // The application is registered but InitEngine is not called, so the plug-in's start alone
        // must place the module.
        cPhysXPluginScope plugin;
        EXPECT_EQ(app.GetPhysicsModule(), vPhysXModule::GetInstance());
    }
    EXPECT_EQ(app.GetPhysicsModule(), nullptr);
    Vision::SetApplication(nullptr);
}

TEST(vPhysXModule, ApplicationFrameStepsAndFetchesTheScene)
{
    cPhysXPluginScope plugin;
    VisionApp_cl app;
    app.SetPhysicsModule(vPhysXModule::GetInstance());
    vPhysXScene& scene = vPhysXModule::GetInstance()->GetScene();
    ASSERT_NE(scene.CreateActor(FlatGroundDesc()), nullptr);
    cRecordingSleepNotify notify;
    vPhysXActorDesc desc = BoxDesc(InMetres(0.0f, 0.0f, 2.0f));
    desc.mSleepNotify = &notify;
    vPhysXActor* box = scene.CreateActor(desc);

    for (int i = 0; i < 400 && notify.mSleeps == 0; ++i)
    {
        app.RunPhysics(0.05f);
        // RunPhysics only steps. A sleep notice must wait for FetchPhysicsResults, so the count is
        // still 0 here even in the step where the box falls asleep.
        ASSERT_EQ(notify.mSleeps, 0);
        app.FetchPhysicsResults();
    }
    EXPECT_EQ(notify.mSleeps, 1);
    EXPECT_NEAR(box->GetPosition().z, M * (0.5f), M * 0.05f);

    VisPhysicsRaycastAllResults_cl ray;
    ray.vRayStart = InMetres(0.0f, 0.0f, 10.0f);
    ray.vRayEnd = InMetres(0.0f, 0.0f, -10.0f);
    app.GetPhysicsModule()->PerformRaycast(&ray);
    ASSERT_EQ(ray.GetNumHits(), 2);
    EXPECT_EQ(ray.GetHit(0)->pActor, box);
    app.GetPhysicsModule()->PerformRaycast(nullptr);
}

TEST(vPhysXModule, SceneTerrainIsTheGroundBodiesRestOn)
{
    vPhysXModule module;
    // A 2 x 2 sector terrain of 400 units, one cell a sector, rising from 100 in the west to 300 in the east.
    auto terrain = std::make_unique<VTerrainSectorManager>();
    // Two sectors of one cell give three heights a side, nine in all, each row running west to
    // east. The ground climbs 200 over 800 units, one in four, and is 200 high at x = 0.
    ASSERT_TRUE(terrain->SetGrid(-400.0f, -400.0f, 400.0f, 2, 2, 1, {100, 200, 300, 100, 200, 300, 100, 200, 300}));
    VisScene_cl::Get().SetTerrain(std::move(terrain));
    vPhysXActor* crate = module.GetScene().CreateActor(BoxDesc(VisVector_cl(0.0f, 0.0f, 600.0f)));
    ASSERT_NE(crate, nullptr);
    for (int step = 0; step < 40; ++step)   // two seconds: down 350 units and settled
    {
        module.Step(0.05f);
        module.FetchResults();
    }
    ASSERT_NE(module.GetTerrainActor(), nullptr);
    VisPhysicsRaycastAllResults_cl ray;
    // x = -200 lies midway between the heights 100 at -400 and 200 at 0, so the ground there is
    // 150. The last hit is read because a crate lying under the ray would be hit first.
    ray.vRayStart = VisVector_cl(-200.0f, 100.0f, 1000.0f);
    ray.vRayEnd = VisVector_cl(-200.0f, 100.0f, -1000.0f);
    module.PerformRaycast(&ray);
    ASSERT_GE(ray.GetNumHits(), 1);
    EXPECT_NEAR(ray.GetHit(ray.GetNumHits() - 1)->vImpactPoint.z, 150.0f, 0.5f) << "half way up the western cells";
    // Wherever it came to lie on the slope, the crate's centre is half a crate above the ground.
    const VisVector_cl at = crate->GetPosition();
    ASSERT_LT(std::fabs(at.x), 400.0f);
    const float ground = 200.0f + at.x / 4.0f;
    // Flat on the slope, the centre is 50 x sqrt(1 + 1/16) = 51.5 above the ground, inside the
    // band of 40 to 75.
    EXPECT_GT(at.z, ground + 40.0f) << "the crate lies on the ground, not in it";
    EXPECT_LT(at.z, ground + 75.0f);

    // Without terrain the ground goes with it.
    VisScene_cl::Get().SetTerrain(nullptr);
    // The module notices the missing terrain in its Step, so one is run before looking. The one
    // actor left is the crate: the ground has left the scene as well.
    module.Step(0.05f);
    EXPECT_EQ(module.GetTerrainActor(), nullptr);
    EXPECT_EQ(module.GetScene().GetActorCount(), 1);
}

// A model file's collision mesh is its triangles at rest, the arm lifted to the cube's top by its
// node; it is cooked once an identifier, and a file that makes none is said once.
TEST(vPhysXModule, CollisionMeshesAreCookedFromTheFileAtRestOnceAnIdentifier)
{
    std::string reason;
    const std::string bytes = TestModels::CubeWithTwoBones().Write();
    VSmartPtr<VModelFile> cube = VModelFile::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason);
    ASSERT_TRUE(cube) << reason;
    vPhysXModule module;
    vPhysXCollisionMesh* mesh = module.FindOrCookCollisionMesh("cube|1", *cube, "cube_physx.Model");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetTriangleCount(), 24);
    EXPECT_EQ(mesh->GetPieceCount(), 2) << "the cube and the arm";
    VisVector_cl low;
    VisVector_cl high;
    mesh->GetBoundingBox(low, high);
    EXPECT_NEAR(low.z, 0.0f, 1e-3f);
    EXPECT_NEAR(high.z, 120.0f, 1e-3f) << "the arm's top, a metre up on its node";
    EXPECT_NEAR(high.x, 100.0f, 1e-3f);
    EXPECT_EQ(module.FindOrCookCollisionMesh("cube|1", *cube, "cube_physx.Model"), mesh);
    EXPECT_EQ(module.GetCollisionMeshCount(), 1);

    // Every triangle of the flat model has no area.
    cGltfModelMaker maker;
    const int node = maker.AddNode("", -1);
    // Three corners on one line, x = 0, 1 and 2: the file is valid and Read succeeds, so it is the
    // cooking that fails.
    maker.Model().nodes[static_cast<size_t>(node)].mesh =
        maker.AddMesh({0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 2}, maker.AddMaterial({1, 1, 1, 1}));
    const std::string flatBytes = maker.Write();
    VSmartPtr<VModelFile> flat =
        VModelFile::Read(reinterpret_cast<const uint8_t*>(flatBytes.data()), flatBytes.size(), reason);
    ASSERT_TRUE(flat) << reason;
    std::vector<std::string> reports;
    // The callback holds a pointer to the local reports and has to be removed before that goes.
    // Only EXPECTs stand in between, so no early return skips the removal.
    ASSERT_TRUE(VisError_cl::Get().AddCallback(&CollectEveryReport, &reports));
    EXPECT_EQ(module.FindOrCookCollisionMesh("flat|1", *flat, "flat_physx.Model"), nullptr);
    EXPECT_EQ(module.FindOrCookCollisionMesh("flat|1", *flat, "flat_physx.Model"), nullptr);
    (void)VisError_cl::Get().RemoveCallback(&CollectEveryReport, &reports);
    // Two failed calls but one report: a failure is remembered under its identifier just as a
    // success is.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("flat_physx.Model"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("no triangle of any area"), std::string::npos) << reports[0];
}
