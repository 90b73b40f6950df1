#include "Vision/VThreadManager.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include "Vision/VThreadedTask.h"

namespace
{
// The order in which tasks ran, shared by the tasks of one test.
struct RunLog
{
    std::mutex mLock;
    std::string mOrder;

    void Add(char name)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mOrder += name;
    }
    std::string Read()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mOrder;
    }
};

class NamedTask : public VThreadedTask
{
public:
    NamedTask(RunLog& log, char name) : mLog(log), mName(name) {}
    void Run() override
    {
        mResult = 42;   // plain memory: WaitForTask must make it visible
        mLog.Add(mName);
    }

    RunLog& mLog;
    char mName;
    int mResult = 0;
};

// Holds the worker until the test opens the gate, so the queue can be filled first.
class GateTask : public VThreadedTask
{
public:
    void Run() override
    {
        std::unique_lock<std::mutex> lock(mLock);
        mOpenGate.wait(lock, [this] { return mOpen; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mOpen = true;
        mOpenGate.notify_all();
    }

private:
    std::mutex mLock;
    std::condition_variable mOpenGate;
    bool mOpen = false;
};

// Waits, from the worker, for a task queued behind it.
class WaitingTask : public VThreadedTask
{
public:
    WaitingTask(VThreadManager& manager, NamedTask& other) : mManager(manager), mOther(other) {}
    void Run() override
    {
        mWaited = mManager.WaitForTask(&mOther);
        mOtherResult = mOther.mResult;
        mSelfWait = mManager.WaitForTask(this);
    }

    VThreadManager& mManager;
    NamedTask& mOther;
    bool mWaited = false;
    bool mSelfWait = true;
    int mOtherResult = 0;
};
}

TEST(VThreadManager, WaitForTaskReturnsAfterTheTaskRan)
{
    VThreadManager manager;
    RunLog log;
    NamedTask task(log, 'a');
    EXPECT_EQ(task.GetState(), TASKSTATE_IDLE);
    ASSERT_TRUE(manager.ScheduleTask(&task, 4));
    EXPECT_TRUE(manager.WaitForTask(&task));
    EXPECT_EQ(task.GetState(), TASKSTATE_FINISHED);
    EXPECT_TRUE(manager.IsTaskIdle(&task));
    EXPECT_EQ(task.mResult, 42);

    // A finished task may run again.
    ASSERT_TRUE(manager.ScheduleTask(&task));
    EXPECT_TRUE(manager.WaitForTask(&task));
    EXPECT_EQ(log.Read(), "aa");
}

namespace
{
// A manager whose worker is held by a gate task, so tests can fill the queue
// before anything behind the gate runs.
class HeldWorker : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mManager.ScheduleTask(&mGate)); }
    void TearDown() override
    {
        mGate.Open();
        mManager.Shutdown();
    }

    RunLog mLog;
    GateTask mGate;
    VThreadManager mManager;   // declared last: joins before the tasks above go
};
}

TEST_F(HeldWorker, QueuedTasksRunInOrderAndAreNotQueuedTwice)
{
    NamedTask first(mLog, '1');
    NamedTask second(mLog, '2');
    ASSERT_TRUE(mManager.ScheduleTask(&first));
    ASSERT_TRUE(mManager.ScheduleTask(&second));
    EXPECT_FALSE(mManager.ScheduleTask(&first));    // already queued
    EXPECT_FALSE(mManager.ScheduleTask(&mGate));    // queued or running
    EXPECT_FALSE(mManager.ScheduleTask(nullptr));
    EXPECT_FALSE(mManager.IsTaskIdle(&second));
    EXPECT_FALSE(mManager.WaitForTask(&second, false));   // only asks

    mGate.Open();
    EXPECT_TRUE(mManager.WaitForTask(&second));
    EXPECT_TRUE(mManager.IsTaskIdle(&first));
    EXPECT_EQ(mLog.Read(), "12");
}

TEST_F(HeldWorker, TaskOnTheWorkerWaitingForAQueuedTaskRunsIt)
{
    NamedTask later(mLog, 'b');
    WaitingTask waiting(mManager, later);
    ASSERT_TRUE(mManager.ScheduleTask(&waiting));
    ASSERT_TRUE(mManager.ScheduleTask(&later));
    mGate.Open();
    EXPECT_TRUE(mManager.WaitForTask(&waiting));
    EXPECT_TRUE(waiting.mWaited);
    EXPECT_EQ(waiting.mOtherResult, 42);
    EXPECT_FALSE(waiting.mSelfWait);   // a running task cannot wait for itself
    EXPECT_TRUE(mManager.WaitForTask(&later));
    EXPECT_EQ(mLog.Read(), "b");
}

TEST_F(HeldWorker, DestroyingAQueuedTaskTakesItOutOfTheQueue)
{
    auto doomed = std::make_unique<NamedTask>(mLog, 'x');
    NamedTask after(mLog, 'y');
    ASSERT_TRUE(mManager.ScheduleTask(doomed.get()));
    ASSERT_TRUE(mManager.ScheduleTask(&after));
    doomed.reset();
    mGate.Open();
    EXPECT_TRUE(mManager.WaitForTask(&after));
    EXPECT_EQ(mLog.Read(), "y");
}

TEST_F(HeldWorker, ShutdownRunsWhatIsQueuedAndTheManagerStartsAgain)
{
    NamedTask a(mLog, 'a');
    NamedTask b(mLog, 'b');
    ASSERT_TRUE(mManager.ScheduleTask(&a));
    ASSERT_TRUE(mManager.ScheduleTask(&b));
    mGate.Open();
    mManager.Shutdown();
    EXPECT_EQ(mLog.Read(), "ab");
    EXPECT_TRUE(mManager.IsTaskIdle(&b));

    ASSERT_TRUE(mManager.ScheduleTask(&a));
    EXPECT_TRUE(mManager.WaitForTask(&a));
    EXPECT_EQ(mLog.Read(), "aba");
}

TEST(VThreadManager, DestructorJoinsAfterTheQueueRan)
{
    RunLog log;
    GateTask gate;
    NamedTask a(log, 'a');
    {
        VThreadManager manager;
        ASSERT_TRUE(manager.ScheduleTask(&gate));
        ASSERT_TRUE(manager.ScheduleTask(&a));
        gate.Open();
    }
    EXPECT_EQ(a.GetState(), TASKSTATE_FINISHED);
    EXPECT_EQ(a.mResult, 42);
}
