// A scene holding one entity of every entity class the plug-in registers loads and unloads,
// and the leak checker finds nothing left behind.
#include "cPhysXEntityTestScene.h"

#include "SkerrowModule.h"
#include "cGameState.h"
#include "physics/cDebrisLimiter.h"
#include "weapons/cBulletPoolManager.h"

#include "Vision/VSceneLoader.h"
#include "Vision/VType.h"
#include "Vision/VisBaseEntity_cl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Every class of the plug-in that a level can name: entities with a factory.
std::vector<std::string> PlacableClasses()
{
    std::vector<std::string> names;
    const VType* entity = VType::FindType("VisBaseEntity_cl");
    for (const VType* type = VType::GetFirstRegisteredType(); type; type = type->GetNextRegisteredType())
        if (type->GetModule() == &gSkerrowModule && type->GetFactory() && type->IsDerivedFrom(entity))
            names.emplace_back(type->GetClassName());
    return names;
}

class EveryClassLeak : public cPhysXEntityTestScene
{
protected:
    void TearDown() override
    {
        cPhysXEntityTestScene::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        // Everything the scene made is gone now; what stays unreachable is a leak.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#endif
    }
};

TEST_F(EveryClassLeak, OneEntityOfEveryClassLoadsAndUnloadsWithoutALeak)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the sanitizer build's leak checker";
#endif
    const char* options = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(!options || !std::strstr(options, "detect_leaks=0")) << "leak detection is switched off";
    const std::vector<std::string> classes = PlacableClasses();
    ASSERT_GE(classes.size(), 40u);
    std::string scene = R"({"format":"valdrake-scene","version":1,"entities":[)";
    for (size_t i = 0; i < classes.size(); ++i)
        scene += std::string(i ? "," : "") + R"({"class":")" + classes[i] + R"(","key":"E)" + std::to_string(i) +
                 R"(","position":[)" + std::to_string(i * 1000) + R"(,0,0],"model":"data\\a\\crate.Model"})";
    scene += "]}";
    mData.Write("data\\every.vscene", scene.c_str());

    const int before = Vision::Game().GetEntityCount();
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("data\\every.vscene", 0, false)) << loader.GetLastError();
    // The scene load also fills the bullet pools and the debris pool.
    const int pooled = (cBulletPoolManager::Exists() ? cBulletPoolManager::Instance()->GetTotalCount() : 0) +
                       cDebrisLimiter::Get().GetPoolCount();
    EXPECT_EQ(Vision::Game().GetEntityCount() - before - pooled, static_cast<int>(classes.size()));
    // A few steps, so entities that set themselves up on their first think do so.
    for (int step = 0; step < 3; ++step)
    {
        Vision::Game().RunPreThink();
        Vision::Game().RunThink();
        Vision::Game().FreeRemovedEntities();
    }
    loader.UnloadScene();
    cGameState::DeInitWorld();
    EXPECT_EQ(Vision::Game().GetEntityCount(), 0);
}
}
