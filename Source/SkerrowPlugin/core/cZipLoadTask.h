#pragma once
#include "Vision/VString.h"
#include "Vision/VThreadedTask.h"
#include "core/cStringKey64.h"
#include "core/iZipLoadHost.h"

#include <atomic>
#include <deque>

class IVFileInStream;

using ZipLoadCallback = void (*)(ZipLoadRequest* request);

// One file asked for in the background; handed back unchanged to whoever asked.
struct ZipLoadRequest
{
    VString name;
    cZipLoadRequester requester;
    int value = 0;                       // the requester's own number
    int kind = 0;                        // the requester's code for what the file is
    int group = 0;                       // 0 for none; a group is delivered together
    int* counter = nullptr;              // decremented once on delivery
    IVFileInStream* stream = nullptr;    // null until opened, or when the open failed; the task owns it
    bool done = false;                   // delivered
    ZipLoadCallback callback = nullptr;
    cStringKey64 nameKey;                // of the name as asked, for serving duplicates
};

// Opens archive files on the engine's worker thread so that no game step waits for a disk
// read and an inflation. The main thread queues requests and, once a step, hands work over
// and delivers what is open; the lists change hands only while the worker is idle, and a step
// that finds it still at the last hand-over waits for it, so what is opened lands on the same
// step however the threads were scheduled.
class cZipLoadTask : public VThreadedTask
{
    V_DECLARE_DYNCREATE(cZipLoadTask)

public:
    static constexpr int PRIORITY = 4;

    cZipLoadTask() = default;
    // Waits for the worker, then closes what it opened.
    ~cZipLoadTask() override;

    // The plug-in's loader.
    static cZipLoadTask& Instance();

    void AddRequest(const cZipLoadRequester& requester, const char* name, int value, int kind, int* counter, int group,
        ZipLoadCallback callback);
    int NextGroupId() { return mNextGroupId++; }
    // The per-step hand-over; main thread.
    void Update();
    void Run() override;
    // Blocks until the worker has finished its run (the menus do this before dropping a level).
    void WaitUntilIdle();

    void SetHost(iZipLoadHost* host) { mHost = host; }
    // Seconds from a steady clock; the default is the engine's (the wall clock in real time).
    void SetClock(double (*nowSeconds)()) { mNowSeconds = nowSeconds; }

    int GetPendingCount() const { return int(mPending.size()); }
    int GetWorkCount() const { return int(mWork.size()); }
    int GetDoneCount() const { return int(mDone.size()); }
    float GetSmoothedStepSeconds() const { return float(mSmoothedStepSeconds); }

private:
    bool IsGroupOpen(int group) const;
    void Deliver(ZipLoadRequest& request);

    std::atomic<bool> mBusy{false};
    std::deque<ZipLoadRequest> mWork;      // the worker's while busy
    std::deque<ZipLoadRequest> mDone;      // in completion order
    std::deque<ZipLoadRequest> mPending;   // the main thread's alone
    int mNextGroupId = 1;

    iZipLoadHost* mHost = nullptr;
    double (*mNowSeconds)() = nullptr;
    double mLastSeconds = 0.0;
    bool mHasLastTime = false;
    double mSmoothedStepSeconds = 0.0;
};
