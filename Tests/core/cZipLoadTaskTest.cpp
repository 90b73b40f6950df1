#include "core/cZipLoadTask.h"

#include "Vision/IVFileInStream.h"
#include "core/cCustomFileSystem.h"
#include "core/cZipTestArchives.h"

#include <gtest/gtest.h>

#include <map>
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
    bool IsLivePlay() override { return livePlay; }
    bool IsOverlayHidden() override { return overlayHidden; }

    std::map<int, iZipLoadReceiver*> receivers;
    bool livePlay = false;
    bool overlayHidden = false;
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
