/*
 * Dispatches events for the cover machines. Update polls the owner in a fixed order, target,
 * cover, timers and then route, and calls the member functions registered for what it finds. A
 * handler may enter another state in the middle of this, which replaces handlers and timers, so
 * the later checks of the same pass already serve the new state.
 */
#include "ai/behaviours/tStateMachine.h"

#include "ai/units/cAiUnit.h"
#include "ai/behaviours/cFleeAttackToCover.h"
#include "ai/behaviours/cRamboCoverToDestionation.h"
#include "ai/nav/cUnitPathFollower.h"
#include "entities/cVornHelper.h"

#include "Vision/VisError_cl.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr size_t TRACE_TEXT_BYTES = 16384;
}

template <class T>
tStateMachine<T>::tStateMachine(int32_t kind) : mKind(kind)
{
    ClearHandlers();
    // ClearHandlers leaves this list out, so it is emptied separately.
    mTargetChanged = cHandlerList{};
}

template <class T>
tStateMachine<T>::~tStateMachine()
{
    ClearHandlers();
    mTargetChanged = cHandlerList{};
}

template <class T>
uint32_t tStateMachine<T>::GetHandlerCount() const
{
    return mTargetAcquired.mCount + mTargetLost.mCount + mTargetChanged.mCount + mCoverDestroyed.mCount +
           mRouteFinishedHandlers.mCount;
}

template <class T>
void tStateMachine<T>::ClearHandlers()
{
    for (cTimer& timer : mTimers)
        timer = cTimer{};
    // No state ever fills the target-changed list.
    mTargetAcquired = cHandlerList{};
    mTargetLost = cHandlerList{};
    mCoverDestroyed = cHandlerList{};
    mRouteFinishedHandlers = cHandlerList{};
}

template <class T>
void tStateMachine<T>::AddHandler(cHandlerList& list, tHandler handler)
{
    if (handler && list.mCount < MAX_HANDLERS)
        list.mHandlers[list.mCount++] = handler;
}

template <class T>
void tStateMachine<T>::RunHandlers(cHandlerList& list)
{
    // A handler may enter a state that refills this very list; the count is read anew.
    for (uint32_t i = 0; i < list.mCount && i < MAX_HANDLERS; ++i)
    {
        // Copied first, as the call may refill the list. If the first handler leaves one new
        // entry, the pass ends without running it; a second new entry would run now.
        const tHandler handler = list.mHandlers[i];
        (static_cast<T*>(this)->*handler)();
    }
}

template <class T>
void tStateMachine<T>::ArmTimer(uint32_t index, float seconds, tHandler handler)
{
    if (index >= TIMER_COUNT)
        return;
    // A time of 0 or less never fires, because Update skips timers that are not above 0.
    mTimers[index].mDuration = seconds;
    mTimers[index].mRemaining = seconds;
    mTimers[index].mHandler = handler;
}

template <class T>
void tStateMachine<T>::Update()
{
    if (!mOwner)
        return;
    // The call also makes sure the unit selects targets.
    (void)mOwner->GetTarget();
    const void* target = mOwner->GetTargetEntity();
    if (target != mRememberedTarget)
    {
        const void* remembered = mRememberedTarget;
        // Stored before the handlers run, so one change is reported once.
        mRememberedTarget = target;
        if (target)
            RunHandlers(remembered ? mTargetChanged : mTargetAcquired);
        else
            RunHandlers(mTargetLost);
    }

    // This repeats every period for as long as the follower reports the cover dead.
    const cUnitPathFollower* follower = mOwner->GetPathFollower();
    if (follower && follower->IsCoverEntityDead())
        RunHandlers(mCoverDestroyed);

    const float period = cAiUnit::GetStateMachinePeriod();
    for (cTimer& timer : mTimers)
    {
        if (timer.mRemaining <= 0.0f)
            continue;
        // With a period of 0.5 s, a 3 s timer fires on the sixth pass, on reaching 0, and then
        // rests until armed again.
        timer.mRemaining -= period;
        if (timer.mRemaining <= 0.0f && timer.mHandler)
        {
            const tHandler handler = timer.mHandler;
            (static_cast<T*>(this)->*handler)();
        }
    }

    if (mRouteFinished)
    {
        RunHandlers(mRouteFinishedHandlers);
        mRouteFinished = 0;
    }
}

template <class T>
void tStateMachine<T>::Trace(const char* format, ...)
{
    if (!mDebugTrace || !cVornHelper::AllowsDebugDraw())
        return;
    char text[TRACE_TEXT_BYTES];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passed as an argument, so percent signs in the text are not read as formats.
    VisError_cl::Get().SystemMessage("%s", text);
}

// A further machine needs its own line here, or its members will not link.
template class tStateMachine<cFleeAttackToCover>;
template class tStateMachine<cRamboCoverToDestionation>;
