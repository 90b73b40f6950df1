#include "Vision/IVTimer.h"

#include "System/cMonotonicClock.h"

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
    mLastTick = now;
}

void VScriptedTimer::Update()
{
    mTickCount += mNextFrameTime;
    mFrameTime = static_cast<float>(mNextFrameTime);
    mTime += mFrameTime;
}
