#include "entities/StaticEntityTestSupport.h"

#include "core/cZipLoadTask.h"
#include "core/iZipLoadHost.h"
#include "entities/cStaticBaseEntity.h"
#include "render/cMeshManager.h"

#include "Vision/IVTimer.h"
#include "Vision/VModelTable.h"
#include "Vision/VResourceManager.h"
#include "Vision/VResourceSnapshot.h"
#include "Vision/Vision.h"

#include <string>

namespace
{
constexpr const char* SHED = "data\\a\\shed.Model";
constexpr const char* HUT = "data\\a\\hut.Model";
constexpr const char* BARN = "data\\a\\barn.Model";
constexpr const char* TOWER = "data\\a\\tower.Model";
constexpr const char* GONE = "data\\a\\gone.Model";

double gNow = 0.0;

double ScriptedNow() { return gNow; }

// While it lives, the engine's file-change notices go unheard by the model cache: a file
// that comes or goes unannounced.
class cUnannouncedChanges
{
public:
    cUnannouncedChanges() { EXPECT_TRUE(VResourceManager::OnResourceEvent().DeregisterCallback(&cMeshManager::Get())); }
    ~cUnannouncedChanges() { (void)VResourceManager::OnResourceEvent().RegisterCallback(&cMeshManager::Get()); }
    cUnannouncedChanges(const cUnannouncedChanges&) = delete;
    cUnannouncedChanges& operator=(const cUnannouncedChanges&) = delete;
};

// Says what the game manager's host would: whether the player is watching, whether a
// cutscene hides the overlay.
class cFakeHost : public iZipLoadHost
{
public:
    iZipLoadReceiver* ResolveRequester(const cZipLoadRequester&) override { return nullptr; }
    bool IsLivePlay() override { return mLivePlay; }
    bool IsOverlayHidden() override { return mOverlayHidden; }

    bool mLivePlay = false;
    bool mOverlayHidden = false;
};

std::string ListPath(const char* model) { return std::string(model) + "_data\\resources.vres"; }

class MeshManagerFixture : public StaticEntityFixture
{
protected:
    MeshManagerFixture() : StaticEntityFixture("") {}

    void SetUp() override
    {
        StaticEntityFixture::SetUp();
        if (HasFatalFailure())
            return;
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\a\\shed.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}},
            {"path":"data\\a\\hut.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}},
            {"path":"data\\a\\barn.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}},
            {"path":"data\\a\\tower.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        gNow = 0.0;
        Manager().Reset();
        Manager().SetHost(&mHost);
        Manager().SetClock(&ScriptedNow);
        Vision::SetMainCameraPosition(VisVector_cl(0.0f, 0.0f, 0.0f));
    }

    void TearDown() override
    {
        cZipLoadTask::Instance().WaitUntilIdle();
        Deliver();
        Manager().Reset();
        Manager().SetClock(nullptr);
        VModelTable::Global().Clear();
        StaticEntityFixture::TearDown();
    }

    static cMeshManager& Manager() { return cMeshManager::Get(); }

    // Lets the background loader open what was asked and hand it over.
    static void Deliver()
    {
        cZipLoadTask& loader = cZipLoadTask::Instance();
        loader.Update();
        loader.WaitUntilIdle();
        loader.Update();
    }

    // One fixed step of the given length.
    static void Step(double seconds)
    {
        gNow += seconds;
        Manager().Update();
    }

    cStaticBaseEntity* Requester(float distance)
    {
        return Create<cStaticBaseEntity>("cStaticBaseEntity", VisVector_cl(distance, 0.0f, 0.0f));
    }

    // The model's list written, asked for by an entity at that distance and handed over.
    void MakeActive(const char* model, float distance, const std::string& list)
    {
        mData.Write(ListPath(model).c_str(), list);
        Manager().PreloadModelResources(model, Requester(distance)->GetHandle());
    }

    static bool Cached(const char* model)
    {
        VDynamicMesh* mesh = nullptr;
        return Manager().FindMesh(model, mesh) && mesh;
    }

    // The record of the model's resource list in the active set the step sorts and finishes;
    // null when it is not there.
    static const cMeshPreloadRecord* ActiveRecord(const char* model)
    {
        for (int i = 0; i < Manager().GetActiveCount(); ++i)
            if (Manager().GetActive(i)->mModelName == model)
                return Manager().GetActive(i);
        return nullptr;
    }

    cFakeHost mHost;
};
}

TEST_F(MeshManagerFixture, AMissingFileIsAskedForOnceAndFoundAsNone)
{
    EXPECT_EQ(Manager().LoadMesh(GONE), nullptr);
    VDynamicMesh* mesh = reinterpret_cast<VDynamicMesh*>(1);
    EXPECT_TRUE(Manager().FindMesh(GONE, mesh));
    EXPECT_EQ(mesh, nullptr);
    EXPECT_FALSE(Manager().FindMesh(SHED));
    // The model comes unannounced: asked for again, under another spelling, it is still none,
    // as the table is not asked twice.
    {
        cUnannouncedChanges unannounced;
        mData.Write("data\\models.json", R"({"models":[
            {"path":"data\\a\\shed.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}},
            {"path":"data\\a\\gone.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}}]})");
        ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
        ASSERT_TRUE(VModelTable::Global().Exists(GONE));
    }
    EXPECT_EQ(Manager().LoadMesh("DATA/A/Gone.MODEL"), nullptr);

    // A loaded model is kept too: gone unannounced from the table, it is still given.
    VDynamicMesh* shed = Manager().LoadMesh(SHED);
    ASSERT_NE(shed, nullptr);
    VModelTable::Global().Clear();
    ASSERT_FALSE(VModelTable::Global().Exists(SHED));
    EXPECT_EQ(Manager().LoadMesh("data/a/SHED.model"), shed);
}

TEST_F(MeshManagerFixture, TwoRequestersShareOneLoadAtTheNearerOnesPriority)
{
    const int pending = cZipLoadTask::Instance().GetPendingCount();
    cStaticBaseEntity* far = Requester(900.0f);
    cStaticBaseEntity* near = Requester(300.0f);
    Manager().PreloadModelResources(SHED, far->GetHandle());
    Manager().PreloadModelResources("DATA/A/SHED.MODEL", near->GetHandle());
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 1);
    ASSERT_EQ(Manager().GetPreloadCount(), 1);
    mData.Write(ListPath(SHED).c_str(), "data\\a\\shed.Model\n");
    Deliver();
    const cMeshPreloadRecord* record = ActiveRecord(SHED);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mRequesters.size(), 2u);
    EXPECT_FLOAT_EQ(record->mPriority, -300.0f);
    EXPECT_FLOAT_EQ(record->mSnapshot->GetPriority(), -300.0f);

    // A removed requester no longer counts; with none left the record is last in line.
    Destroy(near);
    const_cast<cMeshPreloadRecord*>(record)->UpdatePriority();
    EXPECT_FLOAT_EQ(record->mPriority, -900.0f);
    Destroy(far);
    const_cast<cMeshPreloadRecord*>(record)->UpdatePriority();
    EXPECT_FLOAT_EQ(record->mPriority, cMeshManager::NO_REQUESTER_PRIORITY);

    mData.Write(ListPath(HUT).c_str(), "data\\a\\hut.Model\n");
    Manager().PreloadModelResources(HUT, cEntityHandle());
    Deliver();
    const cMeshPreloadRecord* hut = ActiveRecord(HUT);
    ASSERT_NE(hut, nullptr);
    EXPECT_FLOAT_EQ(hut->mPriority, -1000000.0f);
    EXPECT_FLOAT_EQ(hut->mSnapshot->GetPriority(), -1000000.0f);
    EXPECT_TRUE(hut->mRequesters.empty());
}

TEST_F(MeshManagerFixture, AReadListStreamsItsResourcesThenCachesTheModel)
{
    MakeActive(SHED, 500.0f, "data\\a\\shed.Model\r\n\r\ndata\\a\\hut.Model\ndata\\a\\roof.png\n");
    Deliver();
    ASSERT_EQ(Manager().GetActiveCount(), 1);
    const VResourceSnapshot* snapshot = Manager().GetActive(0)->mSnapshot.get();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetEntryCount(), 3);
    EXPECT_EQ(snapshot->GetUsageType(), 1);
    EXPECT_FLOAT_EQ(snapshot->GetPriority(), -500.0f);
    EXPECT_FALSE(Manager().FindMesh(SHED));

    Step(0.05);
    EXPECT_TRUE(Cached(SHED));
    EXPECT_FALSE(Manager().FindMesh(HUT));   // a listed model is the engine's, not the cache's
    EXPECT_EQ(Manager().GetActiveCount(), 0);
    EXPECT_EQ(Manager().GetPreloadCount(), 0);
}

TEST_F(MeshManagerFixture, AListThatCannotBeReadStillCachesTheModel)
{
    const std::string tooLong = "data\\" + std::string(251, 'x');
    std::string tooMany;
    for (int i = 0; i <= VResourceSnapshot::MAX_ENTRIES; ++i)
        tooMany += "data\\a\\roof.png\n";
    struct Case
    {
        const char* name;
        bool written;
        std::string list;
    };
    const Case cases[] = {
        {"no list", false, ""},
        {"a step out of the data folders", true, "data\\a\\shed.Model\n..\\..\\etc\\passwd\n"},
        {"an absolute path", true, "/etc/passwd\n"},
        {"a drive", true, "c:\\data\\a.png\n"},
        {"a line of 256 characters", true, tooLong + "\n"},
        {"4097 lines", true, tooMany},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Manager().Reset();
        if (c.written)
            mData.Write(ListPath(SHED).c_str(), c.list);
        else
            std::filesystem::remove(mData.GetRoot() / "data/a/shed.Model_data/resources.vres");
        Manager().PreloadModelResources(SHED, Requester(100.0f)->GetHandle());
        Deliver();
        EXPECT_TRUE(Cached(SHED));
        EXPECT_EQ(Manager().GetPreloadCount(), 0);
        EXPECT_EQ(Manager().GetActiveCount(), 0);
    }
}

TEST_F(MeshManagerFixture, ThePathLimitsHoldForLongModelNames)
{
    const std::string longest = "data\\" + std::string(224, 'y') + ".Model";   // its list name takes 255
    const std::string tooLong = "data\\" + std::string(225, 'y') + ".Model";
    const std::string far = "data\\" + std::string(289, 'z') + ".Model";       // 300 characters
    ASSERT_EQ(far.size(), 300u);
    const int pending = cZipLoadTask::Instance().GetPendingCount();

    Manager().PreloadModelResources(longest.c_str(), cEntityHandle());
    EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 1);
    EXPECT_EQ(Manager().GetPreloadCount(), 1);
    EXPECT_FALSE(Manager().FindMesh(longest.c_str()));   // it waits for its list

    for (const std::string* path : {&tooLong, &far})
    {
        Manager().PreloadModelResources(path->c_str(), cEntityHandle());
        EXPECT_EQ(cZipLoadTask::Instance().GetPendingCount(), pending + 1);
        EXPECT_TRUE(Manager().FindMesh(path->c_str()));   // looked up at once, missing
        EXPECT_EQ(Manager().LoadMesh(path->c_str()), nullptr);
    }
    EXPECT_EQ(Manager().GetPreloadCount(), 1);
    // The one waiting record is the longest name's: its list (missing) arrives and the model is
    // looked up.
    Deliver();
    EXPECT_EQ(Manager().GetPreloadCount(), 0);
    EXPECT_TRUE(Manager().FindMesh(longest.c_str()));
}

TEST_F(MeshManagerFixture, TheNearestFinishFirstTwoAStepThreeInACutscene)
{
    struct Case
    {
        const char* name;
        bool cutscene;
        int finishedFirstStep;
    };
    const Case cases[] = {{"play", false, 2}, {"cutscene", true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Manager().Reset();
        mHost.mOverlayHidden = c.cutscene;
        // Asked for from far to near: the sort has to bring the nearest to the end.
        MakeActive(SHED, 4000.0f, "data\\a\\shed.Model\n");
        MakeActive(HUT, 3000.0f, "data\\a\\hut.Model\n");
        MakeActive(BARN, 2000.0f, "data\\a\\barn.Model\n");
        MakeActive(TOWER, 1000.0f, "data\\a\\tower.Model\n");
        Deliver();
        ASSERT_EQ(Manager().GetActiveCount(), 4);
        Step(0.05);
        EXPECT_EQ(Manager().GetActiveCount(), 4 - c.finishedFirstStep);
        EXPECT_TRUE(Cached(TOWER));
        EXPECT_TRUE(Cached(BARN));
        EXPECT_EQ(Cached(HUT), c.cutscene);
        EXPECT_FALSE(Cached(SHED));
        Step(0.05);
        EXPECT_EQ(Manager().GetActiveCount(), 0);
        EXPECT_TRUE(Cached(SHED));
    }
}

TEST_F(MeshManagerFixture, SlowFramesHoldTheWorkOnlyWhileThePlayerWatches)
{
    Step(0.0);   // the clock's first reading
    MakeActive(SHED, 100.0f, "data\\a\\shed.Model\n");
    Deliver();
    ASSERT_EQ(Manager().GetActiveCount(), 1);

    mHost.mLivePlay = true;
    Step(1.0 / 16.0);   // just slower than 1/17 s
    EXPECT_GT(Manager().GetSmoothedFrameSeconds(), cMeshManager::SLOW_FRAME_SECONDS);
    EXPECT_EQ(Manager().GetActiveCount(), 1);
    Step(1.0 / 16.0);
    EXPECT_EQ(Manager().GetActiveCount(), 1);

    // Fast frames bring the smoothed time down: 0.25 * 1/16 + 0.75 * 0.02 = 0.030625.
    Step(0.02);
    EXPECT_NEAR(Manager().GetSmoothedFrameSeconds(), 0.030625f, 1e-6f);
    EXPECT_EQ(Manager().GetActiveCount(), 0);
    EXPECT_TRUE(Cached(SHED));

    // Out of normal play (menus, loading, cutscenes, bullet views) slow frames do not hold it.
    MakeActive(HUT, 100.0f, "data\\a\\hut.Model\n");
    Deliver();
    mHost.mLivePlay = false;
    Step(0.5);
    EXPECT_TRUE(Cached(HUT));
}

// A scripted run's engine clock moves by the frames' time however long the machine takes over
// them (a drawn frame, a busy machine): only the game's own slow frames hold the streaming back.
TEST_F(MeshManagerFixture, TheEnginesClockPacesTheStreaming)
{
    VScriptedTimer engineClock(0.02);
    Vision::SetTimer(&engineClock);
    Manager().SetClock(nullptr);
    for (int step = 0; step < 16; ++step)   // a while at a good pace
    {
        engineClock.Update();
        Manager().Update();
    }
    MakeActive(SHED, 100.0f, "data\\a\\shed.Model\n");
    Deliver();
    mHost.mLivePlay = true;
    engineClock.SetNextFrameTime(1.0 / 16.0);
    engineClock.Update();
    Manager().Update();   // 1/16 s on the engine's clock, whatever the machine's says
    const int stillStreaming = Manager().GetActiveCount();
    Vision::SetTimer(nullptr);
    EXPECT_EQ(stillStreaming, 1);
}

TEST_F(MeshManagerFixture, AChangedFileIsForgottenSoItLoadsAgain)
{
    struct Case
    {
        const char* name;
        const char* file;
        int code;
        bool forgotten;
    };
    const Case cases[] = {
        {"changed", "data\\a\\shed.Model", VRESOURCE_EVENT_FILE_CHANGED, true},
        {"leading backslash", "\\data\\a\\shed.Model", VRESOURCE_EVENT_FILE_CHANGED, true},
        {"leading slash, other spelling", "/DATA/A/Shed.model", VRESOURCE_EVENT_FILE_CHANGED, true},
        {"network name", "\\\\data\\a\\shed.Model", VRESOURCE_EVENT_FILE_CHANGED, false},
        {"another event", "data\\a\\shed.Model", 0x400, false},
        {"no extension", "data\\a\\shed", VRESOURCE_EVENT_FILE_CHANGED, false},
        {"empty", "", VRESOURCE_EVENT_FILE_CHANGED, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Manager().LoadMesh(SHED), nullptr);
        VCallback& callback = VResourceManager::OnResourceEvent();
        VisResourceCallbackData_cl data(&callback, c.file, c.code);
        callback.TriggerCallbacks(&data);
        EXPECT_EQ(Manager().FindMesh(SHED), !c.forgotten);
    }

    // A reloaded model table is a changed file for every model it or the old one named.
    ASSERT_NE(Manager().LoadMesh(SHED), nullptr);
    ASSERT_EQ(Manager().LoadMesh(GONE), nullptr);
    mData.Write("data\\models.json", R"({"models":[
        {"path":"data\\a\\gone.Model","boundingBox":{"min":[0,0,0],"max":[10,10,10]}}]})");
    ASSERT_TRUE(VModelTable::Global().Load("data\\models.json"));
    EXPECT_FALSE(Manager().FindMesh(SHED));
    EXPECT_NE(Manager().LoadMesh(GONE), nullptr);
}

TEST_F(MeshManagerFixture, AResetDropsEveryStageAndALateListIsIgnored)
{
    MakeActive(SHED, 100.0f, "data\\a\\shed.Model\n");
    Deliver();
    MakeActive(HUT, 100.0f, "data\\a\\hut.Model\n");
    ASSERT_NE(Manager().LoadMesh(BARN), nullptr);
    Manager().Reset();
    EXPECT_EQ(Manager().GetPreloadCount(), 0);
    EXPECT_EQ(Manager().GetActiveCount(), 0);
    EXPECT_FALSE(Manager().FindMesh(BARN));
    Deliver();   // the hut's list arrives after the reset
    EXPECT_EQ(Manager().GetActiveCount(), 0);
    EXPECT_FALSE(Manager().FindMesh(HUT));
}

TEST_F(MeshManagerFixture, TheLevelStartSetsTheResourceManagersTiming)
{
    cMeshManager::SetResourceUnloadIntervals();
    struct Case
    {
        const char* manager;
        float unload;
        float purge;
    };
    const Case cases[] = {
        {"Static/Dynamic Meshes", 0.0f, 0.125f},
        {"Textures", 0.25f, 0.375f},
        {"MeshBuffer", 0.5f, 0.625f},
        {"Bitmaps", 0.75f, 0.875f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.manager);
        const VResourceManager* manager = VResourceManager::FindByName(c.manager);
        ASSERT_NE(manager, nullptr);
        const VResourceManager::cTiming& unload = manager->GetUnloadTiming();
        const VResourceManager::cTiming& purge = manager->GetPurgeTiming();
        EXPECT_TRUE(unload.mSet && purge.mSet);
        EXPECT_FLOAT_EQ(unload.mInterval, 1.0f);
        EXPECT_FLOAT_EQ(unload.mUnusedSeconds, 3.0f);
        EXPECT_TRUE(unload.mOnlyUnreferenced);
        EXPECT_FLOAT_EQ(unload.mPhase, c.unload);
        EXPECT_FLOAT_EQ(purge.mInterval, 1.0f);
        EXPECT_FLOAT_EQ(purge.mUnusedSeconds, 3.0f);
        EXPECT_FLOAT_EQ(purge.mPhase, c.purge);
    }
    EXPECT_EQ(VResourceManager::FindByName("Shaders"), nullptr);
}
