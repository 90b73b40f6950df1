/*
 * Runs queued tasks one at a time on a single worker thread, which the first accepted task starts.
 * A task goes from scheduled to running to finished under one mutex, which is released while the
 * task's own Run executes. Other threads wait on a condition variable until the task is idle,
 * while a task that waits for a queued one from the worker runs it inline. Shutdown lets the queue
 * drain, joins the worker and leaves the manager able to start a new one.
 */
#include "Vision/VThreadManager.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Vision/VThreadedTask.h"

struct VThreadManager::State
{
    std::mutex mLock;                         // guards everything below and every task's state changes
    std::condition_variable mWorkReady;
    std::condition_variable mTaskDone;
    std::deque<VThreadedTask*> mQueue;
    std::thread mWorker;
    std::thread::id mWorkerId;
    bool mStopping = false;
    int mThreadCount = 0;

    // Call with mLock held, since ScheduleTask and Shutdown write mWorkerId; the default id
    // matches no running thread.
    bool OnWorker() const { return std::this_thread::get_id() == mWorkerId; }

    bool Unqueue(VThreadedTask* task)
    {
        const auto at = std::find(mQueue.begin(), mQueue.end(), task);
        if (at == mQueue.end())
            return false;
        mQueue.erase(at);
        return true;
    }
};

VThreadManager::VThreadManager()
    : mState(new State)
{
}

VThreadManager::~VThreadManager()
{
    Shutdown();
    delete mState;
}

VThreadManager& VThreadManager::Get()
{
    static VThreadManager* instance = new VThreadManager;
    return *instance;
}

bool VThreadManager::ScheduleTask(VThreadedTask* task, int /*priority*/)
{
    if (!task)
        return false;
    std::lock_guard<std::mutex> lock(mState->mLock);
    // Refusing new tasks while stopping lets the drain end even if a task tries to schedule itself
    // again.
    if (mState->mStopping || !task->IsIdle())
        return false;
    task->mManager.store(this);
    task->mState.store(TASKSTATE_SCHEDULED);
    mState->mQueue.push_back(task);
    if (!mState->mWorker.joinable())
    {
        // The new thread first blocks on mLock, held here, so no task can run before mWorkerId is
        // stored.
        mState->mWorker = std::thread(&VThreadManager::WorkerLoop, this);
        mState->mWorkerId = mState->mWorker.get_id();
    }
    mState->mWorkReady.notify_one();
    return true;
}

// Called with the lock held; runs the task without it.
void VThreadManager::RunTask(VThreadedTask* task)
{
    task->mState.store(TASKSTATE_RUNNING);
    // Run may itself call ScheduleTask or WaitForTask, which would deadlock on this mutex if it
    // stayed locked.
    mState->mLock.unlock();
    task->Run();
    mState->mLock.lock();
    task->mManager.store(nullptr);
    task->mState.store(TASKSTATE_FINISHED);
    mState->mTaskDone.notify_all();
}

void VThreadManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(mState->mLock);
    for (;;)
    {
        // Stopping alone does not end the loop: with three tasks queued, all three still run
        // before the empty queue returns.
        mState->mWorkReady.wait(lock, [this] { return mState->mStopping || !mState->mQueue.empty(); });
        if (mState->mQueue.empty())
            return;  // stopping, and everything queued has run
        VThreadedTask* task = mState->mQueue.front();
        mState->mQueue.pop_front();
        RunTask(task);
    }
}

bool VThreadManager::WaitForTask(VThreadedTask* task, bool wait)
{
    if (!task)
        return true;
    VThreadManager* owner = task->mManager.load();
    if (!owner)
        return true;
    if (owner != this)
        return owner->WaitForTask(task, wait);

    std::unique_lock<std::mutex> lock(mState->mLock);
    if (mState->OnWorker())
    {
        // There is one worker, so a task seen running from it is on this very call stack and could
        // never finish while waited for.
        if (task->GetState() == TASKSTATE_RUNNING)
            return false;
        if (mState->Unqueue(task))
            RunTask(task);
        return true;
    }
    if (!wait)
        return task->IsIdle();
    mState->mTaskDone.wait(lock, [task] { return task->IsIdle(); });
    return true;
}

bool VThreadManager::IsTaskIdle(const VThreadedTask* task) const
{
    return !task || task->IsIdle();
}

void VThreadManager::ForgetTask(VThreadedTask* task)
{
    std::unique_lock<std::mutex> lock(mState->mLock);
    if (mState->Unqueue(task))
    {
        // Taken out before it ran, the task goes back to idle, and whoever waits for it must be
        // woken.
        task->mManager.store(nullptr);
        task->mState.store(TASKSTATE_IDLE);
        mState->mTaskDone.notify_all();
        return;
    }
    if (mState->OnWorker())
        return;
    mState->mTaskDone.wait(lock, [task] { return task->IsIdle(); });
}

void VThreadManager::SetThreadCount(int count)
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mThreadCount = count < 0 ? 0 : count;
}

int VThreadManager::GetThreadCount() const
{
    std::lock_guard<std::mutex> lock(mState->mLock);
    return mState->mThreadCount;
}

int VThreadManager::GetNumberOfProcessors()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell, which becomes 1.
    return count < 1 ? 1 : (count > 1024 ? 1024 : static_cast<int>(count));
}

void VThreadManager::Shutdown()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(mState->mLock);
        if (!mState->mWorker.joinable() || mState->OnWorker())
            return;
        mState->mStopping = true;
        // Moved out so that the join happens without the lock, which the worker needs to finish
        // its queue. It also leaves mWorker not joinable, so a later ScheduleTask starts a new
        // thread.
        worker = std::move(mState->mWorker);
        mState->mWorkReady.notify_one();
    }
    worker.join();
    std::lock_guard<std::mutex> lock(mState->mLock);
    mState->mWorkerId = std::thread::id();
    mState->mStopping = false;
}
