#pragma once

#include <atomic>

#include "Vision/VTypedObject.h"

class VThreadManager;

enum VThreadedTaskState_e : int
{
    TASKSTATE_IDLE = 0,        // never scheduled
    TASKSTATE_SCHEDULED = 1,   // waiting for the worker
    TASKSTATE_RUNNING = 2,
    TASKSTATE_FINISHED = 3,    // ran; may be scheduled again
};

// Work handed to the engine's worker thread. The owner keeps the task alive until
// it is idle again (VThreadManager::WaitForTask).
class VThreadedTask : public VTypedObject
{
    V_DECLARE_DYNAMIC(VThreadedTask)

public:
    VThreadedTask() = default;
    // A task still queued is taken out of the queue; one still running is waited for.
    ~VThreadedTask() override;
    VThreadedTask(const VThreadedTask&) = delete;
    VThreadedTask& operator=(const VThreadedTask&) = delete;

    // Runs on the worker thread.
    virtual void Run() = 0;

    VThreadedTaskState_e GetState() const { return static_cast<VThreadedTaskState_e>(mState.load()); }
    // Neither queued nor running.
    bool IsIdle() const
    {
        const int state = mState.load();
        return state == TASKSTATE_IDLE || state == TASKSTATE_FINISHED;
    }

private:
    friend class VThreadManager;
    std::atomic<int> mState{TASKSTATE_IDLE};
    std::atomic<VThreadManager*> mManager{nullptr};   // set while queued or running
};
