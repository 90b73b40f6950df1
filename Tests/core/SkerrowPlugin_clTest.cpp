/*
 * Exercises the particle sorter's keys and order, and what the plug-in sets up in InitPlugin and
 * takes down in DeInitPlugin. The sorter tests build groups at known distances, then either sort
 * pointers to them or ask for a key directly. The plug-in tests share process-wide state, such as
 * the registered module, the sorter and the game manager, so each calls OnQuit and then
 * DeInitPlugin before it returns. They also point XDG_DATA_HOME at a temporary directory before
 * InitPlugin.
 */
#include "SkerrowPlugin_cl.h"

#include "MyGameManager.h"
#include "core/cLevelArchiveList.h"
#include "entities/cEntityNotifyQueue.h"
#include "entities/cPhysXEntity.h"
#include "core/cTempDataDirectory.h"
#include "platform/cScopedEnv.h"

#include "Vision/VModule.h"
#include "Vision/VisObject3D_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A group whose box centre lies on the x axis at the given squared distance from the origin.
VisParticleGroup_cl GroupAt(double distanceSq, int16_t priority)
{
    VisParticleGroup_cl group;
    const float x = static_cast<float>(std::sqrt(distanceSq));
    // The box reaches one unit either side of x, so its centre is (x, 0, 0) and x squared gives
    // the distance back, within float rounding.
    group.SetBoundingBox(VisVector_cl(x - 1.0f, -1.0f, -1.0f), VisVector_cl(x + 1.0f, 1.0f, 1.0f));
    group.SetSortPriority(priority);
    return group;
}

std::vector<VisParticleGroup_cl*> Sorted(std::vector<VisParticleGroup_cl*> list)
{
    MySorter sorter;
    sorter.SortParticleGroups(static_cast<int>(list.size()), list.data());
    return list;
}
}

// Larger keys come first. A key is the squared distance with its low four bits cleared, plus 15
// minus the priority: 1000 with priority 3 gives 992 + 12 = 1004, and 1005 with priority 0 gives
// 992 + 15 = 1007.
TEST(MySorter, FarGroupsFirstThenLowerPriorityValue)
{
    Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    VisParticleGroup_cl near3 = GroupAt(1000.0, 3);
    VisParticleGroup_cl near0 = GroupAt(1005.0, 0);
    EXPECT_EQ(Sorted({&near3, &near0}), (std::vector<VisParticleGroup_cl*>{&near0, &near3}))
        << "992 after clearing the low bits for both: priority 0 first";

    // Here distance decides despite the priority: 1040 is a multiple of 16 and gives 1040 + 0,
    // above 992 + 15 = 1007.
    VisParticleGroup_cl close0 = GroupAt(1000.0, 0);
    VisParticleGroup_cl far15 = GroupAt(1040.0, 15);
    EXPECT_EQ(Sorted({&close0, &far15}), (std::vector<VisParticleGroup_cl*>{&far15, &close0}));
}

TEST(MySorter, ParentPositionWinsOverTheBox)
{
    Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    VisObject3D_cl farParent;
    farParent.SetPosition(VisVector_cl(500.0f, 0.0f, 0.0f));
    // By its box this group would be at squared distance 1; by its parent it is at 250000, beyond
    // the loose group's 10000.
    VisParticleGroup_cl attached = GroupAt(1.0, 0);
    attached.SetParent(&farParent);
    VisParticleGroup_cl loose = GroupAt(10000.0, 0);
    EXPECT_EQ(Sorted({&loose, &attached}), (std::vector<VisParticleGroup_cl*>{&attached, &loose}));
}

// The distance part is capped at 0x7FFFFFF0, and the priority is clamped to 0 to 15 so that it
// can't spill out of the low four bits: 40 counts as 15 and adds 0, -7 counts as 0 and adds 15.
TEST(MySorter, KeysStayInRangeForHostileValues)
{
    const VisVector_cl origin(0.0f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        double distanceSq;
        int16_t priority;
        int key;
    } cases[] = {
        {"worked value", 1000.0, 3, 992 | 12},
        {"beyond 32 bits", 1e30, 0, 0x7FFFFFF0 | 15},
        {"priority above 15", 16.0, 40, 16},
        {"negative priority", 16.0, -7, 16 | 15},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MySorter::SortKey(GroupAt(c.distanceSq, c.priority), origin), c.key);
    }
    VisParticleGroup_cl broken;
    broken.SetBoundingBox(VisVector_cl(NAN, 0.0f, 0.0f), VisVector_cl(NAN, 0.0f, 0.0f));
    EXPECT_EQ(MySorter::SortKey(broken, origin), 15) << "a broken position counts as the nearest";
}

TEST(SkerrowPlugin_cl, InitRegistersTheModuleAndTheSorter)
{
    cTempDataDirectory data;
    cScopedEnv userFolder("XDG_DATA_HOME", data.GetRoot().c_str());
    IVisPlugin_cl* plugin = GetEnginePlugin_SkerrowPlugin();
    ASSERT_EQ(plugin, GetEnginePlugin());
    EXPECT_STREQ(plugin->GetPluginName(), "SkerrowPlugin");

    plugin->InitPlugin();
    EXPECT_EQ(VModule::FindModule("SkerrowPlugin"), &GetSkerrowModule());
    EXPECT_NE(VisParticleGroup_cl::GetParticleGroupSorter(), nullptr);
    EXPECT_NE(MyGameManager::GlobalManager().GetNetworkManager(), nullptr) << "the game manager started";

    MyGameManager::GlobalManager().OnQuit();
    plugin->DeInitPlugin();
    EXPECT_EQ(VModule::FindModule("SkerrowPlugin"), nullptr);
    EXPECT_EQ(VisParticleGroup_cl::GetParticleGroupSorter(), nullptr);
}

TEST(SkerrowPlugin_cl, APluginLoadedAgainInOneProcessHasItsLevelArchiveListBack)
{
    cTempDataDirectory data;
    cScopedEnv userFolder("XDG_DATA_HOME", data.GetRoot().c_str());
    IVisPlugin_cl* plugin = GetEnginePlugin_SkerrowPlugin();
    // The second pass shows that DeInitPlugin leaves nothing behind that stops a new InitPlugin
    // from creating an empty list.
    for (int load = 1; load <= 2; ++load)
    {
        SCOPED_TRACE(load);
        plugin->InitPlugin();
        cLevelArchiveList* archives = cLevelArchiveList::Instance();
        ASSERT_NE(archives, nullptr) << "a level's scene load mounts through it";
        EXPECT_EQ(archives->GetCount(), 0);
        MyGameManager::GlobalManager().OnQuit();
        plugin->DeInitPlugin();
        EXPECT_EQ(cLevelArchiveList::Instance(), nullptr);
    }
}

TEST(SkerrowPlugin_cl, NotificationRequestsReachTheEntitiesOnlyWhileThePluginRuns)
{
    cTempDataDirectory data;
    cScopedEnv userFolder("XDG_DATA_HOME", data.GetRoot().c_str());
    VisionApp_cl app;
    Vision::SetApplication(&app);
    IVisPlugin_cl* plugin = GetEnginePlugin_SkerrowPlugin();
    plugin->InitPlugin();
    auto* crate = static_cast<cPhysXEntity*>(Vision::Game().CreateEntity("cPhysXEntity", VisVector_cl(0, 0, 0)));
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(crate->IsActive());

    ASSERT_TRUE(EntityNotifyQueue_Push(crate, 0, "RemoveUnderWater"));
    EntityNotifyQueue_Flush();
    EXPECT_FALSE(crate->IsActive()) << "the flush switched the entity off through SetActive";
    ASSERT_TRUE(EntityNotifyQueue_Push(crate, 1, "test"));
    EntityNotifyQueue_Flush();
    EXPECT_TRUE(crate->IsActive());

    MyGameManager::GlobalManager().OnQuit();
    plugin->DeInitPlugin();
    // The queue still takes the request; it is the flush that drops it. The crate is active at
    // this point, so a delivered 0 would show.
    ASSERT_TRUE(EntityNotifyQueue_Push(crate, 0, "after the plug-in"));
    EntityNotifyQueue_Flush();
    EXPECT_TRUE(crate->IsActive()) << "with the plug-in gone, requests are dropped";
    crate->Free();
    Vision::Game().FreeRemovedEntities();
    Vision::SetApplication(nullptr);
}
