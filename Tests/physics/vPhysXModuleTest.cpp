#include "Physics/vPhysXModule.h"

#include "Physics/VisPhysicsRaycastAllResults_cl.h"
#include "Vision/VisPluginManager_cl.h"
#include "Vision/Vision.h"
#include "cPhysicsTestScene.h"

#include <gtest/gtest.h>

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
