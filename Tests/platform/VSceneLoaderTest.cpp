/*
 * Runs the scene loader on small JSON scenes and checks what reaches the engine: entities, lights,
 * paths, terrain, static meshes and depth fog. The fixture writes scene files into a temporary
 * data folder and installs an application that records the loader's status reports, while the test
 * entity classes log their own callbacks in a static list. Together these records show the order
 * of a load as well as its result. A refused or aborted load must leave the scene empty, whereas a
 * broken fog field costs only a warning. Entities, scene and fog belong to the engine and outlive
 * a test, so counts are taken relative to the start and TearDown clears up.
 */
#include "Vision/VSceneLoader.h"

#include "platform/cEntityTestClasses.h"
#include "platform/cSceneTestClasses.h"
#include "platform/cTempFolder.h"

#include "Vision/VCallback.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/Vision.h"
#include "Vision/VisionApp_cl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Keeps the status codes as one spaced text, so that a whole load compares as a single string such
// as "256 512 1024 ": start, one progress report, end. It can also abort a load from inside that
// load.
class cStatusApp : public VisionApp_cl
{
public:
    void OnLoadSceneStatus(int status, float progress, const char* text) override
    {
        mStatuses += std::to_string(status) + " ";
        if (status == VSceneLoader::STATUS_PROGRESS)
        {
            mProgress.push_back(progress);
            // The abort arrives while LoadScene is still running on the same loader, which is the
            // only moment at which it can interrupt a synchronous load.
            if (mAbortLoader)
                mAbortLoader->Abort();
        }
    }
    std::string mStatuses;
    std::vector<float> mProgress;
    VSceneLoader* mAbortLoader = nullptr;
};

class cCountingHandler : public IVisCallbackHandler_cl
{
public:
    // The sender's name is appended, so one handler registered with several callbacks records
    // their order relative to each other, not only how often each came.
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override { mCalls += data->mSender->GetName(); mCalls += " "; }
    std::string mCalls;
};

// A data folder of scene files, the status-recording application, and a clean engine
// scene afterwards whatever a test left behind.
class VSceneLoaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Scene files must be found in this test's folder alone, not in a directory registered
        // earlier.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
        Vision::SetApplication(&mApp);
        // Entities may already exist. Tests therefore use this count as the index of the first
        // entity they load and as the count that a failed load must return to.
        mEntitiesBefore = Vision::Game().GetEntityCount();
        // The event list is static and would still hold the events of the previous test.
        cSceneTestUnit::sEvents.clear();
    }
    void TearDown() override
    {
        // The scene is cleared first, then the entities that are still there are deleted from the
        // last one down. The loop ends because deleting an entity takes it out of the game's list,
        // and it stops at the entities that were there before the test.
        VisScene_cl::Get().Clear();
        while (Vision::Game().GetEntityCount() > mEntitiesBefore)
            delete Vision::Game().GetEntity(Vision::Game().GetEntityCount() - 1);
        // The application is a member of the fixture, so the engine must let go of it before the
        // fixture is destroyed.
        Vision::SetApplication(nullptr);
        VisFile_cl::Get().RemoveAllDataDirectories();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a loader opens the file.
    void Write(const std::string& name, const std::string& text) { std::ofstream(mFolder / name) << text; }

    cTempFolder mFolder;
    cStatusApp mApp;
    int mEntitiesBefore = 0;
};

// A helicopter with a child tower that the file lists before it, a unit that does
// not want the deserialisation callback, a light on the tower, a path and a terrain.
const char* const GOOD_SCENE = R"({
  "format": "valdrake-scene", "version": 1,
  "entities": [
    { "class": "cSceneTestTower", "key": "Tower", "position": [100, 0, 0], "parent": 1,
      "variables": { "mTeam": "Neutral" } },
    { "class": "cSceneTestUnit", "key": "Heli", "position": [10, 20, 30], "orientation": [90, 0, 0],
      "scaling": [2, 2, 2], "model": "data\\units\\heli.Model",
      "variables": { "mTeam": "Player", "mHitPoints": "250.5" } },
    { "class": "cSceneTestUnit", "key": "Quiet", "variables": { "mWantsCallback": "FALSE", "mSettingsKey": "Tank" } }
  ],
  "lights": [
    { "key": "Sunlight", "type": "directional", "position": [0, 0, 5000], "radius": 0, "intensity": 0.5,
      "color": [255, 200, 100] },
    { "key": "Lamp", "type": "spot", "position": [100, 0, 50], "radius": 300, "color": [1, 2, 3, 4], "parent": 0 }
  ],
  "paths": [
    { "key": "Rail", "position": [1000, 0, 0], "orientation": [90, 0, 0], "nodes": [[0, 0, 0], [30, 0, 0], [30, 40, 0]],
      "nodeKeys": ["2.5", "wide"] }
  ],
  "terrain": { "origin": [-100, -100], "sectorSize": 100, "sectorCount": [2, 1], "cellsPerSector": 1,
               "heights": [0, 10, 20,  30, 40, 50] }
})";
}

TEST_F(VSceneLoaderTest, LoadsTheEmptySceneAndBracketsEveryLoad)
{
    // Between them the two files show that "format" and "entities" may both be left out. The first
    // is written in lower case and loaded as "EMPTY.VSCENE", so the lookup must ignore case.
    Write("empty.vscene", R"({"format":"valdrake-scene","version":1,"entities":[]})");
    Write("noentities.vscene", R"({"version":1})");
    cCountingHandler handler;
    Vision::Callbacks().OnAfterSceneLoaded.RegisterCallback(&handler);
    Vision::Callbacks().OnWorldDeInit.RegisterCallback(&handler);

    for (const char* file : {"EMPTY.VSCENE", "noentities.vscene"})
    {
        SCOPED_TRACE(file);
        VSceneLoader loader;
        // The application is shared by the passes of the loop and appends to its text, so each
        // pass starts from an empty one.
        mApp.mStatuses.clear();
        EXPECT_TRUE(loader.LoadScene(file, 0, false)) << loader.GetLastError();
        EXPECT_STREQ(loader.GetLastError(), "");
        // A scene without entities still gets one progress report between the start and the end.
        EXPECT_EQ(mApp.mStatuses, "256 512 1024 ");
        EXPECT_TRUE(loader.IsSceneLoaded());
    }

    VSceneLoader loader;
    // Drops the calls of the loop above, leaving only those of the two loads that follow.
    handler.mCalls.clear();
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false));
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false));
    // The first load of this loader has nothing of its own to take down and sends no
    // OnWorldDeInit. The second one does, and before its own OnAfterSceneLoaded.
    EXPECT_EQ(handler.mCalls, "OnAfterSceneLoaded OnWorldDeInit OnAfterSceneLoaded ") << "the old scene goes first";
    // An empty name and a null one are both refused with a plain false, so a caller need not check
    // the name first.
    EXPECT_FALSE(loader.LoadScene("", 0, false));
    EXPECT_FALSE(loader.LoadScene(nullptr, 0, false));

    // The handler is a local object, so both lists must forget it before the test returns.
    Vision::Callbacks().OnAfterSceneLoaded.DeregisterCallback(&handler);
    Vision::Callbacks().OnWorldDeInit.DeregisterCallback(&handler);
}

TEST_F(VSceneLoaderTest, BuildsEntitiesWithTheirPlacementModelVariablesAndParents)
{
    Write("good.vscene", GOOD_SCENE);
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("good.vscene", 0, false)) << loader.GetLastError();
    // An ASSERT, because the lookups below index up to the third new entity.
    ASSERT_EQ(Vision::Game().GetEntityCount(), mEntitiesBefore + 3);

    // Entities are created in file order, so the tower comes first although its parent, the
    // helicopter, is entry 1. The cast to cSceneTestUnit also accepts the tower, whose exact class
    // is checked by its type id below.
    auto* tower = dynamic_cast<cSceneTestUnit*>(Vision::Game().GetEntity(mEntitiesBefore));
    auto* heli = dynamic_cast<cSceneTestUnit*>(Vision::Game().GetEntity(mEntitiesBefore + 1));
    auto* quiet = dynamic_cast<cSceneTestUnit*>(Vision::Game().GetEntity(mEntitiesBefore + 2));
    ASSERT_TRUE(tower && heli && quiet);
    EXPECT_EQ(tower->GetTypeId(), cSceneTestTower::GetClassTypeId());
    EXPECT_EQ(heli->GetTypeId(), cSceneTestUnit::GetClassTypeId());
    EXPECT_STREQ(heli->GetObjectKey(), "Heli");

    // Yaw 90 turns the forward axis x onto y.
    EXPECT_EQ(heli->GetPosition(), VisVector_cl(10.0f, 20.0f, 30.0f));
    // The matrix takes (1, 0, 0) to (0, 1, 0). The cosine of 90 degrees is not exactly zero in
    // floating point, hence the tolerance.
    const VisVector_cl forward = heli->GetRotationMatrix() * VisVector_cl(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(forward.x, 0.0f, 1e-6f);
    EXPECT_NEAR(forward.y, 1.0f, 1e-6f);
    EXPECT_EQ(heli->GetScaling(), VisVector_cl(2.0f, 2.0f, 2.0f));
    EXPECT_STREQ(heli->GetModelFileName(), "data\\units\\heli.Model");
    EXPECT_EQ(heli->mModelCalls, 1) << "the model goes through the class's hook";
    // The file names no model for the tower, so the hook must not be called at all, not even with
    // an empty name.
    EXPECT_EQ(tower->mModelCalls, 0);

    // Given texts, and the defaults for what the file leaves out.
    EXPECT_EQ(heli->mTeam, 0);
    EXPECT_FLOAT_EQ(heli->mHitPoints, 250.5f);
    EXPECT_STREQ(heli->mSettingsKey.AsChar(), "Default");
    // An enumeration given by its entry's name is stored as an index: "Player" gives 0 and
    // "Neutral" gives 2. The quiet unit names no team and reports 1 in the events below, which is
    // the default.
    EXPECT_EQ(tower->mTeam, 2);
    EXPECT_FLOAT_EQ(tower->mHitPoints, 100.0f);
    EXPECT_STREQ(quiet->mSettingsKey.AsChar(), "Tank");

    // The child keeps the world placement the file gives it.
    EXPECT_EQ(tower->GetParent(), heli);
    EXPECT_EQ(heli->GetChildCount(), 1);
    // The file's position is a world position even for a child. Were it taken relative to the
    // helicopter at (10, 20, 30), the tower would end up somewhere other than (100, 0, 0).
    EXPECT_EQ(tower->GetPosition(), VisVector_cl(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(quiet->GetParent(), nullptr);

    // Each entity finishes its load with its variables set, then every callback comes before
    // any InitFunction, each pass in file order.
    EXPECT_EQ(cSceneTestUnit::sEvents,
              (std::vector<std::string>{"variables Tower 2", "variables Heli 0", "variables Quiet 1",
                                        "deserialize Tower", "deserialize Heli", "init Tower", "init Heli",
                                        "init Quiet"}));
    // Parents are linked before the first InitFunction runs. The tower is initialised before the
    // helicopter and still finds it as its parent, so InitFunction may use the parent but cannot
    // count on that parent being initialised.
    EXPECT_TRUE(tower->mParentKnownAtInit);
}

TEST_F(VSceneLoaderTest, LoadsLightsPathsAndTerrainIntoTheScene)
{
    Write("good.vscene", GOOD_SCENE);
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("good.vscene", 0, false)) << loader.GetLastError();
    const VisScene_cl& scene = VisScene_cl::Get();
    // Fetched as the common 3D object type, to be compared with the lamp's parent further down.
    auto* tower = dynamic_cast<VisObject3D_cl*>(Vision::Game().GetEntity(mEntitiesBefore));

    ASSERT_EQ(scene.GetLightCount(), 2);
    VisLightSource_cl* sun = scene.SearchLightSource("Sunlight");
    ASSERT_NE(sun, nullptr);
    // The type texts become the engine's numbers: "directional" is 3 here and "spot" is 5 below.
    EXPECT_EQ(sun->GetType(), 3);
    EXPECT_FLOAT_EQ(sun->GetIntensity(), 0.5f);
    // The file gives three channels and the fourth, alpha, is filled in as 255. The lamp gives all
    // four and keeps its alpha of 4.
    EXPECT_EQ(sun->GetColor(), VColorRef(255, 200, 100, 255));
    EXPECT_EQ(sun->GetPosition(), VisVector_cl(0.0f, 0.0f, 5000.0f));
    VisLightSource_cl* lamp = scene.SearchLightSource("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetType(), 5);
    EXPECT_FLOAT_EQ(lamp->GetRadius(), 300.0f);
    EXPECT_EQ(lamp->GetColor(), VColorRef(1, 2, 3, 4));
    // A light's "parent" is an index into the entities, not into the lights, so 0 means the tower.
    EXPECT_EQ(lamp->GetParent(), tower);
    EXPECT_EQ(scene.SearchLightSource("sunlight"), nullptr) << "keys match exactly";

    // The path stands at (1000, 0, 0) turned by 90 degrees: node (30, 0, 0) lies at (1000, 30, 0).
    VisPath_cl* rail = scene.SearchPath("Rail");
    ASSERT_NE(rail, nullptr);
    ASSERT_EQ(rail->GetPathNodeCount(), 3);
    // The node (30, 0, 0) is turned by 90 degrees to (0, 30, 0) and then moved by the path's
    // position, giving (1000, 30, 0).
    const VisVector_cl node = rail->GetNodeWorldPosition(1);
    EXPECT_NEAR(node.x, 1000.0f, 1e-3f);
    EXPECT_NEAR(node.y, 30.0f, 1e-3f);
    // The two straight pieces are 30 and 40 long. Turning and moving the path does not change its
    // length.
    EXPECT_FLOAT_EQ(rail->CalcLen(), 70.0f);
    // Keys stay text even when they look like numbers. The list may be shorter than the nodes, but
    // a longer one is refused, as the broken scenes further down show.
    EXPECT_STREQ(rail->GetNodeKey(0), "2.5");
    EXPECT_STREQ(rail->GetNodeKey(1), "wide");
    EXPECT_STREQ(rail->GetNodeKey(2), "") << "a node past the list has no key";

    // Samples 0 10 20 / 30 40 50 on a 100-unit grid from (-100, -100): the middle of the
    // first cell averages 0, 10, 30 and 40.
    const VTerrainSectorManager* terrain = scene.GetTerrain();
    ASSERT_NE(terrain, nullptr);
    float height = 0.0f;
    ASSERT_TRUE(terrain->GetHeightAtWorldPos(VisVector_cl(-50.0f, -50.0f, 0.0f), height));
    EXPECT_FLOAT_EQ(height, 20.0f);
    // This is the far corner: two sectors of 100 from -100 end at x = 100, and one ends at y = 0.
    // The outer edge still belongs to the terrain and gives the last sample, 50.
    ASSERT_TRUE(terrain->GetHeightAtWorldPos(VisVector_cl(100.0f, 0.0f, 0.0f), height));
    EXPECT_FLOAT_EQ(height, 50.0f);

    // The next scene takes the old one's lights, paths and terrain with it.
    Write("empty.vscene", R"({"entities":[]})");
    // The same loader is used again, so the second load has to replace what the first one put into
    // the scene.
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false));
    EXPECT_EQ(scene.GetLightCount(), 0);
    EXPECT_EQ(scene.GetPathCount(), 0);
    EXPECT_EQ(scene.GetTerrain(), nullptr);
}

TEST_F(VSceneLoaderTest, RefusesBrokenScenesNamingFileItemAndFieldAndKeepsNothing)
{
    // A valid entity, put ahead of the broken item in many cases so that the loader already has
    // something to undo when it fails.
    const std::string unit = R"({"class":"cSceneTestUnit","key":"A"})";
    std::string tooMany = R"({"entities":[)";
    // The "<=" makes one entry more than the limit. The entries are empty objects without a class,
    // so the expected message about the count shows that the length is checked before the entries
    // are read.
    for (int i = 0; i <= VSceneLoader::MAX_ENTITIES; ++i)
        tooMany += i == 0 ? "{}" : ",{}";
    tooMany += "]}";
    // Entities each hanging from the one before: a root moved would place them recursively.
    const auto chain = [](int entities) {
        // The first entity is the root and each later one names the entry before it. chain(66)
        // ends with entity #65, which has 65 entities above it, one more than the 64 allowed.
        // chain(20000) is refused at the same entity, so the depth of the file does not matter.
        std::string text = R"({"entities":[{"class":"cSceneTestUnit"})";
        for (int i = 1; i < entities; ++i)
            text += R"(,{"class":"cSceneTestUnit","parent":)" + std::to_string(i - 1) + "}";
        return text + "]}";
    };
    const std::string good = GOOD_SCENE;

    // Number cases probe the step from JSON to the engine's types. 1e39 is a valid JSON number but
    // exceeds a float; 18446744073709551615 is the largest unsigned 64-bit value and must not wrap
    // round to a small or negative index. A terrain that starts at 3e38 with two sectors of 3e38
    // has finite fields, yet its far edge is not finite.
    const struct
    {
        // Shown by SCOPED_TRACE when a check fails, to tell which row of the table it was.
        const char* name;
        std::string text;       // empty: the file does not exist
        // Every part must occur in the message, in whatever order. Together they pin down the
        // item, its key and class where known, the field and the reason, so rewording a loader
        // message means changing this table too.
        std::vector<const char*> messageParts;
    } cases[] = {
        {"missing file", "", {"could not be opened"}},
        {"cut short", good.substr(0, good.size() / 2), {"not valid JSON"}},
        {"not an object", "[1,2]", {"not a scene description"}},
        {"other format", R"({"format":"other"})", {"\"format\""}},
        {"later version", R"({"version":2})", {"\"version\""}},
        {"unknown top field", R"({"entitys":[]})", {"\"entitys\"", "unknown field"}},
        {"entities not a list", R"({"entities":{}})", {"\"entities\"", "not a list"}},
        {"too many entities", tooMany, {"\"entities\"", "more than 65536"}},
        {"entity not an object", "{\"entities\":[" + unit + ",3]}", {"entity #1", "not an object"}},
        {"unknown class", "{\"entities\":[" + unit + R"(,{"class":"Unit_Nothing","key":"B"}]})",
         {"entity #1 \"B\" (Unit_Nothing)", "\"class\"", "no class of that name"}},
        {"class is no entity", R"({"entities":[{"class":"cTypeTestLeaf"}]})", {"entity #0", "no entity"}},
        {"class without factory", R"({"entities":[{"class":"cNoFactoryTestEntity"}]})", {"cannot be created"}},
        {"entity refuses", "{\"entities\":[" + unit + R"(,{"class":"cRefusingTestEntity"}]})", {"entity #1", "refused"}},
        {"class missing", R"({"entities":[{"key":"B"}]})", {"entity #0 \"B\"", "\"class\"", "missing"}},
        {"class a number", R"({"entities":[{"class":7}]})", {"\"class\"", "not a text"}},
        {"key a number", R"({"entities":[{"class":"cSceneTestUnit","key":5}]})", {"\"key\"", "not a text"}},
        {"misspelt field", R"({"entities":[{"class":"cSceneTestUnit","postion":[0,0,0]}]})",
         {"\"postion\"", "unknown field"}},
        {"unknown variable", "{\"entities\":[" + unit + R"(,{"class":"cSceneTestUnit","key":"B","variables":{"mNoSuch":"1"}}]})",
         {"entity #1 \"B\" (cSceneTestUnit)", "\"variables.mNoSuch\"", "no such variable"}},
        {"malformed value", R"({"entities":[{"class":"cSceneTestUnit","variables":{"mHitPoints":"lots"}}]})",
         {"\"variables.mHitPoints\"", "\"lots\" refused"}},
        {"enumeration entry unknown", R"({"entities":[{"class":"cSceneTestUnit","variables":{"mTeam":"Purple"}}]})",
         {"\"variables.mTeam\""}},
        {"enumeration index past the list", R"({"entities":[{"class":"cSceneTestUnit","variables":{"mTeam":"3"}}]})",
         {"\"variables.mTeam\"", "outside"}},
        {"variable as a number", R"({"entities":[{"class":"cSceneTestUnit","variables":{"mHitPoints":5}}]})",
         {"\"variables.mHitPoints\"", "not a text"}},
        {"variables a list", R"({"entities":[{"class":"cSceneTestUnit","variables":["mTeam"]}]})", {"\"variables\""}},
        {"position a text", R"({"entities":[{"class":"cSceneTestUnit","position":"here"}]})", {"\"position\""}},
        {"position past float range", R"({"entities":[{"class":"cSceneTestUnit","position":[1e39,0,0]}]})",
         {"\"position\"", "finite"}},
        {"orientation short", R"({"entities":[{"class":"cSceneTestUnit","orientation":[0,0]}]})", {"\"orientation\""}},
        {"scaling with a text", R"({"entities":[{"class":"cSceneTestUnit","scaling":[1,1,"x"]}]})", {"\"scaling\""}},
        {"model a list", R"({"entities":[{"class":"cSceneTestUnit","model":[]}]})", {"\"model\"", "not a text"}},
        {"parent past the list", "{\"entities\":[" + unit + R"(,{"class":"cSceneTestUnit","parent":2}]})",
         {"entity #1", "\"parent\"", "0..1"}},
        {"parent negative", "{\"entities\":[" + unit + R"(,{"class":"cSceneTestUnit","parent":-1}]})", {"\"parent\""}},
        {"parent not whole", "{\"entities\":[" + unit + R"(,{"class":"cSceneTestUnit","parent":0.5}]})", {"\"parent\""}},
        {"parent huge", "{\"entities\":[" + unit + R"(,{"class":"cSceneTestUnit","parent":18446744073709551615}]})",
         {"\"parent\""}},
        {"own parent", R"({"entities":[{"class":"cSceneTestUnit","parent":0}]})", {"entity #0", "itself"}},
        {"parent chain one past the limit", chain(VSceneLoader::MAX_PARENT_DEPTH + 2),
         {"entity #65", "\"parent\"", "more than 64 entities deep"}},
        {"parent chain 20000 long", chain(20000), {"entity #65", "\"parent\"", "more than 64 entities deep"}},
        {"parent loop", R"({"entities":[{"class":"cSceneTestUnit","parent":2},{"class":"cSceneTestUnit","parent":0},
                                        {"class":"cSceneTestUnit","key":"C","parent":1}]})",
         {"entity #2 \"C\"", "\"parent\"", "loop"}},
        {"light type unknown", "{\"entities\":[" + unit + R"(],"lights":[{"key":"L","type":"laser"}]})",
         {"light #0 \"L\"", "\"type\""}},
        {"light type a number", R"({"lights":[{"type":1}]})", {"light #0", "\"type\""}},
        {"light colour channel too big", R"({"lights":[{"color":[256,0,0]}]})", {"\"color\"", "0..255"}},
        {"sky colour channel too big", R"({"sky":{"color":[0,256,0]}})", {"sky", "\"color\"", "0..255"}},
        {"sky with an unknown field", R"({"sky":{"colour":[0,0,0]}})", {"sky", "\"colour\"", "unknown field"}},
        {"light colour too short", R"({"lights":[{"color":[1,2]}]})", {"\"color\""}},
        {"light radius negative", R"({"lights":[{"radius":-1}]})", {"\"radius\""}},
        {"light parent without entities", R"({"lights":[{"parent":0}]})", {"light #0", "\"parent\"", "no entities"}},
        {"light parent past the list", "{\"entities\":[" + unit + R"(],"lights":[{},{"parent":1}]})",
         {"light #1", "\"parent\""}},
        {"path with one node", "{\"entities\":[" + unit + R"(],"lights":[{}],"paths":[{"key":"P","nodes":[[0,0,0]]}]})",
         {"path #0 \"P\"", "\"nodes\""}},
        {"path node a text", R"({"paths":[{"nodes":[[0,0,0],["a",0,0]]}]})", {"\"nodes\"", "node 1"}},
        {"path without nodes", R"({"paths":[{"key":"P"}]})", {"\"nodes\"", "missing"}},
        {"path closed a number", R"({"paths":[{"closed":1,"nodes":[[0,0,0],[1,0,0]]}]})", {"\"closed\""}},
        {"path keys past its nodes", R"({"paths":[{"nodes":[[0,0,0],[1,0,0]],"nodeKeys":["1","2","3"]}]})",
         {"\"nodeKeys\""}},
        {"path key a number", R"({"paths":[{"nodes":[[0,0,0],[1,0,0]],"nodeKeys":["1",2]}]})",
         {"\"nodeKeys\"", "entry 1"}},
        {"terrain heights short", "{\"entities\":[" + unit + R"(],"terrain":{"origin":[0,0],"sectorSize":10,
           "sectorCount":[1,1],"cellsPerSector":1,"heights":[0,0,0]}})",
         {"terrain", "\"heights\"", "4 heights"}},
        {"terrain no sectors", R"({"terrain":{"origin":[0,0],"sectorSize":10,"sectorCount":[0,1],"cellsPerSector":1,
           "heights":[]}})", {"\"sectorCount\""}},
        {"terrain sectors past the limit", R"({"terrain":{"origin":[0,0],"sectorSize":10,"sectorCount":[1025,1],
           "cellsPerSector":1,"heights":[]}})", {"\"sectorCount\""}},
        {"terrain too many samples", R"({"terrain":{"origin":[0,0],"sectorSize":10,"sectorCount":[1024,1024],
           "cellsPerSector":1024,"heights":[]}})", {"\"sectorCount\"", "more than"}},
        {"terrain cells past the limit", R"({"terrain":{"origin":[0,0],"sectorSize":10,"sectorCount":[1,1],
           "cellsPerSector":5000,"heights":[]}})", {"\"cellsPerSector\""}},
        {"terrain size zero", R"({"terrain":{"origin":[0,0],"sectorSize":0,"sectorCount":[1,1],"cellsPerSector":1,
           "heights":[0,0,0,0]}})", {"\"sectorSize\""}},
        {"terrain height a text", R"({"terrain":{"origin":[0,0],"sectorSize":10,"sectorCount":[1,1],"cellsPerSector":1,
           "heights":[0,0,"x",0]}})", {"\"heights\"", "height 2"}},
        {"terrain without origin", R"({"terrain":{"sectorSize":10,"sectorCount":[1,1],"cellsPerSector":1,
           "heights":[0,0,0,0]}})", {"\"origin\"", "missing"}},
        {"terrain edge past float range", R"({"terrain":{"origin":[3e38,0],"sectorSize":3e38,"sectorCount":[2,1],
           "cellsPerSector":1,"heights":[0,0,0,0,0,0]}})", {"terrain", "not finite"}},
        {"static meshes not a list", R"({"staticMeshes":{}})", {"\"staticMeshes\"", "not a list"}},
        {"static mesh without submeshes", R"({"staticMeshes":[{"key":"Rock","submeshes":0}]})",
         {"static mesh #0 \"Rock\"", "\"submeshes\"", "1..64"}},
        {"static mesh with too many submeshes", R"({"staticMeshes":[{},{"submeshes":65}]})",
         {"static mesh #1", "\"submeshes\""}},
        {"static mesh model a number", R"({"staticMeshes":[{"model":3}]})", {"\"model\"", "not a text"}},
        {"static mesh misspelt field", R"({"staticMeshes":[{"postion":[0,0,0]}]})", {"\"postion\"", "unknown field"}},
    };
    // Taken before the loop and compared after each case. The refusing class may be instantiated
    // during a load and must be destroyed again when it turns the load down.
    const int refusingBefore = cRefusingTestEntity::sLiveCount;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row's index, found by pointer subtraction, gives each case a file of its own. No
        // case can then pick up the text of an earlier one, and the missing file really is
        // missing.
        const std::string file = std::string("broken_") + std::to_string(&c - cases) + ".vscene";
        if (!c.text.empty())
            Write(file, c.text);
        // Statuses and events pile up across cases, so both are reset before each load.
        mApp.mStatuses.clear();
        cSceneTestUnit::sEvents.clear();
        VSceneLoader loader;
        EXPECT_FALSE(loader.LoadScene(file.c_str(), 0, false));
        const std::string message = loader.GetLastError();
        // The file name is expected in every message, even when the file could not be opened.
        EXPECT_NE(message.find("Scene '" + file + "'"), std::string::npos) << message;
        for (const char* part : c.messageParts)
            EXPECT_NE(message.find(part), std::string::npos) << "'" << part << "' missing from: " << message;
        EXPECT_FALSE(loader.IsSceneLoaded());
        // Only the two ends are compared, since a load may fail before or after a progress report.
        // "256 " has four characters and "1024 " has five, which gives the lengths used here.
        EXPECT_EQ(mApp.mStatuses.substr(0, 4), "256 ");
        EXPECT_EQ(mApp.mStatuses.substr(mApp.mStatuses.size() - 5), "1024 ") << "a load is always bracketed";

        // Nothing half-loaded: no entity, light, path or terrain, and no entity finished its
        // load or was initialised.
        EXPECT_EQ(Vision::Game().GetEntityCount(), mEntitiesBefore);
        // The live count is kept by the class itself, so it also catches a unit that left the
        // game's list without being destroyed.
        EXPECT_EQ(cSceneTestUnit::sLiveCount, 0);
        EXPECT_EQ(cRefusingTestEntity::sLiveCount, refusingBefore);
        // An entity logs its variables, its deserialisation and its InitFunction here. The empty
        // list means that the entities before the broken one were not told of a finished load
        // either.
        EXPECT_TRUE(cSceneTestUnit::sEvents.empty());
        EXPECT_EQ(VisScene_cl::Get().GetLightCount(), 0);
        EXPECT_EQ(VisScene_cl::Get().GetPathCount(), 0);
        EXPECT_EQ(VisScene_cl::Get().GetTerrain(), nullptr);
        EXPECT_EQ(VisScene_cl::Get().GetStaticMeshInstanceCount(), 0);
    }
}

TEST_F(VSceneLoaderTest, LoadsStaticMeshesWithTheirSubmeshesAndDropsThemWithTheScene)
{
    // The second mesh gives only a key, so it shows what the fields left out become.
    Write("meshes.vscene", R"({"staticMeshes":[{"key":"Rocks","model":"rocks.Model","position":[1,2,3],"submeshes":2},
                                               {"key":"Shed"}]})");
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("meshes.vscene", 0, false)) << loader.GetLastError();
    const VisScene_cl& scene = VisScene_cl::Get();
    // An ASSERT, because the pointers fetched next are used without a null check.
    ASSERT_EQ(scene.GetStaticMeshInstanceCount(), 2);
    VisStaticMeshInstance_cl* rocks = scene.GetStaticMeshInstance(0);
    EXPECT_STREQ(rocks->GetObjectKey(), "Rocks");
    EXPECT_STREQ(rocks->GetModelName(), "rocks.Model");
    EXPECT_EQ(rocks->GetPosition(), VisVector_cl(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(rocks->GetSubmeshInstanceCount(), 2);
    // An index just past the end and a negative one both give null, so callers can test the
    // pointer instead of the range.
    EXPECT_EQ(rocks->GetSubmeshInstance(2), nullptr);
    EXPECT_EQ(rocks->GetSubmeshInstance(-1), nullptr);
    EXPECT_EQ(scene.GetStaticMeshInstance(0)->GetSubmeshInstanceCount(), 2);
    EXPECT_EQ(scene.GetStaticMeshInstance(1)->GetSubmeshInstanceCount(), 1) << "one submesh unless told";

    // Clip settings: drawn between near and far; settings that make no range are ignored.
    VisStaticSubmeshInstance_cl& submesh = *rocks->GetSubmeshInstance(1);
    EXPECT_TRUE(submesh.IsDrawnAt(1e9f)) << "no clip set: always drawn";
    submesh.SetClipSettings(5.0f, 2000.0f);
    // Each pair breaks the range in its own way: far before near, a negative near, an infinite
    // far, and a near that is not a number. They are applied on top of the valid 5 to 2000, so
    // being ignored means that the earlier range survives, not that the clip is reset.
    struct
    {
        float nearClip;
        float farClip;
    } const ignored[] = {{10.0f, 5.0f}, {-1.0f, 100.0f}, {0.0f, std::numeric_limits<float>::infinity()},
                         {std::numeric_limits<float>::quiet_NaN(), 100.0f}};
    for (const auto& c : ignored)
        submesh.SetClipSettings(c.nearClip, c.farClip);
    EXPECT_FLOAT_EQ(submesh.GetNearClip(), 5.0f);
    EXPECT_FLOAT_EQ(submesh.GetFarClip(), 2000.0f);
    // With a range of 5 to 2000, 1999 lies inside, 2001 beyond the far clip and 4 before the near
    // one.
    EXPECT_TRUE(submesh.IsDrawnAt(1999.0f));
    EXPECT_FALSE(submesh.IsDrawnAt(2001.0f));
    EXPECT_FALSE(submesh.IsDrawnAt(4.0f));

    // An object without fields is a complete, empty scene.
    Write("empty.vscene", "{}");
    ASSERT_TRUE(loader.LoadScene("empty.vscene", 0, false)) << loader.GetLastError();
    EXPECT_EQ(scene.GetStaticMeshInstanceCount(), 0) << "the next scene replaces them";
}

TEST_F(VSceneLoaderTest, AnAbortDuringProgressLeavesNothingAndIsNoFailure)
{
    // Twenty entities are enough for a progress report to come while entities are still being
    // made, after the sixteenth. The abort then has work to undo.
    std::string scene = R"({"entities":[)";
    for (int i = 0; i < 20; ++i)
        scene += std::string(i == 0 ? "" : ",") + R"({"class":"cSceneTestUnit"})";
    scene += "]}";
    Write("many.vscene", scene);

    VSceneLoader loader;
    mApp.mAbortLoader = &loader;
    // An aborted load returns true, since nothing went wrong. A caller that needs the scene must
    // ask IsSceneLoaded, because the return value alone does not say that there is one.
    EXPECT_TRUE(loader.LoadScene("many.vscene", 0, false)) << loader.GetLastError();
    EXPECT_TRUE(loader.IsAborted());
    EXPECT_FALSE(loader.IsSceneLoaded());
    // The end is reported after an abort too, so whatever was begun on the first status can be
    // closed on the last.
    EXPECT_EQ(mApp.mStatuses, "256 512 1024 ") << "stopped at the first progress report";
    EXPECT_EQ(Vision::Game().GetEntityCount(), mEntitiesBefore);
    EXPECT_EQ(cSceneTestUnit::sLiveCount, 0);
    EXPECT_TRUE(cSceneTestUnit::sEvents.empty());

    // Progress climbs to 1 over a load that runs through: 16 of 20 entities, then the end.
    mApp.mAbortLoader = nullptr;
    // Drops the progress recorded by the aborted load.
    mApp.mProgress.clear();
    // The same loader runs again, so an earlier abort must not stick to it.
    ASSERT_TRUE(loader.LoadScene("many.vscene", 0, false));
    // 16 of 20 entities is 0.8. The last four do not fill another step of 16, so the next report
    // is the closing 1.0.
    EXPECT_EQ(mApp.mProgress, (std::vector<float>{0.8f, 1.0f}));
    EXPECT_EQ(Vision::Game().GetEntityCount(), mEntitiesBefore + 20);
}

namespace
{
// An error callback that keeps the warnings and passes over the other kinds. The user pointer must
// be the vector of strings given at registration, as the cast cannot check it.
int CollectWarnings(int kind, const char* text, void* user)
{
    if (kind == VIS_ERROR_WARNING)
        static_cast<std::vector<std::string>*>(user)->push_back(text);
    return 1;
}
} // namespace

// The fog never fails a load: each broken field is refused with a warning naming it and
// keeps its default, and the next scene without fog clears the last one's.
TEST_F(VSceneLoaderTest, ReadsTheDepthFogRefusingBrokenFieldsWithAWarning)
{
    // A refused field does not take its neighbours with it: the point of three numbers costs the
    // curves, while the colour curve beside it still has its one point. Start and end are also
    // judged as a pair: an end of 100 before a start of 500 puts both back to 0. The start of
    // 1e300 is finite as a double but not as a float.
    const struct
    {
        const char* name;
        const char* fog;
        bool enabled;
        float start, end;
        // The number of points in the first curve and in the first colour curve; 0 means that the
        // list was left out or refused.
        size_t firstCurvePoints, redPoints;
        const char* warningPart;   // null: no warning
    } cases[] = {
        {"whole", R"({"start":2500,"end":9000,"curves":[[[0,0],[1,1]],[[0,0,1,1,1,1]]],"colorCurves":[[[0,0.7]],[[0,0.75]],[[0,0.8]],[[0,1]]]})",
         true, 2500.0f, 9000.0f, 2, 1, nullptr},
        {"missing keys keep the defaults", R"({"end":4000})", true, 0.0f, 4000.0f, 0, 0, nullptr},
        {"switched off", R"({"enabled":false,"start":10,"end":20})", false, 10.0f, 20.0f, 0, 0, nullptr},
        {"negative start", R"({"start":-5,"end":100})", true, 0.0f, 100.0f, 0, 0, "\"start\""},
        {"start past the float range", R"({"start":1e300,"end":100})", true, 0.0f, 100.0f, 0, 0, "\"start\""},
        {"end as text", R"({"end":"far"})", true, 0.0f, 0.0f, 0, 0, "\"end\""},
        {"end nearer than the start", R"({"start":500,"end":100})", true, 0.0f, 0.0f, 0, 0, "nearer"},
        {"three curves", R"({"end":10,"curves":[[],[],[]]})", true, 0.0f, 10.0f, 0, 0, "\"curves\""},
        {"a point of three numbers", R"({"end":10,"curves":[[[0,1,2]]],"colorCurves":[[[0,1]]]})", true, 0.0f,
         10.0f, 0, 1, "\"curves\""},
        {"seventeen points", R"({"end":10,"colorCurves":[[[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]]]})",
         true, 0.0f, 10.0f, 0, 0, "\"colorCurves\""},
        {"unknown field", R"({"end":10,"density":3})", true, 0.0f, 10.0f, 0, 0, "\"density\""},
        {"not an object", R"([1,2])", true, 0.0f, 0.0f, 0, 0, "not an object"},
    };
    // The fog belongs to the renderer node and is the same object for all the cases. A value left
    // over from the case before would therefore show up as a wrong default.
    VDeferredShadingDepthFog& fog = *VisRendererNode_cl::GetRendererNode(0)->GetDepthFog();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        // The vector is new for each case and the engine holds its address until the callback is
        // removed below.
        ASSERT_TRUE(VisError_cl::Get().AddCallback(CollectWarnings, &warnings));
        Write("fog.vscene", std::string(R"({"entities":[],"fog":)") + c.fog + "}");
        VSceneLoader loader;
        // The result is kept and asserted only after the callback is removed. A failing ASSERT
        // leaves the test at once, and the engine would be left pointing at a vector that no
        // longer exists.
        const bool loaded = loader.LoadScene("fog.vscene", 0, false);
        (void)VisError_cl::Get().RemoveCallback(CollectWarnings, &warnings);
        ASSERT_TRUE(loaded) << loader.GetLastError();
        // A refused field does not switch the fog off. Even a fog that is not an object counts as
        // enabled, with start and end at 0.
        EXPECT_EQ(fog.IsEnabled(), c.enabled);
        EXPECT_FLOAT_EQ(fog.GetStart(), c.start);
        EXPECT_FLOAT_EQ(fog.GetEnd(), c.end);
        EXPECT_EQ(fog.GetCurve(0).size(), c.firstCurvePoints);
        EXPECT_EQ(fog.GetColorCurve(0).size(), c.redPoints);
        // The text after the expectation is evaluated only when it fails, so front() is not called
        // on an empty list.
        if (!c.warningPart)
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        else
        {
            // One broken field gives exactly one warning. The ASSERT also guards the index used
            // below.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("fog.vscene"), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(c.warningPart), std::string::npos) << warnings[0];
        }
    }
    // The whole fog's values as the file gave them, tangents too.
    Write("fog.vscene", std::string(R"({"fog":)") + cases[0].fog + "}");
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("fog.vscene", 0, false));
    // The second curve has a single point of six numbers, where the first curve's points have two.
    // The four extra ones carry the tangents and are all 1 here.
    ASSERT_EQ(fog.GetCurve(1).size(), 1u);
    EXPECT_FLOAT_EQ(fog.GetCurve(1)[0].mTangentOut[1], 1.0f);
    EXPECT_FLOAT_EQ(fog.GetColorCurve(2)[0].mValue, 0.8f);
    // Each colour curve has one point, at 0, and sampling at 1 still gives its value. Red 0.7 x
    // 255 is 178.5 and comes out as 179 (B3), green 0.75 gives 191 (BF), blue 0.8 gives 204 (CC),
    // and the fourth curve's 1 gives the leading FF.
    EXPECT_EQ(fog.SampleColor(1.0f), 0xFFB3BFCCu);
    EXPECT_TRUE(fog.IsVisible());

    Write("plain.vscene", R"({"entities":[]})");
    // This scene has no "fog" field at all, so the loader has to reset the fog even when there is
    // nothing to read.
    ASSERT_TRUE(loader.LoadScene("plain.vscene", 0, false));
    EXPECT_FALSE(fog.IsVisible()) << "the last scene's fog does not carry over";
    EXPECT_TRUE(fog.GetColorCurve(0).empty());
}
