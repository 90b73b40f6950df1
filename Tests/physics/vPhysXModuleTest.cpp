#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/Vision.h"
#include "physics/cPhysicsTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
        cPhysXPluginScope plugin;
        vPhysXModule* module = vPhysXModule::GetInstance();
        ASSERT_NE(module, nullptr);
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
    ray.vRayStart = VisVector_cl(-200.0f, 100.0f, 1000.0f);
    ray.vRayEnd = VisVector_cl(-200.0f, 100.0f, -1000.0f);
    module.PerformRaycast(&ray);
    ASSERT_GE(ray.GetNumHits(), 1);
    EXPECT_NEAR(ray.GetHit(ray.GetNumHits() - 1)->vImpactPoint.z, 150.0f, 0.5f) << "half way up the western cells";
    // Wherever it came to lie on the slope, the crate's centre is half a crate above the ground.
    const VisVector_cl at = crate->GetPosition();
    ASSERT_LT(std::fabs(at.x), 400.0f);
    const float ground = 200.0f + at.x / 4.0f;
    EXPECT_GT(at.z, ground + 40.0f) << "the crate lies on the ground, not in it";
    EXPECT_LT(at.z, ground + 75.0f);

    // Without terrain the ground goes with it.
    VisScene_cl::Get().SetTerrain(nullptr);
    module.Step(0.05f);
    EXPECT_EQ(module.GetTerrainActor(), nullptr);
    EXPECT_EQ(module.GetScene().GetActorCount(), 1);
}
