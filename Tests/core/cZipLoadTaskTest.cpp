#include "core/cZipLoadTask.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVTimer.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{
double gNowSeconds = 0.0;
double TestClock() { return gNowSeconds; }

// An entity that records what it was handed and reads the stream as a real one would.
struct cRecordingReceiver : iZipLoadReceiver
{
    struct cDelivery { std::string name; int kind; int value; IVFileInStream* stream; std::string bytes; int step; };

    void OnEntityEvent(ZipLoadRequest* request) override
    {
        std::string bytes;
        if (request->stream)
        {
            char piece[64];
            for (int got; (got = request->stream->Read(piece, sizeof(piece))) > 0;)
                bytes.append(piece, size_t(got));
        }
        deliveries.push_back({request->name.AsChar(), request->kind, request->value, request->stream, bytes, *step});
    }

    std::vector<cDelivery> deliveries;
    const int* step = nullptr;
};

struct cTestHost : iZipLoadHost
{
    iZipLoadReceiver* ResolveRequester(const cZipLoadRequester& requester) override
    {
        const auto found = receivers.find(requester.index);
        return found != receivers.end() && requester.serial == 1 ? found->second : nullptr;
    }
    bool IsLivePlay() override
    {
        if (onAsked)
            onAsked();
        return livePlay;
    }
    bool IsOverlayHidden() override { return overlayHidden; }

    std::map<int, iZipLoadReceiver*> receivers;
    bool livePlay = false;
    bool overlayHidden = false;
    std::function<void()> onAsked;   // the step's first question, before the lists are looked at
};

// The engine's clock for one test, then none again.
struct cEngineClock
{
    explicit cEngineClock(double frameSeconds) : timer(frameSeconds) { Vision::SetTimer(&timer); }
    ~cEngineClock() { Vision::SetTimer(nullptr); }
    VScriptedTimer timer;
};

// The disk, but the worker's first open waits until the test lets it go: a worker as late as a
// loaded machine makes it.
class cHeldDisk : public VDiskFileStreamManager
{
public:
    IVFileInStream* Open(const char* path, int flags) override
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mHeld = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mLetGo; });
        }
        return VDiskFileStreamManager::Open(path, flags);
    }
    void WaitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mHeld; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLetGo = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHeld = false;
    bool mLetGo = false;
};

class cZipLoadTaskTest : public ::testing::Test
{
protected:
    cZipLoadTaskTest()
    {
        cArchiveWriter writer;
        for (int i = 0; i < 30; ++i)
        {
            const std::string text = "file " + std::to_string(i);
            EXPECT_TRUE(writer.AddEntry(("data\\f" + std::to_string(i) + ".txt").c_str(), text.data(), text.size()));
        }
        WriteArchive(mRoot, "archives\\system", writer);
        cCustomFileSystem::Install();
        EXPECT_TRUE(cCustomFileSystem::Instance()->AddZipFile("archives\\system", true, false, ""));

        gNowSeconds = 100.0;
        mTask.SetClock(&TestClock);
        mTask.SetHost(&mHost);
        mReceiver.step = &mStep;
        mHost.receivers[7] = &mReceiver;
    }

    ~cZipLoadTaskTest() override
    {
        mTask.WaitUntilIdle();
        cCustomFileSystem::Uninstall();
    }

    // One fixed step of the given length; the worker finishes before the next.
    void Step(double seconds = 0.05)
    {
        ++mStep;
        gNowSeconds += seconds;
        mTask.Update();
        mTask.WaitUntilIdle();
    }

    void Ask(int fileIndex, int kind = 1, int group = 0, int* counter = nullptr, ZipLoadCallback callback = nullptr,
        cZipLoadRequester requester = {7, 1})
    {
        const std::string name = "data\\f" + std::to_string(fileIndex) + ".txt";
        if (counter)
            ++*counter;
        mTask.AddRequest(requester, name.c_str(), fileIndex, kind, counter, group, callback);
    }

    cTempDataDirectory mRoot;
    cZipLoadTask mTask;
    cTestHost mHost;
    cRecordingReceiver mReceiver;
    int mStep = 0;
};

TEST_F(cZipLoadTaskTest, HandsOverFiveRequestsAStepAndSixWhileTheOverlayIsHidden)
{
    for (int i = 0; i < 20; ++i)
        Ask(i);
    Step();
    EXPECT_EQ(mTask.GetDoneCount(), 5);
    EXPECT_EQ(mTask.GetPendingCount(), 15);
    Step();   // delivers those five, retires one, hands over five more
    EXPECT_EQ(mReceiver.deliveries.size(), 5u);
    EXPECT_EQ(mTask.GetPendingCount(), 10);
    mHost.overlayHidden = true;
    Step();
    EXPECT_EQ(mTask.GetPendingCount(), 4);
    for (int i = 0; i < 6; ++i)
        Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 20u);
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(mReceiver.deliveries[size_t(i)].value, i);   // delivered in the order asked
        EXPECT_EQ(mReceiver.deliveries[size_t(i)].bytes, "file " + std::to_string(i));
    }
    EXPECT_EQ(mTask.GetDoneCount(), 20 - 8);   // one retirement a step
}

TEST_F(cZipLoadTaskTest, DeliversAGroupInOneStepOnceAllOfItIsOpen)
{
    int pendingLoads = 0;
    for (int i = 0; i < 4; ++i)
        Ask(i);
    const int group = mTask.NextGroupId();
    EXPECT_EQ(mTask.NextGroupId(), group + 1);
    Ask(10, 1, group, &pendingLoads);   // a model
    Ask(11, 4, group, &pendingLoads);   // and its materials, one hand-over later
    EXPECT_EQ(pendingLoads, 2);

    Step();
    EXPECT_EQ(mTask.GetPendingCount(), 1);
    Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 4u);   // the model waits for its materials
    EXPECT_EQ(pendingLoads, 2);
    Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 6u);
    EXPECT_EQ(mReceiver.deliveries[4].value, 10);
    EXPECT_EQ(mReceiver.deliveries[4].kind, 1);
    EXPECT_EQ(mReceiver.deliveries[5].value, 11);
    EXPECT_EQ(mReceiver.deliveries[5].kind, 4);
    EXPECT_EQ(mReceiver.deliveries[4].step, mReceiver.deliveries[5].step);
    EXPECT_EQ(pendingLoads, 0);
}

TEST_F(cZipLoadTaskTest, DuplicateIsServedFromTheOpenStreamFromItsStart)
{
    Ask(3);
    Step();
    EXPECT_EQ(mTask.GetDoneCount(), 1);
    Ask(3, 5);   // asked again before the first was delivered
    Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 2u);
    EXPECT_EQ(mReceiver.deliveries[0].bytes, "file 3");
    EXPECT_EQ(mReceiver.deliveries[1].bytes, "file 3");   // not the empty rest the first reader left
    EXPECT_EQ(mReceiver.deliveries[1].kind, 5);
    EXPECT_EQ(mReceiver.deliveries[1].stream, mReceiver.deliveries[0].stream);   // no second open
    EXPECT_EQ(mTask.GetPendingCount(), 0);
    EXPECT_EQ(mTask.GetWorkCount(), 0);
    EXPECT_EQ(mTask.GetDoneCount(), 0);
}

TEST_F(cZipLoadTaskTest, WaitsDuringLivePlayWhileStepsAreSlowButNotInTheMenus)
{
    Ask(1);
    Step();
    ASSERT_EQ(mTask.GetDoneCount(), 1);

    mHost.livePlay = true;
    Step(0.1);   // 10 steps a second: the player would feel a hitch
    EXPECT_TRUE(mReceiver.deliveries.empty());
    Step(0.05);  // smoothed: 0.25 * 0.1 + 0.75 * 0.05 = 0.0625, below 1/15 s
    EXPECT_NEAR(mTask.GetSmoothedStepSeconds(), 0.0625f, 1e-6f);
    EXPECT_EQ(mReceiver.deliveries.size(), 1u);

    Ask(2);
    mHost.livePlay = false;
    Step(0.1);
    Step(0.1);
    EXPECT_EQ(mReceiver.deliveries.size(), 2u);
}

// In a scripted run the engine's clock moves by the frames' time however long the machine takes
// over them, so a drawn frame or a busy machine holds no load back; the game's own slow steps do.
TEST_F(cZipLoadTaskTest, PacesItselfOnTheEnginesClockNotTheMachines)
{
    cEngineClock clock(0.1);
    mTask.SetClock(nullptr);
    mHost.livePlay = true;
    Ask(1);
    clock.timer.Update();
    Step(0.0);   // hands over
    ASSERT_EQ(mTask.GetDoneCount(), 1);
    clock.timer.Update();
    Step(0.0);   // 0.1 s on the engine's clock, whatever the machine's says
    EXPECT_TRUE(mReceiver.deliveries.empty());
    EXPECT_NEAR(mTask.GetSmoothedStepSeconds(), 0.1f, 1e-6f);
    clock.timer.SetNextFrameTime(0.05);
    clock.timer.Update();
    Step(0.0);
    EXPECT_EQ(mReceiver.deliveries.size(), 1u);
}

TEST_F(cZipLoadTaskTest, RequesterThatVanishedIsToldOnlyThroughItsCallback)
{
    static std::vector<std::string> called;
    called.clear();
    int withCallback = 0;
    int withoutCallback = 0;
    Ask(1, 10, 0, &withCallback, [](ZipLoadRequest* request) { called.push_back(request->name.AsChar()); }, {7, 2});
    Ask(2, 1, 0, &withoutCallback, nullptr, {7, 2});   // the slot holds another entity now
    Ask(3, 1, 0, nullptr, nullptr, {-1, -1});
    Step();
    Step();
    EXPECT_TRUE(mReceiver.deliveries.empty());
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0], "data\\f1.txt");
    EXPECT_EQ(withCallback, 0);
    EXPECT_EQ(withoutCallback, 1);   // dropped silently, counter untouched
}

TEST_F(cZipLoadTaskTest, FileThatCannotBeOpenedIsDeliveredWithoutAStream)
{
    mTask.AddRequest({7, 1}, "data\\missing.txt", 0, 9, nullptr, 0, nullptr);
    Step();
    Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 1u);
    EXPECT_EQ(mReceiver.deliveries[0].stream, nullptr);
    EXPECT_EQ(mReceiver.deliveries[0].kind, 9);
}

TEST_F(cZipLoadTaskTest, StepWhileTheWorkerRunsLeavesTheListsAlone)
{
    for (int i = 0; i < 5; ++i)
        Ask(i);
    ++mStep;
    gNowSeconds += 0.05;
    mTask.Update();
    // Whatever the worker's progress, this step must not touch the lists it owns.
    Ask(5);
    mTask.Update();
    mTask.WaitUntilIdle();
    Step();
    Step();
    EXPECT_EQ(mReceiver.deliveries.size(), 6u);
}

// What a step hands over is delivered on the next step however late the worker is, so a run
// replays whatever the machine's load.
TEST(cZipLoadTaskHandOver, TheNextStepDeliversWhatTheWorkerStillOpens)
{
    cCustomFileSystem::Uninstall();   // the engine's file manager serves the worker
    VSmartPtr<cHeldDisk> disk(new cHeldDisk());
    VisFile_cl::Get().SetManager(disk.GetPtr());
    cTestHost host;
    cRecordingReceiver receiver;
    int step = 0;
    receiver.step = &step;
    host.receivers[7] = &receiver;
    cZipLoadTask task;
    task.SetClock(&TestClock);
    task.SetHost(&host);
    task.AddRequest({7, 1}, "data\\late.txt", 1, 9, nullptr, 0, nullptr);

    step = 1;
    gNowSeconds += 0.05;
    task.Update();
    disk->WaitUntilHeld();
    // The worker goes on only as the next step begins.
    host.onAsked = [&disk] { disk->LetGo(); };
    step = 2;
    gNowSeconds += 0.05;
    task.Update();
    task.WaitUntilIdle();
    VisFile_cl::Get().SetManager(nullptr);
    ASSERT_EQ(receiver.deliveries.size(), 1u);
    EXPECT_EQ(receiver.deliveries[0].step, 2);
    EXPECT_EQ(receiver.deliveries[0].stream, nullptr);   // no such file on the disk
}

TEST_F(cZipLoadTaskTest, MainThreadOpensAndMountsWhileTheWorkerLoads)
{
    cArchiveWriter level;
    ASSERT_TRUE(level.AddEntry("data\\f0.txt", "level", 5));
    WriteArchive(mRoot, "archives\\afg1", level);
    cCustomFileSystem* files = cCustomFileSystem::Instance();
    for (int i = 0; i < 30; ++i)
        Ask(i);
    mHost.overlayHidden = true;
    for (int round = 0; round < 6; ++round)
    {
        ++mStep;
        gNowSeconds += 0.05;
        mTask.Update();
        // The worker opens the same entries meanwhile: the shared table and the archive
        // table are the file system's, guarded by its one lock.
        for (int i = 0; i < 30; ++i)
        {
            IVFileInStream* stream = files->Open(("data\\f" + std::to_string(i) + ".txt").c_str());
            ASSERT_NE(stream, nullptr);
            stream->Close();
        }
        ASSERT_TRUE(files->AddZipFile("archives\\afg1", false, true, ""));
        files->RemoveZipFile("archives\\afg1");
        mTask.WaitUntilIdle();
    }
    Step();
    ASSERT_EQ(mReceiver.deliveries.size(), 30u);
    for (const cRecordingReceiver::cDelivery& delivery : mReceiver.deliveries)
        EXPECT_EQ(delivery.bytes, "file " + std::to_string(delivery.value));
}
}
