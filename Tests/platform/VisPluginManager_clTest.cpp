/*
 * Checks that the plug-in manager finds plug-ins by name, that each is initialised once, and that
 * unloading shuts them down in reverse order. The test plug-ins append their names to a shared
 * string, which thus records the order of calls.
 */
#include "Vision/VisPluginManager_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string gEvents;

class cTestPlugin : public IVisPlugin_cl
{
public:
    explicit cTestPlugin(const char* name) : mName(name) {}
    void InitPlugin() override { gEvents += std::string("+") + mName; }
    void DeInitPlugin() override { gEvents += std::string("-") + mName; }
    const char* GetPluginName() override { return mName; }
    const char* mName;
};

cTestPlugin gFirst("first");
cTestPlugin gSecond("second");
IVisPlugin_cl* GetFirst() { return &gFirst; }
}

TEST(VisPluginManager_cl, LoadsByNameAndUnloadsInReverseOrder)
{
    VisPluginManager_cl& manager = VisPluginManager_cl::Get();
    EXPECT_TRUE(manager.LoadEnginePlugin("VisionEnginePlugin"));
    EXPECT_TRUE(manager.LoadEnginePlugin("visionengineplugin")) << "names ignore case";
    EXPECT_FALSE(manager.LoadEnginePlugin("NoSuchPlugin"));
    EXPECT_FALSE(manager.LoadEnginePlugin(nullptr));

    ASSERT_TRUE(manager.RegisterPluginEntry("first", &GetFirst));
    EXPECT_TRUE(manager.LoadEnginePlugin("first"));
    // Loading alone does not initialise: had it done so, the call below would add nothing and the
    // log would lack its first entry.
    gEvents.clear();
    gFirst.InitEnginePlugin();
    gSecond.InitEnginePlugin();
    gFirst.InitEnginePlugin();
    EXPECT_EQ(gEvents, "+first+second") << "a plug-in initialises once";

    // The second plug-in was never loaded by name, only initialised, yet it is shut down here too.
    manager.UnloadAllEnginePlugins();
    EXPECT_EQ(gEvents, "+first+second-second-first");
    EXPECT_FALSE(manager.IsLoaded("first"));
    manager.UnregisterPluginEntry("first");
    EXPECT_FALSE(manager.LoadEnginePlugin("first"));
}
