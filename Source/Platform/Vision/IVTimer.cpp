#include "Vision/IVTimer.h"

#include "System/cMonotonicClock.h"

void IVTimer::AdvanceGameClock(double elapsedSeconds)
{
    // Decided on the float frame time, as the game's steps decide it.
    const bool limited = mMostGameFrameTime > 0.0 && mFrameTime > mMostGameFrameTime;
    mGameFrameTime = limited ? static_cast<float>(mMostGameFrameTime) : mFrameTime;
    mGameClock += limited ? mMostGameFrameTime : elapsedSeconds;
}

VDefaultTimer::VDefaultTimer()
    : mStart(cMonotonicClock::NowSeconds())
{
    mLastTick = 0.0;
}

double VDefaultTimer::GetTickCount() const
{
    return cMonotonicClock::NowSeconds() - mStart;
}

void VDefaultTimer::Update()
{
    const double now = GetTickCount();
    mFrameTime = static_cast<float>(now - mLastTick);
    mTime += mFrameTime;
    AdvanceGameClock(now - mLastTick);
    mLastTick = now;
}

void VScriptedTimer::Update()
{
    const double before = mTickCount;
    mTickCount += mNextFrameTime;
    mFrameTime = static_cast<float>(mNextFrameTime);
    mTime += mFrameTime;
    // The tick count's own step, not the frame time: summed, it is the tick count again.
    AdvanceGameClock(mTickCount - before);
}
