/*
 * Exercises the module registry through pointers to modules that live on each test's stack. A
 * module is registered, looked up by name and taken out again, either by an explicit call, by a
 * cleanup guard or by its own destructor. The registry is shared by the whole process, so each
 * test uses its own module names and leaves none of them registered.
 */
#include "Vision/VModule.h"

#include "platform/cTypeTestClasses.h"

#include <gtest/gtest.h>

TEST(VModule, RegistersUnderAUniqueName)
{
    VModule first(0x01000100u, "ModuleTestPlugin", "Harlowind", "first", nullptr);
    VModule sameName(0x01000200u, "ModuleTestPlugin", "Someone", "second", nullptr);
    // Taken as a baseline because other modules may already be registered; only the difference
    // from it is checked.
    const int countBefore = VModule::GetRegisteredModuleCount();

    ASSERT_TRUE(VModule::RegisterModule(&first));
    EXPECT_FALSE(VModule::RegisterModule(&first));
    // A different object with a name already in use is refused, and the lookup below still yields
    // the first one.
    EXPECT_FALSE(VModule::RegisterModule(&sameName));
    EXPECT_FALSE(VModule::RegisterModule(nullptr));
    EXPECT_EQ(VModule::FindModule("ModuleTestPlugin"), &first);
    EXPECT_EQ(VModule::FindModule("moduletestplugin"), nullptr);
    EXPECT_EQ(VModule::GetRegisteredModuleCount(), countBefore + 1);
    EXPECT_EQ(first.GetVersion(), 0x01000100u);
    EXPECT_STREQ(first.GetAuthor(), "Harlowind");

    EXPECT_TRUE(VModule::UnregisterModule(&first));
    EXPECT_FALSE(VModule::UnregisterModule(&first));
    EXPECT_EQ(VModule::FindModule("ModuleTestPlugin"), nullptr);
    ASSERT_TRUE(VModule::RegisterModule(&sameName));   // the name is free again
    EXPECT_EQ(VModule::FindModule("ModuleTestPlugin"), &sameName);
    EXPECT_TRUE(VModule::UnregisterModule(&sameName));
    EXPECT_EQ(VModule::GetRegisteredModuleCount(), countBefore);
}

TEST(VModule, CleanupUnregistersAModuleLeftRegistered)
{
    VModule module(1, "ModuleTestCleanup", "", "", nullptr);
    {
        // The guard is created before registration, so it acts on the module's state when the
        // scope ends, not on its state here.
        VModuleCleanup cleanup(module);
        ASSERT_TRUE(VModule::RegisterModule(&module));
    }
    EXPECT_FALSE(module.IsRegistered());
    EXPECT_EQ(VModule::FindModule("ModuleTestCleanup"), nullptr);
    {
        VModuleCleanup cleanup(module);   // not registered: nothing to undo
    }
    EXPECT_FALSE(module.IsRegistered());
}

TEST(VModule, ModuleDestroyedWhileRegisteredLeavesTheList)
{
    {
        VModule module(1, "ModuleTestShortLived", "", "", nullptr);
        ASSERT_TRUE(VModule::RegisterModule(&module));
    }
    EXPECT_EQ(VModule::FindModule("ModuleTestShortLived"), nullptr);
}

TEST(VModule, EngineModuleIsTheEngineTypesModule)
{
    EXPECT_EQ(&VModule::GetEngineModule(), &gEngineModule);
    EXPECT_STREQ(gEngineModule.GetName(), "Vision");
    EXPECT_EQ(cTypeTestBase::GetClassTypeId()->GetModule(), &gTypeTestModule);
}
