#include "core/cZipLoadTask.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVTimer.h"
#include "Vision/VThreadManager.h"
#include "Vision/VisFile_cl.h"
#include "Vision/Vision.h"
#include "SkerrowModule.h"
#include "core/cCustomFileSystem.h"

#include <new>

V_IMPLEMENT_DYNCREATE(cZipLoadTask, VThreadedTask, &gSkerrowModule)

namespace
{
// Above this smoothed step time during live play, loading waits for the frame rate to recover.
constexpr float SLOW_STEP_SECONDS = 1.0f / 15.0f;
constexpr int BUDGET = 4;
constexpr int BUDGET_OVERLAY_HIDDEN = 5;

cZipLoadTask gLoader;
}

cZipLoadTask& cZipLoadTask::Instance()
{
    return gLoader;
}

cZipLoadTask::~cZipLoadTask()
{
    WaitUntilIdle();
    // Only the done list owns streams: pending and work requests have none yet.
    for (ZipLoadRequest& request : mDone)
        if (request.stream)
            request.stream->Close();
}

void cZipLoadTask::WaitUntilIdle()
{
    VThreadManager::Get().WaitForTask(this, true);
}

void cZipLoadTask::AddRequest(const cZipLoadRequester& requester, const char* name, int value, int kind, int* counter,
    int group, ZipLoadCallback callback)
{
    ZipLoadRequest request;
    request.name = name;
    request.requester = requester;
    request.value = value;
    request.kind = kind;
    request.group = group;
    request.counter = counter;
    request.callback = callback;
    request.nameKey = cStringKey64(request.name.AsChar());
    mPending.push_back(std::move(request));
}

void cZipLoadTask::Run()
{
    while (!mWork.empty())
    {
        ZipLoadRequest request = std::move(mWork.front());
        mWork.pop_front();
        if (cCustomFileSystem* files = cCustomFileSystem::Instance())
            request.stream = files->OpenForLoader(request.name.AsChar());
        else
            request.stream = VisFile_cl::Get().GetManager()->Open(request.name.AsChar(), 0);
        mDone.push_back(std::move(request));
    }
    mBusy.store(false, std::memory_order_seq_cst);
}

bool cZipLoadTask::IsGroupOpen(int group) const
{
    for (const std::deque<ZipLoadRequest>* list : {&mPending, &mWork})
        for (const ZipLoadRequest& request : *list)
            if (request.group == group && !request.done)
                return true;
    return false;
}

void cZipLoadTask::Deliver(ZipLoadRequest& request)
{
    iZipLoadReceiver* receiver = mHost ? mHost->ResolveRequester(request.requester) : nullptr;
    if (receiver || request.callback)
    {
        if (request.counter)
            --*request.counter;
        if (receiver)
            receiver->OnEntityEvent(&request);
        if (request.callback)
            request.callback(&request);
    }
    request.done = true;
}

void cZipLoadTask::Update()
{
    // The engine's clock, not the machine's: in a scripted run a slow or drawn frame holds no
    // load back, so the run replays.
    const double now = mNowSeconds ? mNowSeconds() : Vision::GetTimer()->GetTickCount();
    const double stepSeconds = mHasLastTime ? now - mLastSeconds : 0.0;
    mLastSeconds = now;
    mHasLastTime = true;
    mSmoothedStepSeconds = stepSeconds > mSmoothedStepSeconds ? stepSeconds
                                                              : 0.25 * mSmoothedStepSeconds + 0.75 * stepSeconds;

    const bool livePlay = mHost && mHost->IsLivePlay();
    if (livePlay && float(mSmoothedStepSeconds) > SLOW_STEP_SECONDS)
        return;
    const int budget = mHost && mHost->IsOverlayHidden() ? BUDGET_OVERLAY_HIDDEN : BUDGET;
    // What was handed over is delivered on the next open step however the threads were
    // scheduled. The worker has had a whole step; it is rarely still busy.
    if (mBusy.load(std::memory_order_seq_cst) || !IsIdle())
        WaitUntilIdle();

    // Indices, not iterators: a receiver may queue new requests while it is told.
    for (size_t i = 0; i < mDone.size(); ++i)
    {
        ZipLoadRequest& request = mDone[i];
        if (request.done || (request.group != 0 && IsGroupOpen(request.group)))
            continue;
        Deliver(request);
    }

    for (size_t i = 0; i < mPending.size(); ++i)
    {
        if (mPending[i].done)
            continue;
        for (size_t d = 0; d < mDone.size(); ++d)
        {
            const ZipLoadRequest& opened = mDone[d];
            if (opened.nameKey != mPending[i].nameKey || (opened.group != 0 && IsGroupOpen(opened.group)))
                continue;
            // The stream is shared: this receiver reads it from the start, wherever the last one stopped.
            if (opened.stream)
                (void)opened.stream->Seek(0, VFS_SETPOS_SET);
            mPending[i].stream = opened.stream;
            Deliver(mPending[i]);
            mPending[i].stream = nullptr;
            break;
        }
    }

    for (auto request = mDone.begin(); request != mDone.end(); ++request)
    {
        if (!request->done)
            continue;
        if (request->stream)
            request->stream->Close();
        mDone.erase(request);
        break;
    }

    for (int handedOver = 0; !mPending.empty();)
    {
        if (mPending.front().done)
        {
            mPending.pop_front();
            continue;
        }
        mWork.push_back(std::move(mPending.front()));
        mPending.pop_front();
        if (++handedOver > budget)
            break;
    }

    if (!mWork.empty())
    {
        mBusy.store(true, std::memory_order_seq_cst);
        if (!VThreadManager::Get().ScheduleTask(this, PRIORITY))
            mBusy.store(false, std::memory_order_seq_cst);   // the work waits for the next step
    }
}
