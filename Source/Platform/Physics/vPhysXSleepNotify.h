#pragma once

// Told when an actor's body falls asleep or wakes. Notices arrive on the main thread
// while the scene's results are fetched, never during the simulation step.
class vPhysXSleepNotify
{
public:
    virtual ~vPhysXSleepNotify() = default;
    virtual void OnSleep() = 0;
    virtual void OnWake() = 0;
};
