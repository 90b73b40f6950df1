#pragma once

class VThreadedTask;

// Runs VThreadedTasks on one worker thread, first come first served. The worker
// starts with the first task and stops in Shutdown (or the destructor), after the
// tasks already queued have run; scheduling again starts a new worker.
class VThreadManager
{
public:
    VThreadManager();
    ~VThreadManager();
    VThreadManager(const VThreadManager&) = delete;
    VThreadManager& operator=(const VThreadManager&) = delete;

    // The engine's manager. It is never destroyed, since static tasks of the game
    // wait for themselves in their destructors; the engine's shutdown joins it.
    static VThreadManager& Get();

    // False for null or a task that is already queued or running. The priority is
    // accepted for the engine's callers; one worker serves the queue in order.
    bool ScheduleTask(VThreadedTask* task, int priority = 0);
    // Waits until the task is idle; returns true once it is. Without `wait` only
    // answers whether it is. Called from a task on the worker, a task still queued
    // is run at once rather than waited for (the worker cannot wait for itself),
    // and waiting for the running task itself answers false.
    bool WaitForTask(VThreadedTask* task, bool wait = true);
    bool IsTaskIdle(const VThreadedTask* task) const;

    // The engine's wish for worker threads; recorded, one worker serves regardless.
    void SetThreadCount(int count);
    int GetThreadCount() const;
    static int GetNumberOfProcessors();  // at least 1

    // Runs what is queued, then joins the worker.
    void Shutdown();

private:
    friend class VThreadedTask;
    void ForgetTask(VThreadedTask* task);
    void WorkerLoop();
    void RunTask(VThreadedTask* task);

    struct State;
    State* mState;
};
